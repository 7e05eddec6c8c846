// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueFile.h"

#include "BookCategories.h"
#include "RecordCodec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace knihy::catalogue {
namespace {

constexpr std::uint64_t MaxOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t NegativeBit = 0x80000000U;

std::uint32_t LoadLE32(const unsigned char* bytes) noexcept
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Walks a payload field by field, refusing to step past its end.
class PayloadReader
{
public:
    PayloadReader(const unsigned char* bytes, std::uint32_t length) : bytes_(bytes), length_(length)
    {}

    [[gnu::always_inline]] bool Text(std::string_view& out) noexcept
    {
        if (position_ >= length_)
            return false;
        const void* end = std::memchr(bytes_ + position_, 0, length_ - position_);
        if (end == nullptr)
            return false;
        const auto size = static_cast<std::uint32_t>(static_cast<const unsigned char*>(end) -
                                                     (bytes_ + position_));
        out = std::string_view(reinterpret_cast<const char*>(bytes_ + position_), size);
        position_ += size + 1;
        return true;
    }

    [[gnu::always_inline]] bool Int32(std::int32_t& out) noexcept
    {
        if (position_ > length_ || length_ - position_ < 4)
            return false;
        out = static_cast<std::int32_t>(LoadLE32(bytes_ + position_));
        position_ += 4;
        return true;
    }

    [[gnu::always_inline]] bool Int8(std::int8_t& out) noexcept
    {
        if (position_ >= length_)
            return false;
        out = static_cast<std::int8_t>(bytes_[position_]);
        position_ += 1;
        return true;
    }

    // The fields of a record this program wrote fill its payload exactly.
    bool AtEnd() const noexcept { return position_ == length_; }

private:
    const unsigned char* bytes_;
    std::uint32_t length_;
    std::uint32_t position_ = 1; // past the status byte
};

// Decodes a payload into views of its bytes, with the codes clamped as a
// book's setters clamp them: false, with `out` as it was, unless its status
// byte is 0 and its fields fill it exactly, as every record this program
// writes does. The one decode of the store: the scan,
// ReadRecord and ViewRecord all agree on which records hold a book.
bool DecodePayload(const unsigned char* payload, std::uint32_t length, RecordView& out) noexcept
{
    if (payload[0] != 0)
        return false;
    PayloadReader reader(payload, length);
    RecordView view;
    if (!reader.Text(view.autor) || !reader.Text(view.nazov) || !reader.Text(view.vydavatel) ||
        !reader.Int32(view.rok) || !reader.Int32(view.strany) || !reader.Int32(view.cena) ||
        !reader.Int8(view.oblast) || !reader.Int8(view.podoblast) || !reader.Text(view.kluce) ||
        !reader.Text(view.anotacia) || !reader.AtEnd())
        return false;
    // The codes as a book holds them: one its setters would not keep is 0.
    if (!BookCategories::KeepsAreaCode(view.oblast))
        view.oblast = 0;
    if (!BookCategories::KeepsSubAreaCode(view.podoblast))
        view.podoblast = 0;
    out = view;
    return true;
}

// Whether a payload holds a book.
bool HoldsABook(const unsigned char* payload, std::uint32_t length) noexcept
{
    RecordView unused;
    return DecodePayload(payload, length, unused);
}

// The file's bytes for the walk through its records, read in large blocks:
// a walk neither maps the file's pages into the process (a long run of
// damaged bytes would otherwise count as the program's memory) nor makes a
// system call per record.
class BlockReader
{
public:
    BlockReader(const platform::File& file, std::uint64_t size)
        : file_(file), size_(size), block_(BlockSize)
    {}

    // The bytes [offset, offset + count), which must lie in the file, with
    // count at most a record's buffer; null when they cannot be read.
    const unsigned char* At(std::uint64_t offset, std::uint64_t count)
    {
        if (offset < start_ || offset + count > start_ + filled_) {
            const std::uint64_t wanted = std::min<std::uint64_t>(BlockSize, size_ - offset);
            const std::int64_t read = file_.ReadAt(block_.data(), wanted, offset);
            start_ = offset;
            filled_ = read < 0 ? 0 : static_cast<std::uint64_t>(read);
            if (filled_ < count)
                return nullptr;
        }
        return block_.data() + (offset - start_);
    }

    // The offset of the first byte at or after `offset` that is not 0, or
    // the file's size. Holes of a sparse file are skipped without reading.
    std::uint64_t NextNonZero(std::uint64_t offset)
    {
        while (offset < size_) {
            const unsigned char* bytes = At(offset, 1);
            if (bytes == nullptr)
                return size_;
            const std::uint64_t available = filled_ - (offset - start_);
            std::uint64_t i = 0;
            for (; i + 8 <= available; i += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes + i, 8);
                if (word != 0)
                    break;
            }
            for (; i < available; ++i) {
                if (bytes[i] != 0)
                    return offset + i;
            }
            offset += available;
            const std::int64_t data = file_.NextData(offset);
            if (data > static_cast<std::int64_t>(offset))
                offset = static_cast<std::uint64_t>(data);
        }
        return size_;
    }

private:
    static constexpr std::uint64_t BlockSize = std::uint64_t{1} << 18;

