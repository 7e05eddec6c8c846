// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExportOptions.h"

#include <cstdint>
#include <functional>
#include <string>

namespace knihy::exchange {

// One run of the export: reads the catalogue without locking or changing
// it, puts the books in the order the window shows for the sort column,
// and writes every book that can be read in the chosen format. Records
// the file cannot decode (damaged ones) are left out.
class Exporter final
{
public:
    // What became of a run: the exit status (0 done, 1 failed) and, on a
    // failure, a message for the user.
    struct Outcome
    {
        int status = 0;
        std::string message;
        // The output is a file the program holds open (the catalogue):
        // refused, nothing written.
        bool heldOutput = false;
    };

    Exporter() = delete;

    // `date` and `isoDate` are the day the HTML page names. `progress`, when
    // given, hears now and then how many of the books have been written, and
    // of how many (for the window's progress window).
    static Outcome
    Run(const ExportOptions& options, const std::string& date, const std::string& isoDate,
        const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});
};

} // namespace knihy::exchange
