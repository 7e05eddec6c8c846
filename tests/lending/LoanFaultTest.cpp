// SPDX-License-Identifier: GPL-3.0-or-later
// Every write of the loans file under faults injected into the file system
// calls (InjectedFaults): a failed or short append leaves the file as it was
// and the next event lands where it would have; the file's first event
// leaves no half-made file; an erase that fails says so and is done again at
// the next start; a torn tail that cannot be cut refuses the file; a file
// that may be read but not written is read, and nothing is written to it.

#include "InjectedFaults.h"
#include "LoanBytes.h"
#include "LoanDesk.h"
#include "LoanFile.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

using knihy::lending::LoanDesk;
using knihy::lending::LoanEvent;
using knihy::lending::LoanFile;
using knihy::lending::LoanOpenStatus;
using knihy::lending::LoanStatus;
using knihy::platform::WriteRefusal;
using knihy::test::InjectedFaults;
using knihy::test::LoanBytes;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;
using Call = knihy::test::InjectedFaults::Call;

namespace {

// A pwrite that goes through untouched, to reach the one after it.
void PassWrite()
{
    InjectedFaults::ShortWrite(std::numeric_limits<std::size_t>::max());
}

struct WriteFault
{
    const char* name;
    std::function<void()> inject;
    LoanStatus status;
};

void PrintTo(const WriteFault& fault, std::ostream* out)
{
    *out << fault.name;
}

const WriteFault WriteFaults[] = {
    {"Eio", [] { InjectedFaults::Fail(Call::Pwrite, EIO); }, LoanStatus::WriteFailed},
    {"Enospc", [] { InjectedFaults::Fail(Call::Pwrite, ENOSPC); }, LoanStatus::WriteFailed},
    {"ShortWriteThenTheDiskFull",
     [] {
         InjectedFaults::ShortWrite(9);
         InjectedFaults::Fail(Call::Pwrite, ENOSPC);
     },
     LoanStatus::WriteFailed},
    {"ShortWriteThenNothingWritten",
     [] {
         InjectedFaults::ShortWrite(7);
         InjectedFaults::ShortWrite(0);
     },
     LoanStatus::WriteFailed},
    {"NothingWritten", [] { InjectedFaults::ShortWrite(0); }, LoanStatus::WriteFailed},
    {"FailedSync", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); }, LoanStatus::SyncFailed},
};

class FailedAppend : public testing::TestWithParam<WriteFault>
{
protected:
    void TearDown() override { InjectedFaults::Clear(); }
};

TEST_P(FailedAppend, LeavesTheFileAsItWasAndTheNextEventLandsInItsPlace)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    {
        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
        ASSERT_TRUE(desk.Register({"Alžbeta", "1.A", ""}).Ok());
        const std::string before = ReadBytes(path);

        GetParam().inject();
        EXPECT_EQ(desk.Register({"Boris", "1.A", ""}).status, GetParam().status);
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(desk.Borrowers().size(), 1U) << "a failed event is not applied";

        GetParam().inject();
        EXPECT_EQ(desk.SetDefaultPeriod(10).status, GetParam().status);
        EXPECT_EQ(desk.DefaultPeriod(), 30);
        ASSERT_TRUE(desk.Register({"Cyril", "1.A", ""}).Ok());
    }
    EXPECT_EQ(ReadBytes(path), LoanBytes::Header() + LoanBytes::Registered(1, 1, "Alžbeta") +
                                   LoanBytes::Registered(2, 2, "Cyril"));
}

// The first event makes the file: a fault leaves it empty, and the next
// event writes the header as if it were the first.
TEST_P(FailedAppend, OfTheFirstEventLeavesAnEmptyFileThatTheNextOneMakes)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    {
        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
        GetParam().inject();
        EXPECT_EQ(desk.Register({"Alžbeta", "1.A", ""}).status, GetParam().status);
        EXPECT_EQ(ReadBytes(path), "");
        LoanDesk meanwhile;
        EXPECT_EQ(meanwhile.OpenReadOnly(path), LoanOpenStatus::Ok);
        EXPECT_TRUE(meanwhile.Borrowers().empty());
        ASSERT_TRUE(desk.Register({"Boris", "1.A", ""}).Ok());
    }
    EXPECT_EQ(ReadBytes(path), LoanBytes::Header() + LoanBytes::Registered(1, 1, "Boris"));
}

