// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalogue.h"

#include "SortComparers.h"
#include "catalogue/RecordCodec.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace knihy::index {

namespace {

// Whether two books would be stored as the same record.
bool StoredAlike(const catalogue::Kniha& a, const catalogue::Kniha& b)
{
    // A book that cannot be measured counts as different, so CorrectAt goes on to the append and
    // reports its outcome. Nothing is encoded until both books have measured Ok.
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
    // The lengths are equal by now, so the size of the first encoding serves for both.
    return std::equal(bytesA.begin(), bytesA.begin() + size, bytesB.begin());
}

} // namespace

Catalogue::Catalogue(platform::LocaleCollator& collator)
    : Reader(DbFile), Index(DbFile, collator), Search(Index, Reader, ProbeBook), collator_(collator)
{}

catalogue::OpenStatus Catalogue::Load(const std::string& path, const LoadProgress& progress)
{
    const catalogue::OpenStatus status = DbFile.Open(path);
    // Runs after a failed open too, so that FinishLoad is still called on an index with no books.
    IndexFile(status == catalogue::OpenStatus::Ok, progress);
    return status;
}

catalogue::OpenStatus Catalogue::LoadReadOnly(const std::string& path, std::error_code& error)
{
    const catalogue::OpenStatus status = DbFile.OpenReadOnly(path, error);
    IndexFile(status == catalogue::OpenStatus::Ok, {});
    return status;
}

void Catalogue::IndexFile(bool opened, const LoadProgress& progress)
{
    if (opened) {
        const std::uint64_t size = DbFile.Size();
        // Records since the last report, not since the start: a file of 20000 records reports once
        // on the way, at the 16384th, and once more at the end.
        std::uint32_t sinceReport = 0;
        DbFile.Scan([&](std::uint32_t offset) {
            Index.AddLoadedOffset(offset);
            // Often enough for a progress bar, seldom enough to cost nothing.
            if (progress && ++sinceReport == 16384) {
                sinceReport = 0;
                progress(LoadStage::Reading, offset, size);
            }
        });
        if (progress)
            progress(LoadStage::Reading, size, size);
    }
    const auto books = static_cast<std::uint64_t>(Count());
    // With no book or one there is nothing to sort and no sorting is reported, but FinishLoad runs
    // all the same.
    const bool sorts = progress && books > 1;
    if (sorts)
        progress(LoadStage::Sorting, 0, books);
    Index.FinishLoad();
    if (sorts)
        progress(LoadStage::Sorting, books, books);
}

catalogue::AppendResult Catalogue::AddCurrentBook()
{
    const catalogue::AppendResult result = DbFile.AppendRecord(CurrentBook);
    if (result.Ok()) {
        // The node is made only once the record is in the file, since it needs the offset the
        // append returned. The added book becomes the current one.
        Index.CurrentNode = Index.NewNode();
        Index.CurrentNode->Offset = result.offset;
        Index.InsertNode(Index.CurrentNode);
    }
    return result;
}

ChangeResult Catalogue::DeleteAt(std::int32_t position, const catalogue::Kniha& chosen)
{
    if (position < 0 || position >= Count())
        return {{catalogue::StatusWriteStatus::NotFound, std::nullopt}, -1};
    const catalogue::StatusWriteResult write =
        DbFile.WriteStatus(Index.Entry(position)->Offset, chosen, catalogue::RecordStatus::Live,
                           catalogue::RecordStatus::Deleted);
    // Holds is asked instead of Ok because a write can report a failure although the new status
    // reached the file; the book must then leave the list as well.
    if (!write.Holds(catalogue::RecordStatus::Deleted))
        return {write, position};
    Index.RemoveNode(position);
    // The next book moves up into the freed place and is selected, or the new last one if the end
    // was deleted: of five books, deleting position 4 leaves four and selects 3, deleting position
    // 1 selects 1 again.
    return {write, Count() == 0 ? -1 : std::min(position, Count() - 1)};
}

CorrectionResult Catalogue::CorrectAt(std::int32_t position, const catalogue::Kniha& chosen)
{
    // Starts as Refused with position -1, which is what the early returns for a bad position and a
    // failed check rely on.
    CorrectionResult result;
    if (position < 0 || position >= Count()) {
        result.replace.status = catalogue::StatusWriteStatus::NotFound;
        return result;
    }
    result.position = position;
    const std::uint32_t old = Index.Entry(position)->Offset;
    // The old record is checked before the new one is written, so that a
    // stale choice adds no book.
    result.replace.status = DbFile.CheckRecord(old, catalogue::RecordStatus::Live, chosen);
    if (result.replace.status != catalogue::StatusWriteStatus::Ok)
        return result;
    // Compared as encoded bytes, so a difference that would not reach the file does not count as a
    // change.
    if (StoredAlike(CurrentBook, chosen)) {
        result.status = CorrectionStatus::Unchanged;
        return result;
    }
    // The new record is written before the old one is marked, so a failure between the two leaves
    // both books in the file, never neither.
    result.append = DbFile.AppendRecord(CurrentBook);
    if (!result.append.Ok()) {
        result.status = CorrectionStatus::AppendFailed;
        return result;
    }
    result.replace = DbFile.WriteStatus(old, chosen, catalogue::RecordStatus::Live,
                                        catalogue::RecordStatus::Replaced);
    // The status follows Ok while the list follows Holds, so ReplaceFailed can go with an old book
    // that has left the list.
    result.status = result.replace.Ok() ? CorrectionStatus::Ok : CorrectionStatus::ReplaceFailed;
    if (result.replace.Holds(catalogue::RecordStatus::Replaced))
        Index.RemoveNode(position);
    // Reached after ReplaceFailed too: the corrected record is in the file by now and has to be
    // listed.
    KnihaNode* node = Index.NewNode();
    node->Offset = result.append.offset;
    Index.InsertNode(node);
    // Looked up only after the removal and the insertion, since both can shift positions and a
    // changed sort text can move the book anywhere.
    result.position = Index.PositionOf(result.append.offset);
    Index.CurrentNode = Index.Entry(result.position);
    return result;
}

