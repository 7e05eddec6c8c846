// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportFile.h"

#include "OutputFile.h"

namespace knihy::lending {

std::error_code ReportFile::Write(const std::string& path, std::string_view bytes)
{
    platform::OutputFile output;
    std::error_code error = output.Open(path);
    if (!error)
        error = output.Write(bytes);
    if (!error)
        error = output.Commit();
    // An output not committed is discarded when it goes.
    return error;
}

} // namespace knihy::lending
