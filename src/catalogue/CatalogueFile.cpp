#include "CatalogueFile.h"

#include "WholePrice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace knihy::catalogue {
namespace {

constexpr std::uint64_t MaxOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t NegativeBit = 0x80000000U;

std::uint32_t LoadLE32(const unsigned char* bytes) noexcept
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void StoreLE32(unsigned char* bytes, std::uint32_t value) noexcept
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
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

private:
    const unsigned char* bytes_;
    std::uint32_t length_;
    std::uint32_t position_ = 1; // past the status byte
};

// Builds a record in a fixed buffer.
class RecordWriter
{
public:
    explicit RecordWriter(unsigned char* bytes) : bytes_(bytes) {}

    void Byte(unsigned char value) noexcept { bytes_[position_++] = value; }
    void Text(const std::string& text) noexcept
    {
        std::memcpy(bytes_ + position_, text.data(), text.size());
        position_ += static_cast<std::uint32_t>(text.size());
        Byte(0);
    }
    void Int32(std::int32_t value) noexcept
    {
        StoreLE32(bytes_ + position_, static_cast<std::uint32_t>(value));
        position_ += 4;
    }
    std::uint32_t Position() const noexcept { return position_; }

private:
    unsigned char* bytes_;
    std::uint32_t position_ = 0;
};

} // namespace

OpenStatus CatalogueFile::Open(const std::string& path)
{
    view_.Release();
    size_ = 0;
    end_.reset();
    reads_ = 0;

    if (file_.OpenOrCreateLocked(path))
        return OpenStatus::OpenFailed;

    const std::int64_t size = file_.Size();
    if (size == 0) {
        // A new catalogue. If its header cannot be written and made durable
        // the file would later start with a record instead, so that is a
        // failure to set the catalogue up.
        if (file_.WriteAt(Header.data(), Header.size(), 0) != HeaderSize || file_.DataSync()) {
            (void)file_.Truncate(0);
            file_.Close();
            return OpenStatus::OpenFailed;
        }
        size_ = HeaderSize;
    } else {
        std::array<char, HeaderSize> header = {};
        if (size < 0 || file_.ReadAt(header.data(), header.size(), 0) != HeaderSize ||
            header != Header) {
            file_.Close();
            return OpenStatus::BadHeader;
        }
        size_ = static_cast<std::uint64_t>(size);
    }

    if (!view_.Cover(file_.Descriptor(), size_)) {
        file_.Close();
        return OpenStatus::BadHeader;
    }
    return OpenStatus::Ok;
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
    Walk(&visit);
}

