// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameOrder.h"

#include "Cp1250.h"
#include "LocaleCollator.h"
#include "Utf8Text.h"

#include <string>

namespace knihy::lending {

void NameOrder::AppendKey(std::string_view utf8, std::vector<unsigned char>& key)
{
    // The collator compares Windows-1250, which holds every Slovak letter; a
    // character beyond it sorts as a question mark.
    static platform::LocaleCollator collator("sk");
    std::string bytes;
    bytes.reserve(utf8.size());
    exchange::Utf8Text::ForEach(utf8, [&](char32_t c) {
        unsigned char byte = 0;
        if (c >= 0x10000 || !platform::Cp1250::FromUnicode(static_cast<char16_t>(c), byte))
            byte = '?';
        bytes.push_back(static_cast<char>(byte));
    });
    collator.AppendSortKey(bytes, key);
}

} // namespace knihy::lending