    const platform::File& file_;
    std::uint64_t size_;
    std::vector<unsigned char> block_;
    std::uint64_t start_ = 0;
    std::uint64_t filled_ = 0;
};

} // namespace

void CatalogueFile::Forget() noexcept
{
    view_.Release();
    size_ = 0;
    end_.reset();
    reads_ = 0;
}

OpenStatus CatalogueFile::TakeExisting(std::int64_t size, std::error_code& error)
{
    std::array<char, HeaderSize> header = {};
    const std::int64_t read = size < 0 ? -1 : file_.ReadAt(header.data(), header.size(), 0);
    if (read < 0)
        error = std::error_code(errno, std::generic_category());
    if (read != HeaderSize || header != Header) {
        file_.Close();
        return OpenStatus::BadHeader;
    }
    size_ = static_cast<std::uint64_t>(size);
    return Map(error);
}

OpenStatus CatalogueFile::Map(std::error_code& error)
{
    if (!view_.Cover(file_.Descriptor(), size_)) {
        error = std::error_code(errno, std::generic_category());
        file_.Close();
        return OpenStatus::BadHeader;
    }
    return OpenStatus::Ok;
}

OpenStatus CatalogueFile::Open(const std::string& path)
{
    Forget();
    path_ = path;

    if (file_.OpenOrCreateLocked(path) != std::error_code{})
        return OpenStatus::OpenFailed;

    std::error_code unused;
    const std::int64_t size = file_.Size();
    if (size != 0)
        return TakeExisting(size, unused);
    // A new catalogue. If its header cannot be written and made durable the
    // file would later start with a record instead, so that is a failure to
    // set the catalogue up. The directory is synced too: until its entry is
    // on the disk, a power loss can take the whole file.
    if (file_.WriteAt(Header.data(), Header.size(), 0) != HeaderSize ||
        file_.DataSync() != std::error_code{} ||
        platform::File::SyncDirectoryOf(path) != std::error_code{}) {
        (void)file_.Truncate(0);
        file_.Close();
        return OpenStatus::OpenFailed;
    }
    size_ = HeaderSize;
    return Map(unused);
}

OpenStatus CatalogueFile::OpenReadOnly(const std::string& path, std::error_code& error)
{
    Forget();
    error = file_.OpenReadOnly(path);
    if (error)
        return OpenStatus::OpenFailed;
    const std::int64_t size = file_.Size();
    // An empty file is a catalogue no one has written to yet.
    return size == 0 ? OpenStatus::Ok : TakeExisting(size, error);
}

bool CatalogueFile::Readable(std::uint64_t offset, std::uint64_t count) const noexcept
{
    return offset <= size_ && count <= size_ - offset;
}

std::uint32_t CatalogueFile::LengthWordAt(std::uint64_t offset) const noexcept
{
    return LoadLE32(view_.Data() + offset);
}

void CatalogueFile::Scan(const std::function<void(std::uint32_t)>& visit) const
{
    end_ = Walk(&visit);
}

CatalogueFile::PathEnd CatalogueFile::Walk(const std::function<void(std::uint32_t)>* visit) const
{
    // A clean file ends exactly where its last record does. A file whose last
    // write was interrupted ends inside a record; the next append completes
    // that record so that the scan lands on the new one, which is possible
    // only for a length this program could have written. A negative length
    // stops the scan, so nothing after it could be found.
    BlockReader bytes(file_, size_);
    std::uint64_t position = HeaderSize;
    while (position < size_) {
        if (position > MaxOffset)
            return {position, false};
        std::array<unsigned char, 4> word = {};
        const std::uint64_t present = std::min<std::uint64_t>(4, size_ - position);
        const unsigned char* at = bytes.At(position, present);
        if (at == nullptr)
            return {size_, false};
        std::memcpy(word.data(), at, present);
        const std::uint32_t length = LoadLE32(word.data());
        if (length & NegativeBit)
            return {size_, false};
        const std::uint64_t next = position + 4 + length;
        if (next > size_)
            return {next, length <= MaxPayload && next <= MaxOffset, position};
        if (length == 0) {
            // Zero bytes (left by a crash, or preallocated): every length
            // word of the run is 0 and moves on by four bytes, so the whole
            // run is crossed in one step, to the word holding its end.
            const std::uint64_t end = bytes.NextNonZero(next);
            position = next + (end - next) / 4 * 4;
            continue;
        }
        if (visit != nullptr && length >= FixedPayload && length <= MaxPayload) {
            const unsigned char* payload = bytes.At(position + 4, length);
            if (payload == nullptr)
                return {size_, false};
            if (HoldsABook(payload, length))
                (*visit)(static_cast<std::uint32_t>(position));
        }
        position = next;
    }
    return {size_, size_ <= MaxOffset};
}

