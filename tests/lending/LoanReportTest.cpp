// SPDX-License-Identifier: GPL-3.0-or-later
// The open loans as the window, the overdue page, the CSV and knihy-loans
// show them: the order, the overdue days, books and borrowers that are gone,
// the page's grouping and escaping, the narrowing field, the command line.

#include "BookShelf.h"
#include "CalendarDay.h"
#include "Kniha.h"
#include "LendingLimits.h"
#include "LoanBytes.h"
#include "LoanDesk.h"
#include "LoanFile.h"
#include "LoanFilter.h"
#include "LoansCommand.h"
#include "LocaleCollator.h"
#include "OpenLoanRows.h"
#include "OpenLoansCsv.h"
#include "OutputFile.h"
#include "OverduePage.h"
#include "ReportDate.h"
#include "TestCatalogue.h"
#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using knihy::catalogue::OpenStatus;
using knihy::lending::CalendarDay;
using knihy::lending::LendingLimits;
using knihy::lending::LoanDesk;
using knihy::lending::LoanFile;
using knihy::lending::LoanFilter;
using knihy::lending::LoanOpenStatus;
using knihy::lending::LoansCommand;
using knihy::lending::OpenLoanRow;
using knihy::lending::OpenLoanRows;
using knihy::lending::ReportDate;
using knihy::test::BookFields;
using knihy::test::LoanBytes;
using knihy::test::TemporaryDirectory;

namespace {

// Texts of the catalogue are Windows-1250.
const std::vector<BookFields> Books = {
    {"Dob\x9Ainsk\xFD", "Rozpr\xE1vky", "Tatran", 1990, 300, 10.0F, 1, 4, "", ""},
    {"J\xE9g\xE9",
     "Adam \x8A"
     "angala",
     "SPN", 1970, 200, 8.0F, 2, 5, "", ""},
    {"Hviezdoslav",
     "H\xE1jnikova \x9E"
     "ena",
     "SPN", 1980, 150, 6.0F, 2, 6, "", ""},
    {"<script>", "A & B", "SPN", 1980, 150, 6.0F, 2, 6, "", ""},
};

// A fixed day instead of the clock, because the tests compare written dates and day counts
// literally. Days are plain integers, so a date is moved by adding or subtracting: Today - 40 is
// 6. 12. 2026, Today - 10 is 5. 1. 2027 and Today + 5 is 20. 1. 2027.
const std::int32_t Today = CalendarDay::FromDate(2027, 1, 15);

// The collator is built on the first call and then shared by every fixture, since a function-local
// static is constructed once and lives until the program ends. It therefore outlives each shelf
// that is built on it.
knihy::platform::LocaleCollator& Slovak()
{
    static knihy::platform::LocaleCollator collator("sk");
    return collator;
}

// Gives each test its own folder with a catalogue, a loans file, four borrowers and four open
// loans. A test passes the desk and the shelf's file together to the report functions, because a
// loan refers to its book by an offset into that catalogue. Changing a due day in SetUp shifts the
// expected order, day counts and totals in nearly every test that uses the fixture.
class Report : public testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue has to be on disk before the shelf can load it, and its offsets have to be
        // known before anything is lent. A failed ASSERT here ends SetUp, and the test body is
        // then skipped.
        offsets = knihy::test::WriteCatalogue(dir.File("Knihy.dtb"), Books);
        ASSERT_EQ(shelf.Load(dir.File("Knihy.dtb")), OpenStatus::Ok);
        ASSERT_EQ(desk.Open(dir.File(LoanFile::DefaultName)), LoanOpenStatus::Ok);
        // The ids are kept because the desk names borrowers by id when it lends, changes or
        // forgets them. Two of the four names and classes carry traps for the reports: "<b>" needs
        // escaping on the page, and "10.A" sorts before "5.B" as text.
        eva = desk.Register({"Eva Čierna", "5.B", ""}).id;
        cyril = desk.Register({"Cyril <b>", "5.B", ""}).id;
        jan = desk.Register({"Ján Novák", "10.A", ""}).id;
        anna = desk.Register({"Anna", "1.A", ""}).id;
        // Eva: two books overdue (10 and 3 days); Cyril: one due today;
        // Ján: one overdue 1 day; Anna: one returned.
        Lend(0, eva, Today - 40, Today - 10);
        Lend(1, eva, Today - 30, Today - 3);
        Lend(2, cyril, Today - 30, Today);
        Lend(3, jan, Today - 20, Today - 1);
    }

    // Lends Books[book] through the desk and returns the loan's id. The check is EXPECT and not
    // ASSERT because gtest's fatal assertions work only in functions returning void, so a refused
    // loan is recorded as a failure and the test goes on.
    std::uint32_t Lend(std::size_t book, std::uint32_t borrower, std::int32_t day, std::int32_t due)
    {
        const auto lent = desk.Lend(shelf.File(), offsets[book], borrower, day, due);
        EXPECT_TRUE(lent.Ok());
        return lent.id;
    }

    // Declared before the shelf and the desk, so it is destroyed after them, when they no longer
    // use files in the folder.
    TemporaryDirectory dir;
    // Runs parallel to Books: offsets[i] is where Books[i] lies in the catalogue. Reordering Books
    // changes which book each Lend call means.
    std::vector<std::uint32_t> offsets;
    knihy::index::BookShelf shelf{Slovak()};
    LoanDesk desk;
    std::uint32_t eva = 0;
    std::uint32_t cyril = 0;
    std::uint32_t jan = 0;
    // Holds none of the loans made in SetUp, so tests can use this borrower for a further loan.
    std::uint32_t anna = 0;
};

