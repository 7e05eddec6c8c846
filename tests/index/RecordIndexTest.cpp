// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordIndex.h"

#include "IndexFixture.h"

#include <gtest/gtest.h>

using knihy::index::KnihaNode;
using knihy::test::Book;
using knihy::test::IndexFixture;

namespace {

// Exercises the index that holds a catalogue's books twice, as a circular doubly linked ring of
// nodes and as a list by position, and checks that both stay in step through loading, adding and
// removing. Tests start from a loaded or hand-opened file, change the index, then compare
// RingOffsets() with ListOffsets() and follow Prev and Next around the head. The count from
// Reads() tells which operations work on links alone and which have to look into the records.
class RecordIndexTest : public IndexFixture
{};

TEST_F(RecordIndexTest, AnEmptyCatalogueHasNoHeadAndNoNodes)
{
    Load({});
    auto& index = catalogue.Index();
    EXPECT_EQ(index.GetRingHead(), nullptr);
    EXPECT_EQ(index.Count(), 0);
    // Position 0 otherwise returns the start itself, so this also covers a walk whose start is
    // null.
    for (int position : {0, 1, 100})
        EXPECT_EQ(index.RingNodeAt(index.GetRingHead(), position), nullptr);
}

TEST_F(RecordIndexTest, TheFirstNodeIsItsOwnNeighbourAndNeedsNoSort)
{
    Load({Book("A")});
    const KnihaNode* head = catalogue.Index().GetRingHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Prev, head);
    EXPECT_EQ(head->Next, head);
    EXPECT_EQ(catalogue.Index().Entry(0), head);
    // A single book has nothing to be compared with, so its record is not read even though the
    // load has finished.
    EXPECT_EQ(Reads(), 0U);
}

TEST_F(RecordIndexTest, TwoNodesAreEachOthersNeighbours)
{
    Load({Book("A"), Book("B")});
    const KnihaNode* head = catalogue.Index().GetRingHead();
    const KnihaNode* second = catalogue.Index().Entry(1);
    // In a ring of two, Next and Prev of each node both lead to the other one; a link still
    // pointing at its own node after the second insertion would show here.
    EXPECT_EQ(head->Next, second);
    EXPECT_EQ(head->Prev, second);
    EXPECT_EQ(second->Next, head);
    EXPECT_EQ(second->Prev, head);
}

TEST_F(RecordIndexTest, WalksTurnPositionsIntoNodesAndBack)
{
    Load({Book("A"), Book("B"), Book("C"), Book("D")});
    auto& index = catalogue.Index();
    KnihaNode* head = index.GetRingHead();
    const std::int32_t n = index.Count();
    EXPECT_EQ(index.RingNodeAt(head, n - 1), head->Prev);
    // Following Next four times from the head would lead back to it, so the walk has to stop at
    // the count and answer null.
    EXPECT_EQ(index.RingNodeAt(head, n), nullptr);
    // A negative position gives the start, unlike one that is too large.
    EXPECT_EQ(index.RingNodeAt(head, -1), head);
    EXPECT_EQ(index.RingNodeAt(head, 0), head);
    EXPECT_EQ(index.RingIndexOf(head, head), 0);
    EXPECT_EQ(index.RingIndexOf(head, head->Prev), n - 1);
    for (std::int32_t k = 0; k < n; ++k) {
        EXPECT_EQ(index.RingNodeAt(head, k), index.Entry(k));
        EXPECT_EQ(index.RingIndexOf(head, index.Entry(k)), k);
    }
    // From another start the walk counts from there.
    EXPECT_EQ(index.RingIndexOf(index.Entry(2), head), 2);
}

