// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::index {

// One record of the catalogue in the in-memory index: where the record starts
// in the data file, and its neighbours in the ring. No book data.
//
// TiesPrevious belongs to the node's place in the order list, not to its
// record: whether the book there sorts equal to the one before it by the sort
// column (see RecordSorter::SortAppended). It lives in the bytes the offset
// leaves free before the links, so it costs no memory.
struct KnihaNode
{
    std::uint32_t Offset = 0;
    bool TiesPrevious = false;
    KnihaNode* Prev = nullptr;
    KnihaNode* Next = nullptr;
};

} // namespace knihy::index
