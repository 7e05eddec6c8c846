// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace knihy::exchange {

// UTF-8 as the import reads it: checked strictly (no overlong forms, no
// surrogates, nothing past U+10FFFF), decoded and encoded.
class Utf8Text final
{
public:
    Utf8Text() = delete;

    // The length of the valid sequence at the start of `bytes`, 0 when it is
    // not one, or the count of bytes still needed (as a negative number) when
    // `bytes` ends inside a sequence that could still be valid.
    static int SequenceLength(std::string_view bytes) noexcept;

    static bool IsValid(std::string_view bytes) noexcept;

    // Calls `visit` with every character of valid UTF-8 `text`.
    template <typename Visit>
    static void ForEach(std::string_view text, Visit&& visit)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            const int length = SequenceLength(text.substr(i));
            if (length <= 0) {
                visit(char32_t{0xFFFD});
                ++i;
                continue;
            }
            visit(Decode(text.data() + i, length));
            i += static_cast<std::size_t>(length);
        }
    }

    static char32_t Decode(const char* bytes, int length) noexcept;
    static void Append(std::string& out, char32_t c);
};

} // namespace knihy::exchange