TEST_F(Report, ListsOpenLoansOverdueFirstWithTheirBooksAndBorrowers)
{
    // Books[3] is already out to Ján. Had this loan been taken, it would be 45 days overdue and
    // stand first, so the count of four rows below also shows that the refusal left nothing
    // behind.
    const auto annas = desk.Lend(shelf.File(), offsets[3], anna, Today - 50, Today - 45);
    ASSERT_FALSE(annas.Ok()) << "the book is lent to Ján";

    const std::vector<OpenLoanRow> rows = OpenLoanRows::Of(desk, shelf.File(), Today);
    ASSERT_EQ(rows.size(), 4U);
    // The catalogue's bytes are Windows-1250 while the expected names are UTF-8, so this also
    // checks the conversion: \x9A must arrive as š and \xFD as ý. The rows come with the most
    // overdue first, 10, 3, 1 and then 0 days.
    EXPECT_EQ(rows[0].autor, "Dobšinský");
    EXPECT_EQ(rows[0].nazov, "Rozprávky");
    EXPECT_EQ(rows[0].name, "Eva Čierna");
    EXPECT_EQ(rows[0].schoolClass, "5.B");
    EXPECT_EQ(rows[0].overdue, 10);
    EXPECT_EQ(rows[1].nazov, "Adam Šangala");
    EXPECT_EQ(rows[1].overdue, 3);
    EXPECT_EQ(rows[2].name, "Ján Novák");
    EXPECT_EQ(rows[2].overdue, 1);
    EXPECT_EQ(rows[3].nazov, "Hájnikova žena");
    EXPECT_EQ(rows[3].overdue, 0) << "due today is not overdue";

    EXPECT_EQ(OpenLoanRows::Overdue(desk, shelf.File(), Today).size(), 3U);
    // On that earlier day Eva's first book is just due and the other three fall due later, so no
    // loan counts as overdue.
    EXPECT_TRUE(OpenLoanRows::Overdue(desk, shelf.File(), Today - 10).empty());
}

