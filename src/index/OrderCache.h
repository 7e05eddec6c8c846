// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyArena.h"
#include "LocaleCollator.h"
#include "SortColumn.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace knihy::index {

// The start-up order of a catalogue, kept from an earlier start in a file of
// the program's own (one per catalogue file, in a folder such as the user's
// cache folder) so that a start on the same unchanged catalogue sorts
// nothing. The order depends only on the catalogue's bytes, the collation
// and the sort column; the file holds these (and the program's version and
// the catalogue's time of writing, see Stamp), then the record offsets in
// order and which of them sort equal to the one before (one bit each,
// see RecordIndex::Ties), the other offsets the walk's path stops at, then a
// checksum of its own bytes, and nothing of the books. A kept order stands
// for the walk through the records too: with the offsets it passes, it
// holds the walk's whole path through those bytes, which a start checks step
// by step as it checksums them (CatalogueFile::StepAt), so that a start that
// finds its stamp walks nothing, and an order that leaves a book out or
// lists one twice is refused. (The program's version is in the stamp, so
// that a version that lists records otherwise never takes another's order.)
//
// The file is only ever an acceleration: a missing, damaged, foreign or
// stale one is ignored, one that cannot be written is not written, and
// nothing of it is ever reported.
class OrderCache final
{
public:
    // What an order is tied to. Two stamps that are equal name the same
    // bytes sorted the same way.
    struct Stamp
    {
        std::string program;
        std::string locale;
        std::string collation;
        std::int32_t column = 0;
        std::uint64_t device = 0;
        std::uint64_t file = 0;
        std::uint64_t size = 0;
        // When the file was last written, as the file system tells it. Not
        // what the order rests on (the checksum is), but a file written since
        // is taken for changed without reading its bytes first.
        std::int64_t written = 0;
        std::uint64_t checksum = 0;
        // The catalogue's path as a checksum: it names the catalogue's order
        // file, not its bytes, so that a file put in the catalogue's place
        // replaces its order file rather than adding one.
        std::uint64_t place = 0;

        bool operator==(const Stamp&) const = default;
    };

    explicit OrderCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Whether there is a folder to keep orders in.
    bool IsOn() const noexcept { return !folder_.empty(); }

    // The stamp of the catalogue at `path` as it is now, sorted by `column`
    // under `collator`: its identity, its size and a checksum of all its
    // bytes (which takes one read of the file, on at most `threads` threads,
    // the calling one included). Empty when the file cannot be identified or
    // read whole.
    static std::optional<Stamp> StampOf(const std::string& path,
                                        const platform::LocaleCollator& collator, SortColumn column,
                                        unsigned threads = 4);
    // The same stamp without reading the file: everything but the checksum,
    // which is left 0.
    static std::optional<Stamp>
    Identify(const std::string& path, const platform::LocaleCollator& collator, SortColumn column);
    // What a check is shown of each piece of the file as the checksum reads
    // it: the piece's first byte's offset, the bytes from there on, the size
    // of the piece and how many of the bytes are there (the piece and up to
    // CatalogueFile::BufferSize bytes after it, as far as the file goes).
    // It may be called on several threads at once, for different pieces.
    using PieceCheck = std::function<bool(std::uint64_t from, const unsigned char* bytes,
                                          std::size_t size, std::size_t available)>;
    // Sets the checksum of `stamp` (made by Identify for `path`) from the
    // file's bytes as they are now. False when they cannot all be read.
    // `check`, when given, is shown every piece, and `passed` (when given)
    // tells whether it accepted them all.
    static bool TakeChecksum(const std::string& path, Stamp& stamp, unsigned threads = 4,
                             const PieceCheck& check = {}, bool* passed = nullptr);

    // An order as a file keeps it: the stamp it was kept for, the offsets in
    // order and in increasing order, the marks of ties (or none), and the
    // other offsets of the walk's path, in increasing order. Its
    // memory is mapped for it and given back whole with it, so that none
    // of it stays with the allocator.
    struct Kept
    {
        using Offsets = std::vector<std::uint32_t, KeyArena::Allocator<std::uint32_t>>;

        Stamp stamp;
        std::unique_ptr<KeyArena> arena = std::make_unique<KeyArena>();
        Offsets order{KeyArena::Allocator<std::uint32_t>(arena.get())};
        Offsets sorted{KeyArena::Allocator<std::uint32_t>(arena.get())};
        std::vector<bool> ties;
        Offsets passed{KeyArena::Allocator<std::uint32_t>(arena.get())};
    };

    // The order kept for a catalogue of `stamp` in all but the checksum,
    // whole and undamaged, for a start that has not walked the file: the
    // caller compares the kept stamp's checksum with the file's. The order
    // must be offsets of records that could all lie in a catalogue of the
    // stamp's size, at most once each, none closer to the next than the
    // shortest record, and the passed offsets increasing, inside the file;
    // whether together they are the walk's path, each order's offset a book
    // and each passed one not, is the caller's to check in the file's bytes
    // (see TakeChecksum, CatalogueFile::StepAt).
    std::optional<Kept> ReadKept(const Stamp& stamp) const;

    // Keeps `order` for `stamp`, in place of any order kept for the same
    // catalogue file. The file is written under a temporary name, made
    // durable and only then renamed, so that a crash leaves the old file or
    // the new one, and a torn temporary one is never read. False when it
    // could not be written; nothing is left behind then. `ties` are kept
    // with the order when they hold one mark per offset; `passed` are the
    // other offsets the walk stopped at (CatalogueFile::Scan), in increasing
    // order, without which the order is never taken. Once it is written,
    // the orders kept for other files at the same path are deleted, and so
    // are the temporary files of writes cut short (OutputFile's leftovers).
    bool Write(const Stamp& stamp, const std::vector<std::uint32_t>& order,
               const std::vector<bool>& ties = {},
               const std::vector<std::uint32_t>& passed = {}) const;

    // The file the order of a catalogue of `stamp`'s path and identity is
    // kept in.
    std::filesystem::path FileFor(const Stamp& stamp) const;

private:
    void RemoveOthers(const Stamp& stamp) const;

    std::filesystem::path folder_;
};

} // namespace knihy::index
