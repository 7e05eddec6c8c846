// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kniha.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace knihy::bench {

// Writes a whole catalogue file in one go, for benchmarks and tests: the
// header, then each book encoded by the store's own RecordCodec, as AppendRecord does,
// byte for byte, but buffered and without a sync per record, so that a
// million books take seconds rather than hours.
class CatalogueWriter final
{
public:
    CatalogueWriter() = default;
    ~CatalogueWriter();
    CatalogueWriter(const CatalogueWriter&) = delete;
    CatalogueWriter& operator=(const CatalogueWriter&) = delete;

    // Creates or empties the file at `path` and writes the header.
    bool Create(const std::string& path);

    // Appends `book` as the next record. False, and nothing written, for a
    // book AppendRecord would refuse (a text with a 0 byte, or texts too long
    // for one record).
    bool Add(const catalogue::Kniha& book);

    // Writes out what is buffered and closes the file; false when any write failed.
    bool Close();

    std::uint64_t Size() const noexcept { return size_; }

private:
    bool Flush();

    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
};

} // namespace knihy::bench
