// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSearch.h"

#include "IndexFixture.h"

#include <gtest/gtest.h>

using knihy::test::Book;
using knihy::test::BookFields;
using knihy::test::IndexFixture;

namespace {

using Field = knihy::index::SearchField;
using enum Field;

// Checks the text search, which starts at a given position of the sorted list, wraps past the end
// and answers with the position of the first matching book, or -1. The tests load books whose
// sorted positions are known and call Find(), which hands over to FindFrom() of the catalogue.
// Differences between two Reads() values show how many books a search tried.
class RecordSearchTest : public IndexFixture
{
protected:
    // Authors already in sorted order, so positions are the list's rows.
    void LoadTen()
    {
        std::vector<BookFields> books;
        for (const char* author : {"Adam", "Beata", "Cyril", "Dalton", "Emil", "Filip", "Gustav",
                                   "Hana", "Ivan", "Jana"})
            books.push_back(Book(author));
        Load(books);
    }

    // The position goes on unchecked, so the tests can pass negative ones and ones past the end.
    std::int32_t Find(const std::string& text, std::int32_t from, Field field = Autor)
    {
        return catalogue.FindFrom(field, text, from);
    }
};

TEST_F(RecordSearchTest, AnEmptyCatalogueFindsNothingAndReadsNothing)
{
    Load({});
    EXPECT_EQ(Find("a", 0), -1);
    EXPECT_EQ(Reads(), 0U);
}

TEST_F(RecordSearchTest, StartsAtTheGivenPositionAndWrapsAround)
{
    Load({Book("A0"), Book("A1"), Book("B2 match"), Book("B3"), Book("B4"), Book("C5 match"),
          Book("C6"), Book("C7")});
    const struct
    {
        // The start itself is tried first, so 2 finds 2. From 6 the search tries 6 and 7, then 0,
        // 1 and 2. Positions outside 0 to 7 start at the top.
        std::int32_t from, expected;
    } cases[] = {{0, 2}, {2, 2}, {3, 5}, {5, 5}, {6, 2}, {8, 2}, {100, 2}, {-1, 2}, {-50, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Find("MATCH", c.from), c.expected) << "from " << c.from;
}

TEST_F(RecordSearchTest, TheBookBeforeTheStartIsTriedLast)
{
    LoadTen();
    // Sorting at the load has already read records, so only the difference belongs to the search.
    const auto before = Reads();
    // Only "Dalton" (position 3) holds "lt"; starting at 4 it is the last tried.
    EXPECT_EQ(Find("lt", 4), 3);
    // Positions 4 to 9 are six reads and 0 to 3 four more.
    EXPECT_EQ(Reads() - before, 10U);
    EXPECT_EQ(Find("lt", 10), 3); // the last row selected: start at the top
}

TEST_F(RecordSearchTest, NothingMatchingReadsEveryBookOnce)
{
    LoadTen();
    // An empty text matches no book, although every text could be said to contain it, and neither
    // it nor the overlong one cuts the search short.
    for (const std::string text : {"a text longer than any author", "", "xyz"}) {
        const auto before = Reads();
        EXPECT_EQ(Find(text, 3), -1) << text;
        EXPECT_EQ(Reads() - before, 10U) << text;
    }
}

TEST_F(RecordSearchTest, IgnoresLetterCaseDiacriticsIncluded)
{
    // "ČAPEK", "Ľudovít Štúr", "Žáček", in their sorted order
    Load({Book("\xC8\x41PEK"), Book("\xBCudov\xEDt \x8At\xFAr"), Book("\x8E\xE1\xE8\x65k")});
    // The distance between the cases varies: \xC8 and \xE8 are 0x20 apart, \x8A and \x9A 0x10,
    // \xBC and \xBE only 2, so one fixed offset could not fold them all.
    const struct
    {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"\xBEudov\xCDT", 1}, // "ľudovÍT"
        {"\x9At\xDAr", 1},    // "šTÚr"
        {"\xE8\x61pek", 0},   // "čapek"
        {"\x9E\xC1\xC8", 2},  // "žÁČ"
        {"cap", -1},          // c is not č
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(c.text, 0, Autor), c.expected) << c.text;
}

TEST_F(RecordSearchTest, LooksOnlyIntoTheChosenField)
{
    BookFields first = Book("Autor a", "Titul jeden", 0, 0, "Vydavatel jeden");
    first.kluce = "kluc jeden";
    // The word stands on the second line, so the search has to go on past a line break.
    first.anotacia = "prvy riadok\r\ndruhy riadok s hladanym slovom";
    BookFields second = Book("Autor b", "hladanym v nazve", 0, 0, "Vydavatel dva");
    second.kluce = "riadok jeden\r\nhladanym";
    Load({first, second});
    EXPECT_EQ(Find("hladanym", 0, Anotacia), 0);
    EXPECT_EQ(Find("hladanym", 1, Anotacia), 0);
    EXPECT_EQ(Find("hladanym", 0, Nazov), 1);
    EXPECT_EQ(Find("hladanym", 0, Kluce), 1);
    EXPECT_EQ(Find("vydavatel dva", 0, Vydavatel), 1);
    EXPECT_EQ(Find("hladanym", 0, Autor), -1);
    // Neither value names a field. Falling back to the author would find book 0 here.
    EXPECT_EQ(Find("Autor", 0, static_cast<Field>(5)), -1);
    EXPECT_EQ(Find("Autor", 0, static_cast<Field>(-1)), -1);
}

TEST_F(RecordSearchTest, AnUndecodableRecordNeverMatchesThePreviousBooksText)
{
    using knihy::test::EncodeRecord;
    const std::string first = "KNIHY" + EncodeRecord(Book("Aaa unikat"));
    const std::string second = EncodeRecord(Book("Bbb unikat"), 1);
    // The offsets are given by hand so that the undecodable record gets an entry too; the first is
    // 5, just after "KNIHY".
    LoadEveryRecord(first + second + EncodeRecord(Book("Ccc")),
                    {5, static_cast<std::uint32_t>(first.size()),
                     static_cast<std::uint32_t>(first.size() + second.size())});
    // Sorted by author the undecodable record, read as an empty book, comes first.
    EXPECT_EQ(Find("unikat", 0), 1);
    // Position 2 is "Ccc"; the search wraps to the undecodable record at 0 and passes it before it
    // reaches "Aaa unikat" at 1.
    EXPECT_EQ(Find("unikat", 2), 1);
    EXPECT_EQ(Find("bbb", 0), -1);
}

} // namespace
