// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserCacheFolder.h"

#include <windows.h>
// These need the declarations of windows.h before them.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace knihy::platform {

std::filesystem::path UserCacheFolder::Path()
{
    PWSTR local = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) != S_OK) {
        ::CoTaskMemFree(local);
        return {};
    }
    std::filesystem::path folder(local);
    ::CoTaskMemFree(local);
    return folder / L"Datab\u00e1za kn\u00edh";
}

} // namespace knihy::platform
