// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookWriter.h"

#include <cstdint>
#include <string_view>

namespace knihy::exchange {

// A JSON array (RFC 8259) with one object a book, one object a line. The
// members are named by ExportFields::All's keys, in that order; the year,
// pages and price are numbers, every other field a string.
class JsonWriter final : public BookWriter
{
public:
    using BookWriter::BookWriter;

    void Begin() override;
    void Book(const catalogue::Kniha& book) override;
    void End() override;

    // One string, Windows-1250 or UTF-8, in quotes with its escapes.
    void Cp1250String(std::string_view bytes);
    void Utf8String(std::string_view text);

private:
    void Key(std::string_view key, bool first = false);

    bool empty_ = true;
};

} // namespace knihy::exchange
