// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting, correcting and bringing back books through the catalogue: the
// list the window shows follows the file, the file changes only in the
// status bytes and the appended corrections, and a new start lists the same.

#include "BookShelf.h"
#include "IndexFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using knihy::catalogue::AppendStatus;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RecordStatus;
using knihy::catalogue::RemovedRecord;
using knihy::catalogue::StatusWriteStatus;
using knihy::index::CorrectionStatus;
using knihy::index::SortColumn;
using knihy::test::Book;
using knihy::test::ReadBytes;

namespace {

class BookChange : public knihy::test::IndexFixture
{
protected:
    std::string WithStatus(std::string bytes, std::uint32_t offset, RecordStatus status)
    {
        bytes[offset + 4] = static_cast<char>(status);
        return bytes;
    }

    // The book as the correction page would hand it over.
    Kniha corrected;
};

TEST_F(BookChange, DeletingKeepsTheOrderWithoutASortAndSelectsTheNextBook)
{
    Load({Book("Eva", "5"), Book("Ada", "3"), Book("Bob", "1"), Book("Dan", "4"),
          Book("Cyril", "2")});
    ASSERT_TRUE(catalogue.SortBy(SortColumn::Nazov));
    const std::string original = ReadBytes(path);

    // Bob, Cyril, Ada, Dan, Eva by title; Ada's record is the second.
    const std::uint64_t reads = Reads();
    const auto deleted = catalogue.DeleteAt(2, Chosen(2));
    ASSERT_TRUE(deleted.Ok());
    EXPECT_EQ(Reads(), reads + 1) << "only the chosen book was read";
    EXPECT_EQ(deleted.position, 2);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Bob", "Cyril", "Dan", "Eva"}));
    EXPECT_EQ(ReadBytes(path), WithStatus(original, offsets[1], RecordStatus::Deleted));

    // The last one: the one before it is selected.
    const auto last = catalogue.DeleteAt(3, Chosen(3));
    ASSERT_TRUE(last.Ok());
    EXPECT_EQ(last.position, 2);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Bob", "Cyril", "Dan"}));
    EXPECT_EQ(AuthorsAfterRestart(), (std::vector<std::string>{"Bob", "Cyril", "Dan"}));

    for (std::int32_t k = 0; k < 3; ++k)
        ASSERT_TRUE(catalogue.DeleteAt(0, Chosen(0)).Ok());
    EXPECT_EQ(catalogue.Count(), 0);
    EXPECT_EQ(catalogue.DeleteAt(0, chosen).write.status, StatusWriteStatus::NotFound);
}

TEST_F(BookChange, DeletingAnotherBookThanTheChosenOneWritesNothing)
{
    Load({Book("Ada"), Book("Bob")});
    const std::string original = ReadBytes(path);
    Chosen(0);
    const auto result = catalogue.DeleteAt(1, chosen);
    EXPECT_EQ(result.write.status, StatusWriteStatus::NotFound);
    EXPECT_EQ(result.position, 1);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Bob"}));
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(catalogue.DeleteAt(-1, chosen).write.status, StatusWriteStatus::NotFound);
    EXPECT_EQ(catalogue.DeleteAt(2, chosen).write.status, StatusWriteStatus::NotFound);
}

TEST_F(BookChange, ACorrectionAppendsTheNewBookThenReplacesTheOldOne)
{
    Load({Book("Cyril"), Book("Ada"), Book("Eva")});
    const std::string original = ReadBytes(path);
    Chosen(1);
    knihy::test::Fill(corrected, Book("Zoe", "Opravena", 2001));
    const auto result = catalogue.CorrectAt(1, chosen, corrected);
    ASSERT_TRUE(result.Ok());
    ASSERT_TRUE(result.append.Ok());
    EXPECT_EQ(result.append.offset, original.size());
    EXPECT_EQ(result.position, 2);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Eva", "Zoe"}));

    // The old record only changed its status byte; the new one follows.
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, original.size()),
              WithStatus(original, offsets[0], RecordStatus::Replaced));
    EXPECT_EQ(bytes.substr(original.size()),
              knihy::test::EncodeRecord(Book("Zoe", "Opravena", 2001)));
    EXPECT_EQ(catalogue.ListRemoved(),
              (std::vector<RemovedRecord>{{offsets[0], RecordStatus::Replaced}}));
    EXPECT_EQ(AuthorsAfterRestart(), (std::vector<std::string>{"Ada", "Eva", "Zoe"}));
}

