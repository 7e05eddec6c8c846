// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace knihy::platform {

// The folder a user's own catalogue lives in when the program is started from
// the desktop's menu: "Databáza kníh" in the user's Documents on Windows (the
// Start menu's shortcut passes Argument), $XDG_DATA_HOME/databaza-knih (by
// default ~/.local/share/databaza-knih) elsewhere, where knihy-launcher
// starts the program in it. Started any other way, the program keeps its
// catalogue in the current directory.
class UserCatalogueFolder final
{
public:
    UserCatalogueFolder() = delete;

    static constexpr std::string_view Argument = "--user-folder";

    // The folder; empty when the user's folders cannot be found.
    static std::filesystem::path Path();
    // Makes the folder when it is missing and makes it the current directory.
    // On a failure the current directory stays as it was.
    static std::error_code Enter();
};

} // namespace knihy::platform
