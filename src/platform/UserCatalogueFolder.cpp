// SPDX-License-Identifier: GPL-3.0-or-later
// What both systems do alike once Path() has found the folder.
#include "UserCatalogueFolder.h"

namespace knihy::platform {

std::error_code UserCatalogueFolder::Enter()
{
    const std::filesystem::path folder = Path();
    if (folder.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error)
        std::filesystem::current_path(folder, error);
    return error;
}

} // namespace knihy::platform
