// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "KnihaNode.h"
#include "LocaleCollator.h"
#include "SortColumn.h"
#include "SortComparers.h"

#include <cstdint>
#include <vector>

namespace knihy::index {

// Orders the catalogue by one list column. The order lives in the nodes: the
// sort exchanges the record offsets the nodes hold and never touches the
// ring's links or the order list. Every comparison reads its record from the
// file; nothing is cached.
//
// A partition leaves two ranges that share no entry, so they are sorted at the
// same time on a few threads, each with its own collator, pivot and current
// record. Each range's outcome depends only on its own entries, so the order
// that comes out, ties included, and the number of reads are the same on any
// number of threads.
class RecordSorter final
{
public:
    RecordSorter(catalogue::CatalogueFile& file, platform::LocaleCollator& collator);

    // Sorts `entries` lo to hi (inclusive) by the comparator of the sort
    // column: a quicksort around the middle entry's record, read once per
    // partition, with each candidate read and compared with it. Returns when
    // the whole range is sorted.
    void SortRange(const std::vector<KnihaNode*>& entries, std::int32_t lo, std::int32_t hi);

    SortColumn Column() const noexcept { return static_cast<SortColumn>(column_); }
    // A value that names no column is ignored.
    void SetColumn(SortColumn column) noexcept
    {
        const auto value = static_cast<std::int32_t>(column);
        if (value >= 0 && value < SortColumnCount)
            column_ = value;
    }

    // How many threads a sort may use, the calling one included; 1 sorts on
    // the calling thread alone. Starts at the number of cores the process may
    // run on.
    unsigned GetThreads() const noexcept { return threads_; }
    void SetThreads(unsigned threads) noexcept { threads_ = threads < 1 ? 1 : threads; }
    static unsigned CoresAvailable() noexcept;

    // A range shorter than this is sorted by the thread that partitioned it:
    // handing it over would cost more than it saves.
    static constexpr std::int32_t ParallelGrain = 2048;
    // How many entries ahead a scan asks for the record it will read.
    static constexpr std::int32_t PrefetchAhead = 4;

private:
    struct Worker;
    class SharedRanges;

    void SortPart(Worker& worker, std::int32_t lo, std::int32_t hi, SharedRanges* shared);
    void Read(Worker& worker, catalogue::RecordView& target, std::int32_t entry) const noexcept;
    void Prefetch(std::int32_t entry) const noexcept { file_.Prefetch(entries_[entry]->Offset); }

    catalogue::CatalogueFile& file_;
    platform::LocaleCollator& collator_;
    std::int32_t column_ = 0;
    // The entries of the sort under way.
    KnihaNode* const* entries_ = nullptr;
    unsigned threads_ = CoresAvailable();
};

} // namespace knihy::index
