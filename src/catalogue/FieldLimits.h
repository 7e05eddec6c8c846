// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace knihy::catalogue {

// The most characters each field of the new-book page takes: the texts in
// bytes of Windows-1250, the numbers in digits. A record holds longer texts
// (it is bounded only by its payload size); these are what the window lets
// the user type and what generated books keep to.
class FieldLimits final
{
public:
    FieldLimits() = delete;

    static constexpr std::size_t Autor = 40;
    static constexpr std::size_t Nazov = 60;
    static constexpr std::size_t Vydavatel = 40;
    static constexpr std::size_t Rok = 4;
    static constexpr std::size_t Strany = 4;
    static constexpr std::size_t Cena = 5;
    static constexpr std::size_t Kluce = 65;
    static constexpr std::size_t Anotacia = 280;
};

} // namespace knihy::catalogue
