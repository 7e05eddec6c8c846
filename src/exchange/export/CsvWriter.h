// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookWriter.h"

#include <cstdint>
#include <string_view>

namespace knihy::exchange {

// Comma-separated values as RFC 4180 has them: a header row of the column
// captions, CR LF after every row, and a field in double quotes (its quotes
// doubled) when it holds a comma, a quote or a line break, so that line
// breaks of keywords and annotations stay inside their field. A text that a
// spreadsheet would take for a formula gets an apostrophe in front
// (FormulaGuard), which the import removes again. The text starts with a
// UTF-8 byte order mark, which tells spreadsheets the encoding.
class CsvWriter final : public BookWriter
{
public:
    using BookWriter::BookWriter;

    void Begin() override;
    void Book(const catalogue::Kniha& book) override;
    void End() override {}

    // One text, Windows-1250 or UTF-8, quoted where needed and guarded
    // against being run as a formula. Every CSV the program writes puts its
    // texts through these two.
    void Cp1250Field(std::string_view bytes);
    void Utf8Field(std::string_view text);

private:
};

} // namespace knihy::exchange
