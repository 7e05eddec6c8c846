// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoanFile.h"

#include "BlockCopy.h"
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

HeaderKind ReadHeader(const std::vector<unsigned char>& bytes)
{
    const auto ours = MakeHeader(LoanFile::Version);
    if (bytes.size() < LoanFile::HeaderSize) {
        if (std::equal(bytes.begin(), bytes.end(), ours.begin()) ||
            AllZero(bytes.data(), bytes.size()))
            return HeaderKind::Torn;
        return HeaderKind::Foreign;
    }
    if (AllZero(bytes.data(), LoanFile::HeaderSize))
        return HeaderKind::Damaged;
    if (std::memcmp(bytes.data(), LoanFile::Magic.data(), LoanFile::Magic.size()) != 0)
        return HeaderKind::Foreign;
    // Our magic with a damaged version: the events after it still tell
    // whether this program can read them.
    if (Crc32::Of(bytes.data(), 12) != EventCodec::Word(bytes.data() + 12))
        return HeaderKind::Damaged;
    const std::uint32_t version = EventCodec::Word(bytes.data() + 8);
    if (version == LoanFile::Version)
        return HeaderKind::Ours;
    return version > LoanFile::Version ? HeaderKind::Later : HeaderKind::Foreign;
}

// Whether a whole event (its personal texts whole or erased) starts in
// bytes [from, to). An erase cut short leaves only zeros and the texts there;
// an event there means the bytes were never one event's texts: an event cut
// short by the end of the file, completed by the events appended after it.
bool HoldsAnEvent(const std::vector<unsigned char>& bytes, std::uint64_t from, std::uint64_t to)
{
    LoanEvent event;
    for (std::uint64_t at = from; at < to; ++at) {
        std::uint32_t length = 0;
        std::uint32_t personal = 0;
        if (EventCodec::Decode(bytes.data() + at, bytes.size() - at, event, length, personal,
                               true) != EventCodec::Outcome::Damaged)
            return true;
    }
    return false;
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
    const std::int64_t size = file_.Size();
    std::vector<unsigned char> bytes(size < 0 ? 0 : static_cast<std::size_t>(size));
    if (size < 0 || file_.ReadAt(bytes.data(), bytes.size(), 0) != size) {
        file_.Close();
        return LoanOpenStatus::OpenFailed;
    }
    const HeaderKind header = ReadHeader(bytes);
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
    bool found = false;
    LoanEvent event;
    while (position < bytes.size()) {
        std::uint32_t length = 0;
        std::uint32_t personal = 0;
        // Past damaged bytes a record must hold its personal texts whole
        // (or erased to zeros): a record cut short by the end of the file
        // there would otherwise be completed by the next appends and hide
        // them and the events it reaches over.
        const EventCodec::Outcome outcome = EventCodec::Decode(
            bytes.data() + position, bytes.size() - position, event, length, personal, inRun);
        if (outcome == EventCodec::Outcome::Unknown) {
            file_.Close();
            return LoanOpenStatus::LaterVersion;
        }
        if (outcome == EventCodec::Outcome::Damaged ||
            (event.erased && !event.blank &&
             HoldsAnEvent(bytes, position + personal, position + length))) {
            // Walk on a byte at a time to the next whole event: its check
            // tells it from the damaged bytes.
            inRun = true;
            ++position;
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
    // A damaged header before no event at all is a file whose first write
    // never reached the disk: it is made anew with the next event.
    if (header == HeaderKind::Damaged && !found)
        end = 0;
    damage_.tail = bytes.size() - end;
    bytes = {};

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

    std::vector<unsigned char> bytes;
    if (size_ == 0) {
        const auto header = MakeHeader(Version);
        bytes.assign(header.begin(), header.end());
    }
    const std::uint64_t before = size_;
    std::vector<std::uint64_t> at(count);
    for (std::size_t i = 0; i < count; ++i) {
        events[i].sequence = next_ + static_cast<std::uint32_t>(i);
        at[i] = before + bytes.size();
        EventCodec::Encode(events[i], bytes);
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
    next_ += static_cast<std::uint32_t>(count);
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
