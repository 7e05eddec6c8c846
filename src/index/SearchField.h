// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::index {

// The book field that find-next looks into, in the order the find dialog
// offers them.
enum class SearchField : std::int32_t
{
    Autor,
    Nazov,
    Vydavatel,
    Kluce,
    Anotacia,
};

} // namespace knihy::index
