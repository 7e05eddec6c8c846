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
    // Makes room for `count` more nodes in one block, for a load that knows
    // how many it needs: a large block gets large pages where the system has
    // them (platform::AdviseLargePages).
    void Reserve(std::size_t count);
    // Bytes held by the blocks handed out so far.
    std::size_t BytesReserved() const noexcept { return bytes_; }

private:
    static constexpr std::size_t BlockSize = 4096;
    // Adds a block of `count` nodes, not yet made.
    void AddBlock(std::size_t count);

    // Room for nodes; a node is made in it when it is first handed out.
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t lastBlockSize_ = 0;
    std::size_t usedInLastBlock_ = 0;
    std::size_t bytes_ = 0;
    // The nodes given back, chained through Next.
    KnihaNode* free_ = nullptr;
};

} // namespace knihy::index
