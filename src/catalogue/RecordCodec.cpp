// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordCodec.h"

#include "BookCategories.h"
#include "WholePrice.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace knihy::catalogue {
namespace {

// Turns a book into the bytes of one record and back, and does the same for batch markers. A
// record is a little-endian length word, which does not count itself, then the payload, whose
// first byte is the status. Measure has to accept a book before Encode runs, since RecordWriter
// checks no bounds. Encode and Decode go through the fields in the same order, because nothing in
// the payload names a field.
void StoreLE32(unsigned char* bytes, std::uint32_t value) noexcept
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

constexpr std::array<unsigned char, 5> Magic = {'D', 'A', 'V', 'K', 'A'};

// Builds a record in a buffer of the caller.
class RecordWriter
{
public:
    explicit RecordWriter(unsigned char* bytes) : bytes_(bytes) {}

    void Byte(unsigned char value) noexcept { bytes_[position_++] = value; }
    // The 0 byte after the text is what PayloadReader::Text searches for. One inside the text
    // would end it early and shift every later field, so Measure refuses such texts.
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

// Walks a payload field by field, refusing to step past its end.
class PayloadReader
{
public:
    PayloadReader(const unsigned char* bytes, std::uint32_t length) : bytes_(bytes), length_(length)
    {}

    [[gnu::always_inline]] bool Text(std::string_view& out) noexcept
    {
        // Also keeps the subtraction below from wrapping, as both numbers are unsigned.
        if (position_ >= length_)
            return false;
        const void* end = std::memchr(bytes_ + position_, 0, length_ - position_);
        if (end == nullptr)
            return false;
        const auto size = static_cast<std::uint32_t>(static_cast<const unsigned char*>(end) -
                                                     (bytes_ + position_));
        out = std::string_view(reinterpret_cast<const char*>(bytes_ + position_), size);
        // Steps over the 0 byte too, which `size` leaves out: for "Ab" at position 1, size is 2
        // and the next field starts at 4.
        position_ += size + 1;
        return true;
    }

    [[gnu::always_inline]] bool Int32(std::int32_t& out) noexcept
    {
        // The first test matters for an empty payload: position_ starts at 1, and 0 - 1 would wrap
        // to 4294967295 and pass as plenty of room.
        if (position_ > length_ || length_ - position_ < 4)
            return false;
        out = static_cast<std::int32_t>(RecordCodec::LengthWord(bytes_ + position_));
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

} // namespace

AppendStatus RecordCodec::Measure(const Kniha& book, std::uint32_t& payload) noexcept
{
    const std::string* texts[] = {&book.GetAutor(), &book.GetNazov(), &book.GetVydavatel(),
                                  &book.GetKluce(), &book.GetAnotacia()};
    // Summed in 64 bits so that huge texts come out as too large instead of wrapping to a small
    // length. FixedPayload has to match what Encode writes besides the texts' own bytes: 1 status
    // byte, 5 ending 0 bytes, 3 numbers of 4 bytes and 2 codes, 20 in all.
    std::uint64_t length = CatalogueFile::FixedPayload;
    for (const std::string* text : texts) {
        if (text->find('\0') != std::string::npos)
            return AppendStatus::InvalidText;
        length += text->size();
    }
    if (length > CatalogueFile::MaxPayload)
        return AppendStatus::TooLarge;
    payload = static_cast<std::uint32_t>(length);
    return AppendStatus::Ok;
}

std::uint32_t RecordCodec::Encode(const Kniha& book, unsigned char* out) noexcept
{
    RecordWriter writer(out + 4);
    // The status byte, RecordStatus::Live.
    writer.Byte(0);
    writer.Text(book.GetAutor());
    writer.Text(book.GetNazov());
    writer.Text(book.GetVydavatel());
    writer.Int32(book.GetRok());
    writer.Int32(book.GetStrany());
    // The fraction is lost here: a price of 9.99 is stored as 9.
    writer.Int32(WholePrice(book.GetCena()));
    writer.Byte(static_cast<unsigned char>(book.GetOblast()));
    writer.Byte(static_cast<unsigned char>(book.GetPodoblast()));
    writer.Text(book.GetKluce());
    writer.Text(book.GetAnotacia());
    // Written last, when the fields have shown how long the payload is. The writer began at out +
    // 4, so its position leaves the length word out: with five empty texts it is 20, and the
    // record takes 24 bytes.
    StoreLE32(out, writer.Position());
    return 4 + writer.Position();
}

bool RecordCodec::Decode(const unsigned char* payload, std::uint32_t length, RecordView& out,
                         RecordStatus status) noexcept
{
    // Read before `length` is looked at, so the payload must have at least one byte.
    if (payload[0] != static_cast<unsigned char>(status))
        return false;
    PayloadReader reader(payload, length);
    RecordView view;
    // The reads run left to right and stop at the first that fails, so their order must stay that
    // of Encode. They fill a local view because a failure may come after several fields have been
    // read.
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

void RecordCodec::EncodeMarker(const BatchMarker& marker, unsigned char* out) noexcept
{
    // 5 + 8 + 5 = 18 bytes with the length word, so a change of the magic or the span's place must
    // change MarkerPayload too.
    static_assert(SpanAt + SpanBytes + Magic.size() == 4 + CatalogueFile::MarkerPayload);
    StoreLE32(out, CatalogueFile::MarkerPayload);
    out[StatusAt] = static_cast<unsigned char>(marker.status);
    EncodeSpan(marker.span, out + SpanAt);
    std::memcpy(out + SpanAt + SpanBytes, Magic.data(), Magic.size());
}

void RecordCodec::EncodeSpan(std::uint32_t span, unsigned char* out) noexcept
{
    StoreLE32(out, span);
    // The flipped copy lets DecodeMarker notice a half-written span: 100 is stored as 0x00000064
    // and then 0xFFFFFF9B.
    StoreLE32(out + 4, ~span);
}

bool RecordCodec::DecodeMarker(const unsigned char* payload, std::uint32_t length,
                               BatchMarker& out) noexcept
{
    // SpanAt counts from the length word, but a payload starts 4 bytes later, so the span is at 1,
    // right after the status byte.
    constexpr std::uint32_t SpanInPayload = SpanAt - 4;
    // The length is compared first, so that the magic is only looked for in a payload long enough
    // to hold it.
    if (length != CatalogueFile::MarkerPayload ||
        std::memcmp(payload + SpanInPayload + SpanBytes, Magic.data(), Magic.size()) != 0)
        return false;
    const auto status = static_cast<RecordStatus>(payload[0]);
    if (status != RecordStatus::BatchPending && status != RecordStatus::BatchCommitted)
        return false;
    const std::uint32_t span = LengthWord(payload + SpanInPayload);
    out.status = status;
    // A damaged span does not make the marker invalid: its status is still returned. Two copies
    // that are both 0 disagree as well, since ~0 is 0xFFFFFFFF.
    out.span = ~span == LengthWord(payload + SpanInPayload + 4) ? span : 0;
    return true;
}

} // namespace knihy::catalogue
