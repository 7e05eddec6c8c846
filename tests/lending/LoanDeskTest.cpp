// SPDX-License-Identifier: GPL-3.0-or-later
// The loans as the window asks for them: lending, extending and returning a
// book and what the desk answers about it afterwards, and after a restart;
// the changes it refuses; the register (classes moving up a year, duplicates,
// forgetting a borrower down to the last byte of the file); a book's identity
// across a correction, a deletion and another catalogue; the backup's copy.

#include "LoanDesk.h"

#include "BookShelf.h"
#include "CalendarDay.h"
#include "LoanBytes.h"
#include "LoansBackup.h"
#include "LocaleCollator.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RecordStatus;
using knihy::lending::BookPlace;
using knihy::lending::CalendarDay;
using knihy::lending::Loan;
using knihy::lending::LoanDesk;
using knihy::lending::LoanFile;
using knihy::lending::LoanOpenStatus;
using knihy::lending::LoansBackup;
using knihy::lending::LoanStatus;
using knihy::lending::PersonalTexts;
using knihy::test::BookFields;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;

namespace {

// The order matters: the tests use offsets[k] as the place of Books[k] in the catalogue and pass
// the same fields as the record expected there when they delete or correct it. The first two books
// are never altered in the other catalogue one test writes, so its third record keeps its offset.
const std::vector<BookFields> Books = {
    {"Dobšinský", "Rozprávky", "Tatran", 1990, 300, 10.0F, 1, 4, "", ""},
    {"Jégé", "Adam Šangala", "SPN", 1970, 200, 8.0F, 2, 5, "", ""},
    {"Hviezdoslav", "Hájnikova žena", "SPN", 1980, 150, 6.0F, 2, 6, "", ""},
};

// A fixed day instead of the clock's keeps the expected days the same on any run. Days are plain
// counts, so Today + 30 is thirty days later, with no care for the ends of months.
const std::int32_t Today = CalendarDay::FromDate(2026, 9, 1);

// Built on the first call and then shared by the shelves in this process, which take it by
// reference. Being a function's static, it exists by the time a fixture's shelf is constructed.
knihy::platform::LocaleCollator& Slovak()
{
    static knihy::platform::LocaleCollator collator("sk");
    return collator;
}

// The fixture of the tests below: googletest constructs a new one for each test, so the catalogue,
// the loans file and the ids given out never carry over from one test to the next.
class Desk : public testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue has to be written before the shelf loads it. The loans file does not exist
        // yet in the new directory, and opening it must still give Ok. A failed ASSERT here keeps
        // the test's body from running.
        offsets = knihy::test::WriteCatalogue(cataloguePath, Books);
        ASSERT_EQ(shelf.Load(cataloguePath), OpenStatus::Ok);
        ASSERT_EQ(desk.Open(loansPath), LoanOpenStatus::Ok);
    }

    // Registers a borrower and returns the id. It checks with EXPECT because an ASSERT returns
    // without a value and cannot stand in a function that returns one; after a failure the test
    // therefore goes on with whatever id came back.
    std::uint32_t Register(const std::string& name, const std::string& schoolClass = "3.B",
                           const std::string& note = "")
    {
        const auto result = desk.Register({name, schoolClass, note});
        EXPECT_TRUE(result.Ok());
        return result.id;
    }

    // The shelf's position of the book at `offset`.
    std::int32_t PositionOf(std::uint32_t offset) { return shelf.Index().PositionOf(offset); }

    // Members are built in this order and destroyed in reverse: the directory must come before the
    // two paths made from it, and the desk and the shelf are gone before the directory is.
    TemporaryDirectory dir;
    const std::string cataloguePath = dir.File("Knihy.dtb");
    const std::string loansPath = dir.File(LoanFile::DefaultName);
    std::vector<std::uint32_t> offsets;
    knihy::index::BookShelf shelf{Slovak()};
    LoanDesk desk;
};

