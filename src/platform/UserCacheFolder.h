// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace knihy::platform {

// The folder the program keeps what it can always make again, to start
// faster: $XDG_CACHE_HOME/databaza-knih (by default ~/.cache/databaza-knih)
// on POSIX, "Databáza kníh" in the user's local application data
// (%LOCALAPPDATA%) on Windows. Never the catalogue's folder, so that nothing
// of it goes into a copy or a backup of the catalogue.
class UserCacheFolder final
{
public:
    UserCacheFolder() = delete;

    // The folder, which may not exist yet; empty when the user's folders
    // cannot be found.
    static std::filesystem::path Path();
};

} // namespace knihy::platform