const CatalogueFile::PathEnd& CatalogueFile::End() const
{
    if (!end_)
        end_ = Walk(nullptr);
    return *end_;
}

void CatalogueFile::Prefetch(std::uint32_t offset) const noexcept
{
    // The first five cache lines cover a record of average size; the rest is
    // asked for by ReadRecord once the length word is known.
    for (std::uint64_t at = offset; at < size_ && at < offset + std::uint64_t{320}; at += 64)
        __builtin_prefetch(view_.Data() + at);
}

std::uint32_t CatalogueFile::ReadRecord(Kniha& target, std::uint32_t offset)
{
    ++reads_;
    // Decode every field before storing any, so that a damaged record leaves
    // the target as it was.
    RecordView view;
    if (!ViewRecord(offset, view))
        return 0;
    target.SetAutor(view.autor);
    target.SetNazov(view.nazov);
    target.SetVydavatel(view.vydavatel);
    target.SetRok(view.rok);
    target.SetStrany(view.strany);
    target.SetCena(static_cast<float>(view.cena));
    target.SetOblast(view.oblast);
    target.SetPodoblast(view.podoblast);
    target.SetKluce(view.kluce);
    target.SetAnotacia(view.anotacia);
    return offset;
}

bool CatalogueFile::Unchanged() const noexcept
{
    return !view_.Faulted() && file_.IsNamedBy(path_) &&
           file_.Size() == static_cast<std::int64_t>(size_);
}

bool CatalogueFile::ViewRecord(std::uint32_t offset, RecordView& out) const noexcept
{
    if (offset < HeaderSize || !Readable(offset, 4))
        return false;
    const std::uint32_t length = LengthWordAt(offset);
    if (length < FixedPayload || length > MaxPayload ||
        !Readable(offset + std::uint64_t{4}, length))
        return false;
    const unsigned char* payload = view_.Data() + offset + 4;
    // A sort reads records all over the file. Asking for every cache line of
    // the record at once lets the memory fetch them side by side instead of
    // one after another as the decode walks the texts.
    for (std::uint32_t line = 64; line < length; line += 64)
        __builtin_prefetch(payload + line);
    return DecodePayload(payload, length, out);
}

AppendResult CatalogueFile::AppendRecord(const Kniha& book)
{
    if (!file_.IsOpen())
        return {AppendStatus::NotOpen, 0};
    // Written into a file that was replaced or deleted, the book would be
    // gone at the next start; written at the end this object remembers, it
    // would cover another program's bytes.
    if (!Unchanged())
        return {AppendStatus::FileChanged, 0};
    const PathEnd pathEnd = End();
    if (!pathEnd.appendable)
        return {AppendStatus::DamagedTail, 0};

    std::uint32_t payload = 0;
    const AppendStatus fits = RecordCodec::Measure(book, payload);
    if (fits != AppendStatus::Ok)
        return {fits, 0};

    // The bytes that complete an interrupted last record, then the record.
    const auto padding = static_cast<std::uint32_t>(pathEnd.appendAt - size_);
    const std::uint64_t offset = pathEnd.appendAt;
    const std::uint64_t end = offset + 4 + payload;
    if (end - 1 > MaxOffset)
        return {AppendStatus::FileTooLarge, 0};

    std::array<unsigned char, 2 * BufferSize> buffer = {};
    // A torn length word is completed with zero bytes, as the scan read it;
    // its payload with 0xFF bytes, so that its last byte, which ends the
    // annotation of every whole record, can never be 0.
    for (std::uint32_t i = 0; i < padding; ++i)
        buffer[i] = size_ + i < pathEnd.tail + 4 ? 0x00 : 0xFF;
    RecordCodec::Encode(book, buffer.data() + padding);

    // Widen the view first: once the record is written it must be readable.
    if (!view_.Cover(file_.Descriptor(), end))
        return {AppendStatus::WriteFailed, 0};

    const std::uint64_t total = end - size_;
    const std::uint64_t before = size_;
    if (file_.WriteAt(buffer.data(), total, before) != static_cast<std::int64_t>(total)) {
        (void)file_.Truncate(before);
        return {AppendStatus::WriteFailed, 0};
    }
    if (file_.DataSync() != std::error_code{}) {
        (void)file_.Truncate(before);
        return {AppendStatus::SyncFailed, 0};
    }
    // Where a view cannot reach past the file's end (Windows), it takes in
    // the record now that the file holds it; elsewhere it already has.
    if (!view_.Cover(file_.Descriptor(), end)) {
        (void)file_.Truncate(before);
        return {AppendStatus::WriteFailed, 0};
    }
    size_ = end;
    end_ = PathEnd{end, true};
    return {AppendStatus::Ok, static_cast<std::uint32_t>(offset)};
}

} // namespace knihy::catalogue
