#pragma once

#include "BookReader.h"
#include "KnihaNode.h"
#include "SortColumn.h"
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

    index::SortColumn GetSortColumn() const noexcept
    {
        return static_cast<index::SortColumn>(SortColumn);
    }
    // A value that names no column is ignored.
    void SetSortColumn(index::SortColumn column) noexcept
    {
        const auto value = static_cast<std::int32_t>(column);
        if (value >= 0 && value < SortColumnCount)
            SortColumn = value;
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
