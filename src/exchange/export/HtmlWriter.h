// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookWriter.h"
#include "SortColumn.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace knihy::exchange {

// One self-contained HTML page, in UTF-8 and Slovak: a heading with the
// catalogue's name, the sort column and the date, then a table of all books
// with a column for every field. Its stylesheet prints on A4 pages with the
// header row repeated on every page and no row split across two. Every text
// is escaped, and line breaks of keywords and annotations show as such.
class HtmlWriter final : public BookWriter
{
public:
    struct Heading
    {
        // As the user named the file: any bytes, shown as UTF-8.
        std::string catalogueName;
        index::SortColumn sortColumn = index::SortColumn::Autor;
        // The date of the export: "2026-12-17" and "17. 12. 2026".
        std::string isoDate;
        std::string date;
    };

    HtmlWriter(TextBuffer& out, Heading heading) : BookWriter(out), heading_(std::move(heading)) {}

    void Begin() override;
    void Book(const catalogue::Kniha& book) override;
    void End() override;

    // Escaped text: & < > " and ' as character references, and every line
    // break (CR LF, CR or LF) as one LF. Text that is not valid UTF-8 gets a
    // replacement character for each byte that does not fit.
    void Cp1250Text(std::string_view bytes);
    void Utf8Text(std::string_view text);

private:
    void Cell(std::string_view bytes);
    void NumberCell(std::int32_t value, std::string_view unit = {});

    Heading heading_;
};

} // namespace knihy::exchange
