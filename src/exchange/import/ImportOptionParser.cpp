// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportOptionParser.h"

#include "LongOptionScanner.h"
#include "ToolVersion.h"

#include <array>
#include <optional>
#include <string_view>

namespace knihy::exchange {
namespace {

// Turns the command line of knihy-import into a Result that main acts on: an import with its
// options, a help or version request, or a usage error. LongOptionScanner splits the arguments by
// the Options table, and Parse takes its items in order, setting switches at once and collecting
// operands. The format is settled after the last argument, since it may depend on the file's name.
// The help and version texts are only built here; main prints them.
enum class Option
{
    Format,
    DryRun,
    AllowDuplicates,
    Help,
    Version
};

using LongOption = LongOptionScanner::LongOption;

// The number of each entry comes back as the item's id, which Parse casts to Option again. The
// flag is set for format alone, the one option whose value is read.
constexpr std::array<LongOption, 5> Options = {
    {{"format", static_cast<int>(Option::Format), true},
     {"dry-run", static_cast<int>(Option::DryRun), false},
     {"allow-duplicates", static_cast<int>(Option::AllowDuplicates), false},
     {"help", static_cast<int>(Option::Help), false},
     {"version", static_cast<int>(Option::Version), false}}};

// The numbers are ImportFormat values, so that Parse can cast the chosen one straight back.
constexpr std::array<LongOptionScanner::Choice, 2> Formats = {
    {{"csv", static_cast<int>(ImportFormat::Csv)}, {"json", static_cast<int>(ImportFormat::Json)}}};

ImportOptionParser::Result UsageError(std::string error)
{
    ImportOptionParser::Result result;
    result.action = ImportOptionParser::Action::UsageError;
    result.error = std::move(error);
    return result;
}

// Folds only the ASCII capitals of the last five characters, so BOOKS.JSON counts as JSON whatever
// the locale. Shorter paths are turned away first, as the subtraction would wrap around.
bool EndsWithJson(const std::string& path)
{
    if (path.size() < 5)
        return false;
    std::string end = path.substr(path.size() - 5);
    for (char& c : end)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".json";
}

} // namespace

ImportOptionParser::Result ImportOptionParser::Parse(const std::vector<std::string>& arguments)
{
    Result result;
    std::vector<std::string> operands;
    // Empty until --format is given, so that an explicit csv is told apart from no choice:
    // --format=csv wins even for a file named data.json. When the option is repeated, the last one
    // counts.
    std::optional<ImportFormat> format;
    LongOptionScanner scanner(arguments, Options);
    while (const std::optional<LongOptionScanner::Item> item = scanner.Next()) {
        const std::string& value = item->text;
        if (item->kind == LongOptionScanner::Item::Kind::Error)
            return UsageError(value);
        if (item->kind == LongOptionScanner::Item::Kind::Operand) {
            // Checked before adding, so the third operand is the one reported.
            if (operands.size() == 2)
                return UsageError("extra operand '" + value + "'");
            operands.push_back(value);
            continue;
        }

        switch (static_cast<Option>(item->id)) {
        case Option::Format: {
            const std::optional<int> chosen = LongOptionScanner::Choose(Formats, value);
            if (!chosen)
                return UsageError(LongOptionScanner::InvalidChoice(Formats, value, item->name));
            format = static_cast<ImportFormat>(*chosen);
            break;
        }
        case Option::DryRun:
            result.options.dryRun = true;
            break;
        case Option::AllowDuplicates:
            result.options.allowDuplicates = true;
            break;
        // Help and version return at once: later arguments are not looked at and no file is
        // needed, but a mistake standing before them is still reported.
        case Option::Help:
            result.action = Action::Help;
            return result;
        case Option::Version:
            result.action = Action::Version;
            return result;
        }
    }
    if (operands.empty())
        return UsageError("missing file operand");
    result.options.input = operands[0];
    // With one operand the catalogue keeps the value that ImportOptions starts with.
    if (operands.size() == 2)
        result.options.catalogue = operands[1];
    result.options.format =
        format.value_or(EndsWithJson(operands[0]) ? ImportFormat::Json : ImportFormat::Csv);
    return result;
}

// The default catalogue's name comes from CatalogueFile, so the text follows it when it changes.
// The exit statuses listed are those main returns, and must be kept in step with it.
std::string ImportOptionParser::HelpText()
{
    return std::string("Usage: knihy-import [OPTION]... FILE [CATALOGUE]\n"
                       "Add the books of FILE, CSV or JSON as knihy-export writes it or a "
                       "spreadsheet\nsaves it, to a catalogue of Databáza kníh. CATALOGUE is ") +
           catalogue::CatalogueFile::DefaultName +
           " in the\n"
           "current directory unless given, and is created when missing. Rows that are\n"
           "not a book the new-book page could add are left out and reported; rows equal\n"
           "to a book already there are skipped. The books are added all at once, or none.\n"
           "\n"
           "      --format=FORMAT     csv or json; by default json for a FILE ending in\n"
           "                          .json, csv otherwise\n"
           "      --dry-run           write nothing; report what would be added\n"
           "      --allow-duplicates  add rows equal to a book already there too\n"
           "      --help              display this help and exit\n"
           "      --version           output version information and exit\n"
           "\n"
           "Exit status is 0 when the books were added (rows left out included), 1 when\n"
           "FILE or the catalogue could not be read or written (nothing is added then),\n"
           "and 2 for a wrong command line. See knihy-import(1) for the columns.\n";
}

std::string ImportOptionParser::VersionText()
{
    return ToolVersion::Text("knihy-import");
}

} // namespace knihy::exchange
