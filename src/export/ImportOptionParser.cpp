// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportOptionParser.h"

#include <array>
#include <optional>
#include <string_view>

#ifndef KNIHY_VERSION
// Turns the arguments of knihy-import into a result that holds either an action to take, with its
// options, or a usage error, and supplies the help and version texts. Parsing is one pass from
// left to right: operands are collected, options are looked up in a table, and the first error
// ends it. The format is settled after the pass, because it may depend on the input's name.
#define KNIHY_VERSION "1.0.0"
#endif

namespace knihy::exporting {
namespace {

enum class Option
{
    Format,
    DryRun,
    AllowDuplicates,
    Help,
    Version
};

struct OptionName
{
    std::string_view name;
    Option option;
    bool takesValue;
};

// Parse accepts any unambiguous beginning of these names. The five start with different letters,
// so "--f" is enough for "--format". A name that is the beginning of another could not be given
// even in full, as both entries would match.
constexpr std::array<OptionName, 5> Options = {
    {{"format", Option::Format, true},
     {"dry-run", Option::DryRun, false},
     {"allow-duplicates", Option::AllowDuplicates, false},
     {"help", Option::Help, false},
     {"version", Option::Version, false}}};

ImportOptionParser::Result UsageError(std::string error)
{
    ImportOptionParser::Result result;
    result.action = ImportOptionParser::Action::UsageError;
    result.error = std::move(error);
    return result;
}

// Only ASCII letters are lowered, so "BOOKS.JSON" counts as JSON whatever the locale. The length
// check keeps the substr offset from wrapping below zero.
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
    // Stays empty until a --format is read, which keeps "not given" apart from an explicit csv.
    // When the option is repeated, the last one wins.
    std::optional<ImportFormat> format;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument are operands, not options. The length test also makes
        // the reading of argument[1] below valid.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (operands.size() == 2)
                return UsageError("extra operand '" + argument + "'");
            operands.push_back(argument);
            continue;
        }
        // Only the first "--" is dropped; a later one is an operand, since optionsEnded is set by
        // then.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument[1] != '-')
            return UsageError("invalid option -- '" + argument.substr(1, 1) + "'");

        const std::string_view text = std::string_view(argument).substr(2);
        const std::size_t equals = text.find('=');
        // Without a "=", equals is npos and substr takes the whole text. "--format=csv" gives the
        // name "format", while "--=csv" gives an empty one, which matches nothing and is reported
        // as unrecognized.
        const std::string_view name = text.substr(0, equals);
        const OptionName* found = nullptr;
        for (const OptionName& candidate : Options) {
            // The candidate is cut to the length typed: "dry" matches "dry-run", but "formats"
            // does not match "format".
            if (name.empty() || candidate.name.substr(0, name.size()) != name)
                continue;
            if (found != nullptr)
                return UsageError("option '--" + std::string(name) + "' is ambiguous");
            found = &candidate;
        }
        if (found == nullptr)
            return UsageError("unrecognized option '" + argument + "'");

        std::string value;
        if (!found->takesValue) {
            if (equals != std::string_view::npos)
                return UsageError("option '--" + std::string(found->name) +
                                  "' doesn't allow an argument");
        } else if (equals != std::string_view::npos) {
            // "--format=" gives an empty value, which the switch below rejects as an invalid
            // argument.
            value = std::string(text.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "--format --help" fails on the
            // value "--help". Advancing i keeps it from being read again as an option or operand.
            value = arguments[++i];
        } else {
            return UsageError("option '--" + std::string(found->name) + "' requires an argument");
        }

        switch (found->option) {
        case Option::Format:
            if (value == "csv")
                format = ImportFormat::Csv;
            else if (value == "json")
                format = ImportFormat::Json;
            else
                return UsageError("invalid argument '" + value +
                                  "' for '--format'\nValid arguments are:\n  - 'csv'\n  - 'json'");
            break;
        case Option::DryRun:
            result.options.dryRun = true;
            break;
        case Option::AllowDuplicates:
            result.options.allowDuplicates = true;
            break;
        case Option::Help:
            // Returns at once: arguments after --help are not checked and no operand is needed,
            // but an error before it has already been returned.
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
    if (operands.size() == 2)
        result.options.catalogue = operands[1];
    // Done after the loop because options may follow the operands. An explicit --format overrides
    // the file's ending.
    result.options.format =
        format.value_or(EndsWithJson(operands[0]) ? ImportFormat::Json : ImportFormat::Csv);
    return result;
}

std::string ImportOptionParser::HelpText()
{
    return "Usage: knihy-import [OPTION]... FILE [CATALOGUE]\n"
           "Add the books of FILE, CSV or JSON as knihy-export writes it or a spreadsheet\n"
           "saves it, to a catalogue of Databáza kníh. CATALOGUE is Knihy.dtb in the\n"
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
    // KNIHY_VERSION is joined to its neighbours as adjacent literals, so a build that defines it
    // must give a quoted string.
    return "knihy-import (Databáza kníh) " KNIHY_VERSION "\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace knihy::exporting
