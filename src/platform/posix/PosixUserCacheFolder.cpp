// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserCacheFolder.h"

#include <cstdlib>

namespace knihy::platform {

std::filesystem::path UserCacheFolder::Path()
{
    // A relative XDG_CACHE_HOME is to be ignored, as the XDG rules say.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/')
        return std::filesystem::path(cache) / "databaza-knih";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    return std::filesystem::path(home) / ".cache" / "databaza-knih";
}

} // namespace knihy::platform
