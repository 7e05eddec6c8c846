// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SlovakCount.h"

namespace knihy::ui {

// Picks the form by the whole number, not its last digit: 3 takes few, 22 takes many.
QString SlovakCount::Of(std::uint64_t count, const char* one, const char* few, const char* many)
{
    const char* form = count == 1 ? one : (count >= 2 && count <= 4 ? few : many);
    return QString::fromUtf8(form).arg(count);
}

} // namespace knihy::ui
