// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookShelf.h"

namespace knihy::index {

BookShelf::BookShelf(platform::LocaleCollator& collator)
    : reader_(file_), index_(file_, collator), search_(index_, reader_)
{}

catalogue::OpenStatus BookShelf::Load(const std::string& path, const LoadProgress& progress)
{
    const catalogue::OpenStatus status = file_.Open(path);
    IndexFile(status == catalogue::OpenStatus::Ok, progress);
    return status;
}

catalogue::OpenStatus BookShelf::LoadReadOnly(const std::string& path, std::error_code& error)
{
    const catalogue::OpenStatus status = file_.OpenReadOnly(path, error);
    IndexFile(status == catalogue::OpenStatus::Ok, {});
    return status;
}

void BookShelf::IndexFile(bool opened, const LoadProgress& progress)
{
    if (opened) {
        const std::uint64_t size = file_.Size();
        std::uint32_t sinceReport = 0;
        file_.Scan([&](std::uint32_t offset) {
            index_.AddLoadedOffset(offset);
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
    index_.FinishLoad();
    if (sorts)
        progress(LoadStage::Sorting, books, books);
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
