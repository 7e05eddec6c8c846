// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenLoansCsv.h"

#include "CsvWriter.h"
#include "ReportDate.h"

namespace knihy::lending {

// The header literal and the fields written per row match by position alone, so a column added or
// moved has to change in both. With no rows the result is still the byte order mark and the header
// line.
void OpenLoansCsv::Write(exchange::TextBuffer& out, const std::vector<OpenLoanRow>& rows)
{
    exchange::CsvWriter csv(out);
    out.Append("\xEF\xBB\xBF");
    out.Append("Autor,Názov,Čitateľ,Trieda,Požičaná,Vrátiť do,Dní po termíne\r\n");
    for (const OpenLoanRow& row : rows) {
        csv.Utf8Field(row.autor);
        out.Append(',');
        csv.Utf8Field(row.nazov);
        out.Append(',');
        csv.Utf8Field(row.name);
        out.Append(',');
        csv.Utf8Field(row.schoolClass);
        out.Append(',');
        out.Append(ReportDate::Slovak(row.lent));
        out.Append(',');
        out.Append(ReportDate::Slovak(row.due));
        out.Append(',');
        out.AppendNumber(row.overdue);
        out.Append("\r\n");
    }
}

} // namespace knihy::lending
