// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace knihy::exchange {

// What a command-line program prints for --version, as GNU programs do: its
// name, the program it belongs to and its version, then the licence.
class ToolVersion final
{
public:
    ToolVersion() = delete;

    static std::string Text(std::string_view program);
};

} // namespace knihy::exchange
