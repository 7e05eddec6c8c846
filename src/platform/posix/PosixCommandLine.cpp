// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

namespace knihy::platform {

// Copies the arguments after the program's name; an argc of 0 gives an empty list.
std::vector<std::string> CommandLineArguments(int argc, char* argv[])
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace knihy::platform
