// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueFile.h"

#include "BatchCloser.h"
#include "BatchMarker.h"
#include "BlockCopy.h"
#include "BlockReader.h"
#include "BookCategories.h"
#include "RecordCodec.h"
#include "StatusByteWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

namespace knihy::catalogue {
namespace {

constexpr std::uint64_t MaxOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t NegativeBit = 0x80000000U;

// Whether a payload holds a book with the status byte `status`.
bool PayloadHoldsABook(const unsigned char* payload, std::uint32_t length,
                       RecordStatus status) noexcept
{
    RecordView unused;
    return RecordCodec::Decode(payload, length, unused, status);
}

} // namespace

void CatalogueFile::Forget() noexcept
{
    view_.Release();
    size_ = 0;
    end_.reset();
    reads_ = 0;
    refusal_ = platform::WriteRefusal::None;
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

    if (const std::error_code error = file_.OpenOrCreateLocked(path)) {
        // A file on a CD or one the user may only read is still shown.
        const platform::WriteRefusal refusal = platform::File::RefusalOf(error);
        if (refusal == platform::WriteRefusal::None)
            return OpenStatus::OpenFailed;
        std::error_code unused;
        const OpenStatus status = OpenReadOnly(path, unused);
        path_ = path;
        if (status != OpenStatus::Ok)
            return status;
        refusal_ = refusal;
        return OpenStatus::ReadOnly;
    }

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
    return RecordCodec::LengthWord(view_.Data() + offset);
}

void CatalogueFile::Scan(const std::function<void(std::uint32_t)>& visit,
                         const std::function<void(std::uint32_t)>& passed) const
{
    const auto book = [&](std::uint32_t offset, const unsigned char* payload,
                          std::uint32_t length) {
        if (PayloadHoldsABook(payload, length, RecordStatus::Live))
            visit(offset);
        else if (passed)
            passed(offset);
    };
    if (passed)
        end_ = Walk(
            book, [&passed](std::uint64_t offset) { passed(static_cast<std::uint32_t>(offset)); });
    else
        end_ = Walk(book);
}

CatalogueFile::PathStep CatalogueFile::StepAt(const unsigned char* bytes, std::size_t available,
                                              std::uint64_t position, std::uint64_t size) noexcept
{
    using Kind = PathStep::Kind;
    // As Walk goes: a length word cut by the end of the file leads past it.
    if (position >= size || position > MaxOffset || size - position < 4)
        return {Kind::End, position};
    if (available < 4)
        return {Kind::Unknown, position};
    const std::uint32_t length = RecordCodec::LengthWord(bytes);
    const std::uint64_t next = position + 4 + length;
    if ((length & NegativeBit) != 0 || next > size)
        return {Kind::End, position};
    const std::uint64_t here = std::min<std::uint64_t>(available, size - position);
    if (length == 0) {
        std::uint64_t end = 4;
        while (end < here && bytes[end] == 0)
            ++end;
        if (end == here && position + here < size)
            return {Kind::Unknown, position};
        return {Kind::Passed, position + 4 + (end - 4) / 4 * 4};
    }
    if (here - 4 < length)
        return {Kind::Unknown, position};
    if (length >= FixedPayload && length <= MaxPayload)
        return {PayloadHoldsABook(bytes + 4, length, RecordStatus::Live) ? Kind::Book
                                                                         : Kind::Passed,
                next};
    BatchMarker marker;
    if (length == MarkerPayload && RecordCodec::DecodeMarker(bytes + 4, length, marker) &&
        marker.status == RecordStatus::BatchPending)
        return {Kind::Passed, next,
                marker.span == 0 ? std::numeric_limits<std::uint64_t>::max()
                                 : position + marker.span};
    return {Kind::Passed, next};
}

bool CatalogueFile::HoldsABook(const unsigned char* record, std::size_t available) noexcept
{
    if (available < 4)
        return false;
    const std::uint32_t length = RecordCodec::LengthWord(record);
    return length >= FixedPayload && length <= MaxPayload && length <= available - 4 &&
           PayloadHoldsABook(record + 4, length, RecordStatus::Live);
}

void CatalogueFile::ScanRemoved(const std::function<void(std::uint32_t, RecordStatus)>& visit) const
{
    end_ = Walk([&visit](std::uint32_t offset, const unsigned char* payload, std::uint32_t length) {
        for (const RecordStatus status : {RecordStatus::Deleted, RecordStatus::Replaced}) {
            if (PayloadHoldsABook(payload, length, status))
                visit(offset, status);
        }
    });
}

template <typename Visit, typename Pass>
PathEnd CatalogueFile::Walk(const Visit& visit, const Pass& pass) const
{
    // A clean file ends exactly where its last record does. A file whose last
    // write was interrupted ends inside a record; the next append completes
    // that record so that the scan lands on the new one, which is possible
    // only for a length this program could have written. A negative length
    // stops the scan, so nothing after it could be found.
    //
    // A pending batch hides the records from its marker up to hiddenUntil;
    // the path through them is the one every version of the program follows.
    BlockReader bytes(file_, size_);
    std::uint64_t position = HeaderSize;
    std::uint64_t hiddenFrom = 0;
    std::uint64_t hiddenUntil = 0;
    const auto ending = [&](PathEnd end) {
        if (hiddenUntil > end.appendAt)
            end.openBatch = hiddenFrom;
        return end;
    };
    while (position < size_) {
        if (position > MaxOffset)
            return {position, false};
        std::array<unsigned char, 4> word = {};
        const std::uint64_t present = std::min<std::uint64_t>(4, size_ - position);
        const unsigned char* at = bytes.At(position, present);
        if (at == nullptr)
            return {size_, false};
        std::memcpy(word.data(), at, present);
        const std::uint32_t length = RecordCodec::LengthWord(word.data());
        if (length & NegativeBit)
            return {size_, false};
        const std::uint64_t next = position + 4 + length;
        if (next > size_)
            return ending({next, length <= MaxPayload && next <= MaxOffset, position});
        if (length == 0) {
            // Zero bytes (left by a crash, or preallocated): every length
            // word of the run is 0 and moves on by four bytes, so the whole
            // run is crossed in one step, to the word holding its end.
            if constexpr (!std::is_same_v<Pass, std::nullptr_t>)
                pass(position);
            const std::uint64_t end = bytes.NextNonZero(next);
            position = next + (end - next) / 4 * 4;
            continue;
        }
        if (length >= FixedPayload && length <= MaxPayload) {
            if constexpr (!std::is_same_v<Visit, std::nullptr_t>) {
                if (position >= hiddenUntil) {
                    const unsigned char* payload = bytes.At(position + 4, length);
                    if (payload == nullptr)
                        return {size_, false};
                    visit(static_cast<std::uint32_t>(position), payload, length);
                } else if constexpr (!std::is_same_v<Pass, std::nullptr_t>) {
                    pass(position);
                }
            }
        } else {
            if constexpr (!std::is_same_v<Pass, std::nullptr_t>)
                pass(position);
        }
        if (length == MarkerPayload && position >= hiddenUntil) {
            const unsigned char* payload = bytes.At(position + 4, length);
            if (payload == nullptr)
                return {size_, false};
            BatchMarker marker;
            if (RecordCodec::DecodeMarker(payload, length, marker) &&
                marker.status == RecordStatus::BatchPending) {
                hiddenFrom = position;
                hiddenUntil = marker.span == 0 ? std::numeric_limits<std::uint64_t>::max()
                                               : position + marker.span;
            }
        }
        position = next;
    }
    return ending({size_, size_ <= MaxOffset});
}

const PathEnd& CatalogueFile::End() const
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

std::uint32_t CatalogueFile::ReadRecordAs(Kniha& target, std::uint32_t offset, RecordStatus status)
{
    ++reads_;
    // Decode every field before storing any, so that a damaged record leaves
    // the target as it was.
    RecordView view;
    if (!ViewRecordAs(offset, status, view))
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

bool CatalogueFile::ViewRecordAs(std::uint32_t offset, RecordStatus status,
                                 RecordView& out) const noexcept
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
    return RecordCodec::Decode(payload, length, out, status);
}

StatusWriteStatus CatalogueFile::CheckRecord(std::uint32_t offset, RecordStatus status,
                                             const Kniha& book) const
{
    if (!file_.IsOpen())
        return StatusWriteStatus::NotOpen;
    if (!Unchanged())
        return StatusWriteStatus::FileChanged;
    return StatusByteWriter::Check(file_, size_, offset, status, book);
}

StatusWriteResult CatalogueFile::WriteStatus(std::uint32_t offset, const Kniha& book,
                                             RecordStatus from, RecordStatus to)
{
    const StatusWriteStatus checked = CheckRecord(offset, from, book);
    if (checked != StatusWriteStatus::Ok)
        return {checked, std::nullopt};
    return StatusByteWriter::Write(file_, offset, from, to);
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

    // Only after a batch that was cut short: its span, so that it ends
    // where the record starts.
    BatchCloser batch(file_, pathEnd);
    if (!batch.Close())
        return {AppendStatus::WriteFailed, 0};

    const std::uint64_t total = end - size_;
    const std::uint64_t before = size_;
    const auto fail = [&](AppendStatus status, std::error_code error = {}) {
        (void)file_.Truncate(before);
        batch.Reopen();
        return AppendResult{status, 0, error};
    };
    if (file_.WriteAt(buffer.data(), total, before) != static_cast<std::int64_t>(total))
        return fail(AppendStatus::WriteFailed, std::error_code(errno, std::generic_category()));
    if (file_.DataSync() != std::error_code{})
        return fail(AppendStatus::SyncFailed);
    // Where a view cannot reach past the file's end (Windows), it takes in
    // the record now that the file holds it; elsewhere it already has.
    if (!view_.Cover(file_.Descriptor(), end))
        return fail(AppendStatus::WriteFailed);
    size_ = end;
    end_ = PathEnd{end, true};
    return {AppendStatus::Ok, static_cast<std::uint32_t>(offset)};
}

} // namespace knihy::catalogue