TEST_F(RecordIndexTest, LoadingLinksFileOrderWithoutReadingARecord)
{
    // The file holds the authors backwards, so that file order and sorted order cannot be mistaken
    // for each other. Opening, scanning and finishing are separate calls here to look at the index
    // in between.
    offsets = knihy::test::WriteCatalogue(path, {Book("D"), Book("C"), Book("B"), Book("A")});
    ASSERT_EQ(catalogue.File().Open(path), knihy::catalogue::OpenStatus::Ok);
    catalogue.File().Scan(
        [this](std::uint32_t offset) { catalogue.Index().AddLoadedOffset(offset); });
    EXPECT_EQ(Reads(), 0U);
    EXPECT_EQ(RingOffsets(), offsets);
    EXPECT_EQ(ListOffsets(), offsets);
    EXPECT_EQ(catalogue.Index().GetRingHead()->Prev, catalogue.Index().Entry(3));

    // The sort happens here, after all offsets are in. It has to read records to compare authors,
    // which is why the read count rises only now.
    catalogue.Index().FinishLoad();
    EXPECT_TRUE(catalogue.Index().IsLoaded());
    EXPECT_GT(Reads(), 0U);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(RingOffsets(), ListOffsets());
}

// A start on a kept order: the nodes come from one reserved block, linked in
// that order without a read, and the index goes on growing and shrinking
// past that block as after any load.
TEST_F(RecordIndexTest, LoadingAKeptOrderLinksItWithoutReadingARecord)
{
    offsets = knihy::test::WriteCatalogue(path, {Book("D"), Book("C"), Book("B"), Book("A")});
    ASSERT_EQ(catalogue.File().Open(path), knihy::catalogue::OpenStatus::Ok);
    // The file runs D, C, B, A, so its offsets backwards are the order by author. LoadInOrder
    // reads no record and keeps the order it is given, so that order must already be sorted.
    const std::vector<std::uint32_t> order(offsets.rbegin(), offsets.rend());
    catalogue.Index().LoadInOrder(order, {false, false, false, false});
    EXPECT_TRUE(catalogue.Index().IsLoaded());
    EXPECT_EQ(Reads(), 0U);
    EXPECT_EQ(ListOffsets(), order);
    EXPECT_EQ(RingOffsets(), order);
    EXPECT_EQ(catalogue.Index().GetRingHead()->Prev, catalogue.Index().Entry(3));
    EXPECT_EQ(catalogue.Index().Ties(), std::vector<bool>(4, false));

    // The new authors fall between the kept ones, after the last and, with "0", before the head.
    for (const char* author : {"BB", "AA", "E", "CC", "0"})
        ASSERT_TRUE(knihy::test::AddBook(catalogue, Book(author)).Ok());
    // The order is now 0, A, AA, B, BB, C, CC, D, E, so position 2 takes out "AA".
    ASSERT_TRUE(catalogue.Index().RemoveNode(2));
    ASSERT_TRUE(knihy::test::AddBook(catalogue, Book("DD")).Ok());
    EXPECT_EQ(Authors(),
              (std::vector<std::string>{"0", "A", "B", "BB", "C", "CC", "D", "DD", "E"}));
    EXPECT_EQ(RingOffsets(), ListOffsets());
    EXPECT_EQ(catalogue.Index().GetRingHead()->Prev->Next, catalogue.Index().GetRingHead());
}

TEST_F(RecordIndexTest, AnAddedBookGetsTheLastNodeAndItsRecordTheSortedPlace)
{
    Load({Book("B"), Book("D")});
    const auto result = knihy::test::AddBook(catalogue, Book("C"));
    ASSERT_TRUE(result.Ok());

    const KnihaNode* node = catalogue.Index().Entry(catalogue.Count() - 1);
    EXPECT_EQ(catalogue.Index().Entry(2), node);
    EXPECT_EQ(catalogue.Index().GetRingHead()->Prev, node);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(RingOffsets(), ListOffsets());
}

TEST_F(RecordIndexTest, AFailedAppendIndexesNothing)
{
    // The file ends in a record whose length no scan could get past.
    knihy::test::WriteBytes(path, "KNIHY" + knihy::test::EncodeRecord(Book("A")) +
                                      knihy::test::LE32(9000));
    // No bytes follow the length 9000, yet the load answers Ok and keeps the one whole record
    // before it.
    ASSERT_EQ(catalogue.Load(path), knihy::catalogue::OpenStatus::Ok);
    ASSERT_EQ(catalogue.Count(), 1);
    // A book written behind that tail would be lost to the next scan, so the append fails, and no
    // entry may remain for it.
    EXPECT_FALSE(knihy::test::AddBook(catalogue, Book("C")).Ok());
    EXPECT_EQ(catalogue.Count(), 1);
}

