// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::catalogue {

// The program's version as the project names it ("1.0.0"), for the window's
// about box and the command-line programs' --version. It is set in one place,
// the project's CMakeLists.txt, and compiled into ProgramVersion.cpp alone.
class ProgramVersion final
{
public:
    ProgramVersion() = delete;

    static const char* Text() noexcept;
};

} // namespace knihy::catalogue