// Two loans take the two ways to a due day: the first leaves it out and is later extended, the
// second names Today + 3, which must win over the default period of 14 days. The second is then
// returned, so one open and one closed loan are left to ask about.
TEST_F(Desk, AnswersForALoanFromLendingToReturnAndAfterARestart)
{
    const std::uint32_t jan = Register("Ján Novák");
    ASSERT_TRUE(desk.SetDefaultPeriod(14).Ok());
    const auto lent = desk.Lend(shelf.File(), offsets[1], jan, Today);
    ASSERT_TRUE(lent.Ok());
    ASSERT_TRUE(desk.Lend(shelf.File(), offsets[2], jan, Today, Today + 3).Ok());

    // Takes the desk as a parameter so that the same questions go to the desk that made the
    // changes and to one that has read them from the file. An ASSERT that fails inside leaves the
    // lambda, not the test.
    const auto check = [&](const LoanDesk& seen) {
        const Loan* loan = seen.OpenLoanOf(offsets[1]);
        ASSERT_NE(loan, nullptr);
        EXPECT_EQ(loan->id, lent.id);
        EXPECT_EQ(loan->borrower, jan);
        EXPECT_EQ(loan->lent, Today);
        EXPECT_EQ(loan->due, Today + 30);
        EXPECT_EQ(seen.OpenLoanOf(offsets[0]), nullptr);
        EXPECT_EQ(seen.OpenLoans().size(), 1U);
        EXPECT_EQ(seen.HistoryOfBook(offsets[2]).size(), 1U);
        EXPECT_FALSE(seen.HistoryOfBook(offsets[2])[0].Open());
        EXPECT_EQ(seen.HistoryOfBook(offsets[2])[0].returned, Today + 5);
        EXPECT_EQ(seen.HistoryOfBorrower(jan).size(), 2U);
        EXPECT_EQ(seen.FindBorrower(jan)->openLoans, 1U);
        EXPECT_EQ(seen.FindBorrower(jan)->totalLoans, 2U);
        EXPECT_EQ(seen.DefaultPeriod(), 14);
        EXPECT_EQ(seen.Locate(shelf.File(), *loan), BookPlace::Listed);
    };
    // Extend takes the new due day itself, not a number of days to add: the loan ends on Today +
    // 30, whatever its due day was before.
    ASSERT_TRUE(desk.Extend(lent.id, Today + 30).Ok());
    // Looked up by the book's offset, since the result of this second Lend was not kept. The
    // loan's id is read from the pointer before Return changes the loan, and the pointer is not
    // used afterwards.
    const Loan* other = desk.OpenLoanOf(offsets[2]);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->due, Today + 3);
    ASSERT_TRUE(desk.Return(other->id, Today + 5).Ok());
    check(desk);

    // The first desk still has the file open, so this one finds just what was already written out
    // when each change returned Ok. Nothing may wait for the first desk to close.
    LoanDesk restarted;
    ASSERT_EQ(restarted.OpenReadOnly(loansPath), LoanOpenStatus::Ok);
    check(restarted);
}

// The third loan was due on Today and came back on Today + 20. It was late, but it is closed, so
// it must be missing from the answers for all three days asked about.
TEST_F(Desk, TellsWhichLoansAreOverdueOnADay)
{
    const std::uint32_t jan = Register("Ján");
    const auto early = desk.Lend(shelf.File(), offsets[0], jan, Today, Today + 1);
    const auto late = desk.Lend(shelf.File(), offsets[1], jan, Today, Today + 10);
    ASSERT_TRUE(desk.Lend(shelf.File(), offsets[2], jan, Today, Today).Ok());
    ASSERT_TRUE(desk.Return(desk.OpenLoanOf(offsets[2])->id, Today + 20).Ok());

    // Comparing whole vectors of ids checks the order as well as the contents: the earlier loan
    // has to come first on the day when both are overdue.
    const auto ids = [&](std::int32_t day) {
        std::vector<std::uint32_t> result;
        for (const Loan& loan : desk.Overdue(day))
            result.push_back(loan.id);
        return result;
    };
    EXPECT_EQ(ids(Today + 1), std::vector<std::uint32_t>{}) << "due today is not overdue";
    EXPECT_EQ(ids(Today + 2), std::vector<std::uint32_t>{early.id});
    // The second loan is due on Today + 10, so Today + 11 is the first day on which it counts; the
    // first loan, due on Today + 1, has counted since Today + 2.
    EXPECT_EQ(ids(Today + 11), (std::vector<std::uint32_t>{early.id, late.id}));
}

