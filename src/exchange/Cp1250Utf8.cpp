// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1250Utf8.h"

#include "Cp1250.h"

namespace knihy::exchange {
namespace {

// Converts Windows-1250 text to UTF-8 by lookup. MakeTable works out the UTF-8 form of each byte
// once, during static initialisation, and Convert then only copies entries through Put. Table
// hands the same array to callers that use Put themselves.
std::array<Cp1250Utf8::Encoded, 256> MakeTable() noexcept
{
    std::array<Cp1250Utf8::Encoded, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte) {
        const char32_t unit = platform::Cp1250::ToUnicode(static_cast<unsigned char>(byte));
        Cp1250Utf8::Encoded& encoded = table[byte];
        if (unit < 0x80) {
            encoded.bytes = {static_cast<char>(unit), 0, 0};
            encoded.length = 1;
        } else if (unit < 0x800) {
            encoded.bytes = {static_cast<char>(0xC0 | (unit >> 6)),
                             static_cast<char>(0x80 | (unit & 0x3F)), 0};
            encoded.length = 2;
        } else {
            // Three bytes reach up to U+FFFF. The euro sign, byte 0x80, is U+20AC and becomes E2
            // 82 AC.
            encoded.bytes = {static_cast<char>(0xE0 | (unit >> 12)),
                             static_cast<char>(0x80 | ((unit >> 6) & 0x3F)),
                             static_cast<char>(0x80 | (unit & 0x3F))};
            encoded.length = 3;
        }
    }
    return table;
}

const std::array<Cp1250Utf8::Encoded, 256> Utf8Table = MakeTable();

} // namespace

const std::array<Cp1250Utf8::Encoded, 256>& Cp1250Utf8::Table() noexcept
{
    return Utf8Table;
}

std::string Cp1250Utf8::Convert(std::string_view bytes)
{
    // Put stores three bytes even for a one-byte form, so every input byte needs room for three;
    // the resize below cuts off what was not used.
    std::string text(bytes.size() * 3, '\0');
    char* end = text.data();
    for (const char byte : bytes)
        end = Put(Utf8Table, end, static_cast<unsigned char>(byte));
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

} // namespace knihy::exchange