// Taking books out anywhere keeps the others in their order, the ring and
// the order list in step, and the head the first entry, without a read.
TEST_F(RecordIndexTest, RemovingANodeKeepsTheOthersInOrderWithoutASort)
{
    Load({Book("E"), Book("C"), Book("A"), Book("D"), Book("B"), Book("F")});
    auto& index = catalogue.Index();
    struct Step
    {
        std::int32_t position;
        std::vector<std::string> authors;
    };
    // The steps build on each other: positions count in the list the step before left. From A to
    // F, position 2 takes C, 0 takes A, 3 takes F, then 1 takes D and 1 again takes E.
    const std::vector<Step> steps = {
        {2, {"A", "B", "D", "E", "F"}}, // in the middle
        {0, {"B", "D", "E", "F"}},      // the head
        {3, {"B", "D", "E"}},           // the last
        {1, {"B", "E"}},
        {1, {"B"}},
    };
    for (const Step& step : steps) {
        // Taken before the removal, since afterwards the position belongs to another book or to
        // none.
        const std::uint32_t offset = index.Entry(step.position)->Offset;
        const std::uint64_t reads = Reads();
        ASSERT_TRUE(index.RemoveNode(step.position));
        EXPECT_EQ(Reads(), reads);
        EXPECT_EQ(index.PositionOf(offset), -1);
        EXPECT_EQ(Authors(), step.authors);
        EXPECT_EQ(RingOffsets(), ListOffsets());
        EXPECT_EQ(index.GetRingHead(), index.Entry(0));
        EXPECT_EQ(index.GetRingHead()->Prev, index.Entry(index.Count() - 1));
        EXPECT_EQ(index.GetRingHead()->Prev->Next, index.GetRingHead());
    }
    // One book is left, so 1 is the first position past the end.
    for (const std::int32_t outside : {-1, 1, 100})
        EXPECT_FALSE(index.RemoveNode(outside));
    EXPECT_EQ(index.Count(), 1);
    ASSERT_TRUE(index.RemoveNode(0));
    EXPECT_EQ(index.GetRingHead(), nullptr);
    EXPECT_FALSE(index.RemoveNode(0));
}

TEST_F(RecordIndexTest, ARemovedNodeIsUsedForTheNextBook)
{
    Load({Book("B"), Book("D"), Book("A")});
    // Sorted, the books are A, B, D, so this is the node of "B". Once removed it is only compared
    // by address, not followed.
    KnihaNode* removed = catalogue.Index().Entry(1);
    ASSERT_TRUE(catalogue.Index().RemoveNode(1));
    ASSERT_TRUE(knihy::test::AddBook(catalogue, Book("C")).Ok());
    // The reused node is linked last, behind A and D, yet it ends up holding "D": sorting moves
    // the offsets between nodes and leaves the nodes where they are.
    EXPECT_EQ(catalogue.Index().Entry(2), removed);
    EXPECT_EQ(Authors(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(RingOffsets(), ListOffsets());
}

TEST_F(RecordIndexTest, PositionOfFindsTheNodeHoldingAnOffset)
{
    Load({Book("C"), Book("A"), Book("B")});
    for (std::int32_t k = 0; k < catalogue.Count(); ++k)
        EXPECT_EQ(catalogue.Index().PositionOf(catalogue.Index().Entry(k)->Offset), k);
    // One byte further lies inside a record, where no entry starts; only an exact offset counts.
    EXPECT_EQ(catalogue.Index().PositionOf(offsets[0] + 1), -1);
}

TEST_F(RecordIndexTest, MemoryStaysWithinFortyBytesABook)
{
    std::vector<knihy::test::BookFields> books(20000, Book("A"));
    Load(books);
    // For 20000 books the limit is 800000 bytes.
    EXPECT_LE(catalogue.Index().MemoryUsed(), 40U * books.size());
}

} // namespace
