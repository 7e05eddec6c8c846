// SPDX-License-Identifier: GPL-3.0-or-later
// A process that registers borrowers, lends, returns and extends loans,
// corrects lent books and forgets borrowers is killed at random moments, a
// hundred and fifty times, on one catalogue and its loans file. It announces
// each change before it starts it and acknowledges it once it is done. After
// each kill both files are opened again, as the program would: every
// acknowledged change is there, every open loan belongs to a listed book (the
// one lent, in its latest version, or the version before for a correction the
// kill cut short), and the name of every forgotten borrower is gone from
// every byte of the loans file.
//
// Then a process registering large class lists is killed the moment the
// loans file has grown by a random amount, while a list's write reaches the
// disk page by page: after each kill every list is registered whole or not
// at all, and every list and borrower acknowledged before is there.

#include "BookShelf.h"
#include "KilledChild.h"
#include "LoanDesk.h"
#include "LocaleCollator.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::lending::BookPlace;
using knihy::lending::Loan;
using knihy::lending::LoanDesk;
using knihy::lending::LoanOpenStatus;
using knihy::test::SendReport;

namespace {

constexpr int Cycles = 150;
constexpr std::uint32_t Books = 40;
constexpr std::int32_t Today = 20697;

enum class Kind : std::uint32_t
{
    Ready,
    Begin,
    Done
};

enum class Op : std::uint32_t
{
    Register,
    Lend,
    Return,
    Extend,
    Correct,
    Forget
};

// What the changing process reports. `id` is the borrower (Register, Lend,
// Forget; on Done of a Register) or the loan (Return, Extend, Correct; on
// Done of a Lend); `book` the book's number, `value` a name's number, a due
// day or a version.
struct Message
{
    Kind kind = Kind::Ready;
    Op op = Op::Register;
    std::uint32_t id = 0;
    std::uint32_t book = 0;
    std::uint32_t value = 0;
    std::uint32_t loan = 0;
};

knihy::platform::LocaleCollator& Slovak()
{
    static knihy::platform::LocaleCollator collator("sk");
    return collator;
}

std::string NameOf(std::uint32_t number)
{
    char name[64];
    std::snprintf(name, sizeof name, "Čitateľ %06u Ďurica", number);
    return name;
}

void Fill(Kniha& book, std::uint32_t number, std::uint32_t version)
{
    char autor[32];
    std::snprintf(autor, sizeof autor, "Kniha %06u", number);
    book.SetAutor(autor);
    book.SetNazov("v" + std::to_string(version));
    book.SetVydavatel(std::string(version % 17, 'p'));
    book.SetRok(2000);
    book.SetStrany(static_cast<std::int32_t>(number));
    book.SetKluce("");
    book.SetAnotacia(std::string(version % 90, 'a'));
}

std::uint32_t NumberOf(const Kniha& book)
{
    return static_cast<std::uint32_t>(std::stoul(book.GetAutor().substr(6)));
}

std::uint32_t VersionOf(const Kniha& book)
{
    return static_cast<std::uint32_t>(std::stoul(book.GetNazov().substr(1)));
}

template <typename T>
const T& Pick(const std::vector<T>& from, std::mt19937& random)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

// The child: changes the loans at random until it is killed. New borrowers'
// names are numbered from `firstName` on, new versions from `firstVersion` on.
[[noreturn]] void LendUntilKilled(const std::string& catalogue, const std::string& loans,
                                  std::uint32_t firstName, std::uint32_t firstVersion,
                                  unsigned seed, int report)
{
    knihy::index::BookShelf shelf(Slovak());
    LoanDesk desk;
    if (shelf.Load(catalogue) != OpenStatus::Ok || desk.Open(loans) != LoanOpenStatus::Ok)
        ::_exit(1);
    SendReport<Message>(report, {});
    std::mt19937 random(seed);
    std::uint32_t name = firstName;
    std::uint32_t version = firstVersion;
    Kniha chosen;
    Kniha corrected;
    for (;;) {
        std::vector<std::uint32_t> borrowers;
        std::vector<std::uint32_t> idle;
        for (const auto& borrower : desk.Borrowers()) {
            if (borrower.forgotten)
                continue;
            borrowers.push_back(borrower.id);
            if (borrower.openLoans == 0)
                idle.push_back(borrower.id);
        }
        const std::vector<Loan> open = desk.OpenLoans();
        const auto dice = std::uniform_int_distribution<int>(0, 99)(random);
        if (dice < 15 || borrowers.size() < 3) {
            SendReport<Message>(report, {Kind::Begin, Op::Register, 0, 0, name, 0});
            const auto result = desk.Register({NameOf(name), "3.B", "poznámka " + NameOf(name)});
            if (!result.Ok())
                ::_exit(10 + static_cast<int>(result.status));
            SendReport<Message>(report, {Kind::Done, Op::Register, result.id, 0, name, 0});
            ++name;
        } else if (dice < 45) {
            const std::int32_t position =
                std::uniform_int_distribution<std::int32_t>(0, shelf.Count() - 1)(random);
            const std::uint32_t offset = shelf.Index().Entry(position)->Offset;
            if (desk.OpenLoanOf(offset) != nullptr)
                continue;
            shelf.ReadAt(chosen, position);
            const std::uint32_t borrower = Pick(borrowers, random);
            SendReport<Message>(
                report, {Kind::Begin, Op::Lend, borrower, NumberOf(chosen), VersionOf(chosen), 0});
            const auto result = desk.Lend(shelf.File(), offset, borrower, Today);
            if (!result.Ok())
                ::_exit(30 + static_cast<int>(result.status));
            SendReport<Message>(report, {Kind::Done, Op::Lend, borrower, NumberOf(chosen),
                                         VersionOf(chosen), result.id});
        } else if (dice < 65 && !open.empty()) {
            const Loan& loan = Pick(open, random);
            SendReport<Message>(report, {Kind::Begin, Op::Return, loan.borrower, 0, 0, loan.id});
            const auto result = desk.Return(loan.id, Today + 1);
            if (!result.Ok())
                ::_exit(50 + static_cast<int>(result.status));
            SendReport<Message>(report, {Kind::Done, Op::Return, loan.borrower, 0, 0, loan.id});
        } else if (dice < 75 && !open.empty()) {
            const Loan& loan = Pick(open, random);
            const auto due = static_cast<std::uint32_t>(loan.due + 7);
            SendReport<Message>(report, {Kind::Begin, Op::Extend, loan.borrower, 0, due, loan.id});
            const auto result = desk.Extend(loan.id, loan.due + 7);
            if (!result.Ok())
                ::_exit(70 + static_cast<int>(result.status));
            SendReport<Message>(report, {Kind::Done, Op::Extend, loan.borrower, 0, due, loan.id});
        } else if (dice < 90 && !open.empty()) {
            const Loan& loan = Pick(open, random);
            const std::int32_t position = shelf.Index().PositionOf(desk.BookOf(loan));
            if (position < 0 || !shelf.ReadAt(chosen, position))
                ::_exit(90);
            Fill(corrected, NumberOf(chosen), version);
            SendReport<Message>(report, {Kind::Begin, Op::Correct, loan.borrower, NumberOf(chosen),
                                         version, loan.id});
            const auto result = shelf.CorrectAt(
                position, chosen, corrected, [&](std::uint32_t from, std::uint32_t to) {
                    return desk.BookCorrected(shelf.File(), from, to).Ok();
                });
            if (!result.Ok())
                ::_exit(100 + static_cast<int>(result.status));
            SendReport<Message>(report, {Kind::Done, Op::Correct, loan.borrower, NumberOf(chosen),
                                         version, loan.id});
            ++version;
        } else if (!idle.empty()) {
            const std::uint32_t borrower = Pick(idle, random);
            SendReport<Message>(report, {Kind::Begin, Op::Forget, borrower, 0, 0, 0});
            const auto result = desk.Forget(borrower);
            if (!result.Ok())
                ::_exit(110 + static_cast<int>(result.status));
            SendReport<Message>(report, {Kind::Done, Op::Forget, borrower, 0, 0, 0});
        }
    }
}

// What the acknowledged changes say a loan is.
struct Expected
{
    std::uint32_t borrower = 0;
    std::uint32_t book = 0;
    std::uint32_t version = 0; // the book's latest acknowledged version
    bool open = true;
    std::int32_t due = 0;
};

TEST(LoanCrashConsistency, EveryAcknowledgedChangeSurvivesAKillAtAnyMoment)
{
    knihy::test::TemporaryDirectory dir;
    const std::string catalogue = dir.File("Knihy.dtb");
    const std::string loans = dir.File("Vypozicky.dtb");
    {
        knihy::index::BookShelf shelf(Slovak());
        ASSERT_EQ(shelf.Load(catalogue), OpenStatus::Ok);
        Kniha book;
        for (std::uint32_t number = 0; number < Books; ++number) {
            Fill(book, number, 0);
            ASSERT_TRUE(shelf.Add(book).Ok());
        }
    }
    std::mt19937 random(20261217);
    std::map<std::uint32_t, std::string> names; // borrower id -> name, acknowledged
    std::set<std::uint32_t> forgotten;          // acknowledged
    std::map<std::uint32_t, Expected> expected; // loan id -> what it is
    std::map<Op, std::uint64_t> acknowledged;
    std::uint32_t nextName = 0;
    std::uint64_t interrupted = 0;

    for (int cycle = 0; cycle < Cycles; ++cycle) {
        // The child draws its own seed from `random`, in the child only.
        const auto run = knihy::test::KillAtRandomMoment<Message>(
            [&](int report) {
                LendUntilKilled(catalogue, loans, nextName,
                                static_cast<std::uint32_t>(cycle + 1) * 100000U, random(), report);
            },
            40000, random);
        ASSERT_TRUE(run.forked);
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.first.kind, Kind::Ready);
        ASSERT_TRUE(run.reaped);
        ASSERT_TRUE(run.Killed()) << "the lending process ended by itself with " << run.status
                                  << " in cycle " << cycle;
        const std::vector<Message>& reports = run.reports;

        std::optional<Message> pending;
        for (const Message& message : reports) {
            if (message.kind == Kind::Begin) {
                pending = message;
                if (message.op == Op::Register)
                    nextName = message.value + 1;
                continue;
            }
            pending.reset();
            ++acknowledged[message.op];
            switch (message.op) {
            case Op::Register:
                names[message.id] = NameOf(message.value);
                break;
            case Op::Lend:
                expected[message.loan] = {message.id, message.book, message.value, true,
                                          Today + 30};
                break;
            case Op::Return:
                expected[message.loan].open = false;
                break;
            case Op::Extend:
                expected[message.loan].due = static_cast<std::int32_t>(message.value);
                break;
            case Op::Correct:
                expected[message.loan].version = message.value;
                break;
            case Op::Forget:
                forgotten.insert(message.id);
                break;
            }
        }
        if (pending)
            ++interrupted;

        // The next start, as the program makes it: the catalogue, then the
        // loans, which finish an erase the kill cut short.
        knihy::index::BookShelf shelf(Slovak());
        ASSERT_EQ(shelf.Load(catalogue), OpenStatus::Ok) << "cycle " << cycle;
        LoanDesk desk;
        ASSERT_EQ(desk.Open(loans), LoanOpenStatus::Ok) << "cycle " << cycle;
        ASSERT_EQ(desk.File().Found().runs, 0U) << "a kill leaves no damage inside the file";
        const std::string bytes = knihy::test::ReadBytes(loans);

        for (const auto& [id, name] : names) {
            const auto* borrower = desk.FindBorrower(id);
            ASSERT_NE(borrower, nullptr) << "borrower " << id << " lost in cycle " << cycle;
            if (borrower->forgotten) {
                EXPECT_TRUE(borrower->personal.name.empty());
                EXPECT_EQ(bytes.find(name), std::string::npos)
                    << "forgotten " << name << " still in the file after cycle " << cycle;
            } else {
                EXPECT_EQ(forgotten.count(id), 0U) << "forgetting " << id << " lost";
                EXPECT_EQ(borrower->personal.name, name);
            }
        }
        EXPECT_EQ(desk.PendingErasures(), 0U);

        Kniha book;
        for (const Loan& loan : desk.Loans()) {
            const bool touched = pending && pending->loan == loan.id;
            const auto known = expected.find(loan.id);
            if (known != expected.end() && !touched) {
                EXPECT_EQ(loan.Open(), known->second.open) << "loan " << loan.id;
                if (loan.Open()) {
                    EXPECT_EQ(loan.due, known->second.due) << "loan " << loan.id;
                }
            }
            if (!loan.Open())
                continue;
            // An open loan is always on a listed book: the one lent, in its
            // acknowledged version or the interrupted correction's.
            ASSERT_EQ(desk.Locate(shelf.File(), loan), BookPlace::Listed)
                << "loan " << loan.id << " left without its book in cycle " << cycle;
            ASSERT_EQ(shelf.File().ReadRecord(book, desk.BookOf(loan)), desk.BookOf(loan));
            if (known == expected.end())
                continue;
            EXPECT_EQ(NumberOf(book), known->second.book) << "loan " << loan.id;
            const bool corrected = pending && pending->op == Op::Correct &&
                                   pending->book == known->second.book &&
                                   VersionOf(book) == pending->value;
            EXPECT_TRUE(VersionOf(book) == known->second.version || corrected)
                << "loan " << loan.id << " on version " << VersionOf(book) << ", not "
                << known->second.version << ", cycle " << cycle;
        }
        for (const auto& [id, loan] : expected) {
            ASSERT_NE(desk.FindLoan(id), nullptr) << "loan " << id << " lost in cycle " << cycle;
        }

        // The interrupted change is done or not: take the files' word for it.
        if (pending) {
            if (pending->op == Op::Register) {
                for (const auto& borrower : desk.Borrowers()) {
                    if (!borrower.forgotten && borrower.personal.name == NameOf(pending->value))
                        names[borrower.id] = NameOf(pending->value);
                }
            } else if (pending->op == Op::Lend && desk.Loans().size() > expected.size()) {
                const Loan& loan = desk.Loans().back();
                expected[loan.id] = {loan.borrower, pending->book, pending->value, true, loan.due};
            } else if (pending->loan != 0 && expected.count(pending->loan) != 0) {
                const Loan* loan = desk.FindLoan(pending->loan);
                expected[pending->loan].open = loan->Open();
                expected[pending->loan].due = loan->due;
            }
            if (pending->op == Op::Forget && desk.FindBorrower(pending->id)->forgotten)
                forgotten.insert(pending->id);
            if (pending->op == Op::Correct && expected.count(pending->loan) != 0) {
                // The loan moved when the loans file says so.
                const Loan* loan = desk.FindLoan(pending->loan);
                if (shelf.File().ReadRecord(book, desk.BookOf(*loan)) != 0 &&
                    VersionOf(book) == pending->value)
                    expected[pending->loan].version = pending->value;
            }
        }
        if (testing::Test::HasFatalFailure() || testing::Test::HasFailure())
            return;
    }
    std::uint64_t total = 0;
    for (const auto& entry : acknowledged)
        total += entry.second;
    std::printf("%d kills, %llu changes acknowledged (%llu registered, %llu lent, %llu returned, "
                "%llu extended, %llu corrected, %llu forgotten), %llu interrupted\n",
                Cycles, static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(acknowledged[Op::Register]),
                static_cast<unsigned long long>(acknowledged[Op::Lend]),
                static_cast<unsigned long long>(acknowledged[Op::Return]),
                static_cast<unsigned long long>(acknowledged[Op::Extend]),
                static_cast<unsigned long long>(acknowledged[Op::Correct]),
                static_cast<unsigned long long>(acknowledged[Op::Forget]),
                static_cast<unsigned long long>(interrupted));
    EXPECT_GT(acknowledged[Op::Forget], 0U);
    EXPECT_GT(acknowledged[Op::Correct], 0U);
}

