// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace knihy::lending {

// knihy-loans: prints what a librarian hands out from a catalogue's folder,
// read beside a running program without a lock and without writing
// anything: the overdue loans as an HTML page (--overdue) or every open
// loan as CSV (--open).
//
//   knihy-loans --overdue|--open [--today=YYYY-MM-DD] [FOLDER]
class LoansCommand final
{
public:
    LoansCommand() = delete;

    struct Outcome
    {
        // 0 done, 1 the files could not be read or the loans file is damaged
        // in places, 2 a usage error.
        int status = 0;
        // What goes to standard output: a report also when the loans file is
        // damaged in places (of the loans that could be read), else only
        // with status 0.
        std::string output;
        // What goes to standard error, without the program's name.
        std::string message;
    };

    // `arguments` without the program's name; `today` unless --today says another day.
    // `openOutput`, when given, opens where the report goes while the two
    // files are open, so that an output that is one of them is refused
    // (OutputFile::HeldFileError, status 1) rather than written over.
    static Outcome Run(const std::vector<std::string>& arguments, std::int32_t today,
                       const std::function<std::error_code()>& openOutput = {});

    static std::string HelpText();
};

} // namespace knihy::lending
