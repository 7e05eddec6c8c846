// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueWriter.h"

#include "CatalogueFile.h"
#include "RecordCodec.h"

namespace knihy::bench {
namespace {

using catalogue::CatalogueFile;

// One MiB, 1048576 bytes, gathered before each write to the file.
constexpr std::size_t FlushAt = std::size_t{1} << 20;

} // namespace

CatalogueWriter::~CatalogueWriter()
{
    // Only Close writes out the buffer; records still in it when the writer is destroyed do not
    // reach the file.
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
    std::uint32_t payload = 0;
    // Measuring comes before the buffer grows, so a refused book leaves both buffer and size
    // untouched.
    if (catalogue::RecordCodec::Measure(book, payload) != catalogue::AppendStatus::Ok ||
        file_ == nullptr)
        return false;
    const std::size_t at = buffer_.size();
    buffer_.resize(at + 4 + payload);
    catalogue::RecordCodec::Encode(book, reinterpret_cast<unsigned char*>(buffer_.data() + at));
    size_ += 4 + payload;
    if (buffer_.size() >= FlushAt)
        return Flush();
    return true;
}

bool CatalogueWriter::Flush()
{
    // A failed write is remembered, and nothing more is written until Create starts afresh.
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
    // The file is closed even after a failed flush. fclose can fail too, as it writes what the C
    // library still holds.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed && !failed_;
}

} // namespace knihy::bench