TEST_F(Desk, RefusesWhatCannotBeDoneAndWritesNothingForIt)
{
    const std::uint32_t jan = Register("Ján");
    const auto lent = desk.Lend(shelf.File(), offsets[0], jan, Today);
    ASSERT_TRUE(lent.Ok());
    Kniha deleted;
    knihy::test::Fill(deleted, Books[2]);
    // Takes the third book off the list, so that lending it can be refused below although its
    // record was once there. The deletion changes the catalogue; the loans file is not part of it.
    ASSERT_TRUE(shelf.DeleteAt(PositionOf(offsets[2]), deleted).Ok());
    // Taken once the setup has made its changes, so that the comparison after the table covers the
    // refused calls and nothing else.
    const std::string before = ReadBytes(loansPath);

    struct Refusal
    {
        const char* name;
        LoanStatus status;
        knihy::lending::LoanResult result;
    };
    const std::string tooLong(101, 'a');
    // The calls run while this table is built, from top to bottom, before a single status is
    // compared. The texts fail in different ways: 101, 21 and 201 bytes are one more than the
    // lengths stored further down. C0 AF is a two-byte form of a character that fits in one byte,
    // ED A0 80 encodes a surrogate, E1 needs continuation bytes but is followed by a letter, and a
    // final C5 has its second byte missing.
    const Refusal refusals[] = {
        {"lent book", LoanStatus::BookLent, desk.Lend(shelf.File(), offsets[0], jan, Today)},
        {"deleted book", LoanStatus::BookNotListed,
         desk.Lend(shelf.File(), offsets[2], jan, Today)},
        {"no record there", LoanStatus::BookNotListed,
         desk.Lend(shelf.File(), offsets[0] + 1, jan, Today)},
        {"unknown borrower", LoanStatus::UnknownBorrower,
         desk.Lend(shelf.File(), offsets[1], 99, Today)},
        {"due before lent", LoanStatus::InvalidDate,
         desk.Lend(shelf.File(), offsets[1], jan, Today, Today - 1)},
        {"extended before lent", LoanStatus::InvalidDate, desk.Extend(lent.id, Today - 1)},
        {"unknown loan", LoanStatus::UnknownLoan, desk.Return(lent.id + 100, Today)},
        {"period 0", LoanStatus::InvalidDate, desk.SetDefaultPeriod(0)},
        {"period over a year", LoanStatus::InvalidDate, desk.SetDefaultPeriod(367)},
        {"forget with a book", LoanStatus::HasOpenLoans, desk.Forget(jan)},
        {"change unknown", LoanStatus::UnknownBorrower, desk.Change(99, {"X", "", ""})},
        {"empty name", LoanStatus::InvalidText, desk.Register({"", "1.A", ""})},
        {"name too long", LoanStatus::InvalidText, desk.Register({tooLong, "", ""})},
        {"class too long", LoanStatus::InvalidText,
         desk.Register({"Ján", std::string(21, '1'), ""})},
        {"note too long", LoanStatus::InvalidText,
         desk.Register({"Ján", "", std::string(201, 'n')})},
        {"control character", LoanStatus::InvalidText, desk.Register({"Ján\tNovák", "", ""})},
        {"not UTF-8 (Windows-1250)", LoanStatus::InvalidText, desk.Register({"J\xE1n", "", ""})},
        {"overlong UTF-8", LoanStatus::InvalidText, desk.Register({"\xC0\xAF", "", ""})},
        {"UTF-8 surrogate", LoanStatus::InvalidText, desk.Register({"\xED\xA0\x80", "", ""})},
        {"cut UTF-8", LoanStatus::InvalidText, desk.Register({"Ján\xC5", "", ""})},
    };
    for (const Refusal& refusal : refusals)
        EXPECT_EQ(refusal.result.status, refusal.status) << refusal.name;
    // One comparison of the whole file serves for the entire table: a refusal that appended an
    // event, even one without effect, would show here.
    EXPECT_EQ(ReadBytes(loansPath), before);

    ASSERT_TRUE(desk.Return(lent.id, Today).Ok());
    EXPECT_EQ(desk.Return(lent.id, Today).status, LoanStatus::UnknownLoan) << "returned twice";
    // The longest texts are stored whole.
    PersonalTexts widest = {"", std::string(20, '9'), std::string(200, 'n')};
    // Fifty letters of two bytes make a name of 100 bytes, beside a class of 20 and a note of 200.
    // Together with the refusals above this pins the limits from both sides.
    for (int i = 0; i < 50; ++i)
        widest.name += "\xC5\xBE"; // ž, two bytes
    const auto stored = desk.Register(widest);
    ASSERT_TRUE(stored.Ok());
    LoanDesk restarted;
    ASSERT_EQ(restarted.OpenReadOnly(loansPath), LoanOpenStatus::Ok);
    EXPECT_EQ(restarted.FindBorrower(stored.id)->personal, widest);
}

