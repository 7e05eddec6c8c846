// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppendResult.h"
#include "File.h"
#include "FileMapping.h"
#include "Kniha.h"
#include "OpenStatus.h"
#include "PathEnd.h"
#include "RecordStatus.h"
#include "RecordView.h"
#include "RemovedRecord.h"
#include "StatusWriteResult.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace knihy::catalogue {

// The catalogue's data file: the header "KNIHY", then the book records back to
// back, each a 32-bit little-endian length word followed by that many payload
// bytes. Records are only ever appended; afterwards only their status byte
// changes, when a book is deleted, replaced or brought back. The file stays
// open and locked for the object's life, so a second copy of the program
// cannot write to it.
//
// A record holds a book only when it was written whole: its length lies in
// FixedPayload to MaxPayload, its status byte is 0 and its fields fill the
// payload exactly. Any other record is walked over and never listed.
//
// Books appended together (AppendRecords) follow a batch marker, a record of
// MarkerPayload bytes: while it is pending, the records from it to the end of
// its span (to the end of the file when the span is not known or reaches past
// it) are walked over as always but not listed; setting its status byte to
// committed, one synced byte, makes the whole batch listed at once.
class CatalogueFile final
{
public:
    static constexpr const char* DefaultName = "Knihy.dtb";
    static constexpr std::array<char, 5> Header = {'K', 'N', 'I', 'H', 'Y'};
    static constexpr std::uint32_t HeaderSize = 5;
    // One record, length word included, is built and read in a buffer of this size.
    static constexpr std::uint32_t BufferSize = 512;
    // The largest payload a record is written with.
    static constexpr std::uint32_t MaxPayload = BufferSize - 4;
    // The payload bytes besides the five texts: status byte, five text
    // terminators, three 32-bit numbers and two code bytes.
    static constexpr std::uint32_t FixedPayload = 20;
    // A batch marker's payload (RecordCodec::EncodeMarker): shorter than any
    // book's, so that no version of the program takes it for a book.
    static constexpr std::uint32_t MarkerPayload = 14;

    CatalogueFile() = default;
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;

    // Opens the file at `path`, or creates it with its header, and checks the
    // header of an existing one. A file that exists but may not be written
    // (platform::File::RefusalOf: a read-only file, a CD) is opened as
    // OpenReadOnly opens it, and is ReadOnly when its header is right; a lock
    // held by another copy of the program is OpenFailed.
    OpenStatus Open(const std::string& path = DefaultName);
    // Opens an existing file for reading only and takes no lock, so the file
    // can be read while the program holds it; it is never created or written
    // (appends fail). A file of 0 bytes is an empty catalogue. On a failure
    // `error` holds the system's reason, when there is one.
    OpenStatus OpenReadOnly(const std::string& path, std::error_code& error);
    bool IsOpen() const noexcept { return file_.IsOpen(); }
    std::uint64_t Size() const noexcept { return size_; }
    // The path the file was opened by.
    const std::string& Path() const noexcept { return path_; }
    // Why an Open gave ReadOnly; None after any other open.
    platform::WriteRefusal Refusal() const noexcept { return refusal_; }

    // Follows the records in file order, from the first one after the header,
    // each length word leading to the next record, until the end of the file,
    // and visits the offset of every record that holds a book. Damaged records
    // (a length that cannot hold a book, a status byte other than 0, fields
    // that do not fill the payload, a record cut short by the end of the file)
    // are walked over without a visit. A length word that would not move
    // forward (a negative one) ends the scan, so the scan always ends; a run
    // of zero bytes is crossed at once, holes of a sparse file unread. Books
    // inside a pending batch are not visited; a batch marker met inside one
    // counts for nothing.
    // `passed`, when given, is told every other offset the path stops at
    // (a record not listed, a batch marker, a run of zeros), so that the
    // path can be checked step by step later without a walk (StepAt).
    void Scan(const std::function<void(std::uint32_t)>& visit,
              const std::function<void(std::uint32_t)>& passed = {}) const;

