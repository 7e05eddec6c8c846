// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSorter.h"

#include "FreedMemory.h"
#include "KeyArena.h"
#include "Processors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace knihy::index {

// A record's sort key for the column being sorted, in two parts that
// compare one after the other. `lead` stands for everything the column's
// chain compares before the title: the column's number, where it has one,
// in the high half (big-endian order, the sign flipped), and the author as
// the rank of its collator key among the keys of the authors the sort met
// (see RankLeads), in the low half; for the publisher's chain the publisher's
// rank takes the number's place. Then the title's collator key: bytes the
// TextKeyCache of the worker that met the title keeps, the first eight of
// them also here as a big-endian number (padded with zeros), so that most
// comparisons end before the bytes are reached. The title's chain has no
// lead. Each text's collator key ends in its only 0 byte, so comparing the
// parts one after the other is comparing the bytes AppendSortKey gives.
//
// While the keys are being made, the halves of `lead` hold the numbers the
// texts have in the TextKeyCache of the worker that made the key, whose
// place among the workers `tag` holds then; RankLeads turns the numbers into
// ranks. In the quicksort `tag` holds the record's offset, which moves with
// its key and goes back to the entries at the end.
struct RecordSorter::Key
{
    std::uint64_t lead = 0;
    std::uint64_t head = 0;
    const unsigned char* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t tag = 0;
};

// What one thread of a sort works with: its own collator (a collator compares
// on one thread at a time), the pivot of the partition it is doing, the record
// it compares with the pivot, and the reads it made.
struct RecordSorter::Worker
{
    Worker(platform::LocaleCollator& collator_, PivotComparer compare_, index::SortColumn column_,
           KeyArena* arena, std::uint32_t index_)
        : collator(collator_), compare(compare_), column(column_), texts(collator_, arena),
          leads(collator_, arena), index(index_)
    {}

    platform::LocaleCollator& collator;
    PivotComparer compare;
    index::SortColumn column;
    catalogue::RecordView probe;
    PivotKeys pivot;
    Key pivotKey;
    std::uint32_t pivotRank = 0;
    // The keys of the texts met: of the titles (of every text, for
    // SortAppended), and of the authors and publishers, which are ranked.
    TextKeyCache texts;
    TextKeyCache leads;
    // The worker's place among the sort's workers.
    std::uint32_t index;
    // Where a new text's key is made.
    std::vector<unsigned char> scratch;
    catalogue::RecordView current;
    std::uint64_t reads = 0;
};

// The ranges waiting for a thread, and how many threads are sorting one. The
// sort is over when none waits and none is being sorted.
class RecordSorter::SharedRanges
{
public:
    // Room for the ranges is made here, on the calling thread, so that a
    // helper thread that puts one rarely allocates.
    explicit SharedRanges(std::pair<std::int32_t, std::int32_t> whole)
    {
        waiting_.reserve(256);
        waiting_.push_back(whole);
    }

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

namespace {

// Compares the collator keys of two Keys (not their leads) byte for byte, a
// key that is the start of the other first.
std::int32_t CompareBytes(const auto& a, const auto& b) noexcept
{
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    // The heads are the first eight bytes, zeros past a key's end: equal
    // heads with a key that short mean equal keys up to its end.
    if (a.size <= 8 || b.size <= 8)
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    const int bytes = std::memcmp(a.bytes + 8, b.bytes + 8, std::min(a.size, b.size) - 8);
    if (bytes != 0)
        return bytes;
    return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
}

} // namespace

// The comparisons of a sort that reads both records at each one.
class RecordSorter::RecordOrder
{
public:
    explicit RecordOrder(const RecordSorter& sorter) : sorter_(sorter) {}

