// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookReader.h"
#include "CatalogueFile.h"
#include "Kniha.h"
#include "LocaleCollator.h"
#include "RecordIndex.h"
#include "RecordSearch.h"
#include "SortColumn.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace knihy::index {

// What the start-up load is doing: reading the file (done and total count
// its bytes), then sorting it once (done and total count its books; reported
// when the sort starts and when it ends).
enum class LoadStage
{
    Reading,
    Sorting
};
using LoadProgress = std::function<void(LoadStage stage, std::uint64_t done, std::uint64_t total)>;

// All the state of an open catalogue, as the main window owns it: the data
// file, the two working records, the index with its sort, and the search.
// Nothing here shows anything; outcomes are returned as values.
class Catalogue final
{
public:
    // Texts sort by `collator`, which the catalogue uses from its own thread
    // (a sort on several threads clones it); by default the user's.
    explicit Catalogue(platform::LocaleCollator& collator = platform::LocaleCollator::User());
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The start-up load: opens or creates the data file, indexes every record
    // in file order without sorting, then sorts once by the sort column. On a
    // failure the catalogue stays empty (and is still marked loaded).
    // `progress`, when given, hears how far the load has come, now and then,
    // on the thread that loads.
    catalogue::OpenStatus Load(const std::string& path = catalogue::CatalogueFile::DefaultName,
                               const LoadProgress& progress = {});
    // The same load for a reader beside the program: the existing file is
    // opened for reading only, without the program's lock, and never written.
    catalogue::OpenStatus LoadReadOnly(const std::string& path, std::error_code& error);

    // Appends CurrentBook to the data file and links it into the index in its
    // sorted place. On any failure the file is as before and nothing is indexed.
    catalogue::AppendResult AddCurrentBook();

    // A click on the header of `column`: false, and nothing at all happens,
    // when it is already the sort column; otherwise the catalogue is sorted by
    // it (with more than one book) and true is returned.
    bool SortBy(index::SortColumn column);
    index::SortColumn SortColumn() const noexcept { return Index.Sorter().GetSortColumn(); }

    std::int32_t FindFrom(std::string_view text, std::int32_t from)
    {
        return Search.FindFrom(text, from);
    }

    // Reads the book at ring position `position` into `target`; the node is
    // found by walking the ring from its head.
    void ReadAt(catalogue::Kniha& target, std::int32_t position);
    // Reads the book of the order-list entry `position`, the same book as
    // ring position `position`, without walking the ring.
    void ReadEntry(catalogue::Kniha& target, std::int32_t position);

    std::int32_t Count() const noexcept { return Index.Count(); }

    catalogue::CatalogueFile DbFile;
    catalogue::Kniha CurrentBook;
    catalogue::Kniha ProbeBook;
    BookReader Reader;
    RecordIndex Index;
    RecordSearch Search;

private:
    // Indexes every record of the opened file (none when it did not open),
    // then sorts once by the sort column.
    void IndexFile(bool opened, const LoadProgress& progress);
};

} // namespace knihy::index
