// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

namespace knihy::lending {

// The Slovak order of the register's texts (names, classes), which are UTF-8:
// "Čierna" after "Cyril", "Chalupka" after "Hudec", as the book list sorts.
// Texts are compared through sort keys made once per text.
class NameOrder final
{
public:
    NameOrder() = delete;

    // Appends the key of `utf8` to `key`: keys compare bytewise as the texts
    // do, and keys put one after another as the texts one after another.
    static void AppendKey(std::string_view utf8, std::vector<unsigned char>& key);
};

} // namespace knihy::lending
