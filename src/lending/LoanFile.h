// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"
#include "LoanEvent.h"
#include "LoanStatus.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace knihy::lending {

// The loans file: a header, then events back to back (EventCodec), only
// ever appended. Besides appends, only one kind of change is made in place:
// the personal block of a forgotten borrower's events is overwritten with
// zeros. The file is made with the first event, never before, and stays
// open and locked from then on.
//
// The header is 16 bytes: "VYPOZICK", the format version as u32, and the
// CRC-32 of those twelve bytes.
//
// Events appended together (AppendAll) follow a BatchBegun marker that says
// how many there are and how many bytes they take: they are taken only when
// all of them are there, so a crash in the middle of a large write leaves
// none of them. A batch cut short by the end of the file is a torn tail.
// A batch that lies in the file but whose events do not fill it (damage, or
// pages a power loss never wrote) is not taken either: it counts as damage,
// walked past to the events after it, and is a torn tail when none follows.
class LoanFile final
{
public:
    static constexpr const char* DefaultName = "Vypozicky.dtb";
    static constexpr std::array<char, 8> Magic = {'V', 'Y', 'P', 'O', 'Z', 'I', 'C', 'K'};
    static constexpr std::uint32_t Version = 1;
    static constexpr std::uint32_t HeaderSize = 16;
    // The largest loans file: a larger one is refused before a byte of it
    // is read, and no append grows the file past it. A school of a thousand
    // pupils lending ten thousand books a year writes about 1 MB a year
    // (an event is 24-40 bytes, a borrower's registration at most 512), so
    // this is centuries of lending, while its events still fit in the memory
    // of an ordinary computer; a sparse file of zeros or another program's
    // huge file is not read for minutes.
    static constexpr std::uint64_t MaxSize = std::uint64_t{512} << 20;

    // What Open found besides the events.
    struct Damage
    {
        // Runs of bytes between events that hold no event (a damaged record,
        // zero bytes); events before and after them are read.
        std::uint32_t runs = 0;
        // A header of zeros, or with a wrong check (the events after it are read).
        bool header = false;
        // Bytes an interrupted append left at the end (a batch cut short
        // included), cut off when opened for writing.
        std::uint64_t tail = 0;
    };

    // Where an event with personal texts lies, for erasing them.
    using Visit =
        std::function<void(const LoanEvent& event, std::uint64_t offset, std::uint32_t personal)>;

    LoanFile() = default;
    LoanFile(const LoanFile&) = delete;
    LoanFile& operator=(const LoanFile&) = delete;

    // Opens the file at `path`, locked, and hands every event to `visit` in
    // file order, with its record's offset and the offset of its personal
    // block in the record (0 when none). A missing file is Ok with no
    // events; it is made by the first Append. A torn tail is cut off (and
    // synced). A file this version cannot read is refused and not changed;
    // the events visited before the refusal are to be dropped. A file that
    // may be read but not written (Refusal()) is read as OpenReadOnly reads
    // it; a lock held by another copy of the program is OpenFailed.
    LoanOpenStatus Open(const std::string& path, const Visit& visit);
    // Reads the file as Open does, but without the lock, and never writes it.
    LoanOpenStatus OpenReadOnly(const std::string& path, const Visit& visit);

    bool Exists() const noexcept { return file_.IsOpen(); }
    // True after an Open that was Ok: events may be appended.
    bool Writable() const noexcept { return writable_; }
    // Why an Open that was Ok left the file not Writable(): it or its medium
    // takes no writes. None after any other open.
    platform::WriteRefusal Refusal() const noexcept { return refusal_; }
    const std::string& Path() const noexcept { return path_; }
    std::uint64_t Size() const noexcept { return size_; }
    const Damage& Found() const noexcept { return damage_; }
    // The sequence the next event gets.
    std::uint32_t NextSequence() const noexcept { return next_; }

    // Appends `event` with the next sequence, which it returns in `event`,
    // and syncs it; the file (and its directory) is made first when there is
    // none. On any failure the file is cut back to its size before. `offset`,
    // when given, gets the offset of the event's record.
    LoanStatus Append(LoanEvent& event, std::uint64_t* offset = nullptr);
    // Appends `count` events as Append does one, in one write and one sync,
    // after a batch marker when there is more than one: all of them or, on
    // any failure or a crash, none. `offsets`, when given, gets the offset of
    // each event's record.
    LoanStatus AppendAll(LoanEvent* events, std::size_t count, std::uint64_t* offsets = nullptr);

    // Erases the personal block of the event at `offset`: checks that the
    // file is unchanged and that a whole event of `borrower` with personal
    // texts lies there, overwrites the block with zeros, syncs, and reads it
    // back. A failed write or sync is tried once more. Ok only when both
    // succeeded and the block reads as zeros; else EraseFailed.
    LoanStatus ErasePersonal(std::uint64_t offset, std::uint32_t borrower);
    // Whether the personal block of the event at `offset` still holds any
    // byte other than 0, read from the file; true when it cannot be read.
    bool HoldsPersonal(std::uint64_t offset) const;

    // Hands the file's bytes up to the size this object knows to `write`,
    // in blocks (a backup).
    std::error_code CopyTo(const std::function<std::error_code(std::string_view)>& write) const;

private:
    LoanOpenStatus Take(const Visit& visit, bool writable);
    LoanOpenStatus Walk(const Visit& visit, bool writable);
    std::error_code Create();
    bool Unchanged() const noexcept;
    // The personal block of the event at `offset` (of `borrower`): its
    // offset in the file and size; false when no such event lies there.
    bool PersonalBlock(std::uint64_t offset, std::uint32_t borrower, std::uint64_t& at,
                       std::uint32_t& size) const;

    platform::File file_;
    std::string path_;
    std::uint64_t size_ = 0;
    std::uint32_t next_ = 1;
    bool writable_ = false;
    platform::WriteRefusal refusal_ = platform::WriteRefusal::None;
    Damage damage_;
};

} // namespace knihy::lending
