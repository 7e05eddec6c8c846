// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportOptionParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using knihy::exchange::ExportFormat;
using knihy::exchange::ExportOptionParser;
using Action = ExportOptionParser::Action;

namespace {

// A command line without the program's name, and the options it must give. An empty list stands
// for running the program with no arguments, which yields the defaults.
struct Accepted
{
    std::vector<std::string> arguments;
    ExportFormat format;
    // The number behind the sort column: autor 0, nazov 1, vydavatel 2, oblast 3, rok 4.
    // Reordering the enumeration breaks these cases.
    int sortColumn;
    // No value means that --output was not given. An empty text and "-" are values of their own
    // and reach the caller as they were typed.
    std::optional<std::string> output;
    std::string catalogue;
};

TEST(ExportOptionParser, ReadsTheOptionsAsGnuProgramsDo)
{
    const std::vector<Accepted> cases = {
        {{}, ExportFormat::Csv, 0, std::nullopt, "Knihy.dtb"},
        {{"moje.dtb"}, ExportFormat::Csv, 0, std::nullopt, "moje.dtb"},
        {{"--format", "html", "--sort", "rok"}, ExportFormat::Html, 4, std::nullopt, "Knihy.dtb"},
        {{"--format=json", "--sort=nazov", "--output=out.json"},
         ExportFormat::Json,
         1,
         "out.json",
         "Knihy.dtb"},
        {{"k.dtb", "--sort", "vydavatel"}, ExportFormat::Csv, 2, std::nullopt, "k.dtb"},
        {{"--sort=oblast", "--output", "-"}, ExportFormat::Csv, 3, "-", "Knihy.dtb"},
        // Unambiguous prefixes; the last of a repeated option counts.
        {{"--form=json", "--f", "html", "--o", "x"}, ExportFormat::Html, 0, "x", "Knihy.dtb"},
        // "--" ends the options; "-" alone is an operand.
        {{"--", "--format"}, ExportFormat::Csv, 0, std::nullopt, "--format"},
        {{"-"}, ExportFormat::Csv, 0, std::nullopt, "-"},
        {{"--sort=autor", "--output="}, ExportFormat::Csv, 0, "", "Knihy.dtb"},
    };
    for (const Accepted& c : cases) {
        const ExportOptionParser::Result result = ExportOptionParser::Parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // The options are compared only after a successful parse; a failure here ends the test and
        // prints the parser's reason.
        ASSERT_EQ(result.action, Action::Export) << result.error;
        EXPECT_EQ(result.options.format, c.format);
        EXPECT_EQ(static_cast<int>(result.options.sortColumn), c.sortColumn);
        EXPECT_EQ(result.options.output, c.output);
        EXPECT_EQ(result.options.catalogue, c.catalogue);
    }
}

TEST(ExportOptionParser, HelpAndVersionWinOverEverythingBeforeThem)
{
    EXPECT_EQ(ExportOptionParser::Parse({"--help"}).action, Action::Help);
    EXPECT_EQ(ExportOptionParser::Parse({"--format=json", "a.dtb", "--he"}).action, Action::Help);
    EXPECT_EQ(ExportOptionParser::Parse({"--version"}).action, Action::Version);
    // The first of the two options reached decides, so --v, short for --version, wins over the
    // --help after it.
    EXPECT_EQ(ExportOptionParser::Parse({"--v", "--help"}).action, Action::Version);
    EXPECT_NE(ExportOptionParser::HelpText().find("Usage: knihy-export [OPTION]... [CATALOGUE]"),
              std::string::npos);
    // rfind with position 0 finds the text only at the very start, which leaves the version number
    // after it open.
    EXPECT_EQ(ExportOptionParser::VersionText().rfind("knihy-export (Databáza kníh) ", 0), 0U);
}

struct Refused
{
    std::vector<std::string> arguments;
    std::string error;
};

TEST(ExportOptionParser, RefusesAWrongCommandLineWithAReason)
{
    // "--=csv" has an empty name, which is a prefix of every option and still must match none.
    // Values are compared with case, so CSV is refused. An empty argument counts as given, and is
    // then refused as a value rather than reported as missing.
    const std::vector<Refused> cases = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--=csv"}, "unrecognized option '--=csv'"},
        {{"-f", "csv"}, "invalid option -- 'f'"},
        {{"--format"}, "option '--format' requires an argument"},
        {{"a.dtb", "--output"}, "option '--output' requires an argument"},
        {{"--format=xml"}, "invalid argument 'xml' for '--format'"},
        {{"--format", "CSV"}, "invalid argument 'CSV' for '--format'"},
        {{"--sort=author"}, "invalid argument 'author' for '--sort'"},
        {{"--sort", ""}, "invalid argument '' for '--sort'"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"a.dtb", "b.dtb"}, "extra operand 'b.dtb'"},
    };
    for (const Refused& c : cases) {
        const ExportOptionParser::Result result = ExportOptionParser::Parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(result.action, Action::UsageError);
        // Only the start of the message is compared, so more text may follow the reason. A message
        // that is too short fails the comparison.
        EXPECT_EQ(result.error.substr(0, c.error.size()), c.error);
    }
}

} // namespace
