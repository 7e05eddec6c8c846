// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoansCommand.h"

#include "CalendarDay.h"
#include "CatalogueFile.h"
#include "LoanDesk.h"
#include "LoanFile.h"
#include "LongOptionScanner.h"
#include "OpenLoanRows.h"
#include "OpenLoansCsv.h"
#include "OutputFile.h"
#include "OverduePage.h"
#include "TextBuffer.h"
#include "ToolVersion.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace knihy::lending {
namespace {

// Turns the command line into an exit status, the text for standard output and a message, without
// printing anything itself. Run first reads every argument, then opens the catalogue and the loans
// file read-only, then lets the caller open the output, and only then builds the report in memory.
// That order matters: a usage error or an unreadable file ends the run before the output is
// opened. The small helpers before Run check the date, name the folder for the page heading and
// word the damage found in the loans file.
enum class Report
{
    None,
    Overdue,
    Open
};

// These values pass through the scanner as plain int ids and are cast back in Run, so the Options
// table and the switch there must both cover a new one.
enum class Option
{
    Overdue,
    Open,
    Today,
    Help,
    Version
};

using exchange::LongOptionScanner;

// The last member is true only for "today", the one option whose text Run reads as a value.
constexpr std::array<LongOptionScanner::LongOption, 5> Options = {
    {{"overdue", static_cast<int>(Option::Overdue), false},
     {"open", static_cast<int>(Option::Open), false},
     {"today", static_cast<int>(Option::Today), true},
     {"help", static_cast<int>(Option::Help), false},
     {"version", static_cast<int>(Option::Version), false}}};

// "2027-01-15" as a day; false for anything else.
bool ParseDay(std::string_view text, std::int32_t& day)
{
    // The length is tested first, so that text[4] and text[7] exist. The scan runs on a copy
    // because a string_view need not end in a null character. Exactly three conversions must
    // succeed: "2027-01-1x" has the right length and dashes, but its "x" fills the fourth, giving
    // 4, and is refused.
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    char rest = 0;
    const std::string copy(text);
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(copy.c_str(), "%4d-%2d-%2d%c", &year, &month, &dayOfMonth, &rest) != 3 ||
        month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31 || year < 1)
        return false;
    day = CalendarDay::FromDate(year, month, dayOfMonth);
    // The range test above lets 2027-02-30 through, since 30 is within 1 to 31. Converting the day
    // number back and comparing all three parts refuses a date the calendar does not have.
    int backYear = 0;
    int backMonth = 0;
    int backDay = 0;
    CalendarDay::ToDate(day, backYear, backMonth, backDay);
    return backYear == year && backMonth == month && backDay == dayOfMonth;
}

// The folder's own name, as the page's heading shows the catalogue.
std::string FolderName(std::string folder)
{
    // Trailing separators go first, or "data/skola/" would give an empty name instead of "skola".
    // The size test keeps a lone "/" from being emptied.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (folder == ".") {
        // As UTF-8 on every system: a Slovak folder name is no ANSI text.
        std::error_code error;
        const std::u8string current = std::filesystem::current_path(error).filename().u8string();
        // When the current folder cannot be determined, the heading falls back to ".".
        return error ? folder : std::string(current.begin(), current.end());
    }
    const std::size_t slash = folder.find_last_of("/\\");
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// What the reading of the loans file skipped, as a short list; empty when
// nothing. Bytes at the end that hold no whole event are not damage: an
// append interrupted, or one the running program is making.
std::string DamageOf(const LoanFile::Damage& damage)
{
    std::string found;
    if (damage.header)
        found = "a damaged header";
    // The comma is added only after a damaged header, so both together read "a damaged header, 2
    // damaged places".
    if (damage.runs > 0)
        found += (found.empty() ? "" : ", ") + std::to_string(damage.runs) +
                 (damage.runs == 1 ? " damaged place" : " damaged places");
    return found;
}

// Leaves the output empty, which tells main to return status 2 without writing to standard output.
LoansCommand::Outcome UsageError(std::string message)
{
    return {2, {}, std::move(message) + "\nTry 'knihy-loans --help' for more information."};
}

} // namespace

std::string LoansCommand::HelpText()
{
    return "Usage: knihy-loans --overdue|--open [--today=YYYY-MM-DD] [FOLDER]\n"
           "Print the loans of the catalogue in FOLDER (the current folder when none is\n"
           "given): its Knihy.dtb and Vypozicky.dtb, read without changing them.\n"
           "\n"
           "  --overdue        the overdue loans as an HTML page to print, by class and\n"
           "                   borrower\n"
           "  --open           every open loan as CSV (UTF-8), overdue first\n"
           "  --today=DATE     count overdue days on DATE instead of the local date\n"
           "  --help           display this help and exit\n"
           "  --version        output version information and exit\n"
           "\n"
           "Exit status: 0 done, 1 the files could not be read or the loans file is\n"
           "damaged in places (the report of what could be read is still written),\n"
           "2 a usage error.\n";
}

