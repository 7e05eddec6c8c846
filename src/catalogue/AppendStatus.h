// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::catalogue {

// How an append ended. Every status but Ok leaves the file as it was.
enum class AppendStatus
{
    Ok,
    NotOpen,
    TooLarge,     // the texts do not fit one record
    InvalidText,  // a text holds a 0 byte, which ends texts in the file
    DamagedTail,  // the file ends in a record no later scan could get past
    FileTooLarge, // the record would lie beyond the reach of 32-bit offsets
    WriteFailed,  // the write failed or stopped short (a full disk, an I/O error)
    SyncFailed,   // the record could not be made durable
    FileChanged   // another program replaced, deleted, grew or cut the file
};

} // namespace knihy::catalogue
