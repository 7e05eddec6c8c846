// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KnihaNode.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace knihy::index {

// Hands out nodes one by one from blocks of many, and frees them all at once.
// A node costs its own 24 bytes and no allocator overhead, which keeps the
// index small for large catalogues. A node given back is handed out again
// before a new one is taken.
class NodePool final
{
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    KnihaNode* New();
    // Takes back a node that no longer belongs to the index.
    void Free(KnihaNode* node) noexcept;
    void Clear() noexcept;
    // Bytes held by the blocks handed out so far.
    std::size_t BytesReserved() const noexcept
    {
        return blocks_.size() * BlockSize * sizeof(KnihaNode);
    }

private:
    static constexpr std::size_t BlockSize = 4096;
    std::vector<std::unique_ptr<KnihaNode[]>> blocks_;
    std::size_t usedInLastBlock_ = BlockSize;
    // The nodes given back, chained through Next.
    KnihaNode* free_ = nullptr;
};

} // namespace knihy::index
