// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KnihaNode.h"
#include "NodePool.h"
#include "RecordSorter.h"

#include <cstdint>
#include <span>
#include <vector>

namespace knihy::index {

// The in-memory picture of the catalogue: one node per record, holding only
// the record's offset, kept at once in a circular doubly linked ring starting
// at RingHead and in OrderList in the order of insertion. Position k names the
// same node in both: k steps along Next from RingHead, and entry k.
// Nodes are appended at the tail and taken out anywhere; sorting exchanges
// the offsets they hold.
class RecordIndex final
{
public:
    RecordIndex(catalogue::CatalogueFile& file, platform::LocaleCollator& collator);
    ~RecordIndex();
    RecordIndex(const RecordIndex&) = delete;
    RecordIndex& operator=(const RecordIndex&) = delete;

    // A new node, not yet in the index, for the caller of InsertNode.
    KnihaNode* NewNode() { return pool_.New(); }

    // Links `node` (its Offset already set) at the tail of the ring, appends it
    // to OrderList and, when the index holds more than one node, sorts the
    // whole catalogue (which does nothing while loading): the order of a
    // whole quicksort, made from the marks of ties where they are known (see
    // RecordSorter::SortAppended).
    void InsertNode(KnihaNode* node);

    // Takes the node at `position` out of the ring and the order list, for a
    // book that is no longer listed; the others keep their order, and
    // nothing is sorted or read. False, with nothing changed, for a position
    // outside 0 to count - 1.
    bool RemoveNode(std::int32_t position);

    // The position of the node holding `offset`, found by going through
    // the order list; -1 when no node holds it.
    std::int32_t PositionOf(std::uint32_t offset) const noexcept;

    // Links one new node for each of `offsets` at the tail of the ring, in
    // order, and sorts the whole catalogue once: a batch of new books costs
    // one sort, not one a book.
    void InsertOffsets(const std::vector<std::uint32_t>& offsets);

    // Steps along Next from `start` to `target`, which must be in the ring;
    // 0 when they are the same node, -1 if `target` is not reached in a round.
    std::int32_t RingIndexOf(const KnihaNode* start, const KnihaNode* target) const noexcept;

    // The node `position` steps along Next from `start`; `start` itself for a
    // position of 0 or below; null for a position at or past the count.
    KnihaNode* RingNodeAt(KnihaNode* start, std::int32_t position) const noexcept;

    // The start-up load of every record offset the scan visits, in file order:
    // one node each, linked without sorting.
    void AddLoadedOffset(std::uint32_t offset);
    // Ends the load: from now on every insertion sorts, and a catalogue of
    // more than one book is sorted once by the sort column.
    void FinishLoad();
    // The whole load of an empty index from `order`, the order an earlier
    // start gave the same bytes (see OrderCache): one node for each offset,
    // linked in that order, and the load ended. Nothing is walked, read or
    // sorted. `ties`, when it holds one mark per entry, are the marks of that
    // order (see Ties).
    void LoadInOrder(std::span<const std::uint32_t> order, const std::vector<bool>& ties = {});
    // The offsets the nodes hold, in order-list order.
    std::vector<std::uint32_t> Offsets() const;
    // Whether each entry sorts equal to the one before it (the first never
    // does), in order-list order; empty when that is not known.
    std::vector<bool> Ties() const;

    KnihaNode* GetRingHead() const noexcept { return RingHead; }
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(OrderList.size()); }
    KnihaNode* Entry(std::int32_t k) const noexcept
    {
        return OrderList[static_cast<std::size_t>(k)];
    }
    bool IsLoaded() const noexcept { return Loaded; }

    // Sorts the order-list entries lo to hi (inclusive) by the sort column
    // (see RecordSorter). Does nothing while the index is loading.
    void SortRange(std::int32_t lo, std::int32_t hi)
    {
        if (Loaded)
            sorter_.SortRange(OrderList, lo, hi);
    }

    RecordSorter& Sorter() noexcept { return sorter_; }
    const RecordSorter& Sorter() const noexcept { return sorter_; }

    // Bytes the index holds for its nodes and its order list.
    std::size_t MemoryUsed() const noexcept;

private:
    std::vector<KnihaNode*> OrderList;
    KnihaNode* RingHead = nullptr;
    bool Loaded = false;
    NodePool pool_;
    RecordSorter sorter_;
};

} // namespace knihy::index
