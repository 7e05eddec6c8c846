// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::catalogue {

// How opening the data file ended.
enum class OpenStatus
{
    Ok,
    OpenFailed, // the file could not be opened, created or locked
    BadHeader   // the file does not start with the header, or cannot be read
};

} // namespace knihy::catalogue