namespace class_list {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int Rounds = 8;
#else
constexpr int Rounds = 16;
#endif
// Rows of a list: about 700 KB of events, which go out page by page.
constexpr std::uint32_t Rows = 10000;

struct Report
{
    Kind kind = Kind::Ready;
    std::uint32_t list = 0;   // 0 for a borrower registered alone
    std::uint32_t single = 0; // that borrower's number
};

// Row `row` of list `list` (from 1), or the borrower `single` registered
// alone (list 0): the name says which.
std::string RowName(std::uint32_t list, std::uint32_t row)
{
    char name[64];
    std::snprintf(name, sizeof name, "L%06u R%06u Žiak Ďurčanský", list, row);
    return name;
}

std::uint32_t ListOf(const std::string& name)
{
    return static_cast<std::uint32_t>(std::stoul(name.substr(1, 6)));
}

// The child: registers a class list, then one borrower alone, and so on,
// lists numbered from `first` on, until it is killed.
[[noreturn]] void RegisterUntilKilled(const std::string& loans, std::uint32_t first, int report)
{
    LoanDesk desk;
    if (desk.Open(loans) != LoanOpenStatus::Ok)
        ::_exit(1);
    SendReport<Report>(report, {});
    std::vector<knihy::lending::PersonalTexts> rows(Rows);
    for (std::uint32_t list = first;; ++list) {
        for (std::uint32_t row = 0; row < Rows; ++row)
            rows[row] = {RowName(list, row), "5.A", row % 3 == 0 ? "z triedneho zoznamu" : ""};
        SendReport<Report>(report, {Kind::Begin, list, 0});
        const auto all = desk.RegisterAll(rows);
        if (!all.Ok())
            ::_exit(10 + static_cast<int>(all.status));
        SendReport<Report>(report, {Kind::Done, list, 0});
        SendReport<Report>(report, {Kind::Begin, 0, list});
        const auto one = desk.Register({RowName(0, list), "5.B", ""});
        if (!one.Ok())
            ::_exit(40 + static_cast<int>(one.status));
        SendReport<Report>(report, {Kind::Done, 0, list});
    }
}

std::int64_t SizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

struct Killed
{
    bool started = false;
    bool killed = false;
    int status = 0;
    std::vector<Report> reports;
};

// Forks the child, waits for it to be ready, then kills it the moment the
// file has grown by `growth` bytes (or after a while, should it not grow).
Killed KillWhenGrown(const std::string& loans, std::uint32_t first, std::int64_t growth)
{
    Killed run;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        ::close(pipe[0]);
        RegisterUntilKilled(loans, first, pipe[1]);
    }
    ::close(pipe[1]);
    Report ready;
    run.started = ::read(pipe[0], &ready, sizeof ready) == static_cast<ssize_t>(sizeof ready);
    const std::int64_t start = SizeOf(loans);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.started && SizeOf(loans) < std::max<std::int64_t>(start, 0) + growth &&
           std::chrono::steady_clock::now() < until &&
           ::waitpid(child, &run.status, WNOHANG) == 0) {
        // Polled without a pause: the kill is to fall within a write.
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &run.status, 0);
    run.killed = WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
    Report report;
    while (::read(pipe[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report))
        run.reports.push_back(report);
    ::close(pipe[0]);
    return run;
}

