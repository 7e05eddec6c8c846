// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Win32Text.h"

#include <windows.h>
// These need the declarations of windows.h before them.
#include <shellapi.h>

namespace knihy::platform {

// Splits the wide command line instead of using argv, whose narrow code page may lose characters,
// and converts each argument after the program's name with Win32Utf8; argv serves only when the
// splitting fails.
std::vector<std::string> CommandLineArguments(int argc, char* argv[])
{
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Win32Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

} // namespace knihy::platform
