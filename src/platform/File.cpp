// SPDX-License-Identifier: GPL-3.0-or-later
#include "File.h"

#include "HeldFiles.h"

namespace knihy::platform {

std::error_code File::Hold() noexcept
{
    held_ = FileIdentity::OfOpenFile(handle_);
    if (held_ && !HeldFiles::Add(*held_)) {
        // Cleared because nothing was counted: a later Release would otherwise take away a count
        // that another File added for the same file.
        held_.reset();
        Close();
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return {};
}

void File::Release() noexcept
{
    if (held_)
        HeldFiles::Remove(*held_);
    held_.reset();
}

} // namespace knihy::platform
