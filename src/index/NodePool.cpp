// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodePool.h"

namespace knihy::index {

KnihaNode* NodePool::New()
{
    if (usedInLastBlock_ == BlockSize) {
        blocks_.push_back(std::make_unique<KnihaNode[]>(BlockSize));
        usedInLastBlock_ = 0;
    }
    return &blocks_.back()[usedInLastBlock_++];
}

void NodePool::Clear() noexcept
{
    blocks_.clear();
    usedInLastBlock_ = BlockSize;
}

} // namespace knihy::index
