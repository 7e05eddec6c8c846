// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookReader.h"
#include "RecordIndex.h"
#include "SearchField.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace knihy::index {

// Find-next over one field of the books, regardless of letter case: from a
// position to the end of the ring and on from its head, each book at most once.
class RecordSearch final
{
public:
    RecordSearch(RecordIndex& index, BookReader& reader) : index_(index), reader_(reader) {}

    // The position, counted from RingHead, of the first book from `from` on
    // whose `field` contains `text` ignoring letter case; -1 when none does. A
    // `from` outside 0 to count - 1 starts at the head. An empty text matches
    // nothing, and so does a value that names no field. `text` is
    // Windows-1250 bytes.
    std::int32_t FindFrom(SearchField field, std::string_view text, std::int32_t from);

private:
    const std::string* FieldText(SearchField field) const noexcept;

    RecordIndex& index_;
    BookReader& reader_;
    // The book being looked into.
    catalogue::Kniha ProbeBook;
    std::string needle_;
    std::string haystack_;
};

} // namespace knihy::index