TEST_F(Report, ShowsADeletedBookAndAForgottenBorrowerAsTheWindowDoes)
{
    // Ján's loan must be closed first, since a book with an open loan cannot be lent again below.
    // Its id is kept because the closed loan is looked up again after the borrower is forgotten.
    const std::uint32_t loan = desk.OpenLoanOf(offsets[3])->id;
    ASSERT_TRUE(desk.Return(loan, Today).Ok());
    ASSERT_TRUE(desk.Forget(jan).Ok());
    const auto again = desk.Lend(shelf.File(), offsets[3], anna, Today, Today + 1);
    ASSERT_TRUE(again.Ok());
    knihy::catalogue::Kniha chosen;
    // The deletion is given the record's contents as well as its position, so chosen is filled
    // with the same fields the catalogue was written from. PositionOf turns the file offset into
    // the position that DeleteAt takes.
    knihy::test::Fill(chosen, Books[3]);
    ASSERT_TRUE(shelf.DeleteAt(shelf.Index().PositionOf(offsets[3]), chosen).Ok());

    const OpenLoanRow deleted =
        OpenLoanRows::RowOf(desk, shelf.File(), *desk.FindLoan(again.id), Today);
    EXPECT_EQ(deleted.autor, "<script>") << "a deleted book is still named";
    const OpenLoanRow forgotten =
        OpenLoanRows::RowOf(desk, shelf.File(), *desk.FindLoan(loan), Today);
    EXPECT_EQ(forgotten.name, LendingLimits::AnonymousName);
    EXPECT_EQ(forgotten.schoolClass, "");
    EXPECT_EQ(forgotten.overdue, 0) << "a returned loan is overdue no more";

    // A loans file beside another catalogue names no book.
    TemporaryDirectory other;
    // The loan was made for Books[3], and this catalogue holds just Books[1]. The row must fall
    // back to the "not listed" text with an empty author, and not show Jégé's book in its place.
    knihy::test::WriteCatalogue(other.File("Knihy.dtb"), {Books[1]});
    knihy::catalogue::CatalogueFile foreign;
    std::error_code error;
    ASSERT_EQ(foreign.OpenReadOnly(other.File("Knihy.dtb"), error), OpenStatus::Ok);
    const OpenLoanRow unknown = OpenLoanRows::RowOf(desk, foreign, *desk.FindLoan(again.id), Today);
    EXPECT_EQ(unknown.autor, "");
    EXPECT_EQ(unknown.nazov, LendingLimits::BookNotListed);
}

TEST_F(Report, ThePageGroupsByClassAndBorrowerAndEscapesEveryText)
{
    knihy::exchange::TextBuffer out;
    // The day is passed twice, once to choose the overdue loans and once for the heading, and the
    // two must agree. Five days on, Cyril's book, due on 15 January, is late too, so the page
    // counts four books where the fixture's own day gives three.
    knihy::lending::OverduePage::Write(out, OpenLoanRows::Overdue(desk, shelf.File(), Today + 5),
                                       {"Školská <knižnica>", Today + 5});
    const std::string page(out.View());
    EXPECT_NE(page.find("Školská &lt;knižnica&gt;, k 20. 1. 2027: 4 knihy"), std::string::npos);
    // One of the books has "<script>" as its author, so the raw text would appear here if that
    // cell were written unescaped. The next check makes sure the author is present in escaped form
    // and not simply dropped.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(page.find("Cyril &lt;b&gt;"), std::string::npos);
    EXPECT_NE(page.find("@page { size: A4"), std::string::npos);

    // Classes in Slovak order ("10.A" before "5.B" as text), and in 5.B
    // Cyril before Eva, whose two books share one name cell and one tbody.
    const auto at = [&](const std::string& text) { return page.find(text); };
    ASSERT_NE(at("<h2>Trieda 10.A</h2>"), std::string::npos);
    // A text that is not found gives npos, the largest possible value, so these comparisons also
    // fail when the text on the left is missing.
    EXPECT_LT(at("<h2>Trieda 10.A</h2>"), at("<h2>Trieda 5.B</h2>"));
    EXPECT_LT(at("Cyril"), at("Eva Čierna"));
    // The rowspan equals the number of the borrower's books, two for Eva, and the name cell
    // appears in the first of her rows.
    EXPECT_NE(at("<tbody>\n<tr><td rowspan=\"2\">Eva Čierna</td><td>Dobšinský</td>"),
              std::string::npos);
    EXPECT_LT(at("Rozprávky"), at("Adam Šangala")) << "a borrower's books by due day";
    // Due on 5 January and reported for 20 January gives 15 days.
    EXPECT_NE(at("<td class=\"date\">5. 1. 2027</td><td class=\"number\">15</td>"),
              std::string::npos);

    knihy::exchange::TextBuffer none;
    // With no rows the page still says that nothing is overdue.
    knihy::lending::OverduePage::Write(none, {}, {"K", Today});
    EXPECT_NE(none.View().find("Žiadna kniha nie je po termíne."), std::string::npos);
}

