// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"
#include "Kniha.h"
#include "RecordStatus.h"
#include "StatusWriteResult.h"
#include "StatusWriteStatus.h"

#include <cstdint>

namespace knihy::catalogue {

// Changes the status byte of one record in place, through the file itself and
// never through a view: the check that the record is the one meant, the write
// of the one byte and its sync, and putting the old byte back when they fail.
// Whether the file is still the one opened is the caller's to know.
class StatusByteWriter final
{
public:
    // Whether the record at `offset`, read from the first `size` bytes of
    // `file`, has a length a record is written with, lies inside them, has
    // the status byte `status`, fields that fill its payload exactly, and
    // holds `book` as CatalogueFile::ReadRecordAs would read it: Ok, or
    // NotFound. Writes nothing.
    static StatusWriteStatus Check(const platform::File& file, std::uint64_t size,
                                   std::uint32_t offset, RecordStatus status, const Kniha& book);

    // Writes `to` as the status byte of the record at `offset` and syncs it.
    // If the write or the sync fails, `from` is written back and synced, and
    // the byte is read back from the file, so that `held` tells what the file
    // holds. Checks nothing: Check has accepted the record.
    static StatusWriteResult Write(platform::File& file, std::uint32_t offset, RecordStatus from,
                                   RecordStatus to);
};

} // namespace knihy::catalogue
