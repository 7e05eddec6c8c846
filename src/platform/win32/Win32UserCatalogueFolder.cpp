// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserCatalogueFolder.h"

#include <windows.h>
// These need the declarations of windows.h before them.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace knihy::platform {

std::filesystem::path UserCatalogueFolder::Path()
{
    PWSTR documents = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents) != S_OK) {
        ::CoTaskMemFree(documents);
        return {};
    }
    std::filesystem::path folder(documents);
    ::CoTaskMemFree(documents);
    return folder / L"Datab\u00e1za kn\u00edh";
}

} // namespace knihy::platform
