// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookReader.h"
#include "CatalogueFile.h"
#include "ChangeResult.h"
#include "CorrectionResult.h"
#include "Kniha.h"
#include "LocaleCollator.h"
#include "OrderCache.h"
#include "RecordIndex.h"
#include "RecordSearch.h"
#include "SearchField.h"
#include "SortColumn.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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

// The books of an open catalogue in the order the window lists them: the
// data file, the index with its sort, and the search. The window asks it for
// the book at a position, to add a book, to sort by a column and to find from
// a position; a position is a row of the list. Nothing here shows anything;
// outcomes are returned as values.
class BookShelf final
{
public:
    // Texts sort by `collator`, which the shelf uses from its own thread (a
    // sort on several threads clones it); by default the user's.
    explicit BookShelf(platform::LocaleCollator& collator = platform::LocaleCollator::User());
    BookShelf(const BookShelf&) = delete;
    BookShelf& operator=(const BookShelf&) = delete;

    // The start-up load: opens or creates the data file, indexes every record
    // in file order without sorting, then sorts once by the sort column. On a
    // failure the shelf stays empty (and is still marked loaded). A file that
    // may be read but not written is loaded all the same, and ReadOnly
    // (File().Refusal() says why); adding and changing books then fail.
    // `progress`, when given, hears how far the load has come, now and then,
    // on the thread that loads.
    catalogue::OpenStatus Load(const std::string& path = catalogue::CatalogueFile::DefaultName,
                               const LoadProgress& progress = {});
    // Keeps the order of the start-up load in `folder` (see OrderCache), so
    // that the next load of the same unchanged file sorts nothing; an empty
    // folder keeps none (the default). A load reads the file once more for
    // its checksum. Applies to Load, not to LoadReadOnly.
    void KeepStartOrderIn(std::filesystem::path folder)
    {
        startOrder_ = OrderCache(std::move(folder));
    }

    // The same load for a reader beside the program: the existing file is
    // opened for reading only, without the program's lock, and never written.
    catalogue::OpenStatus LoadReadOnly(const std::string& path, std::error_code& error);

    // Appends `book` to the data file and links it into the index in its
    // sorted place. On any failure the file is as before and nothing is indexed.
    catalogue::AppendResult Add(const catalogue::Kniha& book);

    // Appends `count` books in one go (CatalogueFile::AppendRecords: `fill`
    // puts book i into the record it is handed) and links them all into the
    // index with one sort. On any failure the file is as before and nothing
    // is indexed.
    catalogue::AppendResult
    AddBooks(std::size_t count, const std::function<void(std::size_t, catalogue::Kniha&)>& fill,
             const std::function<void(std::size_t)>& progress = {});

    // Deletes the book at `position`, `chosen` as the user was shown it: its
    // record's status byte becomes Deleted, and its node leaves the index
    // without a sort, the others keeping their order. The result's position
    // is the book to select next: the one now at `position`, or the one
    // before when the last was deleted; `position` itself when the book
    // stays listed; -1 when none is left or `position` named no book.
    ChangeResult DeleteAt(std::int32_t position, const catalogue::Kniha& chosen);

    // Replaces the book at `position`, `chosen` as the user was shown it, by
    // `corrected`: the corrected book is appended, synced, and only then is
    // the old record marked Replaced, so that a failure or a crash between
    // the two leaves both books in the file, never neither. The corrected
    // book goes into its sorted place as an added book does; the old one
    // leaves the index once the file holds it replaced. When `corrected`
    // would be stored exactly as `chosen` is, nothing is written.
    // `moved`, when given, hears the old and the new record's offsets once
    // the corrected book is durable and before the old one is marked (the
    // loans follow the book there); when it returns false the old book is
    // not marked and stays listed beside the corrected one (ReplaceFailed).
    CorrectionResult
    CorrectAt(std::int32_t position, const catalogue::Kniha& chosen,
              const catalogue::Kniha& corrected,
              const std::function<bool(std::uint32_t from, std::uint32_t to)>& moved = {});

    // Every deleted and replaced book of the file, sorted by the sort
    // column (equal ones in file order), for choosing one to bring back.
    // Walks the whole file each time it is asked.
    std::vector<catalogue::RemovedRecord> ListRemoved();
    // Reads a book of ListRemoved into `target`; one that is no longer
    // there reads as an empty book.
    void ReadRemoved(catalogue::Kniha& target, const catalogue::RemovedRecord& record);

    // Brings back a deleted or replaced book, `chosen` as the user was shown
    // it: its status byte becomes Live again and it goes into its sorted
    // place as an added book does. The result's position is the book's in
    // the list, -1 when it is not listed. A record whose status is Live
    // is refused, so that no book is listed twice.
    ChangeResult Restore(const catalogue::RemovedRecord& record, const catalogue::Kniha& chosen);

    // A click on the header of `column`: false, and nothing at all happens,
    // when it is already the sort column; otherwise the shelf is sorted by it
    // (with more than one book) and true is returned.
    bool SortBy(SortColumn column);
    SortColumn SortedBy() const noexcept { return index_.Sorter().Column(); }

    // The position of the first book from `from` on whose `field` contains
    // `text` (Windows-1250), ignoring letter case and wrapping round; -1 when
    // none does. See RecordSearch.
    std::int32_t FindFrom(SearchField field, std::string_view text, std::int32_t from)
    {
        return search_.FindFrom(field, text, from);
    }

    // Reads the book at `position` into `target`, through the order list.
    // False, and `target` emptied, when there is no such position or its
    // record does not hold a whole book.
    bool ReadAt(catalogue::Kniha& target, std::int32_t position);

    std::int32_t Count() const noexcept { return index_.Count(); }
    // The record offset of the book at `position`, which names it for good
    // (the loans keep it); 0, which no record has, when there is none.
    std::uint32_t OffsetAt(std::int32_t position) const noexcept
    {
        return position >= 0 && position < Count() ? index_.Entry(position)->Offset : 0;
    }

    // The parts, for the tools and tests that work on them directly.
    catalogue::CatalogueFile& File() noexcept { return file_; }
    const catalogue::CatalogueFile& File() const noexcept { return file_; }
    RecordIndex& Index() noexcept { return index_; }
    const RecordIndex& Index() const noexcept { return index_; }

private:
    // Indexes every record of the opened file (none when it did not open),
    // then sorts once by the sort column.
    void IndexFile(bool opened, const LoadProgress& progress, bool keepsOrder);
    // Loads the index from the order kept for the file's bytes, walking and
    // sorting nothing; false, with nothing indexed, when there is no such
    // order. `stamp` gets the stamp of the file's bytes when they were read
    // for it, and `stamped` tells whether they were.
    bool TakeKeptOrder(const LoadProgress& progress, std::optional<OrderCache::Stamp>& stamp,
                       bool& stamped);

    catalogue::CatalogueFile file_;
    BookReader reader_;
    RecordIndex index_;
    RecordSearch search_;
    platform::LocaleCollator& collator_;
    OrderCache startOrder_{{}};
};

} // namespace knihy::index
