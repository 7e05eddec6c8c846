#include "RecordSorter.h"

#include "SortComparers.h"

#include <utility>

namespace knihy::index {

void RecordSorter::SortRange(std::int32_t lo, std::int32_t hi)
{
    if (!Loaded)
        return;
    const Comparer compare = SortComparers[static_cast<std::size_t>(SortColumn)];

    // Each partition leaves two disjoint ranges. The smaller one is sorted by a
    // nested call and the larger one by the next turn of this loop, so the
    // nesting stays below log2 n whatever the order of the records. The two
    // ranges do not share an entry, so the order in which they are sorted
    // changes neither the outcome nor the number of reads.
    for (;;) {
        std::int32_t i = lo;
        std::int32_t j = hi;
        ReadEntry(ProbeBook, lo + (hi - lo) / 2);
        do {
            // Both scans stop on a record equal to the pivot, which keeps them
            // inside lo..hi for any consistent order. The bounds are checked as
            // well, after the read, so that no order can carry a scan out.
            // Each scan asks for the record it will most likely read next
            // while it compares the current one: a hint, not a read.
            for (;;) {
                if (i < hi)
                    PrefetchEntry(i + 1);
                ReadEntry(CurrentBook, i);
                if (compare(CurrentBook, ProbeBook) < 0 && i < hi)
                    ++i;
                else
                    break;
            }
            for (;;) {
                if (j > lo)
                    PrefetchEntry(j - 1);
                ReadEntry(CurrentBook, j);
                if (compare(CurrentBook, ProbeBook) > 0 && j > lo)
                    --j;
                else
                    break;
            }
            if (i <= j) {
                std::swap(OrderList[static_cast<std::size_t>(i)]->Offset,
                          OrderList[static_cast<std::size_t>(j)]->Offset);
                ++i;
                --j;
            }
        } while (i <= j);

        const bool sortLeft = lo < j;
        const bool sortRight = i < hi;
        if (sortLeft && sortRight) {
            if (j - lo < hi - i) {
                SortRange(lo, j);
                lo = i;
            } else {
                SortRange(i, hi);
                hi = j;
            }
        } else if (sortLeft) {
            hi = j;
        } else if (sortRight) {
            lo = i;
        } else {
            return;
        }
    }
}

} // namespace knihy::index