TEST_F(Desk, MovesClassesUpAYearAndLetsTheTopYearLeave)
{
    struct Pupil
    {
        std::string schoolClass;
        std::string after;
        bool left;
    };
    // A number followed by a dot goes up by one and the rest is kept, with the space in "8. B"
    // too. The ninth year keeps its class and is marked as left. Words, an empty class, 12.C and
    // 5A, which has no dot, stay as they are.
    const std::vector<Pupil> pupils = {
        {"1.A", "2.A", false}, {"8. B", "9. B", false},
        {"9.A", "9.A", true},  {"učitelia", "učitelia", false},
        {"", "", false},       {"12.C", "12.C", false},
        {"5A", "5A", false},
    };
    std::vector<std::uint32_t> ids;
    // The ids are collected in the order of the table, so ids[k] belongs to pupils[k] in the
    // checks below.
    for (const Pupil& pupil : pupils)
        ids.push_back(Register("Žiak " + pupil.schoolClass, pupil.schoolClass));
    ASSERT_TRUE(desk.AdvanceYear().Ok());

    LoanDesk restarted;
    ASSERT_EQ(restarted.OpenReadOnly(loansPath), LoanOpenStatus::Ok);
    for (const LoanDesk* seen :
         {static_cast<const LoanDesk*>(&desk), static_cast<const LoanDesk*>(&restarted)}) {
        for (std::size_t k = 0; k < pupils.size(); ++k) {
            // The checks below are the same lines for every pupil, so a failure names the class it
            // started from.
            SCOPED_TRACE(pupils[k].schoolClass);
            EXPECT_EQ(seen->FindBorrower(ids[k])->personal.schoolClass, pupils[k].after);
            EXPECT_EQ(seen->FindBorrower(ids[k])->left, pupils[k].left);
        }
    }
    // A second year: the pupil who left stays as they were; one given a
    // class again is back.
    ASSERT_TRUE(desk.Change(ids[2], {"Žiak 9.A", "1.C", ""}).Ok());
    // The first pupil goes from 2.A to 3.A. The second reached 9. B in the first step and leaves
    // in this one. The third had left, but the change to 1.C cleared the mark, so this step takes
    // them to 2.C.
    ASSERT_TRUE(desk.AdvanceYear().Ok());
    EXPECT_EQ(desk.FindBorrower(ids[0])->personal.schoolClass, "3.A");
    EXPECT_EQ(desk.FindBorrower(ids[1])->personal.schoolClass, "9. B");
    EXPECT_TRUE(desk.FindBorrower(ids[1])->left);
    EXPECT_EQ(desk.FindBorrower(ids[2])->personal.schoolClass, "2.C");
    EXPECT_FALSE(desk.FindBorrower(ids[2])->left);
}

TEST_F(Desk, FindsDuplicatesAndTheLoansOfAClass)
{
    const std::uint32_t jan = Register("Ján Novák", "3.B");
    Register("Ján Novák", "4.B");
    const std::uint32_t eva = Register("Eva", "3.B");
    // Case and the spaces around the name do not count, but name and class must both match: the
    // namesake in 4.B is not reported. A longer name that merely begins the same is no duplicate
    // either, as the next check shows.
    EXPECT_EQ(desk.Duplicates({" ján novák ", "3.b", ""}), std::vector<std::uint32_t>{jan});
    EXPECT_TRUE(desk.Duplicates({"Ján Nováková", "3.B", ""}).empty());

    ASSERT_TRUE(desk.Lend(shelf.File(), offsets[0], jan, Today).Ok());
    const auto evas = desk.Lend(shelf.File(), offsets[1], eva, Today);
    ASSERT_TRUE(evas.Ok());
    ASSERT_TRUE(desk.Return(evas.id, Today).Ok());
    // The flag asks for open loans alone. Class 3.B has two loans, one of them returned, so the
    // answers are 2 and 1; the namesake in 4.B must not bring in any.
    EXPECT_EQ(desk.LoansOfClass("3.B", false).size(), 2U);
    EXPECT_EQ(desk.LoansOfClass("3.B", true).size(), 1U);
    EXPECT_TRUE(desk.LoansOfClass("4.B", false).empty());
}

