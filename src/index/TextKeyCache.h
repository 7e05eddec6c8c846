// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyArena.h"
#include "LocaleCollator.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace knihy::index {

// The collator keys of the texts one thread of a sort has met: a catalogue
// holds the same author, title or publisher many times, and copying a key
// made once costs far less than making it again. The texts are views into
// the file's bytes, which must stay as they are while the cache is used;
// one sort's cache is dropped with it. Past a bound the cache takes no more
// texts and the further ones are made by the collator each time. The cache's
// memory comes from `arena` when it is given (see KeyArena).
class TextKeyCache final
{
public:
    explicit TextKeyCache(platform::LocaleCollator& collator, KeyArena* arena = nullptr)
        : collator_(collator), slots_(KeyArena::Allocator<Slot>(arena)),
          keys_(KeyArena::Allocator<unsigned char>(arena))
    {}

    // Appends the key of `text` to `out`: the very bytes
    // LocaleCollator::AppendSortKey appends.
    void Append(std::string_view text, std::vector<unsigned char>& out);

    // Drops every text and key, and the memory they took.
    void Clear() noexcept
    {
        std::vector<Slot, KeyArena::Allocator<Slot>>(slots_.get_allocator()).swap(slots_);
        std::vector<unsigned char, KeyArena::Allocator<unsigned char>>(keys_.get_allocator())
            .swap(keys_);
        texts_ = 0;
    }

    // The most texts a cache keeps.
    static constexpr std::size_t MostTexts = std::size_t{1} << 20;

private:
    struct Slot
    {
        std::string_view text;
        std::uint64_t hash = 0;
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        bool used = false;
    };

    void Grow();

    platform::LocaleCollator& collator_;
    std::vector<Slot, KeyArena::Allocator<Slot>> slots_;
    std::vector<unsigned char, KeyArena::Allocator<unsigned char>> keys_;
    std::size_t texts_ = 0;
};

} // namespace knihy::index