CatalogueFile::PathEnd CatalogueFile::Walk(const std::function<void(std::uint32_t)>* visit) const
{
    // A clean file ends exactly where its last record does. A file whose last
    // write was interrupted ends inside a record; the next append completes
    // that record with zero bytes so that the scan lands on the new one, which
    // is possible only for a length this program could have written. A
    // negative length stops the scan, so nothing after it could be found.
    std::uint64_t position = HeaderSize;
    while (position < size_) {
        if (position > MaxOffset)
            return {position, false};
        if (visit != nullptr)
            (*visit)(static_cast<std::uint32_t>(position));
        std::array<unsigned char, 4> word = {};
        const std::uint64_t present = std::min<std::uint64_t>(4, size_ - position);
        std::memcpy(word.data(), view_.Data() + position, present);
        const std::uint32_t length = LoadLE32(word.data());
        if (length & NegativeBit)
            return {size_, false};
        const std::uint64_t next = position + 4 + length;
        if (next > size_)
            return {next, length <= MaxPayload && next <= MaxOffset};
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
    if (offset < HeaderSize || !Readable(offset, 4))
        return 0;
    const std::uint32_t length = LengthWordAt(offset);
    if (length == 0 || length > BufferSize || !Readable(offset + std::uint64_t{4}, length))
        return 0;
    const unsigned char* payload = view_.Data() + offset + 4;
    // A sort reads records all over the file. Asking for every cache line of
    // the record at once lets the memory fetch them side by side instead of
    // one after another as the decode walks the texts.
    for (std::uint32_t line = 64; line < length; line += 64)
        __builtin_prefetch(payload + line);
    if (payload[0] != 0)
        return 0;

    // Decode every field before storing any, so that a damaged record leaves
    // the target as it was.
    PayloadReader reader(payload, length);
    std::string_view autor, nazov, vydavatel, kluce, anotacia;
    std::int32_t rok = 0, strany = 0, cena = 0;
    std::int8_t oblast = 0, podoblast = 0;
    if (!reader.Text(autor) || !reader.Text(nazov) || !reader.Text(vydavatel) ||
        !reader.Int32(rok) || !reader.Int32(strany) || !reader.Int32(cena) ||
        !reader.Int8(oblast) || !reader.Int8(podoblast) || !reader.Text(kluce) ||
        !reader.Text(anotacia))
        return 0;

    target.SetAutor(autor);
    target.SetNazov(nazov);
    target.SetVydavatel(vydavatel);
    target.SetRok(rok);
    target.SetStrany(strany);
    target.SetCena(static_cast<float>(cena));
    target.SetOblast(oblast);
    target.SetPodoblast(podoblast);
    target.SetKluce(kluce);
    target.SetAnotacia(anotacia);
    return offset;
}

bool CatalogueFile::ViewRecord(std::uint32_t offset, RecordView& out) const noexcept
{
    if (offset < HeaderSize || !Readable(offset, 4))
        return false;
    const std::uint32_t length = LengthWordAt(offset);
    if (length == 0 || length > BufferSize || !Readable(offset + std::uint64_t{4}, length))
        return false;
    const unsigned char* payload = view_.Data() + offset + 4;
    for (std::uint32_t line = 64; line < length; line += 64)
        __builtin_prefetch(payload + line);
    if (payload[0] != 0)
        return false;

    // The same walk as ReadRecord's, so that the two agree on which records
    // decode; the texts after the numbers are only stepped over.
    PayloadReader reader(payload, length);
    RecordView view;
    if (!reader.Text(view.autor) || !reader.Text(view.nazov) || !reader.Text(view.vydavatel) ||
        !reader.Int32(view.rok) || !reader.Int32(view.strany) || !reader.Int32(view.cena) ||
        !reader.Int8(view.oblast) || !reader.Int8(view.podoblast) || !reader.Text(view.kluce) ||
        !reader.Text(view.anotacia))
        return false;
    out = view;
    return true;
}

AppendResult CatalogueFile::AppendRecord(const Kniha& book)
{
    if (!file_.IsOpen())
        return {AppendStatus::NotOpen, 0};
    const PathEnd pathEnd = End();
    if (!pathEnd.appendable)
        return {AppendStatus::DamagedTail, 0};

    const std::string* texts[] = {&book.GetAutor(), &book.GetNazov(), &book.GetVydavatel(),
                                  &book.GetKluce(), &book.GetAnotacia()};
    std::uint64_t payload = FixedPayload;
    for (const std::string* text : texts) {
        if (text->find('\0') != std::string::npos)
            return {AppendStatus::InvalidText, 0};
        payload += text->size();
    }
    if (payload > MaxPayload)
        return {AppendStatus::TooLarge, 0};

    // The zero bytes that complete an interrupted last record, then the record.
    const auto padding = static_cast<std::uint32_t>(pathEnd.appendAt - size_);
    const std::uint64_t offset = pathEnd.appendAt;
    const std::uint64_t end = offset + 4 + payload;
    if (end - 1 > MaxOffset)
        return {AppendStatus::FileTooLarge, 0};

    std::array<unsigned char, 2 * BufferSize> buffer = {};
    RecordWriter writer(buffer.data() + padding + 4);
    writer.Byte(0);
    writer.Text(book.GetAutor());
    writer.Text(book.GetNazov());
    writer.Text(book.GetVydavatel());
    writer.Int32(book.GetRok());
    writer.Int32(book.GetStrany());
    writer.Int32(WholePrice(book.GetCena()));
    writer.Byte(static_cast<unsigned char>(book.GetOblast()));
    writer.Byte(static_cast<unsigned char>(book.GetPodoblast()));
    writer.Text(book.GetKluce());
    writer.Text(book.GetAnotacia());
    StoreLE32(buffer.data() + padding, writer.Position());

    // Widen the view first: once the record is written it must be readable.
    if (!view_.Cover(file_.Descriptor(), end))
        return {AppendStatus::WriteFailed, 0};

    const std::uint64_t total = end - size_;
    const std::uint64_t before = size_;
    if (file_.WriteAt(buffer.data(), total, before) != static_cast<std::int64_t>(total)) {
        (void)file_.Truncate(before);
        return {AppendStatus::WriteFailed, 0};
    }
    if (file_.DataSync()) {
        (void)file_.Truncate(before);
        return {AppendStatus::SyncFailed, 0};
    }
    size_ = end;
    end_ = PathEnd{end, true};
    return {AppendStatus::Ok, static_cast<std::uint32_t>(offset)};
}

} // namespace knihy::catalogue
