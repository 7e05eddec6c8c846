// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoanFile.h"

#include "BlockCopy.h"
#include "BlockReader.h"
#include "Crc32.h"
#include "EventCodec.h"
#include "FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace knihy::lending {
namespace {

std::array<unsigned char, LoanFile::HeaderSize> MakeHeader(std::uint32_t version)
{
    std::array<unsigned char, LoanFile::HeaderSize> header = {};
    std::memcpy(header.data(), LoanFile::Magic.data(), LoanFile::Magic.size());
    for (int i = 0; i < 4; ++i)
        header[8 + i] = static_cast<unsigned char>(version >> (8 * i));
    const std::uint32_t crc = Crc32::Of(header.data(), 12);
    for (int i = 0; i < 4; ++i)
        header[12 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return header;
}

bool AllZero(const unsigned char* bytes, std::size_t count) noexcept
{
    return std::all_of(bytes, bytes + count, [](unsigned char byte) { return byte == 0; });
}

// How the file's first bytes read.
enum class HeaderKind
{
    Ours,
    Later,
    Damaged, // zeros, or our magic with a wrong check: the events after it are read
    Torn,    // a file shorter than a header that holds nothing but its start, or zeros
    Foreign
};

// `bytes` are the file's first `count` bytes, all of them when it is shorter
// than a header.
HeaderKind ReadHeader(const unsigned char* bytes, std::size_t count)
{
    const auto ours = MakeHeader(LoanFile::Version);
    if (count < LoanFile::HeaderSize) {
        if (std::equal(bytes, bytes + count, ours.begin()) || AllZero(bytes, count))
            return HeaderKind::Torn;
        return HeaderKind::Foreign;
    }
    if (AllZero(bytes, LoanFile::HeaderSize))
        return HeaderKind::Damaged;
    if (std::memcmp(bytes, LoanFile::Magic.data(), LoanFile::Magic.size()) != 0)
        return HeaderKind::Foreign;
    // Our magic with a damaged version: the events after it still tell
    // whether this program can read them.
    if (Crc32::Of(bytes, 12) != EventCodec::Word(bytes + 12))
        return HeaderKind::Damaged;
    const std::uint32_t version = EventCodec::Word(bytes + 8);
    if (version == LoanFile::Version)
        return HeaderKind::Ours;
    return version > LoanFile::Version ? HeaderKind::Later : HeaderKind::Foreign;
}

// The bytes a record can take, its length word included: the decoder never
// looks further than this past a record's start.
constexpr std::uint64_t Reach = 4 + EventCodec::MaxLength;

// The file as the walk reads it: in blocks, never whole, so that its size
// costs no memory. A record is decoded from the bytes up to Reach after its
// start, which is all the decoder reads, so every outcome is the one the
// whole file would give. A read that fails sets `failed`; the bytes then
// count as no event.
struct Source
{
    catalogue::BlockReader reader;
    std::uint64_t size = 0;
    bool failed = false;
};

EventCodec::Outcome DecodeAt(Source& source, std::uint64_t at, LoanEvent& event,
                             std::uint32_t& length, std::uint32_t& personal, bool strict)
{
    const auto available = static_cast<std::size_t>(std::min(Reach, source.size - at));
    const unsigned char* bytes = source.reader.At(at, available);
    if (bytes == nullptr) {
        source.failed = true;
        return EventCodec::Outcome::Damaged;
    }
    return EventCodec::Decode(bytes, available, event, length, personal, strict);
}

// The offset of the first byte at or after `at` that is not 0, or the
// file's size. Read here rather than by BlockReader::NextNonZero, which
// takes a failed read for the end of the file: zeros found by mistake would
// be cut off as a torn tail.
std::uint64_t NonZeroFrom(Source& source, std::uint64_t at)
{
    constexpr std::uint64_t Step = 4096;
    while (at < source.size) {
        const auto count = static_cast<std::size_t>(std::min(Step, source.size - at));
        const unsigned char* bytes = source.reader.At(at, count);
        if (bytes == nullptr) {
            source.failed = true;
            return source.size;
        }
        const unsigned char* nonZero =
            std::find_if(bytes, bytes + count, [](unsigned char byte) { return byte != 0; });
        if (nonZero != bytes + count)
            return at + static_cast<std::uint64_t>(nonZero - bytes);
        at += count;
    }
    return source.size;
}

// The next offset after `at` (which holds no event) where one can start:
// four zero bytes are a length word of 0, so a run of zeros is passed whole.
std::uint64_t NextStart(Source& source, std::uint64_t at)
{
    const std::uint64_t nonZero = NonZeroFrom(source, at);
    return nonZero >= at + 4 ? nonZero - 3 : at + 1;
}

// Whether a whole event (its personal texts whole or erased) starts in
// bytes [from, to). An erase cut short leaves only zeros and the texts there;
// an event there means the bytes were never one event's texts: an event cut
// short by the end of the file, completed by the events appended after it.
bool HoldsAnEvent(Source& source, std::uint64_t from, std::uint64_t to)
{
    LoanEvent event;
    for (std::uint64_t at = from; at < to; ++at) {
        std::uint32_t length = 0;
        std::uint32_t personal = 0;
        if (DecodeAt(source, at, event, length, personal, true) != EventCodec::Outcome::Damaged)
            return true;
    }
    return false;
}

enum class Batch
{
    Whole,   // all its events, back to back, fill its span: taken together
    Broken,  // it lies in the file, but its events do not fill its span
    Torn,    // cut short by the end of the file
    Later,   // an event in it is of a later version
    Unusable // numbers no batch has: the marker counts as damage
};

// What the batch whose marker `marker` (`length` bytes) lies at `at` is.
Batch CheckBatch(Source& source, std::uint64_t at, std::uint32_t length, const LoanEvent& marker)
{
    const std::uint64_t count = marker.count;
    if (count == 0 || marker.span < count * (4 + EventCodec::MinLength) ||
        marker.span > count * Reach)
        return Batch::Unusable;
    const std::uint64_t first = at + length;
    const std::uint64_t end = first + marker.span;
    if (end > source.size)
        return Batch::Torn;
    std::uint64_t next = first;
    std::uint64_t found = 0;
    LoanEvent event;
    while (next < end && found < count) {
        std::uint32_t size = 0;
        std::uint32_t personal = 0;
        const EventCodec::Outcome outcome = DecodeAt(source, next, event, size, personal, false);
        if (outcome == EventCodec::Outcome::Unknown)
            return Batch::Later;
        if (outcome != EventCodec::Outcome::Ok || event.kind == EventKind::BatchBegun)
            return Batch::Broken;
        next += size;
        ++found;
    }
    return next == end && found == count ? Batch::Whole : Batch::Broken;
}

} // namespace

LoanOpenStatus LoanFile::Open(const std::string& path, const Visit& visit)
{
    file_.Close();
    path_ = path;
    size_ = 0;
    next_ = 1;
    writable_ = false;
    damage_ = {};
    refusal_ = platform::WriteRefusal::None;
    if (!platform::FileIdentity::OfPath(path)) {
        // Nothing lent yet: the file is made with the first event.
        writable_ = true;
        return LoanOpenStatus::Ok;
    }
    if (const std::error_code error = file_.OpenOrCreateLocked(path)) {
        // A file the user may only read, or one on a read-only medium, is
        // read as OpenReadOnly reads it: the loans are there, not Writable().
        refusal_ = platform::File::RefusalOf(error);
        if (refusal_ == platform::WriteRefusal::None || file_.OpenReadOnly(path)) {
            refusal_ = platform::WriteRefusal::None;
            return LoanOpenStatus::OpenFailed;
        }
        return Take(visit, false);
    }
    return Take(visit, true);
}

LoanOpenStatus LoanFile::OpenReadOnly(const std::string& path, const Visit& visit)
{
    file_.Close();
    path_ = path;
    size_ = 0;
    next_ = 1;
    writable_ = false;
    damage_ = {};
    refusal_ = platform::WriteRefusal::None;
    if (!platform::FileIdentity::OfPath(path))
        return LoanOpenStatus::Ok;
    if (file_.OpenReadOnly(path) != std::error_code{})
        return LoanOpenStatus::OpenFailed;
    return Take(visit, false);
}

LoanOpenStatus LoanFile::Take(const Visit& visit, bool writable)
{
    // What the visits keep may not fit in memory: the file is not left
    // open and locked behind the exception.
    try {
        return Walk(visit, writable);
    } catch (...) {
        file_.Close();
        size_ = 0;
        writable_ = false;
        throw;
    }
}

LoanOpenStatus LoanFile::Walk(const Visit& visit, bool writable)
{
    const std::int64_t fileSize = file_.Size();
    if (fileSize < 0) {
        file_.Close();
        return LoanOpenStatus::OpenFailed;
    }
    // Refused before a byte is read: a sparse file of zeros would otherwise
    // be walked for hours, and no loans file grows that large.
    if (static_cast<std::uint64_t>(fileSize) > MaxSize) {
        file_.Close();
        return LoanOpenStatus::TooLarge;
    }
    Source source{catalogue::BlockReader(file_, static_cast<std::uint64_t>(fileSize)),
                  static_cast<std::uint64_t>(fileSize)};
    const auto headed = static_cast<std::size_t>(std::min<std::uint64_t>(HeaderSize, source.size));
    const unsigned char* start = source.reader.At(0, headed);
    if (start == nullptr) {
        file_.Close();
        return LoanOpenStatus::OpenFailed;
    }
    const HeaderKind header = ReadHeader(start, headed);
    const bool zeroHeader = header == HeaderKind::Damaged && AllZero(start, headed);
    if (header == HeaderKind::Foreign || header == HeaderKind::Later) {
        file_.Close();
        return header == HeaderKind::Later ? LoanOpenStatus::LaterVersion
                                           : LoanOpenStatus::NotLoans;
    }
    damage_.header = header == HeaderKind::Damaged;

    // Events are visited as they are read; a later program's event found
    // after some of them refuses the file, and the caller drops what it heard.
    std::uint64_t end = header == HeaderKind::Torn ? 0 : HeaderSize;
    std::uint64_t position = end;
    bool inRun = false;
    // Whether a record with a valid check was found: the file is this
    // program's whatever its header says.
    bool found = false;
    LoanEvent event;
    while (position < source.size) {
        std::uint32_t length = 0;
        std::uint32_t personal = 0;
        // Past damaged bytes a record must hold its personal texts whole
        // (or erased to zeros): a record cut short by the end of the file
        // there would otherwise be completed by the next appends and hide
        // them and the events it reaches over.
        EventCodec::Outcome outcome = DecodeAt(source, position, event, length, personal, inRun);
        if (outcome == EventCodec::Outcome::Unknown) {
            file_.Close();
            return LoanOpenStatus::LaterVersion;
        }
        if (outcome == EventCodec::Outcome::Ok && event.kind == EventKind::BatchBegun) {
            const Batch batch = CheckBatch(source, position, length, event);
            if (batch == Batch::Later) {
                file_.Close();
                return LoanOpenStatus::LaterVersion;
            }
            if (batch == Batch::Torn) {
                // A batch an interruption cut short: none of its events is
                // taken, and they are the torn tail.
                found = true;
                break;
            }
            if (batch == Batch::Broken) {
                // Not one of its events is taken: it is damage, walked past
                // to the events after it, or a torn tail when none follows
                // (a power loss can leave any page of an unsynced write).
                // Its marker's check still says whose the file is.
                found = true;
                inRun = true;
                position += length + std::uint64_t{event.span};
                continue;
            }
            if (batch == Batch::Whole) {
                // Its events are taken together, as they were checked.
                if (inRun)
                    ++damage_.runs;
                inRun = false;
                found = true;
                next_ = std::max(next_, event.sequence + 1);
                const std::uint32_t count = event.count;
                position += length;
                for (std::uint32_t i = 0; i < count && !source.failed; ++i) {
                    if (DecodeAt(source, position, event, length, personal, false) !=
                        EventCodec::Outcome::Ok)
                        break;
                    next_ = std::max(next_, event.sequence + 1);
                    if (visit)
                        visit(event, position, personal);
                    position += length;
                }
                end = position;
                continue;
            }
            outcome = EventCodec::Outcome::Damaged;
        }
        if (outcome == EventCodec::Outcome::Damaged ||
            (event.erased && !event.blank &&
             HoldsAnEvent(source, position + personal, position + length))) {
            // Walk on to the next whole event: its check tells it from the
            // damaged bytes.
            inRun = true;
            position = NextStart(source, position);
            continue;
        }
        if (inRun)
            ++damage_.runs;
        inRun = false;
        found = true;
        next_ = std::max(next_, event.sequence + 1);
        if (visit)
            visit(event, position, personal);
        position += length;
        end = position;
    }
    // A damaged header before no event at all: a file whose first write
    // never reached the disk holds zeros, or a batch cut short, and is made
    // anew with the next event. Bytes that are neither are another
    // program's data, never cut.
    const bool foreign = header == HeaderKind::Damaged && end == HeaderSize && !found &&
                         (!zeroHeader || NonZeroFrom(source, 0) != source.size);
    if (source.failed || foreign) {
        file_.Close();
        return source.failed ? LoanOpenStatus::OpenFailed : LoanOpenStatus::NotLoans;
    }
    if (header == HeaderKind::Damaged && end == HeaderSize)
        end = 0;
    damage_.tail = source.size - end;

    size_ = end;
    if (!writable)
        return LoanOpenStatus::Ok;
    // An interrupted append left bytes no event can be read from: cut them
    // off, so that they do not keep texts nothing can find any more.
    if (damage_.tail != 0 &&
        (file_.Truncate(end) != std::error_code{} || file_.DataSync() != std::error_code{})) {
        file_.Close();
        return LoanOpenStatus::OpenFailed;
    }
    writable_ = true;
    return LoanOpenStatus::Ok;
}

bool LoanFile::Unchanged() const noexcept
{
    return file_.IsNamedBy(path_) && file_.Size() == static_cast<std::int64_t>(size_);
}

std::error_code LoanFile::Create()
{
    if (const std::error_code error = file_.OpenOrCreateLocked(path_))
        return error;
    if (file_.Size() != 0) {
        // Another program made the file meanwhile.
        file_.Close();
        return std::make_error_code(std::errc::file_exists);
    }
    return {};
}

LoanStatus LoanFile::Append(LoanEvent& event, std::uint64_t* offset)
{
    return AppendAll(&event, 1, offset);
}

LoanStatus LoanFile::AppendAll(LoanEvent* events, std::size_t count, std::uint64_t* offsets)
{
    if (!writable_)
        return LoanStatus::NotOpen;
    if (count == 0)
        return LoanStatus::Ok;

    std::vector<unsigned char> bytes;
    if (size_ == 0) {
        const auto header = MakeHeader(Version);
        bytes.assign(header.begin(), header.end());
    }
    // More than one event goes after a marker that says how many follow and
    // in how many bytes, so that a crash while the write reaches the disk
    // page by page leaves all of them or none (Take).
    LoanEvent marker;
    marker.kind = EventKind::BatchBegun;
    marker.count = static_cast<std::uint32_t>(count);
    const bool batch = count > 1;
    const std::size_t markerAt = bytes.size();
    std::uint32_t sequence = next_;
    if (batch) {
        marker.sequence = sequence++;
        EventCodec::Encode(marker, bytes);
    }
    const std::size_t first = bytes.size();
    const std::uint64_t before = size_;
    std::vector<std::uint64_t> at(count);
    for (std::size_t i = 0; i < count; ++i) {
        events[i].sequence = sequence++;
        at[i] = before + bytes.size();
        EventCodec::Encode(events[i], bytes);
        if (before + bytes.size() > MaxSize)
            return LoanStatus::FileFull;
    }
    if (batch) {
        marker.span = static_cast<std::uint32_t>(bytes.size() - first);
        std::vector<unsigned char> spanned;
        EventCodec::Encode(marker, spanned);
        std::copy(spanned.begin(), spanned.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(markerAt));
    }

    bool created = false;
    if (!file_.IsOpen()) {
        const std::error_code error = Create();
        if (error == std::errc::file_exists)
            return LoanStatus::FileChanged;
        if (error)
            return LoanStatus::WriteFailed;
        created = true;
    } else if (!Unchanged()) {
        return LoanStatus::FileChanged;
    }

    LoanStatus status = LoanStatus::Ok;
    if (file_.WriteAt(bytes.data(), bytes.size(), before) !=
        static_cast<std::int64_t>(bytes.size()))
        status = LoanStatus::WriteFailed;
    else if (file_.DataSync() != std::error_code{} ||
             (created && platform::File::SyncDirectoryOf(path_) != std::error_code{}))
        status = LoanStatus::SyncFailed;
    if (status != LoanStatus::Ok) {
        (void)file_.Truncate(before);
        return status;
    }
    if (offsets != nullptr)
        std::copy(at.begin(), at.end(), offsets);
    size_ = before + bytes.size();
    next_ = sequence;
    return LoanStatus::Ok;
}

bool LoanFile::PersonalBlock(std::uint64_t offset, std::uint32_t borrower, std::uint64_t& at,
                             std::uint32_t& size) const
{
    std::array<unsigned char, 4 + EventCodec::MaxLength> record = {};
    if (offset < HeaderSize || offset >= size_)
        return false;
    const std::uint64_t wanted = std::min<std::uint64_t>(record.size(), size_ - offset);
    const std::int64_t read = file_.ReadAt(record.data(), wanted, offset);
    if (read <= 0)
        return false;
    LoanEvent event;
    std::uint32_t length = 0;
    std::uint32_t personal = 0;
    if (EventCodec::Decode(record.data(), static_cast<std::size_t>(read), event, length,
                           personal) != EventCodec::Outcome::Ok ||
        personal == 0 || (borrower != 0 && event.borrower != borrower))
        return false;
    at = offset + personal;
    size = length - personal;
    return true;
}

bool LoanFile::HoldsPersonal(std::uint64_t offset) const
{
    std::uint64_t at = 0;
    std::uint32_t size = 0;
    if (!PersonalBlock(offset, 0, at, size))
        return true;
    std::array<unsigned char, EventCodec::MaxLength> block = {};
    if (file_.ReadAt(block.data(), size, at) != static_cast<std::int64_t>(size))
        return true;
    return !AllZero(block.data(), size);
}

LoanStatus LoanFile::ErasePersonal(std::uint64_t offset, std::uint32_t borrower)
{
    if (!writable_ || !file_.IsOpen())
        return LoanStatus::NotOpen;
    if (!Unchanged())
        return LoanStatus::FileChanged;
    std::uint64_t at = 0;
    std::uint32_t size = 0;
    if (!PersonalBlock(offset, borrower, at, size))
        return LoanStatus::EraseFailed;
    const std::array<unsigned char, EventCodec::MaxLength> zeros = {};
    LoanStatus status = LoanStatus::Ok;
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = LoanStatus::Ok;
        if (file_.WriteAt(zeros.data(), size, at) != static_cast<std::int64_t>(size))
            status = LoanStatus::WriteFailed;
        else if (file_.DataSync() != std::error_code{})
            status = LoanStatus::SyncFailed;
        if (status == LoanStatus::Ok)
            break;
    }
    // Whatever the calls said, the file's bytes decide.
    std::array<unsigned char, EventCodec::MaxLength> held = {};
    const bool blank = file_.ReadAt(held.data(), size, at) == static_cast<std::int64_t>(size) &&
                       AllZero(held.data(), size);
    // Zeros that were read back but whose sync failed may still be lost.
    return blank && status == LoanStatus::Ok ? LoanStatus::Ok : LoanStatus::EraseFailed;
}

std::error_code
LoanFile::CopyTo(const std::function<std::error_code(std::string_view)>& write) const
{
    if (!file_.IsOpen())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    return platform::BlockCopy::Run(file_, size_, write);
}

} // namespace knihy::lending
