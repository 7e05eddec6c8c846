// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalogue.h"

#include "IndexFixture.h"

#include <gtest/gtest.h>

using knihy::catalogue::OpenStatus;
using knihy::test::Book;
using knihy::test::IndexFixture;

namespace {

// Runs load, failed-open and restart checks on a catalogue that adds books through a shared
// current book. A test fills that member and then calls the add, which takes no book as argument,
// so the order of the two steps matters. Results are read back as authors in list order, and after
// a load the ring must match the list.
class CatalogueTest : public IndexFixture
{};

TEST_F(CatalogueTest, LoadingSortsOnceByAuthor)
{
    Load({Book("Mak"), Book("Ada"), Book("Zoe"), Book("Eva")});
    EXPECT_TRUE(catalogue.Index.IsLoaded());
    EXPECT_EQ(catalogue.SortColumn(), knihy::index::SortColumn::Autor);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Ada", "Eva", "Mak", "Zoe"}));
    EXPECT_EQ(RingOffsets(), ListOffsets());
}

TEST_F(CatalogueTest, AFailedOpenLeavesALoadedEmptyCatalogue)
{
    // Lower case on purpose: the length fits the header, the content does not, and the catalogue
    // must still count as loaded, with a null ring head.
    knihy::test::WriteBytes(path, "knihy");
    EXPECT_EQ(catalogue.Load(path), OpenStatus::BadHeader);
    EXPECT_TRUE(catalogue.Index.IsLoaded());
    EXPECT_EQ(catalogue.Count(), 0);
    EXPECT_EQ(catalogue.Index.GetRingHead(), nullptr);
}

TEST(CatalogueRestart, AddedBooksAreFoundByTheNextStartInOrder)
{
    knihy::test::TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {Book("Mak")});
    {
        knihy::index::Catalogue catalogue(knihy::test::Slovak());
        ASSERT_EQ(catalogue.Load(path), OpenStatus::Ok);
        knihy::test::Fill(catalogue.CurrentBook, Book("Ada"));
        ASSERT_TRUE(catalogue.AddCurrentBook().Ok());
        // Overwrites Ada in the same member, which is possible because her add has already
        // returned.
        knihy::test::Fill(catalogue.CurrentBook, Book("Bob", "T", -3));
        ASSERT_TRUE(catalogue.AddCurrentBook().Ok());
    }
    knihy::index::Catalogue restarted(knihy::test::Slovak());
    ASSERT_EQ(restarted.Load(path), OpenStatus::Ok);
    ASSERT_EQ(restarted.Count(), 3);
    knihy::catalogue::Kniha book;
    std::vector<std::string> authors;
    // Mak was written first, so reading by position shows sorted order, not the order of adding.
    for (std::int32_t k = 0; k < restarted.Count(); ++k) {
        restarted.ReadAt(book, k);
        authors.push_back(book.GetAutor());
    }
    EXPECT_EQ(authors, (std::vector<std::string>{"Ada", "Bob", "Mak"}));
}

} // namespace
