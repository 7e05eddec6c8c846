// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::catalogue {

// How a write of a record's status byte ended. Every status but Ok leaves
// the byte as it was, unless putting it back failed too (see
// StatusWriteResult::held).
enum class StatusWriteStatus
{
    Ok,
    NotOpen,
    FileChanged, // another program replaced, deleted, grew or cut the file
    NotFound,    // no whole record at the offset with the expected status and book
    WriteFailed, // the byte could not be written
    SyncFailed   // the byte could not be made durable
};

} // namespace knihy::catalogue
