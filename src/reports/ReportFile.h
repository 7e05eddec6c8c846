// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace knihy::lending {

// Writes a report (the overdue page, the open loans' CSV) the window has made
// to the file the user named: whole or not at all (platform::OutputFile), so
// that a full disk never leaves half a page in place of an older one.
class ReportFile final
{
public:
    ReportFile() = delete;

    static std::error_code Write(const std::string& path, std::string_view bytes);
};

} // namespace knihy::lending
