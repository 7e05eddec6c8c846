// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "Kniha.h"

#include <cstdint>

namespace knihy::index {

// Reads a record of the data file into a working record for the index, the
// list and the search. A record the file declines to decode (status byte not
// 0) or cannot decode (damaged) reads as a book with empty texts and zero
// numbers, the same every time, never as the book read before it.
class BookReader final
{
public:
    explicit BookReader(catalogue::CatalogueFile& file) : file_(file) {}

    // False when the record does not hold a whole book.
    bool Read(catalogue::Kniha& target, std::uint32_t offset)
    {
        if (file_.ReadRecord(target, offset) != 0)
            return true;
        target.Clear();
        return false;
    }

    // See CatalogueFile::Prefetch: no read, only a hint.
    void Prefetch(std::uint32_t offset) const noexcept { file_.Prefetch(offset); }

private:
    catalogue::CatalogueFile& file_;
};

} // namespace knihy::index