TEST(ClassListCrashConsistency, EveryListIsWholeOrAbsentAfterAKillWhileTheFileGrows)
{
    knihy::test::TemporaryDirectory dir;
    const std::string loans = dir.File("Vypozicky.dtb");
    std::mt19937 random(20261218);
    std::uint32_t nextList = 1;
    std::set<std::uint32_t> whole;   // acknowledged, or interrupted and found whole
    std::set<std::uint32_t> absent;  // interrupted and found absent: it stays so
    std::set<std::uint32_t> singles; // acknowledged
    int cutInTheMiddle = 0;
    // About the bytes of one list: the kill falls anywhere in the first
    // list, the borrower after it, or the next list.
    const std::int64_t listBytes = std::int64_t{Rows} * 70;

    for (int round = 0; round < Rounds; ++round) {
        const std::int64_t growth =
            std::uniform_int_distribution<std::int64_t>(1, listBytes * 3 / 2)(random);
        const Killed run = KillWhenGrown(loans, nextList, growth);
        ASSERT_TRUE(run.started) << "round " << round;
        ASSERT_TRUE(run.killed) << "the registering process ended by itself with " << run.status
                                << " in round " << round;
        std::optional<Report> pending;
        for (const Report& report : run.reports) {
            if (report.kind == Kind::Begin) {
                pending = report;
                if (report.list != 0)
                    nextList = report.list + 1;
                continue;
            }
            pending.reset();
            if (report.list != 0)
                whole.insert(report.list);
            else
                singles.insert(report.single);
        }

        // The next start, as the program makes it.
        LoanDesk desk;
        ASSERT_EQ(desk.Open(loans), LoanOpenStatus::Ok) << "round " << round;
        ASSERT_EQ(desk.File().Found().runs, 0U) << "a kill leaves no damage inside the file";
        if (desk.File().Found().tail != 0)
            ++cutInTheMiddle;
        std::map<std::uint32_t, std::uint32_t> rows; // list -> its borrowers registered
        std::set<std::uint32_t> alone;
        for (const auto& borrower : desk.Borrowers()) {
            const std::uint32_t list = ListOf(borrower.personal.name);
            if (list == 0)
                alone.insert(
                    static_cast<std::uint32_t>(std::stoul(borrower.personal.name.substr(9, 6))));
            else
                ++rows[list];
        }
        for (const auto& [list, count] : rows) {
            ASSERT_EQ(count, Rows) << "list " << list << " registered in part in round " << round;
            EXPECT_EQ(absent.count(list), 0U) << "list " << list << " came back in round " << round;
        }
        for (const std::uint32_t list : whole) {
            ASSERT_EQ(rows.count(list), 1U)
                << "acknowledged list " << list << " lost in round " << round;
        }
        for (const std::uint32_t single : singles) {
            ASSERT_EQ(alone.count(single), 1U)
                << "acknowledged borrower " << single << " lost in round " << round;
        }
        if (pending && pending->list != 0) {
            if (rows.count(pending->list) != 0)
                whole.insert(pending->list);
            else
                absent.insert(pending->list);
        } else if (pending && alone.count(pending->single) != 0) {
            singles.insert(pending->single);
        }
    }
    std::printf("%d kills: %zu lists whole, %zu lists absent, %d kills left a list cut short\n",
                Rounds, whole.size(), absent.size(), cutInTheMiddle);
    EXPECT_GT(cutInTheMiddle, 0) << "no kill fell while a list was being written";
}

} // namespace class_list

} // namespace
