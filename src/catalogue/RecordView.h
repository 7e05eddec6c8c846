// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace knihy::catalogue {

// One record's fields as views into the mapped data file, for readers that
// only look at a few of them and must not copy (the sort). The views stay
// valid while the file is open and nothing is appended.
struct RecordView
{
    std::string_view autor;
    std::string_view nazov;
    std::string_view vydavatel;
    std::string_view kluce;
    std::string_view anotacia;
    std::int32_t rok = 0;
    std::int32_t strany = 0;
    std::int32_t cena = 0;
    std::int8_t oblast = 0;
    std::int8_t podoblast = 0;
};

} // namespace knihy::catalogue
