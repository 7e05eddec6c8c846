// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-loans: prints the overdue loans of a catalogue as an HTML page or its
// open loans as CSV. See LoansCommand::HelpText() and knihy-loans(1).

#include "CalendarDay.h"
#include "CommandLine.h"
#include "LoansCommand.h"
#include "OutputFile.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments = knihy::platform::CommandLineArguments(argc, argv);
    // Written whole and closed, so that a full disk or a closed pipe is a
    // failure rather than a silent success; opened while the files are, so
    // that it is never one of them.
    knihy::platform::OutputFile output;
    bool opened = false;
    const knihy::lending::LoansCommand::Outcome outcome = knihy::lending::LoansCommand::Run(
        arguments, knihy::lending::CalendarDay::Today(), [&output, &opened] {
            opened = true;
            return output.OpenStandardOutput();
        });
    if (!outcome.message.empty())
        std::fprintf(stderr, "knihy-loans: %s\n", outcome.message.c_str());
    // A report of a damaged loans file is written as well, and its status kept.
    if (outcome.status != 0 && outcome.output.empty())
        return outcome.status;
    if (!opened)
        output.OpenStandardOutput();
    std::error_code error = output.Write(outcome.output);
    if (!error)
        error = output.Commit();
    if (error) {
        std::fprintf(stderr, "knihy-loans: write error: %s\n", error.message().c_str());
        return 1;
    }
    return outcome.status;
}
