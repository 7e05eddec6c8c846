// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExportOptions.h"

#include <string>
#include <vector>

namespace knihy::exchange {

// Reads the command line the way GNU programs do: long options with their
// value after "=" or as the next argument, any unambiguous prefix of an
// option's name, operands before and after options, and "--" to end them.
class ExportOptionParser final
{
public:
    enum class Action
    {
        Export,
        Help,
        Version,
        UsageError
    };

    struct Result
    {
        Action action = Action::Export;
        ExportOptions options;
        // For a usage error: what was wrong, without the program's name.
        std::string error;
    };

    ExportOptionParser() = delete;

    // `arguments` without the program's name.
    static Result Parse(const std::vector<std::string>& arguments);

    static std::string HelpText();
    static std::string VersionText();
};

} // namespace knihy::exchange