// A class list goes in as one append: the same events, one after another,
// as registering each borrower would write; one bad text refuses them all.
TEST_F(Desk, RegistersAClassListWholeOrNotAtAll)
{
    Register("Alžbeta", "1.A");
    const std::string before = ReadBytes(loansPath);
    // The good row comes first on purpose: Boris must reach neither the file nor the register when
    // the row after him is refused.
    EXPECT_EQ(desk.RegisterAll({{"Boris", "1.A", ""}, {"", "1.A", ""}}).status,
              LoanStatus::InvalidText);
    EXPECT_EQ(ReadBytes(loansPath), before);
    EXPECT_EQ(desk.Borrowers().size(), 1U);

    const auto all = desk.RegisterAll({{"Boris", "1.A", ""}, {"Cyril", "1.B", "nový"}});
    ASSERT_TRUE(all.Ok());
    // The id of a list is that of its first borrower: Alžbeta has 1, so Boris gets 2 and Cyril 3.
    EXPECT_EQ(all.id, 2U);
    // After a marker that says how many events follow and in how many bytes.
    EXPECT_EQ(
        ReadBytes(loansPath),
        knihy::test::LoanBytes::Header() + knihy::test::LoanBytes::Registered(1, 1, "Alžbeta") +
            knihy::test::LoanBytes::Batch(
                2, {knihy::test::LoanBytes::Registered(3, 2, "Boris"),
                    knihy::test::LoanBytes::Event(
                        1, 4, {3}, knihy::test::LoanBytes::Personal{"Cyril", "1.B", "nový"})}));
    // Registering after the list shows that the numbering goes on behind it: Dana has to get id 4,
    // and the reopened file must be read past the end of the batch to find her.
    ASSERT_TRUE(desk.Register({"Dana", "1.A", ""}).Ok());
    LoanDesk reopened;
    ASSERT_EQ(reopened.OpenReadOnly(loansPath), LoanOpenStatus::Ok);
    ASSERT_EQ(reopened.Borrowers().size(), 4U);
    EXPECT_EQ(reopened.Borrowers()[2].personal, (PersonalTexts{"Cyril", "1.B", "nový"}));
    EXPECT_EQ(reopened.Borrowers()[3].id, 4U);
}

// Every byte of a forgotten borrower's texts is gone from the file, each of
// the copies that registering and changing them stored; the loans stay.
TEST_F(Desk, ForgettingErasesEveryCopyOfTheTextsFromTheFile)
{
    // Ján's texts are stored twice, by the registration and by the change below, and both copies
    // have to go. Eva shares his first class and a word of his second note, so an erase that
    // reached too far would show in her texts.
    const std::uint32_t jan = Register("Ján Zabudnutý", "3.Z", "alergia na prach");
    const std::uint32_t eva = Register("Eva Ostáva", "3.Z", "poznámka");
    ASSERT_TRUE(desk.Change(jan, {"Ján Zabudnutý-Druhý", "4.Z", "iná poznámka"}).Ok());
    const auto lent = desk.Lend(shelf.File(), offsets[0], jan, Today);
    ASSERT_TRUE(lent.Ok());
    EXPECT_EQ(desk.Forget(jan).status, LoanStatus::HasOpenLoans);
    ASSERT_TRUE(desk.Return(lent.id, Today).Ok());
    // Measured after the return has been written, so that any growth seen later comes from Forget.
    const std::size_t size = ReadBytes(loansPath).size();

    ASSERT_TRUE(desk.Forget(jan).Ok());
    const std::string bytes = ReadBytes(loansPath);
    // The first text is a part common to both of Ján's names, so it finds either copy. The word
    // poznámka cannot be searched for alone, because Eva's note keeps it; the whole of Ján's
    // second note can.
    for (const std::string gone : {"Zabudnut", "3.Z\x61", "4.Z", "alergia", "iná poznámka"})
        EXPECT_EQ(bytes.find(gone), std::string::npos) << gone;
    EXPECT_EQ(bytes.find("alergia"), std::string::npos);
    EXPECT_NE(bytes.find("Eva Ostáva"), std::string::npos) << "only the forgotten one is erased";
    EXPECT_NE(bytes.find("poznámka"), std::string::npos);
    EXPECT_GT(bytes.size(), size) << "the intent is an event of its own";
    EXPECT_EQ(desk.PendingErasures(), 0U);

    LoanDesk restarted;
    ASSERT_EQ(restarted.OpenReadOnly(loansPath), LoanOpenStatus::Ok);
    for (const LoanDesk* seen :
         {static_cast<const LoanDesk*>(&desk), static_cast<const LoanDesk*>(&restarted)}) {
        const auto* forgotten = seen->FindBorrower(jan);
        ASSERT_NE(forgotten, nullptr);
        EXPECT_TRUE(forgotten->forgotten);
        EXPECT_EQ(forgotten->personal, PersonalTexts{});
        EXPECT_EQ(seen->HistoryOfBorrower(jan).size(), 1U) << "the loans stay";
        EXPECT_EQ(seen->FindBorrower(eva)->personal.name, "Eva Ostáva");
        EXPECT_EQ(seen->File().Found().runs, 0U) << "an erased block is no damage";
    }
    // The borrower's id stays known after the texts are gone, which is why these calls answer
    // ForgottenBorrower and not UnknownBorrower.
    EXPECT_EQ(desk.Change(jan, {"Ján", "", ""}).status, LoanStatus::ForgottenBorrower);
    EXPECT_EQ(desk.Lend(shelf.File(), offsets[0], jan, Today).status,
              LoanStatus::ForgottenBorrower);
    EXPECT_EQ(desk.Forget(jan).status, LoanStatus::ForgottenBorrower);
    EXPECT_TRUE(desk.Duplicates({"Ján Zabudnutý-Druhý", "4.Z", ""}).empty());
}