TEST_F(BookChange, ACorrectionThatChangesNothingWritesNothing)
{
    knihy::test::BookFields priced = Book("Ada");
    priced.cena = 12.0F;
    Load({priced, Book("Bob")});
    const std::string original = ReadBytes(path);
    Chosen(0);
    // A price with a fraction is stored as its whole part: the same record.
    knihy::test::Fill(corrected, priced);
    corrected.SetCena(12.9F);
    const auto result = catalogue.CorrectAt(0, chosen, corrected);
    EXPECT_EQ(result.status, CorrectionStatus::Unchanged);
    EXPECT_EQ(result.position, 0);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(catalogue.Count(), 2);
}

TEST_F(BookChange, ACorrectionRefusedOrNotStoredChangesNothing)
{
    Load({Book("Ada"), Book("Bob")});
    const std::string original = ReadBytes(path);

    // The chosen book is not the one at the position: no book is added.
    Chosen(0);
    knihy::test::Fill(corrected, Book("Cyril"));
    auto result = catalogue.CorrectAt(1, chosen, corrected);
    EXPECT_EQ(result.status, CorrectionStatus::Refused);
    EXPECT_EQ(result.replace.status, StatusWriteStatus::NotFound);
    EXPECT_EQ(catalogue.CorrectAt(2, chosen, corrected).status, CorrectionStatus::Refused);

    // A correction too long for one record.
    corrected.SetAnotacia(std::string(600, 'a'));
    result = catalogue.CorrectAt(0, Chosen(0), corrected);
    EXPECT_EQ(result.status, CorrectionStatus::AppendFailed);
    EXPECT_EQ(result.append.status, AppendStatus::TooLarge);
    EXPECT_EQ(result.position, 0);

    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Bob"}));
}

TEST_F(BookChange, DeletedAndReplacedBooksAreListedSortedAndBroughtBack)
{
    Load({Book("Dan", "1", 1990), Book("Ada", "2", 2000), Book("Cyril", "3", 1990),
          Book("Bob", "4", 1980), Book("Eva", "5", 2010)});
    const std::string original = ReadBytes(path);
    ASSERT_TRUE(catalogue.SortBy(SortColumn::Rok));
    // By year: Bob 1980, Cyril 1990, Dan 1990, Ada 2000, Eva 2010.
    ASSERT_TRUE(catalogue.DeleteAt(2, Chosen(2)).Ok()); // Dan
    ASSERT_TRUE(catalogue.DeleteAt(2, Chosen(2)).Ok()); // Ada
    knihy::test::Fill(corrected, Book("Bob", "4", 1985));
    ASSERT_TRUE(catalogue.CorrectAt(0, Chosen(0), corrected).Ok());
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Bob", "Cyril", "Eva"}));

    // Sorted as the list is: by year, then author.
    const std::vector<RemovedRecord> removed = catalogue.ListRemoved();
    EXPECT_EQ(removed, (std::vector<RemovedRecord>{{offsets[3], RecordStatus::Replaced},
                                                   {offsets[0], RecordStatus::Deleted},
                                                   {offsets[1], RecordStatus::Deleted}}));
    Kniha book;
    catalogue.ReadRemoved(book, removed[1]);
    EXPECT_EQ(book.GetAutor(), "Dan");
    EXPECT_EQ(book.GetRok(), 1990);

    // Dan returns to his sorted place, and his record to its bytes.
    const auto restored = catalogue.Restore(removed[1], book);
    ASSERT_TRUE(restored.Ok());
    EXPECT_EQ(restored.position, 2);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Bob", "Cyril", "Dan", "Eva"}));
    EXPECT_EQ(catalogue.ListRemoved(), (std::vector<RemovedRecord>{removed[0], removed[2]}));

    // So does the replaced version, beside its correction.
    catalogue.ReadRemoved(book, removed[0]);
    const auto old = catalogue.Restore(removed[0], book);
    ASSERT_TRUE(old.Ok());
    EXPECT_EQ(old.position, 0);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Bob", "Bob", "Cyril", "Dan", "Eva"}));

    // Asked again, the record is live and nothing is written.
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(catalogue.Restore(removed[0], book).write.status, StatusWriteStatus::NotFound);
    EXPECT_EQ(catalogue.Restore({offsets[3], RecordStatus::Live}, book).write.status,
              StatusWriteStatus::NotFound);
    EXPECT_EQ(catalogue.Count(), 5);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(bytes.substr(0, original.size()),
              WithStatus(original, offsets[1], RecordStatus::Deleted));
}

TEST_F(BookChange, ACatalogueWithNothingRemovedListsNothing)
{
    Load({Book("Ada")});
    EXPECT_TRUE(catalogue.ListRemoved().empty());
}

} // namespace
