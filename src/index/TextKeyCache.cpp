// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextKeyCache.h"

#include "ByteChecksum.h"

#include <cstring>

namespace knihy::index {

namespace {

// Keeps each distinct text with its collator key, found again through an open-addressed hash
// table. A lookup hashes the text and probes for its slot; a hit leads by the slot's number to the
// key in stored_, and a miss has the collator make the key, which Keep copies into a piece of
// memory. The vectors may move their elements as they grow, but the bytes in the pieces stay put,
// so the views and key pointers hold until Clear.
std::uint64_t HashOf(std::string_view text) noexcept
{
    return ByteChecksum::Of(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

} // namespace

void TextKeyCache::Clear() noexcept
{
    // Swapping with an empty vector gives up the capacity, which clear() would keep. The temporary
    // takes the same allocator so that the two may be swapped.
    std::vector<Slot, KeyArena::Allocator<Slot>>(slots_.get_allocator()).swap(slots_);
    std::vector<Stored, KeyArena::Allocator<Stored>>(stored_.get_allocator()).swap(stored_);
    std::vector<std::unique_ptr<unsigned char[]>>().swap(pieces_);
    free_ = nullptr;
    left_ = 0;
}

unsigned char* TextKeyCache::Room(std::size_t size)
{
    if (size > left_) {
        // The rest of the previous piece is left unused. A request above PieceSize gets a piece of
        // exactly its size, which it fills at once.
        const std::size_t piece = size > PieceSize ? size : PieceSize;
        if (arena_ != nullptr) {
            free_ = static_cast<unsigned char*>(arena_->Take(piece, 1));
        } else {
            pieces_.push_back(std::make_unique_for_overwrite<unsigned char[]>(piece));
            free_ = pieces_.back().get();
        }
        left_ = piece;
    }
    unsigned char* room = free_;
    free_ += size;
    left_ -= size;
    return room;
}

TextKeyCache::Slot& TextKeyCache::Find(std::string_view text, std::uint64_t hash)
{
    if (slots_.empty())
        slots_.resize(4096);
    // The table starts at 4096 slots and doubles, so its size is a power of two and the mask works
    // as a modulo.
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    // Comparing the hashes first avoids most text comparisons. The probe ends because Keep leaves
    // at least half the slots empty.
    while (slots_[at].used && !(slots_[at].hash == hash && slots_[at].text == text))
        at = (at + 1) & mask;
    return slots_[at];
}

void TextKeyCache::Keep(Slot& slot, std::string_view text, std::uint64_t hash,
                        const unsigned char* key, std::size_t size)
{
    unsigned char* room = Room(text.size() + size);
    if (!text.empty())
        std::memcpy(room, text.data(), text.size());
    std::memcpy(room + text.size(), key, size);
    stored_.push_back({room + text.size(), static_cast<std::uint32_t>(size)});
    // The slot views the copy, not the caller's bytes, which need not outlive the call.
    slot.text = std::string_view(reinterpret_cast<const char*>(room), text.size());
    slot.hash = hash;
    slot.number = static_cast<std::uint32_t>(stored_.size() - 1);
    slot.used = true;
    // At most half the slots used, so that a search meets an empty one soon.
    if (stored_.size() * 2 > slots_.size())
        Grow();
}

void TextKeyCache::Append(std::string_view text, std::vector<unsigned char>& out)
{
    const std::uint64_t hash = HashOf(text);
    Slot& slot = Find(text, hash);
    if (slot.used) {
        const Stored& key = stored_[slot.number];
        out.insert(out.end(), key.key, key.key + key.size);
        return;
    }
    const std::size_t start = out.size();
    collator_.AppendSortKey(text, out);
    // Past the bound the slot simply stays empty; the key is already in `out`.
    if (stored_.size() < MostTexts)
        Keep(slot, text, hash, out.data() + start, out.size() - start);
}

std::uint32_t TextKeyCache::Number(std::string_view text, std::vector<unsigned char>& scratch)
{
    const std::uint64_t hash = HashOf(text);
    Slot& slot = Find(text, hash);
    if (slot.used)
        return slot.number;
    const std::size_t start = scratch.size();
    collator_.AppendSortKey(text, scratch);
    Keep(slot, text, hash, scratch.data() + start, scratch.size() - start);
    scratch.resize(start);
    // Keep may have called Grow, which replaces the table and leaves `slot` dangling, so the
    // number comes from stored_.
    return static_cast<std::uint32_t>(stored_.size() - 1);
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
        // A slot's place depends on the mask, so each is probed anew from its saved hash; the
        // texts are distinct and need no comparing.
        std::size_t at = static_cast<std::size_t>(slot.hash) & mask;
        while (slots_[at].used)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

} // namespace knihy::index
