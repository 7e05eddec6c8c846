// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImportOptions.h"

#include <string>
#include <vector>

namespace knihy::exchange {

// Reads knihy-import's command line as ExportOptionParser reads knihy-export's:
// long options, any unambiguous prefix, the value after "=" or as the next
// argument, operands anywhere, "--" to end the options. Without --format,
// a FILE ending in ".json" (in any case) is read as JSON, any other as CSV.
class ImportOptionParser final
{
public:
    enum class Action
    {
        Import,
        Help,
        Version,
        UsageError
    };

    struct Result
    {
        Action action = Action::Import;
        ImportOptions options;
        std::string error;
    };

    ImportOptionParser() = delete;

    static Result Parse(const std::vector<std::string>& arguments);
    static std::string HelpText();
    static std::string VersionText();
};

} // namespace knihy::exchange