namespace knihy::catalogue {

namespace {

// The writing of one batch of records at the end of the file: the bytes
// gathered for the next write, where the file is written to and where it
// will end, and the first failure. Each step is false, with the status set,
// when it fails.
class BatchWriter
{
public:
    // The records go out in chunks of about this size, one write each.
    static constexpr std::size_t ChunkSize = std::size_t{1} << 20;
    static constexpr std::uint32_t MarkerSize = 4 + CatalogueFile::MarkerPayload;

    // `size` is the file's size, `pathEnd` where its records end.
    BatchWriter(platform::File& file, const PathEnd& pathEnd, std::uint64_t size)
        : file_(file), padding_(static_cast<std::uint32_t>(pathEnd.appendAt - size)),
          marker_(pathEnd.appendAt), before_(size), written_(size),
          end_(pathEnd.appendAt + MarkerSize), batch_(file, pathEnd)
    {
        chunk_.reserve(ChunkSize + 2 * CatalogueFile::BufferSize);
        // An interrupted last record is completed first, as a single append
        // does; then comes the batch's marker, pending, its span not yet known.
        for (std::uint32_t i = 0; i < padding_; ++i)
            chunk_.push_back(size + i < pathEnd.tail + 4 ? 0x00 : 0xFF);
        chunk_.resize(chunk_.size() + MarkerSize);
        RecordCodec::EncodeMarker({RecordStatus::BatchPending, 0}, chunk_.data() + padding_);
    }

