#include "CatalogueWriter.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/WholePrice.h"

#include <cmath>
#include <limits>

namespace knihy::bench {
namespace {

using catalogue::CatalogueFile;

constexpr std::size_t FlushAt = std::size_t{1} << 20;

void PutLE32(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>((value >> 16) & 0xFF));
    out.push_back(static_cast<char>((value >> 24) & 0xFF));
}

void PutText(std::string& out, const std::string& text)
{
    out.append(text);
    out.push_back('\0');
}

} // namespace

CatalogueWriter::~CatalogueWriter()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool CatalogueWriter::Create(const std::string& path)
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    failed_ = file_ == nullptr;
    buffer_.clear();
    buffer_.reserve(FlushAt + CatalogueFile::BufferSize);
    buffer_.append(CatalogueFile::Header.data(), CatalogueFile::Header.size());
    size_ = CatalogueFile::HeaderSize;
    return !failed_;
}

bool CatalogueWriter::Add(const catalogue::Kniha& book)
{
    const std::string* texts[] = {&book.GetAutor(), &book.GetNazov(), &book.GetVydavatel(),
                                  &book.GetKluce(), &book.GetAnotacia()};
    std::uint64_t payload = CatalogueFile::FixedPayload;
    for (const std::string* text : texts) {
        if (text->find('\0') != std::string::npos)
            return false;
        payload += text->size();
    }
    if (payload > CatalogueFile::MaxPayload || file_ == nullptr)
        return false;

    PutLE32(buffer_, static_cast<std::uint32_t>(payload));
    buffer_.push_back('\0'); // status byte
    PutText(buffer_, book.GetAutor());
    PutText(buffer_, book.GetNazov());
    PutText(buffer_, book.GetVydavatel());
    PutLE32(buffer_, static_cast<std::uint32_t>(book.GetRok()));
    PutLE32(buffer_, static_cast<std::uint32_t>(book.GetStrany()));
    PutLE32(buffer_, static_cast<std::uint32_t>(catalogue::WholePrice(book.GetCena())));
    buffer_.push_back(static_cast<char>(book.GetOblast()));
    buffer_.push_back(static_cast<char>(book.GetPodoblast()));
    PutText(buffer_, book.GetKluce());
    PutText(buffer_, book.GetAnotacia());
    size_ += 4 + payload;
    if (buffer_.size() >= FlushAt)
        return Flush();
    return true;
}

bool CatalogueWriter::Flush()
{
    if (file_ == nullptr || failed_)
        return false;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool CatalogueWriter::Close()
{
    if (file_ == nullptr)
        return false;
    const bool flushed = Flush();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed && !failed_;
}

} // namespace knihy::bench
