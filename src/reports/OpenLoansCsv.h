// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OpenLoanRow.h"
#include "TextBuffer.h"

#include <vector>

namespace knihy::lending {

// The open loans as CSV, by the export's rules (CsvWriter: a UTF-8 byte order
// mark, a header row, CR LF, quotes where needed): author, title, borrower,
// class, loan day, due day (both "15. 1. 2027") and days overdue, in the
// order given.
class OpenLoansCsv final
{
public:
    OpenLoansCsv() = delete;

    static void Write(exchange::TextBuffer& out, const std::vector<OpenLoanRow>& rows);
};

} // namespace knihy::lending