LoansCommand::Outcome LoansCommand::Run(const std::vector<std::string>& arguments,
                                        std::int32_t today,
                                        const std::function<std::error_code()>& openOutput)
{
    // None stands for no report chosen yet, which is refused after the loop, because neither
    // report is a default.
    Report report = Report::None;
    std::string folder;
    LongOptionScanner scanner(arguments, Options);
    // Arguments are handled in the order the scanner gives them, and the first one that settles
    // the outcome ends the run: --help answers at once without a folder or a report, but a bad
    // date placed before it is still a usage error.
    while (const std::optional<LongOptionScanner::Item> item = scanner.Next()) {
        const std::string& value = item->text;
        if (item->kind == LongOptionScanner::Item::Kind::Error)
            return UsageError(value);
        if (item->kind == LongOptionScanner::Item::Kind::Operand) {
            if (!folder.empty())
                return UsageError("more than one folder: '" + folder + "' and '" + value + "'");
            folder = value;
            continue;
        }
        switch (static_cast<Option>(item->id)) {
        case Option::Overdue:
        case Option::Open: {
            const Report chosen =
                static_cast<Option>(item->id) == Option::Open ? Report::Open : Report::Overdue;
            // Giving the same report option twice is accepted; only two different ones clash.
            if (report != Report::None && report != chosen)
                return UsageError("--overdue and --open exclude each other");
            report = chosen;
            break;
        }
        case Option::Today:
            // ParseDay writes straight into the parameter, replacing the day the caller passed in.
            // With several --today options the last one counts.
            if (!ParseDay(value, today))
                return UsageError("not a date of the form YYYY-MM-DD: '" + value + "'");
            break;
        case Option::Help:
            return {0, HelpText(), {}};
        case Option::Version:
            return {0, exchange::ToolVersion::Text("knihy-loans"), {}};
        }
    }
    if (report == Report::None)
        return UsageError("say what to print: --overdue or --open");
    // Besides choosing the current folder, this makes the folder non-empty, which the call to
    // back() below needs.
    if (folder.empty())
        folder = ".";

    const std::string base = folder.back() == '/' || folder.back() == '\\' ? folder : folder + '/';
    const std::string cataloguePath = base + catalogue::CatalogueFile::DefaultName;
    const std::string loansPath = base + LoanFile::DefaultName;

    catalogue::CatalogueFile catalogue;
    std::error_code error;
    // The status decides, not the error code: opening can fail with no system error set, and then
    // the message ends after the path.
    if (catalogue.OpenReadOnly(cataloguePath, error) != catalogue::OpenStatus::Ok)
        return {1,
                {},
                "cannot read the catalogue " + cataloguePath +
                    (error ? ": " + error.message() : std::string())};
    LoanDesk desk;
    switch (desk.OpenReadOnly(loansPath)) {
    case LoanOpenStatus::Ok:
        break;
    case LoanOpenStatus::OpenFailed:
        return {1, {}, "cannot open the loans file " + loansPath};
    case LoanOpenStatus::NotLoans:
        return {1, {}, loansPath + " is not a loans file"};
    case LoanOpenStatus::LaterVersion:
        return {1, {}, loansPath + " was written by a later version of the program"};
    case LoanOpenStatus::TooLarge:
        return {1, {}, loansPath + " is too large to be read as a loans file"};
    }
    // Both files must already be open here, so that an output which is one of them can be
    // recognised. An empty function skips the step and leaves the output to the caller.
    if (const std::error_code opened = openOutput ? openOutput() : std::error_code()) {
        if (opened == platform::OutputFile::HeldFileError())
            return {
                1, {}, "standard output is the catalogue or the loans file; it is left as it is"};
        return {1, {}, "cannot write standard output: " + opened.message()};
    }

    exchange::TextBuffer out;
    if (report == Report::Open) {
        OpenLoansCsv::Write(out, OpenLoanRows::Of(desk, catalogue, today));
    } else {
        OverduePage::Write(out, OpenLoanRows::Overdue(desk, catalogue, today),
                           {FolderName(folder), today});
    }
    // As the window does: what could be read is used, and the damage is
    // said, so that a report is not taken for the whole of the loans.
    const std::string damage = DamageOf(desk.File().Found());
    // Status 1 comes with a non-empty output here, unlike the failures above, and main writes the
    // report because of that.
    if (!damage.empty())
        return {1, std::string(out.View()),
                "the loans file " + loansPath + " is damaged in places (" + damage +
                    "): the report holds the loans that could be read, the damaged places "
                    "were skipped; compare it with a backup of the loans if there is one"};
    return {0, std::string(out.View()), {}};
}

} // namespace knihy::lending
