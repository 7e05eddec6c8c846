// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFingerprint.h"

#include "Crc32.h"

#include <array>

namespace knihy::lending {
namespace {

// Chains one CRC-32 through a record's texts and numbers, each step starting from the previous
// step's result. The order of the fields and their encoding are part of the value, so changing
// either changes the fingerprint of every book.
std::uint32_t AddText(std::string_view text, std::uint32_t crc) noexcept
{
    // The closing 0 byte marks where a text ends: without it "ab" then "c" would give the same
    // bytes as "a" then "bc".
    const unsigned char end = 0;
    return Crc32::Of(&end, 1, Crc32::Of(text.data(), text.size(), crc));
}

std::uint32_t AddNumber(std::int32_t value, std::uint32_t crc) noexcept
{
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<unsigned char, 4> bytes = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return Crc32::Of(bytes.data(), bytes.size(), crc);
}

} // namespace

std::uint32_t BookFingerprint::Of(const catalogue::RecordView& record) noexcept
{
    std::uint32_t crc = AddText(record.autor, 0);
    crc = AddText(record.nazov, crc);
    crc = AddText(record.vydavatel, crc);
    crc = AddNumber(record.rok, crc);
    crc = AddNumber(record.strany, crc);
    crc = AddNumber(record.cena, crc);
    crc = AddNumber(record.oblast, crc);
    crc = AddNumber(record.podoblast, crc);
    crc = AddText(record.kluce, crc);
    return AddText(record.anotacia, crc);
}

} // namespace knihy::lending
