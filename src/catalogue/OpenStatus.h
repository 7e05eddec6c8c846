// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::catalogue {

// How opening the data file ended.
enum class OpenStatus
{
    Ok,
    OpenFailed, // the file could not be opened, created or locked
    BadHeader,  // the file does not start with the header, or cannot be read
    ReadOnly    // the file may be read but not written (CatalogueFile::Refusal says
                // why): it is open for reading only, as OpenReadOnly opens it
};

} // namespace knihy::catalogue
