// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImportedBook.h"
#include "InputText.h"
#include "SkippedRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace knihy::exchange {

enum class ImportFormat
{
    Csv,
    Json
};

// What an import of a file would do, before anything is written: the books
// it would add, the rows it leaves out and why, the rows skipped as
// duplicates, and the columns it does not know. When the file as a whole
// cannot be imported (it cannot be read, has no header naming the author
// and the title, names a field twice, is not JSON), `failed` is set,
// `message` says why and no book is accepted; `problem` says the same for
// a caller that words it in its own language (the window).
struct ImportPreview
{
    // Only the first MaxListed rows left out are kept; all are counted.
    static constexpr std::size_t MaxListed = 1000;

    enum class Problem
    {
        None,
        CannotOpen,     // the file cannot be opened
        Empty,          // nothing in it, not even a header row
        NotAHeader,     // the first line does not name the author and title columns
        RepeatedColumn, // the header names `problemField` twice
        NotUtf8,        // JSON that is not UTF-8
        NotJson,        // not an array of objects; `problemLine` is where it goes wrong
        ReadFailed      // reading stopped with an error
    };

    bool failed = false;
    std::string message;
    Problem problem = Problem::None;
    int problemField = -1;
    std::uint64_t problemLine = 0;

    // How the file was read (see InputText).
    InputText::Encoding encoding = InputText::Encoding::Utf8;

    std::vector<ImportedBook> books;
    std::vector<SkippedRow> skipped;
    std::uint64_t skippedCount = 0;
    std::uint64_t duplicates = 0;
    // The header's names (or JSON members' names) of no field, in UTF-8, in
    // the order first met.
    std::vector<std::string> unknownColumns;
};

} // namespace knihy::exchange
