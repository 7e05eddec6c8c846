// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramVersion.h"

namespace knihy::catalogue {

const char* ProgramVersion::Text() noexcept
{
    return KNIHY_VERSION;
}

} // namespace knihy::catalogue