    AppendStatus Status() const noexcept { return status_; }
    std::error_code WriteError() const noexcept { return writeError_; }
    std::uint64_t End() const noexcept { return end_; }
    bool ChunkFull() const noexcept { return chunk_.size() >= ChunkSize; }

    // Puts the record of `book` in the chunk and its offset in `offsets`;
    // `unfit` tells that the book itself cannot be a record.
    bool Add(const Kniha& book, std::vector<std::uint32_t>& offsets, bool& unfit)
    {
        std::uint32_t payload = 0;
        const AppendStatus fits = RecordCodec::Measure(book, payload);
        if (fits != AppendStatus::Ok) {
            status_ = fits;
            unfit = true;
            return false;
        }
        if (end_ + 4 + payload - 1 > MaxOffset) {
            status_ = AppendStatus::FileTooLarge;
            return false;
        }
        const std::uint32_t size = RecordCodec::Encode(book, record_.data());
        chunk_.insert(chunk_.end(), record_.begin(), record_.begin() + size);
        offsets.push_back(static_cast<std::uint32_t>(end_));
        end_ += size;
        return true;
    }

    // Writes what the chunk holds; the first time, the marker goes to the
    // disk before any book, so that no book can be there without it.
    bool Flush()
    {
        std::size_t from = 0;
        if (written_ == before_) {
            if (!batch_.Close()) {
                status_ = AppendStatus::WriteFailed;
                return false;
            }
            from = padding_ + MarkerSize;
            if (!Write(0, from) || !Sync())
                return false;
        }
        if (chunk_.size() > from && !Write(from, chunk_.size() - from))
            return false;
        chunk_.clear();
        return true;
    }