    void SetPivot(Worker& worker, std::int32_t entry) const noexcept
    {
        // The pivot is read once per partition and its texts made ready for
        // the collator once; the view stays on the file's bytes throughout.
        sorter_.Read(worker, worker.probe, entry);
        worker.pivot.Set(worker.probe, worker.column);
    }
    std::int32_t Compare(Worker& worker, std::int32_t entry) const
    {
        sorter_.Read(worker, worker.current, entry);
        return worker.compare(worker.collator, worker.current, worker.pivot);
    }
    void Prefetch(std::int32_t entry) const noexcept { sorter_.Prefetch(entry); }
    void Swap(std::int32_t i, std::int32_t j) const noexcept
    {
        std::swap(sorter_.entries_[i]->Offset, sorter_.entries_[j]->Offset);
    }

private:
    const RecordSorter& sorter_;
};

// The comparisons of a sort by the keys made at its start: each key moves
// with its offset, and a comparison reads nothing from the file.
class RecordSorter::KeyOrder
{
public:
    KeyOrder(Key* keys, std::int32_t lo) : keys_(keys), lo_(lo) {}

    void SetPivot(Worker& worker, std::int32_t entry) const noexcept
    {
        worker.pivotKey = At(entry);
    }
    std::int32_t Compare(Worker& worker, std::int32_t entry) const noexcept
    {
        const Key& a = At(entry);
        const Key& b = worker.pivotKey;
        if (a.lead != b.lead)
            return a.lead < b.lead ? -1 : 1;
        return CompareBytes(a, b);
    }
    void Prefetch(std::int32_t entry) const noexcept { __builtin_prefetch(At(entry).bytes); }
    // The offsets move with the keys (in their tags).
    void Swap(std::int32_t i, std::int32_t j) const noexcept { std::swap(At(i), At(j)); }

private:
    Key& At(std::int32_t entry) const noexcept { return keys_[entry - lo_]; }

    Key* keys_;
    std::int32_t lo_;
};

// The comparisons of the sort of the authors' and publishers' keys that
// ranks them (see RankLeads): keys alone, with no offsets beside them.
class RecordSorter::TextOrder
{
public:
    explicit TextOrder(Key* texts) : texts_(texts) {}

    void SetPivot(Worker& worker, std::int32_t entry) const noexcept
    {
        worker.pivotKey = texts_[entry];
    }
    std::int32_t Compare(Worker& worker, std::int32_t entry) const noexcept
    {
        return CompareBytes(texts_[entry], worker.pivotKey);
    }
    void Prefetch(std::int32_t entry) const noexcept { __builtin_prefetch(texts_[entry].bytes); }
    void Swap(std::int32_t i, std::int32_t j) const noexcept { std::swap(texts_[i], texts_[j]); }

private:
    Key* texts_;
};

// The comparisons of a sort by numbers that compare as the entries' keys do
// (see SortAppended): each number moves with its offset.
class RecordSorter::RankOrder
{
public:
    RankOrder(KnihaNode* const* entries, std::uint32_t* ranks) : entries_(entries), ranks_(ranks) {}

