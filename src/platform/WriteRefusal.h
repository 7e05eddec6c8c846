// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::platform {

// Why a file that may be read could not be opened for writing
// (File::RefusalOf): not a lock another opener holds, but the file or the
// medium it is on.
enum class WriteRefusal
{
    None,          // writable, or refused for another reason
    ReadOnlyFile,  // no permission to write the file (or to write in its folder)
    ReadOnlyMedium // a read-only file system: a CD, a write-protected disk or share
};

} // namespace knihy::platform
