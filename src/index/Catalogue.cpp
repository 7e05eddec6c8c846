// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalogue.h"

#include <vector>

namespace knihy::index {

Catalogue::Catalogue(platform::LocaleCollator& collator)
    : Reader(DbFile), Index(DbFile, collator), Search(Index, Reader, ProbeBook)
{}

catalogue::OpenStatus Catalogue::Load(const std::string& path, const LoadProgress& progress)
{
    const catalogue::OpenStatus status = DbFile.Open(path);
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
        Index.CurrentNode = Index.NewNode();
        Index.CurrentNode->Offset = result.offset;
        Index.InsertNode(Index.CurrentNode);
    }
    return result;
}

catalogue::AppendResult
Catalogue::AddBooks(std::size_t count,
                    const std::function<void(std::size_t, catalogue::Kniha&)>& fill,
                    const std::function<void(std::size_t)>& progress)
{
    std::vector<std::uint32_t> offsets;
    const catalogue::AppendResult result = DbFile.AppendRecords(count, fill, offsets, progress);
    if (result.Ok())
        Index.InsertOffsets(offsets);
    return result;
}

bool Catalogue::SortBy(index::SortColumn column)
{
    const auto value = static_cast<std::int32_t>(column);
    if (column == SortColumn() || value < 0 || value >= SortColumnCount)
        return false;
    Index.Sorter().SetSortColumn(column);
    if (Count() > 1)
        Index.Sorter().SortRange(0, Count() - 1);
    return true;
}

void Catalogue::ReadAt(catalogue::Kniha& target, std::int32_t position)
{
    Index.CurrentNode = Index.RingNodeAt(Index.GetRingHead(), position);
    if (Index.CurrentNode != nullptr)
        Reader.Read(target, Index.CurrentNode->Offset);
}

void Catalogue::ReadEntry(catalogue::Kniha& target, std::int32_t position)
{
    Reader.Read(target, Index.Entry(position)->Offset);
}

} // namespace knihy::index
