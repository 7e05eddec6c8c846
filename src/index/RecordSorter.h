// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "KeyArena.h"
#include "KnihaNode.h"
#include "LocaleCollator.h"
#include "SortColumn.h"
#include "SortComparers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace knihy::index {

// Orders the catalogue by one list column. The order lives in the nodes: the
// sort exchanges the record offsets the nodes hold and never touches the
// ring's links or the order list.
//
// A sort first reads every record of its range once, in file order, and makes
// its sort key, on a few threads, each with its own collator and its own
// TextKeyCache of the texts it met; then the quicksort compares keys. A key
// is the bytes AppendSortKey gives, in another form: what comes before the
// title (the column's number, the publisher, the author) as one number, the
// texts in it replaced by the ranks of their collator keys among those of
// the sort, then the title's collator key. A key compares exactly as the
// column's comparator compares the records, so the quicksort makes the same
// comparisons with the same answers as one that reads both records at every
// comparison (which it still does when asked to compare records), and the
// order, ties included, is the same. The keys are dropped when the sort
// ends: the index keeps only offsets between sorts. They live in one
// KeyArena a sort, mapped from the system and given back to it whole.
//
// A whole sort by keys also marks, in each entry's node, whether its book
// sorts equal to the one before it (KnihaNode::TiesPrevious). With these
// marks, one book appended to a sorted list is put in place without making
// every key again (SortAppended): the marks and one binary search by keys
// give every entry a number that compares as its key does, and the same
// quicksort runs on those numbers, with the same comparisons and answers.
//
// A partition leaves two ranges that share no entry, so they are sorted at the
// same time on a few threads, each with its own pivot. Each range's outcome
// depends only on its own entries, so the order that comes out, ties
// included, and the number of reads are the same on any number of threads.
class RecordSorter final
{
public:
    RecordSorter(catalogue::CatalogueFile& file, platform::LocaleCollator& collator);

    // Sorts `entries` lo to hi (inclusive) by the comparator of the sort
    // column: a quicksort around the middle entry, with each candidate
    // compared with it. Returns when the whole range is sorted.
    void SortRange(const std::vector<KnihaNode*>& entries, std::int32_t lo, std::int32_t hi);

    // Sorts all of `entries` after one was appended to a list in the order
    // of a whole sort by the column: the same order SortRange over the whole
    // list gives, tie for tie. When the ties of the list before are known
    // (TiesKnown), it reads only the new record and about log2 n others;
    // otherwise it is SortRange over the whole list.
    void SortAppended(const std::vector<KnihaNode*>& entries);

    // Whether every entry's TiesPrevious mark holds for the list as it is:
    // set by a whole sort by keys, kept by taking an entry out (the caller
    // marks the next entry, see RecordIndex::RemoveNode), lost by a sort of
    // a part of the list, a sort that compares records and a change of the
    // column. The start-up order kept from an earlier start brings its
    // marks along and sets it.
    bool TiesKnown() const noexcept { return tiesKnown_; }
    void SetTiesKnown(bool known) noexcept { tiesKnown_ = known; }

    SortColumn Column() const noexcept { return static_cast<SortColumn>(column_); }
    // A value that names no column is ignored.
    void SetColumn(SortColumn column) noexcept
    {
        const auto value = static_cast<std::int32_t>(column);
        if (value >= 0 && value < SortColumnCount && value != column_) {
            column_ = value;
            tiesKnown_ = false;
        }
    }

    // Whether the quicksort compares the records' keys, made once per record
    // at the start of the sort (the default), or reads the two records at
    // every comparison and compares their texts. Both give the same order;
    // comparing records is far slower and is kept as the reference the keys
    // are checked against.
    bool ComparesKeys() const noexcept { return comparesKeys_; }
    void SetComparesKeys(bool keys) noexcept { comparesKeys_ = keys; }

    // How many threads a sort may use, the calling one included; 1 sorts on
    // the calling thread alone. Starts at the number of cores the process may
    // run on.
    unsigned GetThreads() const noexcept { return threads_; }
    void SetThreads(unsigned threads) noexcept { threads_ = threads < 1 ? 1 : threads; }
    static unsigned CoresAvailable() noexcept;

    // A range shorter than this is sorted by the thread that partitioned it:
    // handing it over would cost more than it saves.
    static constexpr std::int32_t ParallelGrain = 2048;
    // How many entries ahead a scan asks for the record or key it will read.
    static constexpr std::int32_t PrefetchAhead = 4;
    // The keys are made in blocks of this many entries, each thread taking
    // the next block left.
    static constexpr std::int32_t KeyBlock = 4096;
    // The bytes of a text's key a thread's scratch buffer makes room for,
    // four times over.
    static constexpr std::size_t ExpectedKeySize = 64;
    // From this many entries on, a sort hands what its calling thread freed
    // back to the system when it is done (the keys go with their arena).
    static constexpr std::int64_t LargeSort = 65536;

private:
    struct Worker;
    struct Key;
    class SharedRanges;
    class RecordOrder;
    class KeyOrder;
    class TextOrder;
    class RankOrder;

    template <typename Order>
    void SortPart(Worker& worker, const Order& order, std::int32_t lo, std::int32_t hi,
                  SharedRanges* shared);
    template <typename Order>
    void Quicksort(const Order& order, std::vector<std::unique_ptr<Worker>>& workers,
                   std::int32_t lo, std::int32_t hi);
    std::vector<std::unique_ptr<Worker>>
    MakeWorkers(std::int64_t span,
                std::vector<std::unique_ptr<platform::LocaleCollator>>& collators, KeyArena* arena);
    void MakeKeys(std::vector<std::unique_ptr<Worker>>& workers,
                  std::vector<Key, KeyArena::Allocator<Key>>& keys, KeyArena& arena,
                  std::int32_t lo, std::int32_t hi);
    void RankLeads(std::vector<std::unique_ptr<Worker>>& workers,
                   std::vector<Key, KeyArena::Allocator<Key>>& keys, KeyArena& arena);
    void CountReads(const std::vector<std::unique_ptr<Worker>>& workers);
    void Read(Worker& worker, catalogue::RecordView& target, std::int32_t entry) const noexcept;
    void ReadAt(Worker& worker, catalogue::RecordView& target, std::uint32_t offset) const noexcept;
    void Prefetch(std::int32_t entry) const noexcept { file_.Prefetch(entries_[entry]->Offset); }

    catalogue::CatalogueFile& file_;
    platform::LocaleCollator& collator_;
    std::int32_t column_ = 0;
    // The entries of the sort under way.
    KnihaNode* const* entries_ = nullptr;
    unsigned threads_ = CoresAvailable();
    bool comparesKeys_ = true;
    bool tiesKnown_ = false;
};

} // namespace knihy::index
