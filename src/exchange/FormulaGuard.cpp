// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormulaGuard.h"

namespace knihy::exchange {

// Skips the leading apostrophes and judges the first character after them, so a text that is empty
// or only apostrophes is not guarded.
bool FormulaGuard::Needed(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == Mark)
        ++i;
    if (i == text.size())
        return false;
    switch (text[i]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace knihy::exchange