    // The batch's span, made durable with the books; then the one byte that
    // commits them all.
    bool Commit()
    {
        std::array<unsigned char, 8> span = {};
        RecordCodec::EncodeSpan(static_cast<std::uint32_t>(end_ - marker_), span.data());
        const auto committed = static_cast<unsigned char>(RecordStatus::BatchCommitted);
        return Put(span.data(), span.size(), marker_ + RecordCodec::SpanAt) && Sync() &&
               Put(&committed, 1, marker_ + RecordCodec::StatusAt) && Sync();
    }

    // After a failure: the file as it was before the batch.
    void Undo(AppendStatus status)
    {
        status_ = status;
        // A failed write may have left some of its bytes behind.
        if (written_ != before_ || status_ == AppendStatus::WriteFailed ||
            status_ == AppendStatus::SyncFailed)
            (void)file_.Truncate(before_);
        batch_.Reopen();
    }

private:
    bool Put(const unsigned char* bytes, std::size_t size, std::uint64_t at)
    {
        if (file_.WriteAt(bytes, size, at) != static_cast<std::int64_t>(size)) {
            status_ = AppendStatus::WriteFailed;
            writeError_ = std::error_code(errno, std::generic_category());
            return false;
        }
        return true;
    }

    // Writes `bytes` bytes of the chunk from `from` on at the end of the file.
    bool Write(std::size_t from, std::size_t bytes)
    {
        if (!Put(chunk_.data() + from, bytes, written_))
            return false;
        written_ += bytes;
        return true;
    }

    bool Sync()
    {
        if (file_.DataSync() != std::error_code{}) {
            status_ = AppendStatus::SyncFailed;
            return false;
        }
        return true;
    }

    platform::File& file_;
    const std::uint32_t padding_;
    // Where the batch's marker goes.
    const std::uint64_t marker_;
    // The file's size before the batch, and as far as it has been written.
    const std::uint64_t before_;
    std::uint64_t written_;
    // Where the file ends with the records added so far.
    std::uint64_t end_;
    AppendStatus status_ = AppendStatus::Ok;
    std::error_code writeError_;
    BatchCloser batch_;
    std::vector<unsigned char> chunk_;
    std::array<unsigned char, CatalogueFile::BufferSize> record_ = {};
};

} // namespace

AppendResult CatalogueFile::AppendRecords(std::size_t count,
                                          const std::function<void(std::size_t, Kniha&)>& fill,
                                          std::vector<std::uint32_t>& offsets,
                                          const std::function<void(std::size_t)>& progress,
                                          std::size_t* failed)
{
    if (!file_.IsOpen())
        return {AppendStatus::NotOpen, 0};
    // Nothing to add writes nothing, and so cannot fail.
    if (count == 0)
        return {AppendStatus::Ok, 0};
    if (!Unchanged())
        return {AppendStatus::FileChanged, 0};
    const PathEnd pathEnd = End();
    if (!pathEnd.appendable)
        return {AppendStatus::DamagedTail, 0};

    BatchWriter writer(file_, pathEnd, size_);
    const std::size_t known = offsets.size();
    Kniha book;
    offsets.reserve(known + count);
    for (std::size_t i = 0; i < count; ++i) {
        fill(i, book);
        bool unfit = false;
        if (!writer.Add(book, offsets, unfit)) {
            if (unfit && failed != nullptr)
                *failed = i;
            break;
        }
        if (writer.ChunkFull()) {
            if (!writer.Flush())
                break;
            if (progress)
                progress(i + 1);
        }
    }
    if (writer.Status() == AppendStatus::Ok && writer.Flush())
        (void)writer.Commit();
    const std::uint64_t end = writer.End();
    // Once written the records must be readable.
    AppendStatus status = writer.Status();
    if (status == AppendStatus::Ok && !view_.Cover(file_.Descriptor(), end))
        status = AppendStatus::WriteFailed;
    if (status != AppendStatus::Ok) {
        writer.Undo(status);
        offsets.resize(known);
        return {status, 0, writer.WriteError()};
    }
    if (progress)
        progress(count);
    size_ = end;
    end_ = PathEnd{end, true};
    return {AppendStatus::Ok, offsets[known]};
}

} // namespace knihy::catalogue

namespace knihy::catalogue {

std::error_code
CatalogueFile::CopyTo(const std::function<std::error_code(std::string_view)>& write) const
{
    if (!file_.IsOpen())
        return std::make_error_code(std::errc::bad_file_descriptor);
    return platform::BlockCopy::Run(file_, size_, write);
}

} // namespace knihy::catalogue
