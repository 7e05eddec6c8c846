// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextKeyCache.h"

#include "ByteChecksum.h"

namespace knihy::index {

void TextKeyCache::Append(std::string_view text, std::vector<unsigned char>& out)
{
    if (slots_.empty())
        slots_.resize(4096);
    const std::uint64_t hash =
        ByteChecksum::Of(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (slots_[at].used) {
        const Slot& slot = slots_[at];
        if (slot.hash == hash && slot.text == text) {
            out.insert(out.end(), keys_.begin() + slot.start,
                       keys_.begin() + slot.start + slot.size);
            return;
        }
        at = (at + 1) & mask;
    }
    const std::size_t start = out.size();
    collator_.AppendSortKey(text, out);
    if (texts_ >= MostTexts || keys_.size() + (out.size() - start) > UINT32_MAX)
        return;
    Slot& slot = slots_[at];
    slot.text = text;
    slot.hash = hash;
    slot.start = static_cast<std::uint32_t>(keys_.size());
    slot.size = static_cast<std::uint32_t>(out.size() - start);
    slot.used = true;
    keys_.insert(keys_.end(), out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    // At most half the slots used, so that a search meets an empty one soon.
    if (++texts_ * 2 > slots_.size())
        Grow();
}

void TextKeyCache::Grow()
{
    std::vector<Slot, KeyArena::Allocator<Slot>> old(slots_.size() * 2, Slot{},
                                                     slots_.get_allocator());
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used)
            continue;
        std::size_t at = static_cast<std::size_t>(slot.hash) & mask;
        while (slots_[at].used)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

} // namespace knihy::index
