// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverduePage.h"

#include "HtmlWriter.h"
#include "NameOrder.h"
#include "ReportDate.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string_view>

namespace knihy::lending {
namespace {

// Two rules here depend on the markup Write makes. `break-inside: avoid` on `tbody` keeps a
// borrower's books together because each borrower gets a `tbody`, and `break-after: avoid` on `h2`
// keeps a class heading with its table. The `page-break-*` twins are the older names of the same
// properties.
constexpr const char* Style = R"(<style>
body { font-family: "DejaVu Sans", sans-serif; font-size: 10pt; margin: 1em; }
h1 { font-size: 15pt; margin: 0 0 0.2em 0; }
h2 { font-size: 12pt; margin: 1.2em 0 0.3em 0; break-after: avoid; page-break-after: avoid; }
p.about { margin: 0 0 1em 0; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #888; padding: 0.2em 0.35em; text-align: left; vertical-align: top;
         overflow-wrap: anywhere; }
th { background: #e8e8e8; }
td.number { text-align: right; white-space: nowrap; }
td.date { white-space: nowrap; }
thead { display: table-header-group; }
tbody { break-inside: avoid; page-break-inside: avoid; }
@page { size: A4 portrait; margin: 15mm 12mm; }
@media print {
  body { font-size: 9pt; margin: 0; }
  th { background: none; }
}
</style>
)";

// In the order of the cells Write puts in a row. The first belongs to the name cell, which only a
// borrower's first row has.
constexpr const char* Captions[] = {"Čitateľ",  "Autor",     "Názov",
                                    "Požičaná", "Vrátiť do", "Dní po termíne"};

// The rows' order on the page: by class (no class last), borrower, due day.
std::vector<std::size_t> PageOrder(const std::vector<OpenLoanRow>& rows)
{
    // The sort keys are built once per row, as the comparison below runs many times for each of
    // them.
    std::vector<std::vector<unsigned char>> classKeys(rows.size());
    std::vector<std::vector<unsigned char>> nameKeys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        NameOrder::AppendKey(rows[i].schoolClass, classKeys[i]);
        NameOrder::AppendKey(rows[i].name, nameKeys[i]);
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Only indices are sorted and the rows stay where they are. The sort is stable, so loans equal
    // in every test keep the order the caller gave them.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool aNone = rows[a].schoolClass.empty();
        const bool bNone = rows[b].schoolClass.empty();
        // When just one of the two has no class, `a` goes first exactly if `b` is the one without.
        if (aNone != bNone)
            return bNone;
        if (classKeys[a] != classKeys[b])
            return classKeys[a] < classKeys[b];
        // Two different class texts can share a key. Write starts a new section whenever the text
        // changes, so without this test such classes could mix and one class get several sections.
        if (rows[a].schoolClass != rows[b].schoolClass)
            return rows[a].schoolClass < rows[b].schoolClass;
        if (nameKeys[a] != nameKeys[b])
            return nameKeys[a] < nameKeys[b];
        // Borrowers of the same name are told apart by number. Otherwise their loans would
        // interleave by due day, and Write would break each one's books into several groups.
        if (rows[a].borrower != rows[b].borrower)
            return rows[a].borrower < rows[b].borrower;
        return rows[a].due < rows[b].due;
    });
    return order;
}

} // namespace

void OverduePage::Write(exchange::TextBuffer& out, const std::vector<OpenLoanRow>& overdue,
                        const Heading& heading)
{
    exchange::HtmlWriter text(out, {});
    out.Append("<!DOCTYPE html>\n<html lang=\"sk\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
    out.Append("Knihy po termíne – ");
    text.Utf8Text(heading.catalogueName);
    out.Append("</title>\n");
    out.Append(Style);
    out.Append("</head>\n<body>\n<h1>Knihy po termíne vrátenia</h1>\n<p class=\"about\">");
    text.Utf8Text(heading.catalogueName);
    out.Append(", k ");
    out.Append(ReportDate::Slovak(heading.today));
    out.Append(": ");
    out.AppendNumber(static_cast<std::int32_t>(overdue.size()));
    // The Slovak noun follows the count: 1 kniha, 2 to 4 knihy, and kníh for 0 and from 5 up, so
    // 22 also takes kníh.
    out.Append(overdue.size() == 1                          ? " kniha"
               : overdue.size() >= 2 && overdue.size() <= 4 ? " knihy"
                                                            : " kníh");
    out.Append("</p>\n");
    if (overdue.empty())
        out.Append("<p>Žiadna kniha nie je po termíne.</p>\n");

    const std::vector<std::size_t> order = PageOrder(overdue);
    // There is no step in the loop head because the inner loop moves `at` on. It runs at least
    // once per section, since the row at `at` supplied the class it compares with.
    for (std::size_t at = 0; at < order.size();) {
        const std::string& schoolClass = overdue[order[at]].schoolClass;
        out.Append("<section>\n<h2>");
        if (schoolClass.empty()) {
            out.Append("Bez triedy");
        } else {
            out.Append("Trieda ");
            text.Utf8Text(schoolClass);
        }
        out.Append("</h2>\n<table>\n<thead><tr>");
        for (const char* caption : Captions) {
            out.Append("<th>");
            out.Append(caption);
            out.Append("</th>");
        }
        out.Append("</tr></thead>\n");
        while (at < order.size() && overdue[order[at]].schoolClass == schoolClass) {
            const std::uint32_t borrower = overdue[order[at]].borrower;
            // The borrower's rows are the half-open range from `at` to `end`. With `at` 3 and
            // three books, `end` stops at 6 and the name cell spans 6 - 3 = 3 rows.
            std::size_t end = at;
            while (end < order.size() && overdue[order[end]].schoolClass == schoolClass &&
                   overdue[order[end]].borrower == borrower)
                ++end;
            out.Append("<tbody>\n");
            for (std::size_t i = at; i < end; ++i) {
                const OpenLoanRow& row = overdue[order[i]];
                out.Append("<tr>");
                // The `rowspan` cell covers the first column of the borrower's further rows, so a
                // name cell in those would push their other cells one column to the right.
                if (i == at) {
                    out.Append("<td rowspan=\"");
                    out.AppendNumber(static_cast<std::int32_t>(end - at));
                    out.Append("\">");
                    text.Utf8Text(row.name);
                    out.Append("</td>");
                }
                out.Append("<td>");
                text.Utf8Text(row.autor);
                out.Append("</td><td>");
                text.Utf8Text(row.nazov);
                out.Append("</td><td class=\"date\">");
                out.Append(ReportDate::Slovak(row.lent));
                out.Append("</td><td class=\"date\">");
                out.Append(ReportDate::Slovak(row.due));
                out.Append("</td><td class=\"number\">");
                out.AppendNumber(row.overdue);
                out.Append("</td></tr>\n");
            }
            out.Append("</tbody>\n");
            at = end;
        }
        out.Append("</table>\n</section>\n");
    }
    out.Append("</body>\n</html>\n");
}

} // namespace knihy::lending
