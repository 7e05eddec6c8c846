// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::index {

// One record of the catalogue in the in-memory index: where the record starts
// in the data file, and its neighbours in the ring. No book data.
struct KnihaNode
{
    std::uint32_t Offset = 0;
    KnihaNode* Prev = nullptr;
    KnihaNode* Next = nullptr;
};

} // namespace knihy::index
