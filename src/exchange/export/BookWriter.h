// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kniha.h"
#include "TextBuffer.h"

namespace knihy::exchange {

// Writes books in one format into a buffer: Begin once, Book for every book
// in order, End once. Texts arrive as the catalogue keeps them, in
// Windows-1250, and leave as UTF-8.
class BookWriter
{
public:
    explicit BookWriter(TextBuffer& out) : out_(out) {}
    virtual ~BookWriter() = default;
    BookWriter(const BookWriter&) = delete;
    BookWriter& operator=(const BookWriter&) = delete;

    virtual void Begin() = 0;
    virtual void Book(const catalogue::Kniha& book) = 0;
    virtual void End() = 0;

protected:
    TextBuffer& out_;
};

} // namespace knihy::exchange
