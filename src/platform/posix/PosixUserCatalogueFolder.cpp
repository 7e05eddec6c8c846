// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserCatalogueFolder.h"

#include <cstdlib>

namespace knihy::platform {

// Prefers an absolute XDG_DATA_HOME, then the default folder under an absolute HOME; unset or
// relative values are passed over, and with neither the path is empty.
std::filesystem::path UserCatalogueFolder::Path()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::filesystem::path(data) / "databaza-knih";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    return std::filesystem::path(home) / ".local" / "share" / "databaza-knih";
}

} // namespace knihy::platform