TEST_F(Report, TheCsvHoldsEveryOpenLoanQuotedWhereNeeded)
{
    // The name now holds both a comma and quotes, the two things that force quoting. The loans
    // were made earlier under the old name, so the rows must take the name from the desk as it is
    // now.
    ASSERT_TRUE(desk.Change(eva, {"Čierna, Eva \"Evka\"", "5.B", ""}).Ok());
    knihy::exchange::TextBuffer out;
    knihy::lending::OpenLoansCsv::Write(out, OpenLoanRows::Of(desk, shelf.File(), Today));
    // Compares the whole output, so the byte order mark, the heading, the row order and the CRLF
    // ends are all fixed. A field with a comma or quotes is wrapped and its quotes doubled, while
    // "<script>" and "A & B" stay as they are, for the page's escaping has no place here. The
    // literal is split after \xBF because the A of "Autor" is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(std::string(out.View()),
              "\xEF\xBB\xBF"
              "Autor,Názov,Čitateľ,Trieda,Požičaná,Vrátiť do,Dní po termíne\r\n"
              "Dobšinský,Rozprávky,\"Čierna, Eva \"\"Evka\"\"\",5.B,6. 12. 2026,5. 1. 2027,10\r\n"
              "Jégé,Adam Šangala,\"Čierna, Eva \"\"Evka\"\"\",5.B,16. 12. 2026,12. 1. 2027,3\r\n"
              "<script>,A & B,Ján Novák,10.A,26. 12. 2026,14. 1. 2027,1\r\n"
              "Hviezdoslav,Hájnikova žena,Cyril <b>,5.B,16. 12. 2026,15. 1. 2027,0\r\n");
}