std::vector<catalogue::RemovedRecord> Catalogue::ListRemoved()
{
    std::vector<std::pair<catalogue::RemovedRecord, catalogue::RecordView>> books;
    DbFile.ScanRemoved([&](std::uint32_t offset, catalogue::RecordStatus status) {
        books.push_back({{offset, status}, {}});
    });
    // The views are filled once the scan has ended and the vector has stopped growing. Each record
    // is read under the status the scan found it with.
    for (auto& [record, view] : books)
        DbFile.ViewRecordAs(record.offset, record.status, view);
    // The column's value is the index into the table, so the order of SortComparers must match the
    // enum.
    const Comparer compare = SortComparers[static_cast<std::size_t>(SortColumn())];
    // Stable, so books that compare equal keep the order in which the scan met them.
    std::stable_sort(books.begin(), books.end(), [&](const auto& a, const auto& b) {
        return compare(collator_, a.second, b.second) < 0;
    });
    std::vector<catalogue::RemovedRecord> records;
    records.reserve(books.size());
    for (const auto& book : books)
        records.push_back(book.first);
    return records;
}

void Catalogue::ReadRemoved(catalogue::Kniha& target, const catalogue::RemovedRecord& record)
{
    // Zero means no record was read; clearing keeps an earlier book's data from being shown as
    // this one's.
    if (DbFile.ReadRecordAs(target, record.offset, record.status) == 0)
        target.Clear();
}

ChangeResult Catalogue::Restore(const catalogue::RemovedRecord& record,
                                const catalogue::Kniha& chosen)
{
    // A live record is listed already: a second node would list it twice.
    if (record.status == catalogue::RecordStatus::Live)
        return {{catalogue::StatusWriteStatus::NotFound, std::nullopt}, -1};
    // The status the record was listed with is passed as the expected one, so a deleted and a
    // replaced record are both brought back by this call.
    const catalogue::StatusWriteResult write =
        DbFile.WriteStatus(record.offset, chosen, record.status, catalogue::RecordStatus::Live);
    if (!write.Holds(catalogue::RecordStatus::Live))
        return {write, -1};
    KnihaNode* node = Index.NewNode();
    node->Offset = record.offset;
    Index.InsertNode(node);
    // The place depends on the current sort, so it is known only after the insertion.
    const std::int32_t position = Index.PositionOf(record.offset);
    Index.CurrentNode = Index.Entry(position);
    return {write, position};
}

catalogue::AppendResult
Catalogue::AddBooks(std::size_t count,
                    const std::function<void(std::size_t, catalogue::Kniha&)>& fill,
                    const std::function<void(std::size_t)>& progress)
{
    std::vector<std::uint32_t> offsets;
    // The offsets are gathered during the append and indexed together afterwards, and only if it
    // succeeded, so a failed batch lists no book.
    const catalogue::AppendResult result = DbFile.AppendRecords(count, fill, offsets, progress);
    if (result.Ok())
        Index.InsertOffsets(offsets);
    return result;
}

bool Catalogue::SortBy(index::SortColumn column)
{
    // Checked as a number because an enum can carry a value outside its names, and the value later
    // indexes SortComparers.
    const auto value = static_cast<std::int32_t>(column);
    if (column == SortColumn() || value < 0 || value >= SortColumnCount)
        return false;
    // Set before sorting, so that the sorter compares by the new column. The range includes both
    // ends, hence Count() - 1.
    Index.Sorter().SetSortColumn(column);
    if (Count() > 1)
        Index.Sorter().SortRange(0, Count() - 1);
    return true;
}

void Catalogue::ReadAt(catalogue::Kniha& target, std::int32_t position)
{
    // Moves CurrentNode as well as reading; where the walk finds no node, CurrentNode becomes null
    // and `target` is left as it was.
    Index.CurrentNode = Index.RingNodeAt(Index.GetRingHead(), position);
    if (Index.CurrentNode != nullptr)
        Reader.Read(target, Index.CurrentNode->Offset);
}

void Catalogue::ReadEntry(catalogue::Kniha& target, std::int32_t position)
{
    // Leaves CurrentNode alone, unlike ReadAt. `position` must name a listed book, as the entry is
    // used without a check.
    Reader.Read(target, Index.Entry(position)->Offset);
}

} // namespace knihy::index
