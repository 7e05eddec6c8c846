// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSorter.h"

#include "IndexFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <pthread.h>

using knihy::test::Book;
using knihy::test::IndexFixture;

namespace {

using knihy::index::SortColumn;
using enum SortColumn;

class RecordSorterTest : public IndexFixture
{
protected:
    // The years in ring order; the tests use the year to tell books apart.
    std::vector<std::int32_t> Years()
    {
        std::vector<std::int32_t> result;
        knihy::catalogue::Kniha book;
        for (std::int32_t k = 0; k < catalogue.Count(); ++k) {
            catalogue.ReadAt(book, k);
            result.push_back(book.GetRok());
        }
        return result;
    }
};

// The reads of the quicksort that reads both records at every comparison:
// its comparisons are the ones the sort by keys makes.
TEST_F(RecordSorterTest, TwoRecordsInTheWrongOrderTakeOneExchangeAndThreeReads)
{
    catalogue.Index().Sorter().SetComparesKeys(false);
    Load({Book("B"), Book("A")});
    EXPECT_EQ(Reads(), 3U);
    EXPECT_EQ(RingOffsets(), (std::vector<std::uint32_t>{offsets[1], offsets[0]}));
}

TEST_F(RecordSorterTest, ThreeRecordsInOrderStayPutAfterFiveReads)
{
    catalogue.Index().Sorter().SetComparesKeys(false);
    Load({Book("A"), Book("B"), Book("C")});
    EXPECT_EQ(Reads(), 5U);
    EXPECT_EQ(RingOffsets(), offsets);
}

TEST_F(RecordSorterTest, KeysBAndAAndBComeOutAsAThenTheLaterBThenTheEarlierB)
{
    catalogue.Index().Sorter().SetComparesKeys(false);
    Load({Book("B", "T", 1), Book("A", "T", 2), Book("B", "T", 3)});
    EXPECT_EQ(Reads(), 7U);
    EXPECT_EQ(Years(), (std::vector<std::int32_t>{2, 3, 1}));
}

// By keys, a sort reads each record once, whatever the comparisons, and
// gives the same order as above.
TEST_F(RecordSorterTest, ASortByKeysReadsEachRecordOnce)
{
    ASSERT_TRUE(catalogue.Index().Sorter().ComparesKeys());
    Load({Book("B", "T", 1), Book("A", "T", 2), Book("B", "T", 3)});
    EXPECT_EQ(Reads(), 3U);
    EXPECT_EQ(Years(), (std::vector<std::int32_t>{2, 3, 1}));
    const auto reads = Reads();
    EXPECT_TRUE(catalogue.SortBy(Rok));
    EXPECT_EQ(Reads(), reads + 3);
}

TEST_F(RecordSorterTest, RecordsEqualOnEveryKeyTradePlacesAtEverySort)
{
    Load({Book("A", "T", 1), Book("A", "T", 2)});
    EXPECT_EQ(Years(), (std::vector<std::int32_t>{2, 1}));
    // Sorting again by author exchanges them again; the title column is the
    // same chain here, so a click there and back makes two more sorts.
    catalogue.SortBy(Nazov);
    EXPECT_EQ(Years(), (std::vector<std::int32_t>{1, 2}));
    catalogue.SortBy(Autor);
    EXPECT_EQ(Years(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(RecordSorterTest, ThreeEqualRecordsComeOutReversed)
{
    Load({Book("A", "T", 1), Book("A", "T", 2), Book("A", "T", 3)});
    EXPECT_EQ(Years(), (std::vector<std::int32_t>{3, 2, 1}));
}

TEST_F(RecordSorterTest, AuthorsThatDifferOnlyInCaseAreOrderedWithoutTheTitle)
{
    Load({Book("Novak", "A", 1), Book("novak", "Z", 2)});
    // Lower case first; had the title been consulted, "A" would come first.
    EXPECT_EQ(Years(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(RecordSorterTest, EachColumnOrdersByItsKey)
{
    const struct
    {
        SortColumn column;
        std::vector<knihy::test::BookFields> books;
        std::vector<std::int32_t> years; // expected, in ring order
    } cases[] = {
        {Rok, {Book("A", "T", 12), Book("A", "T", -5), Book("A", "T", 0)}, {-5, 0, 12}},
        {Podoblast, {Book("A", "T", 1, 4), Book("A", "T", 2, 0), Book("A", "T", 3, 12)}, {2, 1, 3}},
        // Sub-area bytes a book does not keep (3, 13) sort as code 0, as the
        // window shows them, on every thread's view of the file.
        {Podoblast,
         {Book("A", "T1", 1, 13), Book("A", "T2", 2, 4), Book("B", "T", 3, 3),
          Book("A", "T3", 4, 0)},
         {1, 4, 3, 2}},
        {Nazov,
         {Book("Z",
               "\x8A"
               "arkan",
               1),
          Book("A", "Sova", 2), Book("M", "Cibula", 3)},
         {3, 2, 1}},
        {Vydavatel,
         {Book("B", "T", 1, 0, "Tatran"), Book("A", "T", 2, 0, "\x8Aport"),
          Book("C", "T", 3, 0, "Ikar")},
         {3, 2, 1}},
        {Autor,
         {Book("\xC8\x61pek", "T", 1), Book("Cibulka", "T", 2), Book("Chrob\xE1k", "T", 3),
          Book("Hrob", "T", 4)},
         {2, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        knihy::test::TemporaryDirectory dir;
        const std::string file = dir.File("Knihy.dtb");
        knihy::test::WriteCatalogue(file, c.books);
        knihy::index::BookShelf sorted(knihy::test::Slovak());
        ASSERT_EQ(sorted.Load(file), knihy::catalogue::OpenStatus::Ok);
        sorted.SortBy(c.column);
        std::vector<std::int32_t> years;
        knihy::catalogue::Kniha book;
        for (std::int32_t k = 0; k < sorted.Count(); ++k) {
            sorted.ReadAt(book, k);
            years.push_back(book.GetRok());
        }
        EXPECT_EQ(years, c.years) << "column " << static_cast<int>(c.column);
    }
}

TEST_F(RecordSorterTest, AClickOnTheCurrentColumnDoesNothing)
{
    Load({Book("B"), Book("A"), Book("C")});
    const auto before = RingOffsets();
    const auto reads = Reads();
    EXPECT_FALSE(catalogue.SortBy(Autor));
    EXPECT_EQ(Reads(), reads);
    EXPECT_EQ(RingOffsets(), before);
    EXPECT_TRUE(catalogue.SortBy(Rok));
    EXPECT_EQ(catalogue.SortedBy(), Rok);
}

TEST_F(RecordSorterTest, OneBookIsNeverSorted)
{
    Load({Book("A")});
    EXPECT_TRUE(catalogue.SortBy(Rok));
    EXPECT_EQ(Reads(), 0U);
}

TEST_F(RecordSorterTest, SortingWhileLoadingReadsNothing)
{
    offsets = knihy::test::WriteCatalogue(path, {Book("C"), Book("B"), Book("A")});
    ASSERT_EQ(catalogue.File().Open(path), knihy::catalogue::OpenStatus::Ok);
    catalogue.File().Scan(
        [this](std::uint32_t offset) { catalogue.Index().AddLoadedOffset(offset); });
    catalogue.Index().SortRange(0, 2);
    EXPECT_EQ(Reads(), 0U);
    EXPECT_EQ(RingOffsets(), offsets);
}

// Records the file declines or cannot decode sort as books with empty texts
// and zero numbers, wherever they stand, and the scans stay in range.
TEST_F(RecordSorterTest, UndecodableRecordsSortAsEmptyBooks)
{
    using knihy::test::EncodeRecord;
    std::string bytes = "KNIHY";
    std::vector<std::uint32_t> damaged;
    std::vector<std::uint32_t> starts;
    const auto add = [&](const std::string& record, bool bad) {
        if (bad)
            damaged.push_back(static_cast<std::uint32_t>(bytes.size()));
        starts.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes += record;
    };
    add(EncodeRecord(Book("M", "T", 1), 1), true); // first entry: status byte 1
    add(EncodeRecord(Book("K", "T", 2)), false);
    add(EncodeRecord(Book("B", "T", 3)), false);
    add(knihy::test::LE32(3) + std::string("\0AB", 3), true); // the pivot: too short to decode
    add(EncodeRecord(Book("Z", "T", 4)), false);
    add(EncodeRecord(Book("A", "T", 5)), false);
    add(EncodeRecord(Book("Q", "T", 6), 7), true); // last entry: status byte 7
    LoadEveryRecord(bytes, starts);

    EXPECT_EQ(Authors(), (std::vector<std::string>{"", "", "", "A", "B", "K", "Z"}));
    const auto ring = RingOffsets();
    std::vector<std::uint32_t> front(ring.begin(), ring.begin() + 3);
    std::sort(front.begin(), front.end());
    EXPECT_EQ(front, damaged);

    for (SortColumn column : {Rok, Podoblast, Vydavatel, Nazov, Autor}) {
        catalogue.SortBy(column);
        auto all = RingOffsets();
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all.size(), 7U);
        EXPECT_EQ(std::unique(all.begin(), all.end()), all.end())
            << "an offset was lost or doubled";
    }
}

// A catalogue where almost every key is shared: few authors, titles,
// publishers, sub-areas and years, so most comparisons end in a tie somewhere
// along the chain, and every seventh record cannot be decoded.
std::string TiedCatalogueBytes(int books)
{
    const char* authors[] = {"Nov\xE1k",
                             "nov\xE1k",
                             "\xC8"
                             "apek",
                             "Chrob\xE1k",
                             "Hrob",
                             ""};
    const char* titles[] = {"T",
                            "\x8A"
                            "arkan",
                            "A", ""};
    const char* publishers[] = {"Ikar", "Tatran", "\x8Aport"};
    std::string bytes = "KNIHY";
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % below;
    };
    for (int k = 0; k < books; ++k) {
        auto book = Book(authors[next(6)], titles[next(4)], static_cast<std::int32_t>(next(3)) - 1,
                         static_cast<std::int8_t>(next(2) * 4), publishers[next(3)]);
        if (k % 7 == 3)
            bytes += knihy::test::EncodeRecord(book, 1); // declined: status byte 1
        else if (k % 7 == 5)
            bytes += knihy::test::LE32(3) + std::string("\0AB", 3); // too short to decode
        else
            bytes += knihy::test::EncodeRecord(book);
    }
    return bytes;
}

// The ranges a partition leaves are sorted on several threads at once. Each
// range's outcome depends on its own entries only, so the order must be the
// very order of a sort on one thread, ties and undecodable records included,
// after as many reads.
TEST(ParallelSort, GivesTheOrderAndTheReadsOfTheSortOnOneThread)
{
    knihy::test::TemporaryDirectory dir;
    // Enough books for several ranges of a thread's worth; a copy for each
    // catalogue, as each locks its file.
    const std::string bytes = TiedCatalogueBytes(12 * knihy::index::RecordSorter::ParallelGrain);
    knihy::test::WriteBytes(dir.File("alone.dtb"), bytes);
    knihy::test::WriteBytes(dir.File("together.dtb"), bytes);

    knihy::index::BookShelf alone(knihy::test::Slovak());
    alone.Index().Sorter().SetThreads(1);
    knihy::platform::LocaleCollator slovak("sk");
    knihy::index::BookShelf together(slovak);
    together.Index().Sorter().SetThreads(4);
    ASSERT_EQ(alone.Load(dir.File("alone.dtb")), knihy::catalogue::OpenStatus::Ok);
    ASSERT_EQ(together.Load(dir.File("together.dtb")), knihy::catalogue::OpenStatus::Ok);

    const auto order = [](const knihy::index::BookShelf& catalogue) {
        std::vector<std::uint32_t> result;
        for (std::int32_t k = 0; k < catalogue.Count(); ++k)
            result.push_back(catalogue.Index().Entry(k)->Offset);
        return result;
    };
    ASSERT_EQ(order(alone), order(together)) << "after the load";
    EXPECT_EQ(alone.File().ReadCount(), together.File().ReadCount());
    for (const SortColumn column : {Nazov, Vydavatel, Podoblast, Rok, Autor}) {
        alone.SortBy(column);
        together.SortBy(column);
        const int shown = static_cast<int>(column);
        ASSERT_EQ(order(alone), order(together)) << "column " << shown;
        EXPECT_EQ(alone.File().ReadCount(), together.File().ReadCount()) << "column " << shown;
    }

    // Adding a book sorts the whole catalogue again, on the same threads.
    for (auto* catalogue : {&alone, &together}) {
        ASSERT_TRUE(knihy::test::AddBook(*catalogue, Book("Hrob", "A", 0, 4, "Ikar")).Ok());
    }
    EXPECT_EQ(order(alone), order(together)) << "after adding a book";
}

// Texts that the collator finds equal though their bytes differ (control
// bytes it ignores), beside case and accent variants, on few years, sub-areas
// and publishers: ties all along every chain.
std::string EqualForTheCollatorBytes(int books)
{
    const char* texts[] = {"AB",
                           "A\x01"
                           "B",
                           "A\x7f"
                           "B",
                           "ab",
                           "\x01"
                           "AB",
                           "Ab",
                           "Nov\xE1k",
                           "Novak",
                           "nov\xE1k",
                           "N\x02ov\xE1k",
                           "",
                           "\x01"};
    std::string bytes = "KNIHY";
    std::uint32_t seed = 777;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % below;
    };
    for (int k = 0; k < books; ++k)
        bytes += knihy::test::EncodeRecord(
            Book(texts[next(12)], texts[next(12)], static_cast<std::int32_t>(next(3)) * 1000 - 1000,
                 static_cast<std::int8_t>(next(3) * 4), texts[next(12)]));
    return bytes;
}

// Titles nearly all different that share a long start, some the start of
// another and some equal for the collator though not byte for byte, on a
// few authors, publishers, years and sub-areas: the titles decide most
// comparisons, past the first bytes of their keys.
std::string DistinctTitlesBytes(int books)
{
    const char* authors[] = {"Nov\xE1k", "nov\xE1k", "Hrob", ""};
    std::string bytes = "KNIHY";
    std::uint32_t seed = 4242;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % below;
    };
    for (int k = 0; k < books; ++k) {
        std::string title = "Dlh\xFD spolo\xE8n\xFD za\xE8iatok " +
                            std::to_string(next(static_cast<std::uint32_t>(books) * 4));
        if (k % 5 == 1)
            title.insert(title.size() - 1, "\x01"); // equal for the collator
        else if (k % 5 == 2)
            title.pop_back(); // the start of another
        bytes += knihy::test::EncodeRecord(
            Book(authors[next(4)], title, static_cast<std::int32_t>(next(3)) + 1990,
                 static_cast<std::int8_t>(next(2) * 4), authors[next(4)]));
    }
    return bytes;
}

// Comparing keys must give the order of comparing records for every column,
// ties, undecodable records and added books included, alone and on threads.
TEST(KeySort, GivesTheOrderOfTheSortThatComparesRecords)
{
    const struct
    {
        const char* name;
        std::string bytes;
        unsigned threads;
    } cases[] = {
        {"tied, small", TiedCatalogueBytes(300), 1},
        {"tied, on threads", TiedCatalogueBytes(6 * knihy::index::RecordSorter::ParallelGrain), 4},
        {"equal for the collator", EqualForTheCollatorBytes(500), 1},
        {"equal for the collator, on threads",
         EqualForTheCollatorBytes(3 * knihy::index::RecordSorter::KeyBlock + 17), 3},
        {"titles nearly all different", DistinctTitlesBytes(700), 1},
        {"titles nearly all different, on threads",
         DistinctTitlesBytes(3 * knihy::index::RecordSorter::KeyBlock + 5), 2},
    };
    const auto order = [](const knihy::index::BookShelf& catalogue) {
        std::vector<std::uint32_t> result;
        for (std::int32_t k = 0; k < catalogue.Count(); ++k)
            result.push_back(catalogue.Index().Entry(k)->Offset);
        return result;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        knihy::test::TemporaryDirectory dir;
        knihy::test::WriteBytes(dir.File("keys.dtb"), c.bytes);
        knihy::test::WriteBytes(dir.File("records.dtb"), c.bytes);
        knihy::platform::LocaleCollator slovak("sk");
        knihy::index::BookShelf keys(slovak);
        keys.Index().Sorter().SetThreads(c.threads);
        knihy::index::BookShelf records(knihy::test::Slovak());
        records.Index().Sorter().SetComparesKeys(false);
        records.Index().Sorter().SetThreads(c.threads);
        ASSERT_EQ(keys.Load(dir.File("keys.dtb")), knihy::catalogue::OpenStatus::Ok);
        ASSERT_EQ(records.Load(dir.File("records.dtb")), knihy::catalogue::OpenStatus::Ok);
        ASSERT_EQ(order(keys), order(records)) << "after the load";
        // Each column from the order the one before left, and each again.
        for (const SortColumn column :
             {Nazov, Vydavatel, Podoblast, Rok, Autor, Rok, Vydavatel, Podoblast, Nazov, Autor}) {
            keys.SortBy(column);
            records.SortBy(column);
            ASSERT_EQ(order(keys), order(records)) << "column " << static_cast<int>(column);
        }
        for (auto* catalogue : {&keys, &records})
            ASSERT_TRUE(knihy::test::AddBook(*catalogue, Book("A\x01"
                                                              "B",
                                                              "Ab", 0, 4, "AB"))
                            .Ok());
        EXPECT_EQ(order(keys), order(records)) << "after adding a book";
    }
}

// Adding, correcting, deleting and restoring one book after a sort by each
// column must leave the order a whole sort by records gives, tie for tie, on
// a catalogue full of ties, also on a start that took its order from an
// earlier start. A one-book change by keys reads the book and a few others,
// not the whole catalogue.
TEST(OneBookChange, GivesTheOrderOfAWholeSortAndReadsAFewRecords)
{
    const int books = 2 * knihy::index::RecordSorter::ParallelGrain + 300;
    const std::string bytes = TiedCatalogueBytes(books);
    knihy::test::TemporaryDirectory dir;
    for (const char* name : {"records.dtb", "keys.dtb", "kept.dtb"})
        knihy::test::WriteBytes(dir.File(name), bytes);
    {
        // The earlier start that keeps the order the third catalogue takes.
        knihy::index::BookShelf earlier(knihy::test::Slovak());
        earlier.KeepStartOrderIn(dir.File("cache"));
        ASSERT_EQ(earlier.Load(dir.File("kept.dtb")), knihy::catalogue::OpenStatus::Ok);
    }
    knihy::index::BookShelf records(knihy::test::Slovak());
    records.Index().Sorter().SetComparesKeys(false);
    knihy::platform::LocaleCollator slovak("sk");
    knihy::index::BookShelf keys(slovak);
    keys.Index().Sorter().SetThreads(2);
    knihy::index::BookShelf kept(knihy::test::Slovak());
    kept.KeepStartOrderIn(dir.File("cache"));
    ASSERT_EQ(records.Load(dir.File("records.dtb")), knihy::catalogue::OpenStatus::Ok);
    ASSERT_EQ(keys.Load(dir.File("keys.dtb")), knihy::catalogue::OpenStatus::Ok);
    const std::uint64_t unsorted = kept.File().ReadCount();
    ASSERT_EQ(kept.Load(dir.File("kept.dtb")), knihy::catalogue::OpenStatus::Ok);
    ASSERT_EQ(kept.File().ReadCount(), unsorted) << "the kept order was not taken";

    const std::vector<knihy::index::BookShelf*> byKeys = {&keys, &kept};
    const auto order = [](const knihy::index::BookShelf& catalogue) {
        std::vector<std::uint32_t> result;
        for (std::int32_t k = 0; k < catalogue.Count(); ++k)
            result.push_back(catalogue.Index().Entry(k)->Offset);
        return result;
    };
    // Applies `change` to each catalogue; by keys it may read a few records.
    const auto each = [&](const char* what, const auto& change) {
        SCOPED_TRACE(what);
        change(records);
        for (knihy::index::BookShelf* catalogue : byKeys) {
            const std::uint64_t before = catalogue->File().ReadCount();
            change(*catalogue);
            EXPECT_LT(catalogue->File().ReadCount() - before, 40U);
            ASSERT_EQ(order(*catalogue), order(records));
        }
    };
    knihy::catalogue::Kniha book;
    for (const SortColumn column : {Autor, Nazov, Rok, Vydavatel, Podoblast}) {
        SCOPED_TRACE(static_cast<int>(column));
        for (knihy::index::BookShelf* catalogue : {&records, &keys, &kept})
            catalogue->SortBy(column);
        ASSERT_EQ(order(keys), order(records));
        // A copy of a listed book, equal on every key, the first and the
        // last book's copies, and books before and after all others.
        for (const std::int32_t position : {books / 3, 0, records.Count() - 1}) {
            records.ReadAt(book, position);
            each("a tied book", [&](auto& catalogue) { ASSERT_TRUE(catalogue.Add(book).Ok()); });
        }
        each("a first book", [&](auto& catalogue) {
            ASSERT_TRUE(knihy::test::AddBook(catalogue, Book("", "", -5, 0, "")).Ok());
        });
        each("a last book", [&](auto& catalogue) {
            ASSERT_TRUE(knihy::test::AddBook(catalogue, Book("\xDD", "\xDD", 9, 12, "\xDD")).Ok());
        });
        each("a book between", [&](auto& catalogue) {
            ASSERT_TRUE(knihy::test::AddBook(catalogue, Book("Hrobar", "B", 0, 2, "J")).Ok());
        });
        // Deleting takes a book out of a run of ties, at the list's ends too.
        for (const std::int32_t at : {books / 2, 0, -1}) {
            each("a deleted book", [&](auto& catalogue) {
                const std::int32_t position = at < 0 ? catalogue.Count() - 1 : at;
                catalogue.ReadAt(book, position);
                ASSERT_TRUE(catalogue.DeleteAt(position, book).write.Ok());
            });
        }
        each("a corrected book", [&](auto& catalogue) {
            catalogue.ReadAt(book, books / 4);
            knihy::catalogue::Kniha corrected;
            knihy::test::Fill(corrected, Book("Nov\xE1k", "A", 1, 4, "Ikar"));
            ASSERT_EQ(catalogue.CorrectAt(books / 4, book, corrected).status,
                      knihy::index::CorrectionStatus::Ok);
        });
        each("a restored book", [&](auto& catalogue) {
            const auto removed = catalogue.ListRemoved();
            ASSERT_FALSE(removed.empty());
            catalogue.ReadRemoved(book, removed[removed.size() / 2]);
            ASSERT_TRUE(catalogue.Restore(removed[removed.size() / 2], book).write.Ok());
        });
    }
}

// An order that makes the middle entry the largest of its range at every
// step: each partition peels off a single record. Sorting it must not nest
// one call per record.
std::vector<std::int32_t> MiddlePivotKiller(int n)
{
    std::vector<int> ids(static_cast<std::size_t>(n));
    std::iota(ids.begin(), ids.end(), 0);
    std::vector<std::int32_t> value(static_cast<std::size_t>(n), 0);
    for (int hi = n - 1; hi >= 1; --hi) {
        const int mid = hi / 2;
        value[static_cast<std::size_t>(ids[static_cast<std::size_t>(mid)])] = hi;
        std::swap(ids[static_cast<std::size_t>(mid)], ids[static_cast<std::size_t>(hi)]);
    }
    return value;
}

TEST_F(RecordSorterTest, AnAdversarialOrderSortsOnASmallStack)
{
    const int n = 3000;
    // Authors in file order, so that the sort by author at load keeps the order.
    std::vector<knihy::test::BookFields> books;
    for (const std::int32_t year : MiddlePivotKiller(n)) {
        char author[16];
        std::snprintf(author, sizeof author, "A%05d", static_cast<int>(books.size()));
        books.push_back(Book(author, "T", year));
    }
    offsets = knihy::test::WriteCatalogue(path, books);
    ASSERT_EQ(catalogue.Load(path), knihy::catalogue::OpenStatus::Ok);

    // Nesting one call per record would take far more than this stack.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    const auto sort = [](void* argument) -> void* {
        static_cast<knihy::index::BookShelf*>(argument)->SortBy(Rok);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, sort, &catalogue), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    const auto years = Years();
    std::vector<std::int32_t> expected(static_cast<std::size_t>(n));
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(years, expected);
}

} // namespace