TEST(LoanFilterText, NarrowsToAClassOrAPartOfAName)
{
    struct Case
    {
        const char* filter;
        const char* name;
        const char* schoolClass;
        bool matches;
    };
    // Case, accents and the mark between number and letter do not matter: "novak" finds Novák and
    // "5 b" finds 5.B. A class is not searched from the middle, so "5.b" must not find 15.B,
    // whereas a name is, and "a" finds Eva. An empty filter lets the row through.
    const Case cases[] = {
        {"", "Eva", "5.B", true},
        {"5.B", "Eva", "5.B", true},
        {"5 b", "Eva", "5.B", true},
        {"5.b", "Eva", "15.B", false},
        {"novak", "Ján Novák", "1.A", true},
        {"NOVÁ", "Ján Novák", "1.A", true},
        {"ján n", "Ján Novák", "1.A", true},
        {"eva", "Ján Novák", "1.A", false},
        {"1.A", "Ján Novák", "1.A", true},
        {"a", "Eva", "5.B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const LoanFilter filter(c.filter);
        // Matches is given text that is already folded, so a caller has to put both the name and
        // the class through Fold first.
        EXPECT_EQ(filter.Matches(LoanFilter::Fold(c.name), LoanFilter::Fold(c.schoolClass)),
                  c.matches);
    }
}

TEST(ReportDates, AreWrittenTheSlovakWayAndAsIso)
{
    // The Slovak form has no leading zeros and a space after each dot; the ISO form pads, so 5
    // January gives "01-05".
    EXPECT_EQ(ReportDate::Slovak(CalendarDay::FromDate(2027, 1, 15)), "15. 1. 2027");
    EXPECT_EQ(ReportDate::Slovak(CalendarDay::FromDate(2026, 12, 31)), "31. 12. 2026");
    EXPECT_EQ(ReportDate::Iso(CalendarDay::FromDate(2027, 1, 5)), "2027-01-05");
}

TEST_F(Report, TheCommandPrintsEitherReportOfAFolderAndRefusesWhatItCannotDo)
{
    // Read beside the program that holds the loans file open.
    const std::string folder = dir.File("");

    const LoansCommand::Outcome csv = LoansCommand::Run({"--open", folder}, Today);
    EXPECT_EQ(csv.status, 0) << csv.message;
    // rfind with position 0 can match only at the very start, so a result of 0 means the output
    // begins with this text.
    EXPECT_EQ(csv.output.rfind("\xEF\xBB\xBF"
                               "Autor,",
                               0),
              0U);
    // The --today option wins over the day passed to Run: with 15 January the heading would count
    // three books, with 20 January it counts four.
    const LoansCommand::Outcome page =
        LoansCommand::Run({"--today=2027-01-20", "--overdue", folder}, Today);
    EXPECT_EQ(page.status, 0) << page.message;
    EXPECT_NE(page.output.find("k 20. 1. 2027: 4 knihy"), std::string::npos);

    struct Case
    {
        std::vector<std::string> arguments;
        int status;
    };
    // Status 2 stands for a command line that cannot be accepted: no report or two chosen, a day
    // that does not exist, a date not written in full, an unknown option, a second folder. Status
    // 1 is for a proper command whose folder cannot be read.
    const Case refused[] = {
        {{folder}, 2},
        {{"--open", "--overdue", folder}, 2},
        {{"--open", "--today=2027-02-30", folder}, 2},
        {{"--open", "--today=27-1-1", folder}, 2},
        {{"--open", "--sort", folder}, 2},
        {{"--open", folder, folder}, 2},
        {{"--open", dir.File("niet")}, 1},
    };
    for (const Case& c : refused) {
        const LoansCommand::Outcome outcome = LoansCommand::Run(c.arguments, Today);
        EXPECT_EQ(outcome.status, c.status) << c.arguments[1];
        EXPECT_TRUE(outcome.output.empty());
        EXPECT_FALSE(outcome.message.empty());
    }

    // A folder whose loans file is not one. A folder of its own: on Windows
    // the fixture's open loans file cannot be written over.
    TemporaryDirectory other;
    knihy::test::WriteCatalogue(other.File("Knihy.dtb"), Books);
    knihy::test::WriteBytes(other.File(LoanFile::DefaultName), "not a loans file at all");
    EXPECT_EQ(LoansCommand::Run({"--open", other.File("")}, Today).status, 1);

    // Standard output that is the catalogue or the loans file is refused
    // while the command reads them, and both stay as they were.
    const std::string loans = knihy::test::ReadBytes(dir.File(LoanFile::DefaultName));
    const std::string catalogue = knihy::test::ReadBytes(dir.File("Knihy.dtb"));
    for (const std::string& name : {std::string(LoanFile::DefaultName), std::string("Knihy.dtb")}) {
        knihy::platform::OutputFile output;
        // The callback opens the output on one of the very files the command is reading. Its
        // failure must end the run with status 1 and no report.
        const LoansCommand::Outcome outcome = LoansCommand::Run(
            {"--open", folder}, Today, [&] { return output.Open(dir.File(name)); });
        EXPECT_EQ(outcome.status, 1) << name;
        EXPECT_TRUE(outcome.output.empty()) << name;
        EXPECT_NE(outcome.message.find("left as it is"), std::string::npos) << outcome.message;
    }
    EXPECT_EQ(knihy::test::ReadBytes(dir.File(LoanFile::DefaultName)), loans);
    EXPECT_EQ(knihy::test::ReadBytes(dir.File("Knihy.dtb")), catalogue);

    // A terabyte, sparse: refused before it is read, and said so. Windows
    // makes no hole of a grown file.
#ifndef _WIN32
    std::filesystem::resize_file(other.File(LoanFile::DefaultName), std::uint64_t{1} << 40);
    const LoansCommand::Outcome huge = LoansCommand::Run({"--open", other.File("")}, Today);
    EXPECT_EQ(huge.status, 1);
    EXPECT_NE(huge.message.find("too large"), std::string::npos) << huge.message;
    // The size is checked again to show that the refusal did not cut or rewrite the file.
    EXPECT_EQ(std::filesystem::file_size(other.File(LoanFile::DefaultName)),
              std::uint64_t{1} << 40);
#endif
}

TEST_F(Report, TheCommandReadsItsOptionsAsKnihyExportAndKnihyImportDo)
{
    const std::string folder = dir.File("");
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        // The start of the output, or a part of the message.
        std::string output;
        std::string message;
    };
    // "--op" and "--over" each fit one option, while "--o" begins both --open and --overdue and is
    // refused. Arguments are taken from left to right, which is why --help before --bogus succeeds
    // and --bogus before --version fails.
    const Case cases[] = {
        // A prefix names an option, a value may be the next argument.
        {{"--op", folder},
         0,
         "\xEF\xBB\xBF"
         "Autor,",
         ""},
        {{"--over", "--today", "2027-01-20", folder}, 0, "<!DOCTYPE", ""},
        // --help and --version in their turn, as the first of them or an error comes.
        {{"--help", "--bogus"}, 0, "Usage: knihy-loans ", ""},
        {{"--version", "--bogus"}, 0, "knihy-loans ", ""},
        {{"--bogus", "--version"}, 2, "", "unrecognized option '--bogus'"},
        {{"--o", folder}, 2, "", "option '--o' is ambiguous"},
        {{"--open", "--today"}, 2, "", "option '--today' requires an argument"},
        {{"-o", folder}, 2, "", "invalid option -- 'o'"},
        // After "--" an option's name is a folder.
        {{"--open", "--", "--overdue"}, 1, "", "--overdue"},
    };
    for (const Case& c : cases) {
        const LoansCommand::Outcome outcome = LoansCommand::Run(c.arguments, Today);
        EXPECT_EQ(outcome.status, c.status) << c.arguments[0] << " " << outcome.message;
        EXPECT_EQ(outcome.output.rfind(c.output, 0), 0U) << c.arguments[0];
        // An empty expected start matches any output, so a case that expects no output needs this
        // check of its own. An empty expected message likewise accepts whatever message comes.
        if (c.output.empty()) {
            EXPECT_TRUE(outcome.output.empty()) << c.arguments[0];
        }
        EXPECT_NE(outcome.message.find(c.message), std::string::npos)
            << c.arguments[0] << ": " << outcome.message;
        // Errors in the command line also point to the help.
        if (c.status == 2) {
            EXPECT_NE(outcome.message.find("Try 'knihy-loans --help'"), std::string::npos);
        }
    }
}

