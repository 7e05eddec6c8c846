// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodePool.h"

namespace knihy::index {

KnihaNode* NodePool::New()
{
    if (free_ != nullptr) {
        KnihaNode* node = free_;
        free_ = node->Next;
        *node = KnihaNode{};
        return node;
    }
    if (usedInLastBlock_ == BlockSize) {
        blocks_.push_back(std::make_unique<KnihaNode[]>(BlockSize));
        usedInLastBlock_ = 0;
    }
    return &blocks_.back()[usedInLastBlock_++];
}

void NodePool::Free(KnihaNode* node) noexcept
{
    *node = KnihaNode{};
    node->Next = free_;
    free_ = node;
}

void NodePool::Clear() noexcept
{
    free_ = nullptr;
    blocks_.clear();
    usedInLastBlock_ = BlockSize;
}

} // namespace knihy::index
