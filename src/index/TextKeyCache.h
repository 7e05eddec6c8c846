// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyArena.h"
#include "LocaleCollator.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace knihy::index {

// The collator keys of the texts one thread of a sort has met: a catalogue
// holds the same author, title or publisher many times, and copying a key
// made once costs far less than making it again. Each text met is kept once,
// its bytes and its key side by side in pieces of memory that never move, so
// that a key's address holds as long as the cache and a text looked up again
// is compared with a copy close to the others rather than with the file.
// Past a bound the cache takes no more texts through Append, and the further
// ones are made by the collator each time. The cache's memory comes from
// `arena` when it is given (see KeyArena), and is dropped with the cache
// otherwise.
class TextKeyCache final
{
public:
    explicit TextKeyCache(platform::LocaleCollator& collator, KeyArena* arena = nullptr)
        : collator_(collator), arena_(arena), slots_(KeyArena::Allocator<Slot>(arena)),
          stored_(KeyArena::Allocator<Stored>(arena))
    {}

    // Appends the key of `text` to `out`: the very bytes
    // LocaleCollator::AppendSortKey appends.
    void Append(std::string_view text, std::vector<unsigned char>& out);

    // The number of `text` among the texts kept here, counting from 0 in the
    // order they were first met; a new text is kept, its key made in
    // `scratch` (which is left as it was). Texts kept through Number are
    // kept past MostTexts: each must be found again.
    std::uint32_t Number(std::string_view text, std::vector<unsigned char>& scratch);
    // How many texts are kept, and the key of the one numbered `number`,
    // which stays where it is as long as the cache.
    std::uint32_t Kept() const noexcept { return static_cast<std::uint32_t>(stored_.size()); }
    const unsigned char* KeyOf(std::uint32_t number, std::uint32_t& size) const noexcept
    {
        size = stored_[number].size;
        return stored_[number].key;
    }

    // Drops every text and key, and the memory they took.
    void Clear() noexcept;

    // The most texts Append keeps.
    static constexpr std::size_t MostTexts = std::size_t{1} << 20;
    // The texts and keys are kept in pieces of this size (or of one text
    // and its key, when they need more).
    static constexpr std::size_t PieceSize = std::size_t{256} << 10;

private:
    struct Slot
    {
        std::string_view text;
        std::uint64_t hash = 0;
        std::uint32_t number = 0;
        bool used = false;
    };
    struct Stored
    {
        const unsigned char* key = nullptr;
        std::uint32_t size = 0;
    };

    // The slot of `text`, or the empty one it would take.
    Slot& Find(std::string_view text, std::uint64_t hash);
    // Keeps a copy of `text` and its key in its empty `slot`.
    void Keep(Slot& slot, std::string_view text, std::uint64_t hash, const unsigned char* key,
              std::size_t size);
    // Room for `size` bytes that stays put.
    unsigned char* Room(std::size_t size);
    void Grow();

    platform::LocaleCollator& collator_;
    KeyArena* arena_;
    std::vector<Slot, KeyArena::Allocator<Slot>> slots_;
    std::vector<Stored, KeyArena::Allocator<Stored>> stored_;
    // The pieces taken from the heap (none when there is an arena), and the
    // room left in the last piece.
    std::vector<std::unique_ptr<unsigned char[]>> pieces_;
    unsigned char* free_ = nullptr;
    std::size_t left_ = 0;
};

} // namespace knihy::index