    // One step of Scan's path, told from the bytes at its `position` alone
    // (`available` of them, up to BufferSize or the end of the file when
    // there are fewer), in a file of `size` bytes: whether the path ends
    // there, or lists a book there, or passes on; and where it goes next.
    // Unknown when the bytes at hand cannot tell (a run of zeros longer
    // than they are). A book is told as one even where a pending batch hides
    // it: a pending batch's marker tells how far it hides, and which marker
    // counts only the whole path knows.
    struct PathStep
    {
        enum class Kind
        {
            End,
            Book,
            Passed,
            Unknown
        };
        Kind kind = Kind::Unknown;
        std::uint64_t next = 0;
        // For a pending batch's marker, the end of the records it hides; 0
        // for any other step.
        std::uint64_t hidesUntil = 0;
    };
    static PathStep StepAt(const unsigned char* bytes, std::size_t available,
                           std::uint64_t position, std::uint64_t size) noexcept;

    // Whether the bytes at the start of a record, `available` of them, hold
    // a whole record with a live book: a length a book is written with, the
    // payload inside the bytes, status 0 and fields that fill it. Scan lists
    // such a record when its path leads there.
    static bool HoldsABook(const unsigned char* record, std::size_t available) noexcept;

    // Follows the same path as Scan and visits every whole record that holds
    // a book but is not listed, deleted or replaced, with its status: the
    // books that can be brought back. Walks the whole file; meant to be asked
    // for when they are to be shown, not at start-up.
    void ScanRemoved(const std::function<void(std::uint32_t, RecordStatus)>& visit) const;

    // Decodes the record at `offset` into `target` and returns `offset`. A
    // record whose status byte is not 0, or that cannot be decoded from the
    // bytes the file holds (a damaged one), gives 0 and leaves `target` as it
    // was. Never reads outside the record's bytes. Bytes that another program
    // cut from the file read as zeros, that is as a damaged record.
    std::uint32_t ReadRecord(Kniha& target, std::uint32_t offset)
    {
        return ReadRecordAs(target, offset, RecordStatus::Live);
    }
    // The same for a record whose status byte is `status`: reads a deleted or
    // replaced book, and declines every other record.
    std::uint32_t ReadRecordAs(Kniha& target, std::uint32_t offset, RecordStatus status);

    // Decodes the record at `offset` as ReadRecord does, but copies nothing:
    // `out` gets views into the file's bytes. False, with `out` as it was, for
    // exactly the records ReadRecord declines or cannot decode. Changes no
    // state and counts no read, so several threads may view records at once;
    // they count their reads themselves and hand them to CountReads.
    bool ViewRecord(std::uint32_t offset, RecordView& out) const noexcept
    {
        return ViewRecordAs(offset, RecordStatus::Live, out);
    }
    bool ViewRecordAs(std::uint32_t offset, RecordStatus status, RecordView& out) const noexcept;

    // Adds reads made through ViewRecord to ReadCount.
    void CountReads(std::uint64_t reads) noexcept { reads_ += reads; }

    // Appends `book` as a new record and returns its offset. The record is on
    // the disk when this reports Ok; on any failure the file is cut back to its
    // size before the call. A record that an interrupted write left incomplete
    // at the end of the file is first completed up to its declared length
    // (0xFF bytes, so that it can never hold a book), so the scan finds the new
    // record after it; a pending batch whose span does not end before the new
    // record gets the span up to it, written with the record and synced by
    // the same sync, so that the record is not taken into it. Nothing is written, and FileChanged
    // is returned, when the path no longer names the open file or the file's size is not the one
    // this object left, or when some of its bytes vanished under a read.
    AppendResult AppendRecord(const Kniha& book);

    // Whether the record at `offset`, read from the file itself, is a whole
    // record on which a status can be written: the file is still the one
    // opened and as this object left it (else FileChanged), and the record
    // has a length a record is written with, lies inside the file, has the
    // status byte `status`, fields that fill its payload exactly, and holds
    // `book` as ReadRecordAs would read it (else NotFound). Writes nothing.
    StatusWriteStatus CheckRecord(std::uint32_t offset, RecordStatus status,
                                  const Kniha& book) const;