// A class list is registered in one append: a fault anywhere in it leaves
// no one of the list registered, and the next event lands in its place.
TEST_P(FailedAppend, OfAClassListRegistersNoOneOfIt)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    {
        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
        ASSERT_TRUE(desk.Register({"Alžbeta", "1.A", ""}).Ok());
        const std::string before = ReadBytes(path);

        GetParam().inject();
        EXPECT_EQ(desk.RegisterAll({{"Boris", "1.A", ""}, {"Dana", "1.A", ""}, {"Emil", "1.B", ""}})
                      .status,
                  GetParam().status);
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(desk.Borrowers().size(), 1U);
        ASSERT_TRUE(desk.Register({"Cyril", "1.A", ""}).Ok());
    }
    EXPECT_EQ(ReadBytes(path), LoanBytes::Header() + LoanBytes::Registered(1, 1, "Alžbeta") +
                                   LoanBytes::Registered(2, 2, "Cyril"));
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedAppend, testing::ValuesIn(WriteFaults),
                         [](const auto& info) { return std::string(info.param.name); });

class FaultedErase : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(path, LoanBytes::Header() + LoanBytes::Registered(1, 1, "Ján Zabudnutý", "3.Z") +
                             LoanBytes::Registered(2, 2, "Eva"));
    }
    void TearDown() override { InjectedFaults::Clear(); }

    bool NameInFile() const { return ReadBytes(path).find("Zabudnut") != std::string::npos; }

    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    const std::uint64_t first = LoanFile::HeaderSize;
};

// One failed write or sync is tried again; the block reads as zeros.
TEST_F(FaultedErase, TriesAFailedWriteOrSyncOnceMore)
{
    for (const auto inject : {+[] { InjectedFaults::Fail(Call::Pwrite, EIO); },
                              +[] {
                                  InjectedFaults::ShortWrite(3);
                                  InjectedFaults::Fail(Call::Pwrite, EIO);
                              },
                              +[] { InjectedFaults::Fail(Call::Fdatasync, EIO); }}) {
        SetUp();
        LoanFile file;
        ASSERT_EQ(file.Open(path, {}), LoanOpenStatus::Ok);
        inject();
        EXPECT_EQ(file.ErasePersonal(first, 1), LoanStatus::Ok);
        EXPECT_EQ(InjectedFaults::Pending(), 0U);
        EXPECT_FALSE(NameInFile());
        EXPECT_FALSE(file.HoldsPersonal(first));
    }
}

TEST_F(FaultedErase, ThatFailsTwiceSaysSoAndIsDoneAtTheNextStart)
{
    {
        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
        // The intent goes through; both tries of the erase fail.
        PassWrite();
        InjectedFaults::Fail(Call::Pwrite, EIO);
        InjectedFaults::Fail(Call::Pwrite, ENOSPC);
        EXPECT_EQ(desk.Forget(1).status, LoanStatus::EraseFailed);
        EXPECT_EQ(InjectedFaults::Pending(), 0U);
        EXPECT_TRUE(desk.FindBorrower(1)->forgotten);
        EXPECT_TRUE(desk.FindBorrower(1)->personal.name.empty()) << "gone from memory at once";
        EXPECT_EQ(desk.PendingErasures(), 1U);
        EXPECT_TRUE(NameInFile());
    }
    LoanDesk reader;
    ASSERT_EQ(reader.OpenReadOnly(path), LoanOpenStatus::Ok);
    EXPECT_TRUE(reader.FindBorrower(1)->personal.name.empty());
    EXPECT_EQ(reader.PendingErasures(), 1U) << "a reader writes nothing";
    EXPECT_TRUE(NameInFile());

    LoanDesk restarted;
    ASSERT_EQ(restarted.Open(path), LoanOpenStatus::Ok);
    EXPECT_EQ(restarted.PendingErasures(), 0U);
    EXPECT_FALSE(NameInFile());
    EXPECT_EQ(restarted.FindBorrower(2)->personal.name, "Eva");
}

TEST_F(FaultedErase, ThatCannotEvenWriteTheIntentForgetsNothing)
{
    LoanDesk desk;
    ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
    const std::string before = ReadBytes(path);
    InjectedFaults::Fail(Call::Fdatasync, EIO);
    EXPECT_EQ(desk.Forget(1).status, LoanStatus::SyncFailed);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(desk.FindBorrower(1)->forgotten);
    EXPECT_EQ(desk.FindBorrower(1)->personal.name, "Ján Zabudnutý");
}

