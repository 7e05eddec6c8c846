// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolVersion.h"

#include "ProgramVersion.h"

namespace knihy::exchange {

// Joins the given program name and the text of ProgramVersion into the first line of a version
// notice, then adds the licence and warranty lines.
std::string ToolVersion::Text(std::string_view program)
{
    return std::string(program) + " (Databáza kníh) " + catalogue::ProgramVersion::Text() +
           "\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace knihy::exchange
