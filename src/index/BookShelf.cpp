// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookShelf.h"

#include "FreedMemory.h"
#include "Processors.h"
#include "RecordCodec.h"
#include "SortComparers.h"

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace knihy::index {

namespace {

// Whether two books would be stored as the same record.
bool StoredAlike(const catalogue::Kniha& a, const catalogue::Kniha& b)
{
    std::uint32_t lengthA = 0;
    std::uint32_t lengthB = 0;
    if (catalogue::RecordCodec::Measure(a, lengthA) != catalogue::AppendStatus::Ok ||
        catalogue::RecordCodec::Measure(b, lengthB) != catalogue::AppendStatus::Ok ||
        lengthA != lengthB)
        return false;
    std::array<unsigned char, catalogue::CatalogueFile::BufferSize> bytesA = {};
    std::array<unsigned char, catalogue::CatalogueFile::BufferSize> bytesB = {};
    const std::uint32_t size = catalogue::RecordCodec::Encode(a, bytesA.data());
    catalogue::RecordCodec::Encode(b, bytesB.data());
    return std::equal(bytesA.begin(), bytesA.begin() + size, bytesB.begin());
}

// What checking the path a piece at a time leaves to the whole path: the
// books it passes, which only a pending batch may hide, and the pending
// batches' markers (their offsets and where their batches end). Pieces are
// checked on several threads.
struct Hiding
{
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> markers;
    std::vector<std::uint64_t> books;
};

// Whether the walk's path through the piece of a file of `fileSize` bytes
// from `from` on, `size` bytes long, is the one kept: each kept offset that
// starts in it (`books`, the listed ones, and `passed`, the others, each in
// increasing order) is a step of its kind there, leading to the next kept
// offset, or the last one to the path's end. `bytes` are the file's from
// `from` on, `available` of them. What a batch hides is left in `hiding`.
bool FollowsThePath(const OrderCache::Kept::Offsets& books, const OrderCache::Kept::Offsets& passed,
                    std::uint64_t fileSize, std::uint64_t from, const unsigned char* bytes,
                    std::size_t size, std::size_t available, Hiding& hiding)
{
    using catalogue::CatalogueFile;
    using Kind = CatalogueFile::PathStep::Kind;
    const auto inPiece = [from](const OrderCache::Kept::Offsets& offsets) {
        return std::lower_bound(offsets.begin(), offsets.end(), from,
                                [](std::uint32_t a, std::uint64_t b) { return a < b; });
    };
    auto book = inPiece(books);
    auto other = inPiece(passed);
    const auto nextIsBook = [&] {
        return book != books.end() && (other == passed.end() || *book < *other);
    };
    const auto stepAt = [&](std::uint64_t position) {
        const std::uint64_t at = position - from;
        return at < available
                   ? CatalogueFile::StepAt(bytes + at, available - static_cast<std::size_t>(at),
                                           position, fileSize)
                   : CatalogueFile::StepAt(bytes, 0, position, fileSize);
    };
    while (book != books.end() || other != passed.end()) {
        const bool isBook = nextIsBook();
        const std::uint64_t position = isBook ? *book++ : *other++;
        if (position >= from + size)
            break;
        const CatalogueFile::PathStep step = stepAt(position);
        if (step.kind != Kind::Book && (isBook || step.kind != Kind::Passed))
            return false;
        if (!isBook && (step.kind == Kind::Book || step.hidesUntil != 0)) {
            const std::lock_guard lock(hiding.mutex);
            if (step.kind == Kind::Book)
                hiding.books.push_back(position);
            else
                hiding.markers.emplace_back(position, step.hidesUntil);
        }
        if (book != books.end() || other != passed.end()) {
            if (step.next != (nextIsBook() ? *book : *other))
                return false;
        } else if (stepAt(step.next).kind != Kind::End) {
            return false;
        }
    }
    return true;
}

// Whether the books the path passed are those its pending batches hide, as
// the walk counts them (a marker inside a batch counts for nothing), and no
// book listed is hidden.
bool HidesAsTheWalk(Hiding& hiding, const OrderCache::Kept::Offsets& books)
{
    std::sort(hiding.markers.begin(), hiding.markers.end());
    std::sort(hiding.books.begin(), hiding.books.end());
    auto passed = hiding.books.begin();
    std::uint64_t until = 0;
    for (const auto& [marker, end] : hiding.markers) {
        if (marker < until)
            continue;
        until = end;
        const auto listed =
            std::lower_bound(books.begin(), books.end(), marker,
                             [](std::uint32_t a, std::uint64_t b) { return a < b; });
        if (listed != books.end() && *listed < until)
            return false;
        // Every passed book before this batch was hidden by none.
        if (passed != hiding.books.end() && *passed < marker)
            return false;
        while (passed != hiding.books.end() && *passed < until)
            ++passed;
    }
    return passed == hiding.books.end();
}

} // namespace

BookShelf::BookShelf(platform::LocaleCollator& collator)
    : reader_(file_), index_(file_, collator), search_(index_, reader_), collator_(collator)
{}

catalogue::OpenStatus BookShelf::Load(const std::string& path, const LoadProgress& progress)
{
    const catalogue::OpenStatus status = file_.Open(path);
    IndexFile(status == catalogue::OpenStatus::Ok || status == catalogue::OpenStatus::ReadOnly,
              progress, true);
    return status;
}

catalogue::OpenStatus BookShelf::LoadReadOnly(const std::string& path, std::error_code& error)
{
    const catalogue::OpenStatus status = file_.OpenReadOnly(path, error);
    IndexFile(status == catalogue::OpenStatus::Ok, {}, false);
    return status;
}

void BookShelf::IndexFile(bool opened, const LoadProgress& progress, bool keepsOrder)
{
    const bool keeping = opened && keepsOrder && startOrder_.IsOn();
    std::optional<OrderCache::Stamp> stamp;
    // Whether the file's bytes were read for the stamp already.
    bool stamped = false;
    if (keeping && TakeKeptOrder(progress, stamp, stamped))
        return;

    // Otherwise the stamp is taken on threads of its own while this one walks
    // the file: both read every byte, and neither needs the other. Should the
    // file change meanwhile, the order kept is not that of the bytes the
    // stamp names, and the next start, finding the newer bytes, does not
    // take it.
    std::thread stamping;
    // Joined however the scan ends, before the stamp goes.
    struct Joiner
    {
        std::thread& thread;
        ~Joiner()
        {
            if (thread.joinable())
                thread.join();
        }
    } joiner{stamping};
    if (keeping && !stamped) {
        const unsigned threads = std::max(platform::UsableProcessors(), 2U) - 1;
        const auto take = [this, &stamp, threads]() noexcept {
            try {
                stamp = OrderCache::StampOf(file_.Path(), collator_, SortedBy(), threads);
            } catch (const std::exception&) {
                stamp.reset();
            }
        };
        try {
            stamping = std::thread(take);
        } catch (const std::system_error&) {
            take();
        }
    }
    // The rest of the walk's path, kept with the order.
    std::vector<std::uint32_t> passed;
    if (opened) {
        const std::uint64_t size = file_.Size();
        std::uint32_t sinceReport = 0;
        const auto pass = [&passed](std::uint32_t offset) { passed.push_back(offset); };
        file_.Scan(
            [&](std::uint32_t offset) {
                index_.AddLoadedOffset(offset);
                // Often enough for a progress bar, seldom enough to cost nothing.
                if (progress && ++sinceReport == 16384) {
                    sinceReport = 0;
                    progress(LoadStage::Reading, offset, size);
                }
            },
            keeping ? std::function<void(std::uint32_t)>(pass) : nullptr);
        if (progress)
            progress(LoadStage::Reading, size, size);
    }
    if (stamping.joinable())
        stamping.join();
    const auto books = static_cast<std::uint64_t>(Count());
    if (stamp && (stamp->size != file_.Size() || books < 2))
        stamp.reset();
    const bool sorts = progress && books > 1;
    if (sorts)
        progress(LoadStage::Sorting, 0, books);
    index_.FinishLoad();
    if (sorts)
        progress(LoadStage::Sorting, books, books);
    if (stamp) {
        (void)startOrder_.Write(*stamp, index_.Offsets(), index_.Ties(), passed);
        // The copies written, several times what the index keeps, would
        // otherwise stay with the allocator.
        if (books >= static_cast<std::uint64_t>(RecordSorter::LargeSort))
            platform::ReturnFreedMemory();
    }
}

bool BookShelf::TakeKeptOrder(const LoadProgress& progress, std::optional<OrderCache::Stamp>& stamp,
                              bool& stamped)
{
    // An order kept for this very file, its size, time of writing and
    // collation is the usual case of a start: the bytes are then checksummed
    // first, on every core, each kept offset checked on the way to hold a
    // book, and when they are the bytes the order was kept for, the order
    // stands for the walk too: nothing is walked or sorted.
    try {
        std::optional<OrderCache::Stamp> unchecked =
            OrderCache::Identify(file_.Path(), collator_, SortedBy());
        if (!unchecked || unchecked->size != file_.Size())
            return false;
        const std::optional<OrderCache::Kept> kept = startOrder_.ReadKept(*unchecked);
        if (!kept || kept->order.size() < 2)
            return false;
        stamped = true;
        // The path starts after the header.
        const std::uint32_t first = kept->passed.empty()
                                        ? kept->sorted.front()
                                        : std::min(kept->sorted.front(), kept->passed.front());
        const bool followed = first == catalogue::CatalogueFile::HeaderSize;
        const std::uint64_t fileSize = unchecked->size;
        Hiding hiding;
        const auto check = [&kept, &hiding, fileSize](std::uint64_t from,
                                                      const unsigned char* bytes, std::size_t size,
                                                      std::size_t available) {
            return FollowsThePath(kept->sorted, kept->passed, fileSize, from, bytes, size,
                                  available, hiding);
        };
        bool checked = false;
        if (!OrderCache::TakeChecksum(file_.Path(), *unchecked, platform::UsableProcessors(), check,
                                      &checked))
            return false;
        stamp = std::move(unchecked);
        if (!followed || !checked || !(kept->stamp == *stamp) ||
            !HidesAsTheWalk(hiding, kept->sorted))
            return false;
        index_.LoadInOrder(kept->order, kept->ties);
        if (progress)
            progress(LoadStage::Reading, file_.Size(), file_.Size());
        return true;
    } catch (const std::exception&) {
        // Without a stamp the load walks and sorts, as without a kept order.
        stamp.reset();
        return false;
    }
}

catalogue::AppendResult BookShelf::Add(const catalogue::Kniha& book)
{
    const catalogue::AppendResult result = file_.AppendRecord(book);
    if (result.Ok()) {
        KnihaNode* node = index_.NewNode();
        node->Offset = result.offset;
        index_.InsertNode(node);
    }
    return result;
}

catalogue::AppendResult
BookShelf::AddBooks(std::size_t count,
                    const std::function<void(std::size_t, catalogue::Kniha&)>& fill,
                    const std::function<void(std::size_t)>& progress)
{
    std::vector<std::uint32_t> offsets;
    const catalogue::AppendResult result = file_.AppendRecords(count, fill, offsets, progress);
    if (result.Ok())
        index_.InsertOffsets(offsets);
    return result;
}

ChangeResult BookShelf::DeleteAt(std::int32_t position, const catalogue::Kniha& chosen)
{
    if (position < 0 || position >= Count())
        return {{catalogue::StatusWriteStatus::NotFound, std::nullopt}, -1};
    const catalogue::StatusWriteResult write =
        file_.WriteStatus(index_.Entry(position)->Offset, chosen, catalogue::RecordStatus::Live,
                          catalogue::RecordStatus::Deleted);
    if (!write.Holds(catalogue::RecordStatus::Deleted))
        return {write, position};
    index_.RemoveNode(position);
    return {write, Count() == 0 ? -1 : std::min(position, Count() - 1)};
}

CorrectionResult
BookShelf::CorrectAt(std::int32_t position, const catalogue::Kniha& chosen,
                     const catalogue::Kniha& corrected,
                     const std::function<bool(std::uint32_t, std::uint32_t)>& moved)
{
    CorrectionResult result;
    if (position < 0 || position >= Count()) {
        result.replace.status = catalogue::StatusWriteStatus::NotFound;
        return result;
    }
    result.position = position;
    const std::uint32_t old = index_.Entry(position)->Offset;
    // The old record is checked before the new one is written, so that a
    // stale choice adds no book.
    result.replace.status = file_.CheckRecord(old, catalogue::RecordStatus::Live, chosen);
    if (result.replace.status != catalogue::StatusWriteStatus::Ok)
        return result;
    if (StoredAlike(corrected, chosen)) {
        result.status = CorrectionStatus::Unchanged;
        return result;
    }
    result.append = file_.AppendRecord(corrected);
    if (!result.append.Ok()) {
        result.status = CorrectionStatus::AppendFailed;
        return result;
    }
    if (moved && !moved(old, result.append.offset))
        result.replace = {catalogue::StatusWriteStatus::WriteFailed,
                          static_cast<std::uint8_t>(catalogue::RecordStatus::Live)};
    else
        result.replace = file_.WriteStatus(old, chosen, catalogue::RecordStatus::Live,
                                           catalogue::RecordStatus::Replaced);
    result.status = result.replace.Ok() ? CorrectionStatus::Ok : CorrectionStatus::ReplaceFailed;
    if (result.replace.Holds(catalogue::RecordStatus::Replaced))
        index_.RemoveNode(position);
    KnihaNode* node = index_.NewNode();
    node->Offset = result.append.offset;
    index_.InsertNode(node);
    result.position = index_.PositionOf(result.append.offset);
    return result;
}

std::vector<catalogue::RemovedRecord> BookShelf::ListRemoved()
{
    std::vector<std::pair<catalogue::RemovedRecord, catalogue::RecordView>> books;
    file_.ScanRemoved([&](std::uint32_t offset, catalogue::RecordStatus status) {
        books.push_back({{offset, status}, {}});
    });
    for (auto& [record, view] : books)
        file_.ViewRecordAs(record.offset, record.status, view);
    const Comparer compare = SortComparers[static_cast<std::size_t>(SortedBy())];
    std::stable_sort(books.begin(), books.end(), [&](const auto& a, const auto& b) {
        return compare(collator_, a.second, b.second) < 0;
    });
    std::vector<catalogue::RemovedRecord> records;
    records.reserve(books.size());
    for (const auto& book : books)
        records.push_back(book.first);
    return records;
}

void BookShelf::ReadRemoved(catalogue::Kniha& target, const catalogue::RemovedRecord& record)
{
    if (file_.ReadRecordAs(target, record.offset, record.status) == 0)
        target.Clear();
}

ChangeResult BookShelf::Restore(const catalogue::RemovedRecord& record,
                                const catalogue::Kniha& chosen)
{
    // A live record is listed already: a second node would list it twice.
    if (record.status == catalogue::RecordStatus::Live)
        return {{catalogue::StatusWriteStatus::NotFound, std::nullopt}, -1};
    const catalogue::StatusWriteResult write =
        file_.WriteStatus(record.offset, chosen, record.status, catalogue::RecordStatus::Live);
    if (!write.Holds(catalogue::RecordStatus::Live))
        return {write, -1};
    KnihaNode* node = index_.NewNode();
    node->Offset = record.offset;
    index_.InsertNode(node);
    return {write, index_.PositionOf(record.offset)};
}

bool BookShelf::SortBy(SortColumn column)
{
    const auto value = static_cast<std::int32_t>(column);
    if (column == SortedBy() || value < 0 || value >= SortColumnCount)
        return false;
    index_.Sorter().SetColumn(column);
    if (Count() > 1)
        index_.SortRange(0, Count() - 1);
    return true;
}

bool BookShelf::ReadAt(catalogue::Kniha& target, std::int32_t position)
{
    if (position < 0 || position >= Count()) {
        target.Clear();
        return false;
    }
    return reader_.Read(target, index_.Entry(position)->Offset);
}

} // namespace knihy::index
