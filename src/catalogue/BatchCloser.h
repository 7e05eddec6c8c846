// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"
#include "PathEnd.h"

#include <array>
#include <cstdint>

namespace knihy::catalogue {

// What an append does to a pending batch that an interruption left open at
// the end of the path: the batch would take in the records appended after
// it, so before they are written its span is set to end where they start;
// when the append fails, the bytes the span replaced are put back.
class BatchCloser final
{
public:
    BatchCloser(platform::File& file, const PathEnd& end) noexcept
        : file_(file), marker_(end.openBatch), endsAt_(end.appendAt)
    {}

    // Gives the open batch, if any, the span that ends it where the append
    // starts, written but not synced. False when the bytes cannot be read or
    // written; the file then holds what it held.
    bool Close();
    // Writes back what Close replaced, after the append failed; nothing when
    // Close closed no batch.
    void Reopen();

private:
    platform::File& file_;
    std::uint64_t marker_;
    std::uint64_t endsAt_;
    bool closed_ = false;
    std::array<unsigned char, 8> replaced_ = {};
};

} // namespace knihy::catalogue