    void SetPivot(Worker& worker, std::int32_t entry) const noexcept
    {
        worker.pivotRank = ranks_[entry];
    }
    std::int32_t Compare(Worker& worker, std::int32_t entry) const noexcept
    {
        const std::uint32_t rank = ranks_[entry];
        return rank < worker.pivotRank ? -1 : (rank > worker.pivotRank ? 1 : 0);
    }
    void Prefetch(std::int32_t) const noexcept {}
    void Swap(std::int32_t i, std::int32_t j) const noexcept
    {
        std::swap(entries_[i]->Offset, entries_[j]->Offset);
        std::swap(ranks_[i], ranks_[j]);
    }

private:
    KnihaNode* const* entries_;
    std::uint32_t* ranks_;
};

namespace {

// Compares two keys as KeyOrder does: byte for byte, a key that is the
// start of the other first.
int CompareKeys(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) noexcept
{
    const std::size_t common = std::min(a.size(), b.size());
    const int bytes = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (bytes != 0)
        return bytes;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameBytes(const auto& a, const auto& b) noexcept
{
    return a.size == b.size && (a.head == b.head) &&
           (a.size <= 8 || std::memcmp(a.bytes + 8, b.bytes + 8, a.size - 8) == 0);
}

bool SameKey(const auto& a, const auto& b) noexcept
{
    return a.lead == b.lead && SameBytes(a, b);
}

std::uint64_t HeadOf(const unsigned char* bytes, std::uint32_t size) noexcept
{
    std::uint64_t head = 0;
    for (std::uint32_t k = 0; k < 8; ++k)
        head = head << 8 | (k < size ? bytes[k] : 0U);
    return head;
}

// The offsets `entries` 0 to count - 1 hold, each with its position in the
// low 32 bits, in file order: a radix sort, eleven bits a pass. Entries
// already in file order (as the load leaves them) are taken as they are.
using Pairs = std::vector<std::uint64_t, KeyArena::Allocator<std::uint64_t>>;

Pairs InFileOrder(KnihaNode* const* entries, std::int32_t count, KeyArena& arena)
{
    const auto size = static_cast<std::size_t>(count);
    Pairs pairs(size, 0, KeyArena::Allocator<std::uint64_t>(&arena));
    bool sorted = true;
    for (std::size_t k = 0; k < size; ++k) {
        pairs[k] = std::uint64_t{entries[k]->Offset} << 32 | k;
        sorted = sorted && (k == 0 || pairs[k] > pairs[k - 1]);
    }
    if (!sorted) {
        Pairs other(size, 0, pairs.get_allocator());
        for (const int shift : {32, 43, 54}) {
            std::array<std::size_t, 2048> starts{};
            for (const std::uint64_t pair : pairs)
                ++starts[(pair >> shift) & 2047U];
            std::size_t sum = 0;
            for (std::size_t& start : starts)
                sum += std::exchange(start, sum);
            for (const std::uint64_t pair : pairs)
                other[starts[(pair >> shift) & 2047U]++] = pair;
            pairs.swap(other);
        }
    }
    return pairs;
}

// Runs `work` on every worker at once: the first on the calling thread, each
// other on a thread of its own. Where no more threads are to be had, the
// threads there are do the whole work, so `work` must take its share from
// what is left rather than be handed a fixed one.
template <typename Workers, typename Work>
void OnThreads(Workers& workers, const Work& work)
{
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < workers.size(); ++k) {
        try {
            threads.emplace_back(work, std::ref(*workers[k]));
        } catch (const std::system_error&) {
            break;
        }
    }
    work(*workers.front());
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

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
    ReadAt(worker, target, entries_[entry]->Offset);
}

void RecordSorter::ReadAt(Worker& worker, catalogue::RecordView& target,
                          std::uint32_t offset) const noexcept
{
    // A record the file declines or cannot decode sorts as a book with empty
    // texts and zero numbers, as it reads everywhere else.
    ++worker.reads;
    if (!file_.ViewRecord(offset, target))
        target = catalogue::RecordView{};
}

std::vector<std::unique_ptr<RecordSorter::Worker>>
RecordSorter::MakeWorkers(std::int64_t span,
                          std::vector<std::unique_ptr<platform::LocaleCollator>>& collators,
                          KeyArena* arena)
{
    const PivotComparer compare = PivotComparers[static_cast<std::size_t>(column_)];
    const unsigned wanted = static_cast<unsigned>(
        std::min<std::int64_t>(threads_, std::max<std::int64_t>(1, span / ParallelGrain)));
    std::vector<std::unique_ptr<Worker>> workers;
    workers.push_back(std::make_unique<Worker>(collator_, compare, Column(), arena, 0));
    for (unsigned k = 1; k < wanted; ++k) {
        collators.push_back(collator_.Clone());
        workers.push_back(std::make_unique<Worker>(*collators.back(), compare, Column(), arena, k));
    }
    return workers;
}

void RecordSorter::SortRange(const std::vector<KnihaNode*>& entries, std::int32_t lo,
                             std::int32_t hi)
{
    entries_ = entries.data();
    const auto span = static_cast<std::int64_t>(hi) - lo + 1;
    const bool whole = lo == 0 && span == static_cast<std::int64_t>(entries.size());
    tiesKnown_ = false;
    if (comparesKeys_) {
        {
            // The keys and every other piece of memory the sort's threads
            // take are in the arena, given back whole when it goes.
            KeyArena arena;
            std::vector<std::unique_ptr<platform::LocaleCollator>> collators;
            std::vector<std::unique_ptr<Worker>> workers = MakeWorkers(span, collators, &arena);
            std::vector<Key, KeyArena::Allocator<Key>> keys{KeyArena::Allocator<Key>(&arena)};
            MakeKeys(workers, keys, arena, lo, hi);
            for (std::size_t k = 0; k < keys.size(); ++k)
                keys[k].tag = entries_[lo + static_cast<std::int32_t>(k)]->Offset;
            Quicksort(KeyOrder(keys.data(), lo), workers, lo, hi);
            for (std::size_t k = 0; k < keys.size(); ++k)
                entries_[lo + static_cast<std::int32_t>(k)]->Offset = keys[k].tag;
            if (whole) {
                entries_[0]->TiesPrevious = false;
                for (std::size_t k = 1; k < keys.size(); ++k)
                    entries_[k]->TiesPrevious = SameKey(keys[k], keys[k - 1]);
                tiesKnown_ = true;
            }
            CountReads(workers);
        }
        // What the calling thread took besides (its block buffer) would
        // otherwise stay with the allocator.
        if (span >= LargeSort)
            platform::ReturnFreedMemory();
    } else {
        std::vector<std::unique_ptr<platform::LocaleCollator>> collators;
        std::vector<std::unique_ptr<Worker>> workers = MakeWorkers(span, collators, nullptr);
        Quicksort(RecordOrder(*this), workers, lo, hi);
        CountReads(workers);
    }
}

void RecordSorter::CountReads(const std::vector<std::unique_ptr<Worker>>& workers)
{
    std::uint64_t reads = 0;
    for (const auto& worker : workers)
        reads += worker->reads;
    file_.CountReads(reads);
}

void RecordSorter::SortAppended(const std::vector<KnihaNode*>& entries)
{
    const auto last = static_cast<std::int32_t>(entries.size()) - 1;
    if (last < 1)
        return;
    if (!comparesKeys_ || !tiesKnown_) {
        SortRange(entries, 0, last);
        return;
    }
    entries_ = entries.data();
    std::vector<std::unique_ptr<platform::LocaleCollator>> collators;
    std::vector<std::unique_ptr<Worker>> workers = MakeWorkers(last + 1, collators, nullptr);
    Worker& worker = *workers.front();

    // Where the new book's key goes among the others: the first entry whose
    // key is not below it, found by halving (the list is sorted by keys).
    catalogue::RecordView record;
    const auto keyAt = [&](std::int32_t entry, std::vector<unsigned char>& key) {
        key.clear();
        Read(worker, record, entry);
        AppendSortKey(worker.texts, record, worker.column, key);
    };
    std::vector<unsigned char> added;
    std::vector<unsigned char> other;
    keyAt(last, added);
    std::int32_t below = 0;
    std::int32_t above = last;
    int atAbove = 1;
    while (below < above) {
        const std::int32_t middle = below + (above - below) / 2;
        keyAt(middle, other);
        const int order = CompareKeys(other, added);
        if (order < 0) {
            below = middle + 1;
        } else {
            above = middle;
            atAbove = order;
        }
    }
    worker.texts.Clear();

    // Numbers that compare as the keys do: odd ones for the runs of equal
    // keys in order, and for the new book that of its run when its key
    // equals one, or else the even one between the runs around it.
    std::vector<std::uint32_t> ranks(entries.size());
    std::uint32_t rank = 1;
    for (std::int32_t k = 0; k < last; ++k) {
        if (k > 0 && !entries_[k]->TiesPrevious)
            rank += 2;
        ranks[static_cast<std::size_t>(k)] = rank;
    }
    if (above == last)
        ranks[static_cast<std::size_t>(last)] = rank + 1;
    else
        ranks[static_cast<std::size_t>(last)] =
            ranks[static_cast<std::size_t>(above)] - (atAbove == 0 ? 0 : 1);

    Quicksort(RankOrder(entries_, ranks.data()), workers, 0, last);
    entries_[0]->TiesPrevious = false;
    for (std::size_t k = 1; k < ranks.size(); ++k)
        entries_[k]->TiesPrevious = ranks[k] == ranks[k - 1];
    CountReads(workers);
}

void RecordSorter::MakeKeys(std::vector<std::unique_ptr<Worker>>& workers,
                            std::vector<Key, KeyArena::Allocator<Key>>& keys, KeyArena& arena,
                            std::int32_t lo, std::int32_t hi)
{
    const std::int32_t count = hi - lo + 1;
    keys.assign(static_cast<std::size_t>(count), Key{});
    const std::size_t blocks = static_cast<std::size_t>((count + KeyBlock - 1) / KeyBlock);
    // The records are read in file order, whatever order the entries are in
    // now: after a sort that is the order of the column, scattered over the
    // file, and reading them in it would wait on memory at every record.
    const Pairs byOffset = InFileOrder(entries_ + lo, count, arena);
    // Each thread makes a new text's key in its own buffer, made room for
    // here on the calling thread, before its TextKeyCache keeps it; the keys
    // point to the caches' copies, which stay put.
    for (auto& worker : workers)
        worker->scratch.reserve(4 * ExpectedKeySize);
    const SortColumn column = Column();
    std::atomic<std::size_t> next{0};
    const auto work = [&](Worker& worker) {
        catalogue::RecordView record;
        std::vector<unsigned char>& scratch = worker.scratch;
        // The lead of a record's key, the texts still as their numbers.
        const auto leadOf = [&]() -> std::uint64_t {
            std::uint64_t high = 0;
            switch (column) {
            case SortColumn::Nazov:
                return 0;
            case SortColumn::Autor:
                break;
            case SortColumn::Vydavatel:
                high = worker.leads.Number(record.vydavatel, scratch);
                break;
            case SortColumn::Podoblast:
                high = static_cast<std::uint8_t>(record.podoblast) ^ 0x80U;
                break;
            case SortColumn::Rok:
                high = static_cast<std::uint32_t>(record.rok) ^ 0x80000000U;
                break;
            }
            return high << 32 | worker.leads.Number(record.autor, scratch);
        };
        for (std::size_t block = next++; block < blocks; block = next++) {
            const std::size_t first = block * static_cast<std::size_t>(KeyBlock);
            const std::size_t last =
                std::min(static_cast<std::size_t>(count), first + KeyBlock) - 1;
            for (std::size_t k = first; k <= last; ++k) {
                if (k + PrefetchAhead <= last)
                    file_.Prefetch(static_cast<std::uint32_t>(byOffset[k + PrefetchAhead] >> 32));
                ReadAt(worker, record, static_cast<std::uint32_t>(byOffset[k] >> 32));
                const std::uint64_t lead = leadOf();
                std::uint32_t size = 0;
                const unsigned char* title =
                    worker.texts.KeyOf(worker.texts.Number(record.nazov, scratch), size);
                keys[static_cast<std::uint32_t>(byOffset[k])] =
                    Key{lead, HeadOf(title, size), title, size, worker.index};
            }
        }
    };
    OnThreads(workers, work);
    for (auto& worker : workers)
        worker->scratch = {};
    if (column != SortColumn::Nazov)
        RankLeads(workers, keys, arena);
}

void RecordSorter::RankLeads(std::vector<std::unique_ptr<Worker>>& workers,
                             std::vector<Key, KeyArena::Allocator<Key>>& keys, KeyArena& arena)
{
    // Every worker's authors and publishers in one list, as keys whose lead
    // is their place in it; a text met by two workers is there twice. A
    // record brings at most two, and takes more than twenty bytes of a file
    // shorter than 4 GiB, so the list's places fit the quicksort's.
    std::vector<std::uint64_t> firsts;
    std::uint64_t total = 0;
    for (const auto& worker : workers) {
        firsts.push_back(total);
        total += worker->leads.Kept();
    }
    std::vector<Key, KeyArena::Allocator<Key>> texts(total, Key{},
                                                     KeyArena::Allocator<Key>(&arena));
    for (std::size_t w = 0; w < workers.size(); ++w) {
        const TextKeyCache& leads = workers[w]->leads;
        for (std::uint32_t number = 0; number < leads.Kept(); ++number) {
            std::uint32_t size = 0;
            const unsigned char* key = leads.KeyOf(number, size);
            texts[firsts[w] + number] = Key{firsts[w] + number, HeadOf(key, size), key, size, 0};
        }
    }
    if (texts.empty())
        return;
    // Sorted by their keys, the texts take their ranks: equal keys, one rank.
    Quicksort(TextOrder(texts.data()), workers, 0, static_cast<std::int32_t>(texts.size() - 1));
    std::vector<std::uint32_t, KeyArena::Allocator<std::uint32_t>> ranks(
        texts.size(), 0, KeyArena::Allocator<std::uint32_t>(&arena));
    std::uint32_t rank = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (k > 0 && !SameBytes(texts[k], texts[k - 1]))
            ++rank;
        ranks[texts[k].lead] = rank;
    }
    const bool publisher = Column() == SortColumn::Vydavatel;
    for (Key& key : keys) {
        const std::uint64_t first = firsts[key.tag];
        const std::uint64_t low = ranks[first + static_cast<std::uint32_t>(key.lead)];
        const std::uint64_t high = publisher ? ranks[first + (key.lead >> 32)] : key.lead >> 32;
        key.lead = high << 32 | low;
    }
}

template <typename Order>
void RecordSorter::Quicksort(const Order& order, std::vector<std::unique_ptr<Worker>>& workers,
                             std::int32_t lo, std::int32_t hi)
{
    if (workers.size() <= 1) {
        SortPart(*workers.front(), order, lo, hi, nullptr);
        return;
    }
    SharedRanges shared({lo, hi});
    const auto work = [this, &order, &shared](Worker& worker) {
        std::pair<std::int32_t, std::int32_t> range;
        while (shared.Take(range)) {
            SortPart(worker, order, range.first, range.second, &shared);
            shared.Done();
        }
    };
    OnThreads(workers, work);
}

template <typename Order>
void RecordSorter::SortPart(Worker& worker, const Order& order, std::int32_t lo, std::int32_t hi,
                            SharedRanges* shared)
{
    // Each partition leaves two disjoint ranges. The smaller one goes to
    // another thread when it is worth one, or else is sorted by a nested call;
    // the larger one is sorted by the next turn of this loop. So the nesting
    // stays below log2 n whatever the order of the records.
    for (;;) {
        std::int32_t i = lo;
        std::int32_t j = hi;
        order.SetPivot(worker, lo + (hi - lo) / 2);
        do {
            // Both scans stop on a record equal to the pivot, which keeps them
            // inside lo..hi for any consistent order. The bounds are checked as
            // well, after the read, so that no order can carry a scan out.
            // Each scan asks for a record or key it will most likely read
            // a few steps later while it compares the current one (a hint,
            // not a read), so that several come from memory side by side.
            for (;;) {
                if (i < hi)
                    order.Prefetch(std::min(i + PrefetchAhead, hi));
                if (order.Compare(worker, i) < 0 && i < hi)
                    ++i;
                else
                    break;
            }
            for (;;) {
                if (j > lo)
                    order.Prefetch(std::max(j - PrefetchAhead, lo));
                if (order.Compare(worker, j) > 0 && j > lo)
                    --j;
                else
                    break;
            }
            if (i <= j) {
                order.Swap(i, j);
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
                SortPart(worker, order, smallLo, smallHi, shared);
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