TEST(TornTail, ThatCannotBeCutRefusesTheFileUntouched)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    const std::string bytes = LoanBytes::Header() + LoanBytes::Registered(1, 1, "Alžbeta") + "\x20";
    WriteBytes(path, bytes);
    for (const Call call : {Call::Ftruncate, Call::Fdatasync}) {
        InjectedFaults::Fail(call, EIO);
        LoanDesk desk;
        EXPECT_EQ(desk.Open(path), LoanOpenStatus::OpenFailed);
        EXPECT_EQ(desk.Register({"Boris", "", ""}).status, LoanStatus::NotOpen);
        InjectedFaults::Clear();
    }
    EXPECT_EQ(ReadBytes(path).substr(0, bytes.size() - 1), bytes.substr(0, bytes.size() - 1));
}

TEST(UnwritableFile, ShowsItsLoansAndTakesNoChange)
{
    struct Case
    {
        const char* name;
        int error; // of every open for writing
        WriteRefusal refusal;
    };
    const Case cases[] = {
        {"a file the user may only read", EACCES, WriteRefusal::ReadOnlyFile},
        {"a file no one may change", EPERM, WriteRefusal::ReadOnlyFile},
        {"a file on a CD", EROFS, WriteRefusal::ReadOnlyMedium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        const std::string path = dir.File(LoanFile::DefaultName);
        // A forgotten borrower whose texts are still there: the start would
        // erase them in a file it may write.
        const std::string bytes = LoanBytes::Header() + LoanBytes::Registered(1, 1, "Alžbeta") +
                                  LoanBytes::Lent(2, 1, 5, 100, 130) +
                                  LoanBytes::Registered(3, 2, "Ján Zabudnutý") +
                                  LoanBytes::Event(8, 4, {2}) + "\x20";
        WriteBytes(path, bytes);
        InjectedFaults::RefuseWrites(path, c.error);

        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
        EXPECT_FALSE(desk.File().Writable());
        EXPECT_EQ(desk.File().Refusal(), c.refusal);
        EXPECT_EQ(desk.OpenLoans().size(), 1U);
        EXPECT_EQ(desk.FindBorrower(1)->personal.name, "Alžbeta");
        EXPECT_EQ(desk.Register({"Boris", "", ""}).status, LoanStatus::NotOpen);
        EXPECT_EQ(desk.Return(desk.OpenLoans()[0].id, 110).status, LoanStatus::NotOpen);
        InjectedFaults::Clear();
        // Not the erase, not the torn tail's cut.
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

TEST(UnwritableFile, IsNotTakenForOneAnotherCopyHolds)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    LoanDesk program;
    ASSERT_EQ(program.Open(path), LoanOpenStatus::Ok);
    ASSERT_TRUE(program.Register({"Alžbeta", "1.A", ""}).Ok());
    LoanDesk secondCopy;
    EXPECT_EQ(secondCopy.Open(path), LoanOpenStatus::OpenFailed);
    EXPECT_EQ(secondCopy.File().Refusal(), WriteRefusal::None);
    EXPECT_TRUE(secondCopy.Borrowers().empty());
}

// The file is read in blocks: a read that fails at any of them refuses the
// file, and nothing is taken for a torn tail and cut off, whether the walk
// was among events or passing a run of zeros.
TEST(FailedRead, AtAnyBlockRefusesTheFileUntouched)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    std::string events;
    for (std::uint32_t i = 2; i < 12000; ++i)
        events += LoanBytes::Registered(i, i, "Čitateľ " + std::to_string(i));
    const std::string bytes = LoanBytes::Header() + LoanBytes::Registered(1, 1, "Alžbeta") +
                              std::string(std::size_t{1} << 20, '\0') + events;
    WriteBytes(path, bytes);
    int reached = 0;
    for (int passed = 0;; ++passed) {
        for (int i = 0; i < passed; ++i)
            InjectedFaults::Pass(Call::Pread);
        InjectedFaults::Fail(Call::Pread, EIO);
        LoanDesk desk;
        const LoanOpenStatus status = desk.Open(path);
        const bool failed = InjectedFaults::Pending() == 0;
        InjectedFaults::Clear();
        if (!failed) {
            EXPECT_EQ(status, LoanOpenStatus::Ok);
            EXPECT_EQ(desk.Borrowers().size(), 11999U);
            break;
        }
        ++reached;
        EXPECT_EQ(status, LoanOpenStatus::OpenFailed) << "read " << passed + 1 << " failed";
        EXPECT_TRUE(desk.Borrowers().empty());
        ASSERT_EQ(ReadBytes(path), bytes) << "read " << passed + 1 << " failed";
    }
    EXPECT_GT(reached, 5) << "the file is read in blocks";
}

} // namespace