    // Sets the status byte of the record at `offset` from `from` to `to`:
    // after CheckRecord(offset, from, book) accepts it, one byte is written
    // at offset + 4 and synced. If the write or the sync fails, `from` is
    // written back and synced, and the byte is read back from the file, so
    // that `held` tells what the file holds. Never writes through the view.
    StatusWriteResult WriteStatus(std::uint32_t offset, const Kniha& book, RecordStatus from,
                                  RecordStatus to);
    // Appends `count` books in one go, in order: `fill` puts book i into the
    // record it is handed, and `offsets` gets the offset of each. All or
    // nothing, even when the process or the machine stops in the middle: a
    // pending batch marker is written and synced, then the records one after
    // another, then the marker's span, synced, and only then the marker's
    // status byte is set to committed and synced. Until that byte is on the
    // disk no start lists any of the books. On any failure the program sees
    // (a book that does not fit a record, a failed write or sync, a changed
    // file) the file is cut back to its size before the call, `offsets` is
    // left as it was, and `failed` (when given) names the book that did not
    // fit. `progress`, when given, hears how many
    // books have been written, now and then. No books is Ok, with offset 0.
    AppendResult AppendRecords(std::size_t count,
                               const std::function<void(std::size_t, Kniha&)>& fill,
                               std::vector<std::uint32_t>& offsets,
                               const std::function<void(std::size_t)>& progress = {},
                               std::size_t* failed = nullptr);

    // Hands the file's bytes, from its header up to the size this object
    // knows (what it read at the open and has appended since), to `write`
    // in blocks, in order: a consistent copy of the catalogue while no append
    // runs, even while other programs append nothing but read. Stops at the
    // first error of `write` and returns it, or the read's error; an error
    // too when the file is shorter than this object knows (it was cut).
    std::error_code CopyTo(const std::function<std::error_code(std::string_view)>& write) const;

    // False when the file ends in a record whose length word no scan could
    // get past (negative, or longer than any record this program writes);
    // then no book can be added without being lost to the next start.
    bool AcceptsAppends() const { return End().appendable; }

    // A hint that the record at `offset` will be read soon: starts fetching
    // its bytes into the processor's caches without waiting for them. Reads
    // nothing, counts no read and changes nothing; any offset may be given.
    void Prefetch(std::uint32_t offset) const noexcept;

    // How many records ReadRecord has been asked for since the file was
    // opened: lets tests and benchmarks count the reads of a sort or search.
    std::uint64_t ReadCount() const noexcept { return reads_; }

private:
    // Follows the scan's path from the first record, handing each offset to
    // `visit` when one is given, and tells where the path ends.
    // `visit` is called with the offset, payload and length of every record
    // whose length may hold a book; null walks without reading payloads.
    // `pass`, when given, is called with every other offset the path stops
    // at: a record hidden by a pending batch, a marker, a length that holds
    // no book, a run of zeros.
    template <typename Visit, typename Pass = std::nullptr_t>
    PathEnd Walk(const Visit& visit, const Pass& pass = nullptr) const;
    // The path's end, walked once, when an append first needs it.
    const PathEnd& End() const;
    // Lets go of the file's view and what was learned of the file.
    void Forget() noexcept;
    // Checks the header of the open file, `size` bytes long (negative when
    // that is not known), and maps the file. On a failure the file is
    // closed, and `error` says why when a system call failed.
    OpenStatus TakeExisting(std::int64_t size, std::error_code& error);
    // Maps the file's first size_ bytes; closes the file when it cannot.
    OpenStatus Map(std::error_code& error);
    bool Readable(std::uint64_t offset, std::uint64_t count) const noexcept;
    std::uint32_t LengthWordAt(std::uint64_t offset) const noexcept;
    // True while the file is still the one this object opened, as it left it.
    bool Unchanged() const noexcept;

    platform::File file_;
    std::string path_;
    platform::FileMapping view_;
    std::uint64_t size_ = 0;
    mutable std::optional<PathEnd> end_;
    std::uint64_t reads_ = 0;
    platform::WriteRefusal refusal_ = platform::WriteRefusal::None;
};

} // namespace knihy::catalogue