// The correction's hook moves the loan to the corrected record between the
// two writes; a crash anywhere leaves the loan on a listed book (the crash
// test); here the end states and the restart.
TEST_F(Desk, ALoanFollowsItsBookThroughACorrection)
{
    const std::uint32_t jan = Register("Ján");
    const auto lent = desk.Lend(shelf.File(), offsets[1], jan, Today);
    ASSERT_TRUE(lent.Ok());
    // Corrects the book at an offset as the window would. The record chosen must be filled with
    // the book as it stands now, so each further correction passes the previous result as its
    // starting point. The hook's answer tells the shelf whether the loan was moved.
    const auto correct = [&](std::uint32_t offset, const BookFields& from, const BookFields& to) {
        Kniha chosen;
        Kniha corrected;
        knihy::test::Fill(chosen, from);
        knihy::test::Fill(corrected, to);
        return shelf.CorrectAt(PositionOf(offset), chosen, corrected,
                               [&](std::uint32_t old, std::uint32_t now) {
                                   return desk.BookCorrected(shelf.File(), old, now).Ok();
                               });
    };
    BookFields fixed = Books[1];
    fixed.nazov = "Adam Šangala (opravené)";
    const auto first = correct(offsets[1], Books[1], fixed);
    ASSERT_TRUE(first.Ok());
    BookFields twice = fixed;
    twice.rok = 1971;
    // A corrected book is a new record at a new offset, so the second correction starts from the
    // first one's. The loan has now moved twice: from offsets[1] to the first offset, then to the
    // second.
    const auto second = correct(first.append.offset, fixed, twice);
    ASSERT_TRUE(second.Ok());
    const std::uint32_t now = second.append.offset;

    // A book never lent moves nothing.
    const std::size_t size = ReadBytes(loansPath).size();
    BookFields other = Books[0];
    other.rok = 1991;
    ASSERT_TRUE(correct(offsets[0], Books[0], other).Ok());
    // The hook runs for this book too and must report success, or the correction would fail, yet
    // it may not add an event to the file.
    EXPECT_EQ(ReadBytes(loansPath).size(), size);

    LoanDesk restarted;
    ASSERT_EQ(restarted.OpenReadOnly(loansPath), LoanOpenStatus::Ok);
    for (const LoanDesk* seen :
         {static_cast<const LoanDesk*>(&desk), static_cast<const LoanDesk*>(&restarted)}) {
        // Both offsets the book has left must answer with no loan. Otherwise the same loan would
        // be found under several books.
        EXPECT_EQ(seen->OpenLoanOf(offsets[1]), nullptr);
        EXPECT_EQ(seen->OpenLoanOf(first.append.offset), nullptr);
        const Loan* loan = seen->OpenLoanOf(now);
        ASSERT_NE(loan, nullptr);
        EXPECT_EQ(loan->id, lent.id);
        EXPECT_EQ(seen->BookOf(*loan), now);
        EXPECT_EQ(seen->Locate(shelf.File(), *loan), BookPlace::Listed);
        EXPECT_EQ(seen->HistoryOfBook(now).size(), 1U);
    }
    // Returned, then the book corrected again: its history follows it.
    ASSERT_TRUE(desk.Return(lent.id, Today).Ok());
    BookFields thrice = twice;
    thrice.strany = 201;
    // A closed loan has to move as well: the move goes by the book, whether or not it is out at
    // the moment.
    const auto third = correct(now, twice, thrice);
    ASSERT_TRUE(third.Ok());
    EXPECT_EQ(desk.HistoryOfBook(third.append.offset).size(), 1U);
}

