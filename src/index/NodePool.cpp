// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodePool.h"

#include "LargePages.h"

#include <algorithm>
#include <new>

namespace knihy::index {

// Gives out index nodes from a chain of returned ones first, then from the unused end of the last
// block. Blocks never move or shrink, so a node's address holds until Clear drops them all.
KnihaNode* NodePool::New()
{
    if (free_ != nullptr) {
        KnihaNode* node = free_;
        free_ = node->Next;
        *node = KnihaNode{};
        return node;
    }
    if (usedInLastBlock_ == lastBlockSize_)
        AddBlock(BlockSize);
    std::byte* place = blocks_.back().get() + usedInLastBlock_++ * sizeof(KnihaNode);
    return new (place) KnihaNode{};
}

void NodePool::Reserve(std::size_t count)
{
    // A new block leaves the old one's remaining places unused: with 100 left, reserving 5000 adds
    // a block of 5000.
    if (count > lastBlockSize_ - usedInLastBlock_)
        AddBlock(std::max(count, BlockSize));
}

void NodePool::AddBlock(std::size_t count)
{
    const std::size_t size = count * sizeof(KnihaNode);
    // Left unwritten, so that the pages are not taken before the advice.
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    platform::AdviseLargePages(blocks_.back().get(), size);
    lastBlockSize_ = count;
    usedInLastBlock_ = 0;
    bytes_ += size;
}

void NodePool::Free(KnihaNode* node) noexcept
{
    *node = KnihaNode{};
    node->Next = free_;
    free_ = node;
}

void NodePool::Clear() noexcept
{
    // The chain runs through nodes inside the blocks, so it must be dropped with them.
    free_ = nullptr;
    blocks_.clear();
    lastBlockSize_ = 0;
    usedInLastBlock_ = 0;
    bytes_ = 0;
}

} // namespace knihy::index
