// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookShelf.h"
#include "CatalogueFile.h"
#include "ImportPreview.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace knihy::exchange {

// Books from a CSV or JSON file into a catalogue, in two steps, so that the
// window can show what would happen before it happens: Preview reads the
// file and checks every row, and Commit appends the accepted books all at
// once. The knihy-import command takes the same two steps.
class Importer final
{
public:
    Importer() = delete;

    // Reads `path` as `format` and checks its rows against `catalogue`, which
    // is loaded (duplicates are looked for among its books unless
    // `allowDuplicates`). Writes nothing. `progress`, when given, hears now
    // and then how many of the file's bytes have been read, and of how many.
    static ImportPreview
    Preview(const std::string& path, ImportFormat format, index::BookShelf& catalogue,
            bool allowDuplicates,
            const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});

    // Appends the preview's books to `catalogue` in one go and links them
    // into its index with one sort. All or nothing: on any failure the file
    // is as it was and nothing is indexed. `progress` hears how many books
    // have been written, now and then.
    static catalogue::AppendResult Commit(const ImportPreview& preview, index::BookShelf& catalogue,
                                          const std::function<void(std::size_t)>& progress = {});

    // The same append for a caller that closes the catalogue right after
    // (knihy-import): the books are written as Commit writes them, but
    // linked into no index, which spares the sort.
    static catalogue::AppendResult Append(const ImportPreview& preview,
                                          catalogue::CatalogueFile& file,
                                          const std::function<void(std::size_t)>& progress = {});

    // A row left out, in words: "line 7: Rok vydania is not a whole number: '19x0'".
    static std::string Describe(const SkippedRow& row);
    // A text of an imported file as a report may show it: cut after 60
    // bytes, its control characters written as \xNN.
    static std::string Printable(std::string_view text);

    // Why an append failed, in words.
    static std::string Describe(const catalogue::AppendResult& result);
};

} // namespace knihy::exchange
