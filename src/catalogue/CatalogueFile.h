// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kniha.h"
#include "platform/File.h"
#include "platform/FileMapping.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace knihy::catalogue {

// How opening the data file ended.
enum class OpenStatus
{
    Ok,
    OpenFailed, // the file could not be opened, created or locked
    BadHeader   // the file does not start with the header, or cannot be read
};

// How an append ended. Every status but Ok leaves the file as it was.
enum class AppendStatus
{
    Ok,
    NotOpen,
    TooLarge,     // the texts do not fit one record
    InvalidText,  // a text holds a 0 byte, which ends texts in the file
    DamagedTail,  // the file ends in a record no later scan could get past
    FileTooLarge, // the record would lie beyond the reach of 32-bit offsets
    WriteFailed,  // the write failed or stopped short (a full disk, an I/O error)
    SyncFailed,   // the record could not be made durable
    FileChanged   // another program replaced, deleted, grew or cut the file
};

struct AppendResult
{
    AppendStatus status = AppendStatus::NotOpen;
    std::uint32_t offset = 0;

    bool Ok() const noexcept { return status == AppendStatus::Ok; }
};

// One record's fields as views into the mapped data file, for readers that
// only look at a few of them and must not copy (the sort). The views stay
// valid while the file is open and nothing is appended.
struct RecordView
{
    std::string_view autor;
    std::string_view nazov;
    std::string_view vydavatel;
    std::string_view kluce;
    std::string_view anotacia;
    std::int32_t rok = 0;
    std::int32_t strany = 0;
    std::int32_t cena = 0;
    std::int8_t oblast = 0;
    std::int8_t podoblast = 0;
};

// The catalogue's data file: the header "KNIHY", then the book records back to
// back, each a 32-bit little-endian length word followed by that many payload
// bytes. Records are only ever appended. The file stays open and locked for
// the object's life, so a second copy of the program cannot write to it.
//
// A record holds a book only when it was written whole: its length lies in
// FixedPayload to MaxPayload, its status byte is 0 and its fields fill the
// payload exactly. Any other record is walked over and never listed.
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

    CatalogueFile() = default;
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;

    // Opens the file at `path`, or creates it with its header, and checks the
    // header of an existing one.
    OpenStatus Open(const std::string& path = DefaultName);
    // Opens an existing file for reading only and takes no lock, so the file
    // can be read while the program holds it; it is never created or written
    // (appends fail). A file of 0 bytes is an empty catalogue. On a failure
    // `error` holds the system's reason, when there is one.
    OpenStatus OpenReadOnly(const std::string& path, std::error_code& error);
    bool IsOpen() const noexcept { return file_.IsOpen(); }
    std::uint64_t Size() const noexcept { return size_; }

    // Follows the records in file order, from the first one after the header,
    // each length word leading to the next record, until the end of the file,
    // and visits the offset of every record that holds a book. Damaged records
    // (a length that cannot hold a book, a status byte other than 0, fields
    // that do not fill the payload, a record cut short by the end of the file)
    // are walked over without a visit. A length word that would not move
    // forward (a negative one) ends the scan, so the scan always ends; a run
    // of zero bytes is crossed at once, holes of a sparse file unread.
    void Scan(const std::function<void(std::uint32_t)>& visit) const;

    // Decodes the record at `offset` into `target` and returns `offset`. A
    // record whose status byte is not 0, or that cannot be decoded from the
    // bytes the file holds (a damaged one), gives 0 and leaves `target` as it
    // was. Never reads outside the record's bytes. Bytes that another program
    // cut from the file read as zeros, that is as a damaged record.
    std::uint32_t ReadRecord(Kniha& target, std::uint32_t offset);

    // Decodes the record at `offset` as ReadRecord does, but copies nothing:
    // `out` gets views into the file's bytes. False, with `out` as it was, for
    // exactly the records ReadRecord declines or cannot decode. Changes no
    // state and counts no read, so several threads may view records at once;
    // they count their reads themselves and hand them to CountReads.
    bool ViewRecord(std::uint32_t offset, RecordView& out) const noexcept;

    // Adds reads made through ViewRecord to ReadCount.
    void CountReads(std::uint64_t reads) noexcept { reads_ += reads; }

    // Appends `book` as a new record and returns its offset. The record is on
    // the disk when this reports Ok; on any failure the file is cut back to its
    // size before the call. A record that an interrupted write left incomplete
    // at the end of the file is first completed up to its declared length
    // (0xFF bytes, so that it can never hold a book), so the scan finds the new
    // record after it. Nothing is written, and FileChanged is returned, when
    // the path no longer names the open file or the file's size is not the
    // one this object left, or when some of its bytes vanished under a read.
    AppendResult AppendRecord(const Kniha& book);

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
    // Where the scan's path through the records ends: the offset the next
    // record goes to, and whether a record put there would be found again.
    struct PathEnd
    {
        std::uint64_t appendAt = 0;
        bool appendable = false;
        // Where the incomplete last record starts, when appendAt is past the end.
        std::uint64_t tail = 0;
    };

    // Follows the scan's path from the first record, handing each offset to
    // `visit` when one is given, and tells where the path ends.
    PathEnd Walk(const std::function<void(std::uint32_t)>* visit) const;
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
};

} // namespace knihy::catalogue