TEST(LoansCommandOnADamagedFile, ReportsWhatItReadAndSaysWhatItSkipped)
{
    TemporaryDirectory dir;
    const std::vector<std::uint32_t> offsets =
        knihy::test::WriteCatalogue(dir.File("Knihy.dtb"), Books);
    // The events are built as raw bytes and not through a LoanDesk, so that damage can be put
    // exactly before, between or after them. The loan refers to offsets[0], so the catalogue has
    // to be written first.
    const std::string eva = LoanBytes::Registered(1, 1, "Eva Čierna", "5.B");
    const std::string lent = LoanBytes::Lent(2, 1, offsets[0], Today - 40, Today - 10);
    struct Case
    {
        const char* name;
        std::string bytes;
        int status;
        const char* damage; // in the message; nullptr for none
    };
    // Damage that is skipped gives status 1 even though the report is printed. A torn end is
    // different: the first 9 bytes of a further event after the last whole one leave the status 0
    // and the message empty.
    const Case cases[] = {
        {"intact", LoanBytes::Header() + eva + lent, 0, nullptr},
        {"bytes between two events", LoanBytes::Header() + eva + "\x01poskodene" + lent, 1,
         "(1 damaged place)"},
        {"two such places", LoanBytes::Header() + "\x02x" + eva + "\x03y" + lent, 1,
         "(2 damaged places)"},
        {"a header of zeros", std::string(LoanFile::HeaderSize, '\0') + eva + lent, 1,
         "(a damaged header)"},
        // An append cut short, or one the running program is making.
        {"a torn last event", LoanBytes::Header() + eva + lent + lent.substr(0, 9), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knihy::test::WriteBytes(dir.File(LoanFile::DefaultName), c.bytes);
        const LoansCommand::Outcome outcome = LoansCommand::Run({"--open", dir.File("")}, Today);
        EXPECT_EQ(outcome.status, c.status);
        // The loans that could be read are reported all the same.
        EXPECT_NE(outcome.output.find("Eva Čierna"), std::string::npos);
        if (c.damage == nullptr) {
            EXPECT_EQ(outcome.message, "");
        } else {
            EXPECT_NE(outcome.message.find(c.damage), std::string::npos) << outcome.message;
            EXPECT_NE(outcome.message.find("could be read"), std::string::npos);
        }
        // Read only: the file is as it was.
        EXPECT_EQ(knihy::test::ReadBytes(dir.File(LoanFile::DefaultName)), c.bytes);
    }
}

} // namespace
