// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusByteWriter.h"

#include "CatalogueFile.h"
#include "RecordCodec.h"
#include "RecordView.h"

#include <array>
#include <optional>
#include <system_error>

namespace knihy::catalogue {
namespace {

// Whether a decoded record holds `book` as ReadRecord would read it into a Kniha.
bool HoldsBook(const RecordView& record, const Kniha& book) noexcept
{
    return record.autor == book.GetAutor() && record.nazov == book.GetNazov() &&
           record.vydavatel == book.GetVydavatel() && record.rok == book.GetRok() &&
           record.strany == book.GetStrany() && static_cast<float>(record.cena) == book.GetCena() &&
           record.oblast == book.GetOblast() && record.podoblast == book.GetPodoblast() &&
           record.kluce == book.GetKluce() && record.anotacia == book.GetAnotacia();
}

} // namespace

StatusWriteStatus StatusByteWriter::Check(const platform::File& file, std::uint64_t size,
                                          std::uint32_t offset, RecordStatus status,
                                          const Kniha& book)
{
    const auto readable = [size](std::uint64_t at, std::uint64_t count) {
        return at <= size && count <= size - at;
    };
    // The record as the file holds it, not as the view shows it.
    std::array<unsigned char, CatalogueFile::BufferSize> bytes = {};
    if (offset < CatalogueFile::HeaderSize || !readable(offset, 4) ||
        file.ReadAt(bytes.data(), 4, offset) != 4)
        return StatusWriteStatus::NotFound;
    const std::uint32_t length = RecordCodec::LengthWord(bytes.data());
    if (length < CatalogueFile::FixedPayload || length > CatalogueFile::MaxPayload ||
        !readable(offset + std::uint64_t{4}, length) ||
        file.ReadAt(bytes.data() + 4, length, offset + std::uint64_t{4}) !=
            static_cast<std::int64_t>(length))
        return StatusWriteStatus::NotFound;
    RecordView record;
    if (!RecordCodec::Decode(bytes.data() + 4, length, record, status) || !HoldsBook(record, book))
        return StatusWriteStatus::NotFound;
    return StatusWriteStatus::Ok;
}

StatusWriteResult StatusByteWriter::Write(platform::File& file, std::uint32_t offset,
                                          RecordStatus from, RecordStatus to)
{
    const std::uint64_t at = offset + std::uint64_t{4};
    const auto wanted = static_cast<unsigned char>(to);
    StatusWriteStatus status = StatusWriteStatus::Ok;
    if (file.WriteAt(&wanted, 1, at) != 1)
        status = StatusWriteStatus::WriteFailed;
    else if (file.DataSync() != std::error_code{})
        status = StatusWriteStatus::SyncFailed;
    if (status == StatusWriteStatus::Ok)
        return {status, static_cast<std::uint8_t>(to)};

    // The byte may have reached the file, or be on its way to the disk: put
    // the old one back, then tell what the file holds now.
    const auto old = static_cast<unsigned char>(from);
    if (file.WriteAt(&old, 1, at) == 1)
        (void)file.DataSync();
    unsigned char held = 0;
    if (file.ReadAt(&held, 1, at) != 1)
        return {status, std::nullopt};
    return {status, held};
}

} // namespace knihy::catalogue