// A correction cut short after the loan moved leaves the old book listed
// too; lent again and corrected again, each loan keeps to its own book.
TEST_F(Desk, ABookLeftListedByACutShortCorrectionIsLentOnItsOwn)
{
    const std::uint32_t jan = Register("Ján");
    const std::uint32_t eva = Register("Eva");
    const auto first = desk.Lend(shelf.File(), offsets[1], jan, Today);
    ASSERT_TRUE(first.Ok());
    Kniha chosen;
    Kniha corrected;
    knihy::test::Fill(chosen, Books[1]);
    BookFields fixed = Books[1];
    fixed.rok = 1972;
    knihy::test::Fill(corrected, fixed);
    // The move is stored, then the program stops before the old book is marked.
    const auto cut = shelf.CorrectAt(
        PositionOf(offsets[1]), chosen, corrected, [&](std::uint32_t from, std::uint32_t to) {
            EXPECT_TRUE(desk.BookCorrected(shelf.File(), from, to).Ok());
            return false;
        });
    // The shelf now lists both the old record and the corrected one. The loan has gone to the
    // corrected one, so the old book is free and can be lent to Eva.
    ASSERT_GE(PositionOf(offsets[1]), 0);
    const std::uint32_t moved = cut.append.offset;
    EXPECT_EQ(desk.OpenLoanOf(offsets[1]), nullptr);

    const auto second = desk.Lend(shelf.File(), offsets[1], eva, Today);
    ASSERT_TRUE(second.Ok());
    BookFields again = Books[1];
    again.strany = 999;
    knihy::test::Fill(corrected, again);
    // A second move now starts from the same offset as the first. It must take Eva's loan alone:
    // Ján's left this offset earlier and has to stay where it went. The chosen record still
    // matches, as the old book was never altered.
    const auto later = shelf.CorrectAt(PositionOf(offsets[1]), chosen, corrected,
                                       [&](std::uint32_t from, std::uint32_t to) {
                                           return desk.BookCorrected(shelf.File(), from, to).Ok();
                                       });
    ASSERT_TRUE(later.Ok());

    LoanDesk restarted;
    ASSERT_EQ(restarted.OpenReadOnly(loansPath), LoanOpenStatus::Ok);
    for (const LoanDesk* seen :
         {static_cast<const LoanDesk*>(&desk), static_cast<const LoanDesk*>(&restarted)}) {
        // After a restart the loans are worked out from the file, where two moves share their
        // starting offset. Sending both loans along the later move, or both along the earlier,
        // would fail here.
        EXPECT_EQ(seen->BookOf(*seen->FindLoan(first.id)), moved);
        EXPECT_EQ(seen->BookOf(*seen->FindLoan(second.id)), later.append.offset);
        EXPECT_EQ(seen->OpenLoanOf(moved)->id, first.id);
        EXPECT_EQ(seen->OpenLoanOf(later.append.offset)->id, second.id);
        for (const Loan& loan : seen->OpenLoans())
            EXPECT_EQ(seen->Locate(shelf.File(), loan), BookPlace::Listed) << loan.id;
    }
}

// Here the hook refuses without having stored a move, unlike the test above, so the loan has to
// stay with the old record.
TEST_F(Desk, AFailedMoveLeavesTheOldBookListedWithItsLoan)
{
    const std::uint32_t jan = Register("Ján");
    ASSERT_TRUE(desk.Lend(shelf.File(), offsets[1], jan, Today).Ok());
    Kniha chosen;
    Kniha corrected;
    knihy::test::Fill(chosen, Books[1]);
    BookFields fixed = Books[1];
    fixed.rok = 1972;
    knihy::test::Fill(corrected, fixed);
    const auto result = shelf.CorrectAt(PositionOf(offsets[1]), chosen, corrected,
                                        [](std::uint32_t, std::uint32_t) { return false; });
    EXPECT_EQ(result.status, knihy::index::CorrectionStatus::ReplaceFailed);
    EXPECT_GE(PositionOf(offsets[1]), 0) << "the old book stays listed";
    EXPECT_GE(PositionOf(result.append.offset), 0) << "beside the corrected one";
    EXPECT_EQ(desk.Locate(shelf.File(), *desk.OpenLoanOf(offsets[1])), BookPlace::Listed);
}

