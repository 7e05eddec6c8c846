// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "ImportedBook.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace knihy::exchange {

// Tells an imported book that equals, in every field, a book already in the
// catalogue or one accepted earlier in the same import. It keeps one hash
// per stored book and per accepted one; a matching hash is confirmed by
// comparing the fields themselves, read from the file again for a stored book.
class DuplicateFilter final
{
public:
    explicit DuplicateFilter(catalogue::CatalogueFile& file) : file_(file) {}

    // A book of the catalogue, at `offset`; damaged records are passed over.
    void AddStored(std::uint32_t offset);

    // True when `book` repeats a stored book or one of `accepted`; otherwise
    // it is remembered as accepted book number accepted.size(), which the
    // caller then appends.
    bool Repeats(const ImportedBook& book, const std::vector<ImportedBook>& accepted);

private:
    catalogue::CatalogueFile& file_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> stored_;
    std::unordered_multimap<std::uint64_t, std::size_t> accepted_;
};

} // namespace knihy::exchange
