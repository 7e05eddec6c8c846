// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportOptionParser.h"

#include "CatalogueFile.h"
#include "LongOptionScanner.h"
#include "ToolVersion.h"

#include <array>
#include <optional>
#include <string_view>

namespace knihy::exchange {
namespace {

// Turns the command line into one Result that says what to do and with which options.
// LongOptionScanner splits the arguments into items, and Parse handles them in turn, looking up
// the words for format and sort column in the tables here. The first error, --help or --version
// ends the parsing at once; otherwise the action stays Export. The help and version texts are only
// built here, and the caller prints them.
enum class Option
{
    Format,
    Sort,
    Output,
    Help,
    Version
};

using LongOption = LongOptionScanner::LongOption;

// The flag at the end tells whether the option takes a value. The ids are Option values as int,
// and Parse casts them back, so each new entry needs its own enumerator and a case in the switch
// there.
constexpr std::array<LongOption, 5> Options = {
    {{"format", static_cast<int>(Option::Format), true},
     {"sort", static_cast<int>(Option::Sort), true},
     {"output", static_cast<int>(Option::Output), true},
     {"help", static_cast<int>(Option::Help), false},
     {"version", static_cast<int>(Option::Version), false}}};

using Choice = LongOptionScanner::Choice;

// The ids are ExportFormat values, which Parse casts back without a further check.
constexpr std::array<Choice, 3> Formats = {{{"csv", static_cast<int>(ExportFormat::Csv)},
                                            {"html", static_cast<int>(ExportFormat::Html)},
                                            {"json", static_cast<int>(ExportFormat::Json)}}};

// The list columns in the window's order.
constexpr std::array<Choice, 5> SortColumns = {
    {{"autor", static_cast<int>(index::SortColumn::Autor)},
     {"nazov", static_cast<int>(index::SortColumn::Nazov)},
     {"vydavatel", static_cast<int>(index::SortColumn::Vydavatel)},
     {"oblast", static_cast<int>(index::SortColumn::Podoblast)},
     {"rok", static_cast<int>(index::SortColumn::Rok)}}};

// Starts from a fresh Result, so options read before the error are dropped.
ExportOptionParser::Result UsageError(std::string error)
{
    ExportOptionParser::Result result;
    result.action = ExportOptionParser::Action::UsageError;
    result.error = std::move(error);
    return result;
}

} // namespace

ExportOptionParser::Result ExportOptionParser::Parse(const std::vector<std::string>& arguments)
{
    Result result;
    // The catalogue option starts out with a default name, so its content cannot tell whether an
    // operand has been seen.
    bool haveCatalogue = false;
    LongOptionScanner scanner(arguments, Options);
    while (const std::optional<LongOptionScanner::Item> item = scanner.Next()) {
        // Refers into the current item and is valid for this pass only; what is kept in the result
        // is copied.
        const std::string& value = item->text;
        // For an error item the text is the message itself.
        if (item->kind == LongOptionScanner::Item::Kind::Error)
            return UsageError(value);
        if (item->kind == LongOptionScanner::Item::Kind::Operand) {
            // A second operand is refused even when it repeats the first.
            if (haveCatalogue)
                return UsageError("extra operand '" + value + "'");
            result.options.catalogue = value;
            haveCatalogue = true;
            continue;
        }

        // Errors and operands are dealt with above, so the item is an option and its id comes from
        // the Options table.
        switch (static_cast<Option>(item->id)) {
        case Option::Format: {
            // Choose gives no value when the word fits none of the choices; the message is then
            // built from the same table, so the two cannot disagree.
            const std::optional<int> format = LongOptionScanner::Choose(Formats, value);
            if (!format)
                return UsageError(LongOptionScanner::InvalidChoice(Formats, value, item->name));
            result.options.format = static_cast<ExportFormat>(*format);
            break;
        }
        case Option::Sort: {
            const std::optional<int> column = LongOptionScanner::Choose(SortColumns, value);
            if (!column)
                return UsageError(LongOptionScanner::InvalidChoice(SortColumns, value, item->name));
            // A repeated option overwrites the earlier value: --sort=rok --sort=autor sorts by
            // author. The same holds for the format and the output.
            result.options.sortColumn = static_cast<index::SortColumn>(*column);
            break;
        }
        case Option::Output:
            result.options.output = value;
            break;
        case Option::Help:
            // Returns without looking at the remaining arguments, so a mistake after --help goes
            // unreported, while one before it has already ended the parsing.
            result.action = Action::Help;
            return result;
        case Option::Version:
            result.action = Action::Version;
            return result;
        }
    }
    // Options that were not given keep the defaults of ExportOptions: CSV, by author, to standard
    // output, from the default catalogue.
    return result;
}

std::string ExportOptionParser::HelpText()
{
    // The default file name comes from its constant, but the formats and columns are spelled out
    // by hand and have to follow the tables above. The std::string around the first literal makes
    // the + operators join strings.
    return std::string("Usage: knihy-export [OPTION]... [CATALOGUE]\n"
                       "Write every book of a catalogue of Databáza kníh as CSV, a printable "
                       "HTML page\nor JSON. CATALOGUE is ") +
           catalogue::CatalogueFile::DefaultName +
           " in the current directory unless given; it is\n"
           "only read, also while the program has it open.\n"
           "\n"
           "      --format=FORMAT   csv (the default), html or json\n"
           "      --sort=COLUMN     the order of the window's list column: autor (the\n"
           "                        default), nazov, vydavatel, oblast or rok\n"
           "      --output=FILE     write to FILE instead of standard output; FILE is\n"
           "                        replaced only once the whole export is written\n"
           "      --help            display this help and exit\n"
           "      --version         output version information and exit\n"
           "\n"
           "Exit status is 0 when the catalogue was written, 1 when it could not be read\n"
           "or the output could not be written, and 2 for a wrong command line.\n"
           "See knihy-export(1) for the columns of each format.\n";
}

std::string ExportOptionParser::VersionText()
{
    return ToolVersion::Text("knihy-export");
}

} // namespace knihy::exchange
