// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-export: writes the books of a catalogue as CSV, an HTML page or JSON.
// See OptionParser::HelpText() and the manual page knihy-export(1).

#include "Exporter.h"
#include "OptionParser.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using knihy::exporting::Exporter;
using knihy::exporting::OptionParser;

constexpr const char* ProgramName = "knihy-export";

// Writes a text to standard output and closes it, as GNU programs do, so a
// full disk or a closed pipe gives a failure rather than a silent success.
int PrintAndExit(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::fprintf(stderr, "%s: write error: %s\n", ProgramName,
                         std::strerror(n < 0 ? errno : EIO));
            return 1;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) {
        std::fprintf(stderr, "%s: write error: %s\n", ProgramName, std::strerror(errno));
        return 1;
    }
    return 0;
}

void Today(std::string& date, std::string& isoDate)
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    ::localtime_r(&now, &local);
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
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const OptionParser::Result parsed = OptionParser::Parse(arguments);
    switch (parsed.action) {
    case OptionParser::Action::Help:
        return PrintAndExit(OptionParser::HelpText());
    case OptionParser::Action::Version:
        return PrintAndExit(OptionParser::VersionText());
    case OptionParser::Action::UsageError:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ProgramName,
                     parsed.error.c_str(), ProgramName);
        return 2;
    case OptionParser::Action::Export:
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
