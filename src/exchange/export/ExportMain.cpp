// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-export: writes the books of a catalogue as CSV, an HTML page or JSON.
// See ExportOptionParser::HelpText() and the manual page knihy-export(1).

#include "CommandLine.h"
#include "ExportOptionParser.h"
#include "Exporter.h"
#include "LocalTime.h"
#include "OutputFile.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using knihy::exchange::Exporter;
using knihy::exchange::ExportOptionParser;

constexpr const char* ProgramName = "knihy-export";

// Writes a text to standard output and closes it, as GNU programs do, so a
// full disk or a closed pipe gives a failure rather than a silent success.
int PrintAndExit(const std::string& text)
{
    knihy::platform::OutputFile output;
    output.OpenStandardOutput();
    std::error_code error = output.Write(text);
    if (!error)
        error = output.Commit();
    if (error) {
        std::fprintf(stderr, "%s: write error: %s\n", ProgramName, error.message().c_str());
        return 1;
    }
    return 0;
}

void Today(std::string& date, std::string& isoDate)
{
    const std::time_t now = std::time(nullptr);
    const std::tm local = knihy::platform::LocalTime(now);
    char text[64];
    std::snprintf(text, sizeof text, "%d. %d. %d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    date = text;
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    isoDate = text;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments = knihy::platform::CommandLineArguments(argc, argv);
    const ExportOptionParser::Result parsed = ExportOptionParser::Parse(arguments);
    switch (parsed.action) {
    case ExportOptionParser::Action::Help:
        return PrintAndExit(ExportOptionParser::HelpText());
    case ExportOptionParser::Action::Version:
        return PrintAndExit(ExportOptionParser::VersionText());
    case ExportOptionParser::Action::UsageError:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ProgramName,
                     parsed.error.c_str(), ProgramName);
        return 2;
    case ExportOptionParser::Action::Export:
        break;
    }

    std::string date;
    std::string isoDate;
    Today(date, isoDate);
    const Exporter::Outcome outcome = Exporter::Run(parsed.options, date, isoDate);
    if (outcome.status != 0)
        std::fprintf(stderr, "%s: %s\n", ProgramName, outcome.message.c_str());
    return outcome.status;
}
