// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OpenLoanRow.h"
#include "TextBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace knihy::lending {

// The overdue loans as one self-contained HTML page to print and hand out,
// in UTF-8 and Slovak, styled like the export's page: a heading with the
// catalogue's name and the day, then a section per class (in Slovak order,
// the loans of no class last), and in it each borrower's overdue books
// together, the borrower's name once beside them. Its stylesheet prints on
// A4 with the header row on every page and no borrower's books split across
// two pages. Every text is escaped.
class OverduePage final
{
public:
    OverduePage() = delete;

    struct Heading
    {
        // As the user named the folder or file: shown as UTF-8.
        std::string catalogueName;
        std::int32_t today = 0;
    };

    static void Write(exchange::TextBuffer& out, const std::vector<OpenLoanRow>& overdue,
                      const Heading& heading);
};

} // namespace knihy::lending
