// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookShelf.h"

#include "IndexFixture.h"

#include <gtest/gtest.h>

using knihy::catalogue::OpenStatus;
using knihy::test::Book;
using knihy::test::IndexFixture;

namespace {

// Exercises a catalogue of books from loading through adding to a restart, judging it mainly by
// the authors in list order. The fixture supplies the catalogue and its path, and after a change
// the tests also compare the ring's offsets with the list's, so the two structures must agree. The
// restart test works without the fixture because it needs two catalogues, one after the other, on
// the same file.
class BookShelfTest : public IndexFixture
{};

TEST_F(BookShelfTest, LoadingSortsOnceByAuthor)
{
    Load({Book("Mak"), Book("Ada"), Book("Zoe"), Book("Eva")});
    EXPECT_TRUE(catalogue.Index().IsLoaded());
    EXPECT_EQ(catalogue.SortedBy(), knihy::index::SortColumn::Autor);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Eva", "Mak", "Zoe"}));
    EXPECT_EQ(RingOffsets(), ListOffsets());
}

TEST_F(BookShelfTest, AFailedOpenLeavesALoadedEmptyCatalogue)
{
    // These five bytes are as long as the KNIHY header but in lower case, so the open fails on
    // content, not on length.
    knihy::test::WriteBytes(path, "knihy");
    EXPECT_EQ(catalogue.Load(path), OpenStatus::BadHeader);
    EXPECT_TRUE(catalogue.Index().IsLoaded());
    EXPECT_EQ(catalogue.Count(), 0);
    EXPECT_EQ(catalogue.Index().GetRingHead(), nullptr);
}

// A batch lands in its sorted places, and a batch with a book that does not
// fit a record adds none of them.
TEST_F(BookShelfTest, AddedBooksAreLinkedInOrderAllOrNone)
{
    Load({Book("Mak"), Book("Eva")});
    const std::vector<std::string> batch = {"Zoe", "Ada", "Ivo"};
    // Called with the book's index in the batch; it captures by reference, so the batch must
    // outlive the call.
    const auto fill = [&](std::size_t i, knihy::catalogue::Kniha& book) {
        knihy::test::Fill(book, Book(batch[i]));
    };
    // Keeps just the last progress value, which must end at 3, the full batch.
    std::size_t heard = 0;
    ASSERT_TRUE(
        catalogue.AddBooks(batch.size(), fill, [&](std::size_t done) { heard = done; }).Ok());
    EXPECT_EQ(heard, batch.size());
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Eva", "Ivo", "Mak", "Zoe"}));
    EXPECT_EQ(RingOffsets(), ListOffsets());

    const auto tooLarge = [&](std::size_t i, knihy::catalogue::Kniha& book) {
        // Book 0 fits and book 1 has a 600-character author, so a catalogue adding one by one
        // would reach 6 books instead of staying at 5.
        knihy::test::Fill(book, Book(i == 1 ? std::string(600, 'x') : "Bob"));
    };
    EXPECT_EQ(catalogue.AddBooks(2, tooLarge).status, knihy::catalogue::AppendStatus::TooLarge);
    EXPECT_EQ(catalogue.Count(), 5);
    EXPECT_EQ(RingOffsets(), ListOffsets());
}

TEST(CatalogueRestart, AddedBooksAreFoundByTheNextStartInOrder)
{
    knihy::test::TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {Book("Mak")});
    {
        knihy::index::BookShelf catalogue(knihy::test::Slovak());
        ASSERT_EQ(catalogue.Load(path), OpenStatus::Ok);
        ASSERT_TRUE(knihy::test::AddBook(catalogue, Book("Ada")).Ok());
        ASSERT_TRUE(knihy::test::AddBook(catalogue, Book("Bob", "T", -3)).Ok());
    }
    // The first catalogue is destroyed by now, so the three books can come from the file alone.
    knihy::index::BookShelf restarted(knihy::test::Slovak());
    ASSERT_EQ(restarted.Load(path), OpenStatus::Ok);
    ASSERT_EQ(restarted.Count(), 3);
    knihy::catalogue::Kniha book;
    std::vector<std::string> authors;
    for (std::int32_t k = 0; k < restarted.Count(); ++k) {
        restarted.ReadAt(book, k);
        authors.push_back(book.GetAutor());
    }
    EXPECT_EQ(authors, (std::vector<std::string>{"Ada", "Bob", "Mak"}));
}

} // namespace
