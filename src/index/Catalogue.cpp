#include "Catalogue.h"

namespace knihy::index {

Catalogue::Catalogue()
    : Reader(DbFile), Index(Reader, CurrentBook, ProbeBook), Search(Index, Reader, ProbeBook)
{}

catalogue::OpenStatus Catalogue::Load(const std::string& path)
{
    const catalogue::OpenStatus status = DbFile.Open(path);
    if (status == catalogue::OpenStatus::Ok)
        DbFile.Scan([this](std::uint32_t offset) { Index.AddLoadedOffset(offset); });
    Index.FinishLoad();
    return status;
}

catalogue::OpenStatus Catalogue::LoadReadOnly(const std::string& path, std::error_code& error)
{
    const catalogue::OpenStatus status = DbFile.OpenReadOnly(path, error);
    if (status == catalogue::OpenStatus::Ok)
        DbFile.Scan([this](std::uint32_t offset) { Index.AddLoadedOffset(offset); });
    Index.FinishLoad();
    return status;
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
