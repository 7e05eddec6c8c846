// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace knihy::platform {

// The arguments the program was started with, after its own name, in UTF-8.
// On Windows they are taken from the UTF-16 command line, so a name such as
// "Databáza kníh\Knihy.dtb" arrives whole whatever the system's code page.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

} // namespace knihy::platform
