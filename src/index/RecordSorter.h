#pragma once

#include "BookReader.h"
#include "KnihaNode.h"
#include "catalogue/Kniha.h"

#include <cstdint>
#include <vector>

namespace knihy::index {

// Orders the catalogue by one list column. The order lives in the nodes: the
// sort exchanges the record offsets the nodes hold and never touches the
// ring's links or the order list. Every comparison reads its record from the
// file; nothing is cached.
class RecordSorter final
{
public:
    RecordSorter(const std::vector<KnihaNode*>& orderList, const bool& loaded, BookReader& reader,
                 catalogue::Kniha& currentBook, catalogue::Kniha& probeBook)
        : OrderList(orderList), Loaded(loaded), reader_(reader), CurrentBook(currentBook),
          ProbeBook(probeBook)
    {}

    // Sorts the order-list entries lo to hi (inclusive) by the comparator of
    // SortColumn: a quicksort around the middle entry's record, read once per
    // partition into ProbeBook, with each candidate read into CurrentBook.
    // Does nothing while the index is loading.
    void SortRange(std::int32_t lo, std::int32_t hi);

    std::int32_t GetSortColumn() const noexcept { return SortColumn; }
    // Any value outside 0 to 4 is ignored.
    void SetSortColumn(std::int32_t column) noexcept
    {
        if (column >= 0 && column <= 4)
            SortColumn = column;
    }

private:
    void ReadEntry(catalogue::Kniha& target, std::int32_t entry)
    {
        reader_.Read(target, OrderList[static_cast<std::size_t>(entry)]->Offset);
    }
    void PrefetchEntry(std::int32_t entry) const noexcept
    {
        reader_.Prefetch(OrderList[static_cast<std::size_t>(entry)]->Offset);
    }

    const std::vector<KnihaNode*>& OrderList;
    const bool& Loaded;
    BookReader& reader_;
    catalogue::Kniha& CurrentBook;
    catalogue::Kniha& ProbeBook;
    std::int32_t SortColumn = 0;
};

} // namespace knihy::index
