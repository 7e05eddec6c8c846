// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace knihy::exchange {

// One book an import accepted, as it will be stored: its texts in
// Windows-1250 with the memos' line breaks as CR LF, its numbers, and its
// area and sub-area codes. `line` is where its row starts in the input file.
struct ImportedBook
{
    std::string autor;
    std::string nazov;
    std::string vydavatel;
    std::int32_t rok = 0;
    std::int32_t strany = 0;
    std::int32_t cena = 0;
    std::int8_t oblast = 0;
    std::int8_t podoblast = 0;
    std::string kluce;
    std::string anotacia;
    std::uint64_t line = 0;
};

} // namespace knihy::exchange
