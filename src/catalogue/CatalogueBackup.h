// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

namespace knihy::catalogue {

// A backup of the open catalogue: a copy of its bytes, up to the size the
// program knows, written as an export's output file is (OutputFile: under a
// temporary name beside the target, synced, renamed over it), then the
// directory synced, so that the copy is whole and durable once this reports
// success, and an old backup of the same name stays as it was on any
// failure. It needs nothing but the catalogue's file and the platform's
// output file, so it lives beside the file it copies, below the index and the
// export; it works while the program holds the catalogue, since it reads
// through the program's own open file.
//
// Each backup first deletes the temporary files that backups to the same
// name cut short (killed, powered off) left beside it, as
// OutputFile::RemoveLeftovers finds them: "Knihy-2026-12-17.dtb.partial-a1B2c3",
// nothing else.
class CatalogueBackup final
{
public:
    CatalogueBackup() = delete;

    // The default name of a backup made on a day: "Knihy-RRRR-MM-DD.dtb".
    static std::string DefaultName(int year, int month, int day);

    // Copies `file` to `target`. `progress`, when given, hears how many of
    // the bytes have been copied, and of how many. A target the program
    // holds open (the catalogue itself) is refused with
    // OutputFile::HeldFileError and left as it is.
    static std::error_code
    Write(const CatalogueFile& file, const std::string& target,
          const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});
};

} // namespace knihy::catalogue
