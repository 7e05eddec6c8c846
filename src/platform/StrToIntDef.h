// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace knihy::platform {

// Text to a 32-bit signed integer, or `fallback` when the text is not one.
// Leading blanks are skipped; then either an optional '+' or '-' with decimal
// digits, or a hexadecimal number after "$", "x", "X", "0x" or "0X" (no sign
// with the hexadecimal form). Nothing may follow, not even a blank, and the
// value must lie in the 32-bit signed range.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) noexcept;

} // namespace knihy::platform