TEST_F(Desk, ALoanWhoseBookIsNotListedIsStillAnswered)
{
    const std::uint32_t jan = Register("Ján");
    ASSERT_TRUE(desk.Lend(shelf.File(), offsets[0], jan, Today).Ok());
    ASSERT_TRUE(desk.Lend(shelf.File(), offsets[2], jan, Today).Ok());
    // Deleted behind the window's back (the window refuses to delete a lent
    // book; a restored backup of the catalogue can hold it deleted).
    Kniha book;
    knihy::test::Fill(book, Books[0]);
    // Writes the mark straight to the catalogue's file, going round the shelf and its list. Locate
    // must therefore learn from the record itself that the book is gone, and answer Removed.
    ASSERT_TRUE(
        shelf.File().WriteStatus(offsets[0], book, RecordStatus::Live, RecordStatus::Deleted).Ok());
    EXPECT_EQ(desk.Locate(shelf.File(), *desk.OpenLoanOf(offsets[0])), BookPlace::Removed);

    // The same loans beside another catalogue whose records lie at the same offsets.
    TemporaryDirectory elsewhere;
    // Just the last book is changed: the records before it are the same, so it starts at the same
    // offset in both catalogues. A lookup that trusted the offset alone would take the new book
    // for the lent one.
    std::vector<BookFields> others = Books;
    others[2].autor = "Timrava";
    others[2].nazov = "Ťapákovci";
    others[2].vydavatel = "SPN";
    knihy::test::WriteCatalogue(elsewhere.File("Knihy.dtb"), others);
    knihy::index::BookShelf other(Slovak());
    ASSERT_EQ(other.Load(elsewhere.File("Knihy.dtb")), OpenStatus::Ok);
    EXPECT_EQ(desk.Locate(other.File(), *desk.OpenLoanOf(offsets[2])), BookPlace::NotFound);
    EXPECT_EQ(desk.OpenLoans().size(), 2U) << "never dropped";
}

TEST_F(Desk, BackupCopiesTheLoansUnderAPairedName)
{
    // The ending .dtb is replaced in either case of letters, and a name without it gets the
    // addition at its end. The directory is kept, so the two copies lie side by side.
    EXPECT_EQ(LoansBackup::PairedName("/zaloha/Knihy-2026-09-01.dtb"),
              "/zaloha/Knihy-2026-09-01-Vypozicky.dtb");
    EXPECT_EQ(LoansBackup::PairedName("zaloha.DTB"), "zaloha-Vypozicky.dtb");
    EXPECT_EQ(LoansBackup::PairedName("zaloha"), "zaloha-Vypozicky.dtb");

    const std::string backup = dir.File("Knihy-2026-09-01.dtb");
    const std::string paired = LoansBackup::PairedName(backup);
    // Nothing lent yet: no copy.
    ASSERT_FALSE(LoansBackup::Write(desk.File(), backup));
    // With no loans and no earlier copy, no file is made at all, not even an empty one; the end of
    // this test has the other case.
    EXPECT_FALSE(std::filesystem::exists(paired));

    const std::uint32_t jan = Register("Ján");
    ASSERT_TRUE(desk.Lend(shelf.File(), offsets[0], jan, Today).Ok());
    // Write gives a value that is false when it succeeds, so ASSERT_FALSE asks for success here.
    ASSERT_FALSE(LoansBackup::Write(desk.File(), backup));
    EXPECT_EQ(ReadBytes(paired), ReadBytes(loansPath));
    {
        // Closed again before the copy is replaced: Windows replaces no open file.
        LoanDesk restored;
        ASSERT_EQ(restored.OpenReadOnly(paired), LoanOpenStatus::Ok);
        EXPECT_NE(restored.OpenLoanOf(offsets[0]), nullptr);
    }

    // The same name later from a catalogue that never lent: an empty copy,
    // which opens as no loans, takes the old one's place.
    TemporaryDirectory fresh;
    LoanDesk none;
    ASSERT_EQ(none.Open(fresh.File(LoanFile::DefaultName)), LoanOpenStatus::Ok);
    // An earlier copy under this name must not be left alone just because there is nothing to
    // copy: restoring the backup would then bring back loans that belong to another catalogue.
    ASSERT_FALSE(LoansBackup::Write(none.File(), backup));
    EXPECT_EQ(ReadBytes(paired), "");
    LoanDesk restored;
    ASSERT_EQ(restored.OpenReadOnly(paired), LoanOpenStatus::Ok);
    EXPECT_TRUE(restored.Loans().empty());
}

} // namespace
