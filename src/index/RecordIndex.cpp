// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordIndex.h"

#include "LargePages.h"

#include <algorithm>

namespace knihy::index {

RecordIndex::RecordIndex(catalogue::CatalogueFile& file, platform::LocaleCollator& collator)
    : sorter_(file, collator)
{}

RecordIndex::~RecordIndex()
{
    // The nodes are released with their blocks, then the order list with the
    // index; the data file is left alone.
    RingHead = nullptr;
    OrderList.clear();
    pool_.Clear();
}

void RecordIndex::InsertNode(KnihaNode* node)
{
    // Grow the order list by an eighth rather than doubling it: after the load
    // books come one at a time, and each addition sorts the whole catalogue
    // anyway, so the copying costs nothing noticeable while memory stays near
    // eight bytes a book.
    if (OrderList.size() == OrderList.capacity() && Loaded)
        OrderList.reserve(OrderList.size() + std::max<std::size_t>(64, OrderList.size() / 8));

    node->TiesPrevious = false;
    if (OrderList.empty()) {
        RingHead = node;
        node->Prev = node;
        node->Next = node;
        OrderList.push_back(node);
        return;
    }
    KnihaNode* tail = RingHead->Prev;
    tail->Next = node;
    node->Prev = tail;
    node->Next = RingHead;
    RingHead->Prev = node;
    OrderList.push_back(node);
    if (Loaded)
        sorter_.SortAppended(OrderList);
}

bool RecordIndex::RemoveNode(std::int32_t position)
{
    if (position < 0 || position >= Count())
        return false;
    KnihaNode* node = Entry(position);
    // The book after it now follows the one before it: equal to it when it
    // was equal to the book taken out and that one to the one before.
    if (position + 1 < Count())
        Entry(position + 1)->TiesPrevious =
            position > 0 && node->TiesPrevious && Entry(position + 1)->TiesPrevious;
    OrderList.erase(OrderList.begin() + position);
    if (OrderList.empty()) {
        RingHead = nullptr;
    } else {
        node->Prev->Next = node->Next;
        node->Next->Prev = node->Prev;
        if (RingHead == node)
            RingHead = node->Next;
    }
    pool_.Free(node);
    return true;
}

std::int32_t RecordIndex::PositionOf(std::uint32_t offset) const noexcept
{
    for (std::size_t k = 0; k < OrderList.size(); ++k) {
        if (OrderList[k]->Offset == offset)
            return static_cast<std::int32_t>(k);
    }
    return -1;
}

void RecordIndex::InsertOffsets(const std::vector<std::uint32_t>& offsets)
{
    if (offsets.empty())
        return;
    OrderList.reserve(OrderList.size() + offsets.size());
    // Linked as the load links them, then sorted once.
    const bool loaded = Loaded;
    Loaded = false;
    for (const std::uint32_t offset : offsets) {
        KnihaNode* node = NewNode();
        node->Offset = offset;
        InsertNode(node);
    }
    Loaded = loaded;
    if (Count() > 1)
        SortRange(0, Count() - 1);
}

std::int32_t RecordIndex::RingIndexOf(const KnihaNode* start,
                                      const KnihaNode* target) const noexcept
{
    std::int32_t steps = 0;
    const std::int32_t count = Count();
    for (const KnihaNode* node = start; node != nullptr && steps < count;
         node = node->Next, ++steps) {
        if (node == target)
            return steps;
    }
    return -1;
}

KnihaNode* RecordIndex::RingNodeAt(KnihaNode* start, std::int32_t position) const noexcept
{
    if (position >= Count())
        return nullptr;
    KnihaNode* node = start;
    for (std::int32_t step = 0; step < position; ++step)
        node = node->Next;
    return node;
}

void RecordIndex::AddLoadedOffset(std::uint32_t offset)
{
    KnihaNode* node = NewNode();
    node->Offset = offset;
    InsertNode(node);
}

void RecordIndex::FinishLoad()
{
    OrderList.shrink_to_fit();
    Loaded = true;
    if (Count() > 1)
        SortRange(0, Count() - 1);
}

void RecordIndex::LoadInOrder(std::span<const std::uint32_t> order, const std::vector<bool>& ties)
{
    // The order list and the nodes are filled once from end to end: large
    // pages spare them a fault every 4 KiB. Both are taken before a node is
    // linked, so that running out of memory leaves the index empty.
    OrderList.reserve(order.size());
    platform::AdviseLargePages(OrderList.data(), OrderList.capacity() * sizeof(KnihaNode*));
    pool_.Reserve(order.size());
    const bool tiesKept = ties.size() == order.size();
    for (std::size_t k = 0; k < order.size(); ++k) {
        KnihaNode* node = NewNode();
        node->Offset = order[k];
        InsertNode(node);
        node->TiesPrevious = tiesKept && k > 0 && ties[k];
    }
    sorter_.SetTiesKnown(tiesKept);
    Loaded = true;
}

std::vector<bool> RecordIndex::Ties() const
{
    if (!sorter_.TiesKnown())
        return {};
    std::vector<bool> ties(OrderList.size());
    for (std::size_t k = 0; k < OrderList.size(); ++k)
        ties[k] = OrderList[k]->TiesPrevious;
    return ties;
}

std::vector<std::uint32_t> RecordIndex::Offsets() const
{
    std::vector<std::uint32_t> offsets;
    offsets.reserve(OrderList.size());
    for (const KnihaNode* node : OrderList)
        offsets.push_back(node->Offset);
    return offsets;
}

std::size_t RecordIndex::MemoryUsed() const noexcept
{
    return pool_.BytesReserved() + OrderList.capacity() * sizeof(KnihaNode*);
}

} // namespace knihy::index
