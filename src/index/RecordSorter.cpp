// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSorter.h"

#include "Processors.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace knihy::index {

// What one thread of a sort works with: its own collator (a collator compares
// on one thread at a time), the pivot of the partition it is doing, the record
// it compares with the pivot, and the reads it made.
struct RecordSorter::Worker
{
    platform::LocaleCollator& collator;
    PivotComparer compare;
    index::SortColumn column;
    catalogue::RecordView probe;
    PivotKeys pivot;
    catalogue::RecordView current;
    std::uint64_t reads = 0;
};

// The ranges waiting for a thread, and how many threads are sorting one. The
// sort is over when none waits and none is being sorted.
class RecordSorter::SharedRanges
{
public:
    explicit SharedRanges(std::pair<std::int32_t, std::int32_t> whole) : waiting_{whole} {}

    void Put(std::int32_t lo, std::int32_t hi)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            waiting_.emplace_back(lo, hi);
        }
        wake_.notify_one();
    }

    // The next range to sort; false once the whole sort is done.
    bool Take(std::pair<std::int32_t, std::int32_t>& range)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (!waiting_.empty()) {
                range = waiting_.back();
                waiting_.pop_back();
                ++busy_;
                return true;
            }
            if (busy_ == 0)
                return false;
            wake_.wait(lock);
        }
    }

    void Done()
    {
        bool over = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
            over = busy_ == 0 && waiting_.empty();
        }
        if (over)
            wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::pair<std::int32_t, std::int32_t>> waiting_;
    unsigned busy_ = 0;
};

RecordSorter::RecordSorter(catalogue::CatalogueFile& file, platform::LocaleCollator& collator)
    : file_(file), collator_(collator)
{}

unsigned RecordSorter::CoresAvailable() noexcept
{
    return platform::UsableProcessors();
}

void RecordSorter::Read(Worker& worker, catalogue::RecordView& target,
                        std::int32_t entry) const noexcept
{
    // A record the file declines or cannot decode sorts as a book with empty
    // texts and zero numbers, as it reads everywhere else.
    ++worker.reads;
    if (!file_.ViewRecord(entries_[entry]->Offset, target))
        target = catalogue::RecordView{};
}

void RecordSorter::SortRange(const std::vector<KnihaNode*>& entries, std::int32_t lo,
                             std::int32_t hi)
{
    entries_ = entries.data();
    const PivotComparer compare = PivotComparers[static_cast<std::size_t>(column_)];
    Worker first{collator_, compare, Column(), {}, {}, {}, 0};

    const auto span = static_cast<std::int64_t>(hi) - lo + 1;
    const unsigned wanted = static_cast<unsigned>(
        std::min<std::int64_t>(threads_, std::max<std::int64_t>(1, span / ParallelGrain)));
    if (wanted <= 1) {
        SortPart(first, lo, hi, nullptr);
        file_.CountReads(first.reads);
        return;
    }

    SharedRanges shared({lo, hi});
    const auto work = [this, &shared](Worker& worker) {
        std::pair<std::int32_t, std::int32_t> range;
        while (shared.Take(range)) {
            SortPart(worker, range.first, range.second, &shared);
            shared.Done();
        }
    };
    std::vector<std::unique_ptr<platform::LocaleCollator>> collators;
    std::vector<std::unique_ptr<Worker>> helpers;
    std::vector<std::thread> threads;
    for (unsigned k = 1; k < wanted; ++k) {
        collators.push_back(collator_.Clone());
        helpers.push_back(
            std::make_unique<Worker>(Worker{*collators.back(), compare, Column(), {}, {}, {}, 0}));
        try {
            threads.emplace_back(work, std::ref(*helpers.back()));
        } catch (const std::system_error&) {
            // No thread to be had: the threads there are do the whole sort.
            helpers.pop_back();
            break;
        }
    }
    work(first);
    for (std::thread& thread : threads)
        thread.join();
    std::uint64_t reads = first.reads;
    for (const auto& helper : helpers)
        reads += helper->reads;
    file_.CountReads(reads);
}

void RecordSorter::SortPart(Worker& worker, std::int32_t lo, std::int32_t hi, SharedRanges* shared)
{
    catalogue::RecordView& current = worker.current;

    // Each partition leaves two disjoint ranges. The smaller one goes to
    // another thread when it is worth one, or else is sorted by a nested call;
    // the larger one is sorted by the next turn of this loop. So the nesting
    // stays below log2 n whatever the order of the records.
    for (;;) {
        std::int32_t i = lo;
        std::int32_t j = hi;
        // The pivot is read once per partition and its texts made ready for
        // the collator once; the view stays on the file's bytes throughout.
        Read(worker, worker.probe, lo + (hi - lo) / 2);
        worker.pivot.Set(worker.probe, worker.column);
        do {
            // Both scans stop on a record equal to the pivot, which keeps them
            // inside lo..hi for any consistent order. The bounds are checked as
            // well, after the read, so that no order can carry a scan out.
            // Each scan asks for a record it will most likely read a few
            // steps later while it compares the current one (a hint, not a
            // read), so that several records come from memory side by side.
            for (;;) {
                if (i < hi)
                    Prefetch(std::min(i + PrefetchAhead, hi));
                Read(worker, current, i);
                if (worker.compare(worker.collator, current, worker.pivot) < 0 && i < hi)
                    ++i;
                else
                    break;
            }
            for (;;) {
                if (j > lo)
                    Prefetch(std::max(j - PrefetchAhead, lo));
                Read(worker, current, j);
                if (worker.compare(worker.collator, current, worker.pivot) > 0 && j > lo)
                    --j;
                else
                    break;
            }
            if (i <= j) {
                std::swap(entries_[i]->Offset, entries_[j]->Offset);
                ++i;
                --j;
            }
        } while (i <= j);

        const bool sortLeft = lo < j;
        const bool sortRight = i < hi;
        if (sortLeft && sortRight) {
            const bool leftSmaller = j - lo < hi - i;
            const std::int32_t smallLo = leftSmaller ? lo : i;
            const std::int32_t smallHi = leftSmaller ? j : hi;
            if (shared != nullptr && smallHi - smallLo + 1 >= ParallelGrain)
                shared->Put(smallLo, smallHi);
            else
                SortPart(worker, smallLo, smallHi, shared);
            if (leftSmaller)
                lo = i;
            else
                hi = j;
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
