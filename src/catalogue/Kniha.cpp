// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kniha.h"

namespace knihy::catalogue {

void Kniha::Clear() noexcept
{
    // clear() keeps the capacity, so a record refilled after this allocates nothing.
    Autor.clear();
    Nazov.clear();
    Vydavatel.clear();
    Rok = 0;
    Strany = 0;
    Cena = 0.0F;
    Oblast = 0;
    Podoblast = 0;
    Kluce.clear();
    Anotacia.clear();
}

} // namespace knihy::catalogue
