// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordCodec.h"

#include "WholePrice.h"

#include <cstring>
#include <string>

namespace knihy::catalogue {
namespace {

void StoreLE32(unsigned char* bytes, std::uint32_t value) noexcept
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

// Builds a record in a buffer of the caller.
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

AppendStatus RecordCodec::Measure(const Kniha& book, std::uint32_t& payload) noexcept
{
    const std::string* texts[] = {&book.GetAutor(), &book.GetNazov(), &book.GetVydavatel(),
                                  &book.GetKluce(), &book.GetAnotacia()};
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
    StoreLE32(out, writer.Position());
    return 4 + writer.Position();
}

} // namespace knihy::catalogue
