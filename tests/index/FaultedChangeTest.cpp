// SPDX-License-Identifier: GPL-3.0-or-later
// A write or sync that fails while a book is deleted, corrected or brought
// back: the list shows what the file holds afterwards, the file holds every
// book the user had, and a correction cut short keeps both versions.

#include "BookShelf.h"
#include "IndexFixture.h"
#include "InjectedFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

using knihy::catalogue::AppendStatus;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RecordStatus;
using knihy::catalogue::StatusWriteStatus;
using knihy::index::CorrectionStatus;
using knihy::test::Book;
using knihy::test::InjectedFaults;
using knihy::test::ReadBytes;
using Call = knihy::test::InjectedFaults::Call;

namespace {

class FaultedChange : public knihy::test::IndexFixture
{
protected:
    void SetUp() override
    {
        Load({Book("Cyril"), Book("Ada"), Book("Bob")});
        original = ReadBytes(path);
    }
    void TearDown() override
    {
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        InjectedFaults::Clear();
    }

    std::string original;
    // The book as the correction page would hand it over.
    Kniha corrected;
};

TEST_F(FaultedChange, AFailedDeleteKeepsTheBookListedAndTheFileAsItWas)
{
    for (const int error : {EIO, ENOSPC}) {
        InjectedFaults::Fail(Call::Pwrite, error);
        const auto result = catalogue.DeleteAt(1, Chosen(1));
        EXPECT_EQ(result.write.status, StatusWriteStatus::WriteFailed);
        EXPECT_EQ(result.position, 1);
    }
    InjectedFaults::Fail(Call::Fdatasync, EIO);
    EXPECT_EQ(catalogue.DeleteAt(1, Chosen(1)).write.status, StatusWriteStatus::SyncFailed);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Bob", "Cyril"}));
    EXPECT_EQ(ReadBytes(path), original);
}

// The byte was written, its sync failed and the old one could not be put
// back: the file holds the book deleted, and so does the list.
TEST_F(FaultedChange, ADeleteTheFileHoldsDespiteAFailureLeavesTheList)
{
    InjectedFaults::ShortWrite(1);
    InjectedFaults::Fail(Call::Fdatasync, EIO);
    InjectedFaults::Fail(Call::Pwrite, EIO);
    const auto result = catalogue.DeleteAt(1, Chosen(1));
    EXPECT_EQ(result.write.status, StatusWriteStatus::SyncFailed);
    EXPECT_TRUE(result.write.Holds(RecordStatus::Deleted));
    EXPECT_EQ(result.position, 1);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Cyril"}));
    EXPECT_EQ(AuthorsAfterRestart(), Authors());
}

TEST_F(FaultedChange, ACorrectionNotStoredChangesNothing)
{
    InjectedFaults::Fail(Call::Fdatasync, ENOSPC);
    knihy::test::Fill(corrected, Book("Dan"));
    const auto result = catalogue.CorrectAt(0, Chosen(0), corrected);
    EXPECT_EQ(result.status, CorrectionStatus::AppendFailed);
    EXPECT_EQ(result.append.status, AppendStatus::SyncFailed);
    EXPECT_EQ(result.position, 0);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Bob", "Cyril"}));
    EXPECT_EQ(ReadBytes(path), original);
}

// The corrected book is stored, but the old one cannot be marked replaced:
// both are listed, now and at the next start, and neither is lost.
TEST_F(FaultedChange, ACorrectionCutShortBetweenItsStepsKeepsBothBooks)
{
    InjectedFaults::ShortWrite(4096); // the append goes through
    InjectedFaults::Fail(Call::Pwrite, EIO);
    knihy::test::Fill(corrected, Book("Dan"));
    const auto result = catalogue.CorrectAt(1, Chosen(1), corrected);
    EXPECT_EQ(result.status, CorrectionStatus::ReplaceFailed);
    EXPECT_TRUE(result.append.Ok());
    EXPECT_EQ(result.replace.status, StatusWriteStatus::WriteFailed);
    EXPECT_TRUE(result.replace.Holds(RecordStatus::Live));
    EXPECT_EQ(result.position, 3);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Bob", "Cyril", "Dan"}));
    EXPECT_EQ(AuthorsAfterRestart(), Authors());
    EXPECT_EQ(ReadBytes(path).substr(0, original.size()), original);

    // The old book can still be deleted by hand.
    ASSERT_TRUE(catalogue.DeleteAt(1, Chosen(1)).Ok());
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Cyril", "Dan"}));
}

TEST_F(FaultedChange, AFailedRestoreLeavesTheBookDeleted)
{
    ASSERT_TRUE(catalogue.DeleteAt(0, Chosen(0)).Ok());
    const std::string deleted = ReadBytes(path);
    const auto removed = catalogue.ListRemoved();
    ASSERT_EQ(removed.size(), 1U);
    Kniha book;
    catalogue.ReadRemoved(book, removed[0]);

    InjectedFaults::Fail(Call::Fdatasync, EIO);
    const auto result = catalogue.Restore(removed[0], book);
    EXPECT_EQ(result.write.status, StatusWriteStatus::SyncFailed);
    EXPECT_EQ(result.position, -1);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Bob", "Cyril"}));
    EXPECT_EQ(ReadBytes(path), deleted);

    ASSERT_TRUE(catalogue.Restore(removed[0], book).Ok());
    EXPECT_EQ(ReadBytes(path), original);
}

} // namespace
