// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoanFile.h"

#include <string>
#include <system_error>

namespace knihy::lending {

// The loans' half of a backup: the loans file copied beside the
// catalogue's backup, under a name that pairs the two. Written as the
// catalogue's backup is (platform::OutputFile: a temporary name, synced,
// renamed over the target, the directory synced), so that an old backup of
// the same name stays as it was on any failure. The copy holds the
// borrowers' names: personal data.
class LoansBackup final
{
public:
    LoansBackup() = delete;

    // The loans' name beside the catalogue's backup `catalogueBackup`:
    // "Knihy-2026-09-01.dtb" pairs with "Knihy-2026-09-01-Vypozicky.dtb".
    static std::string PairedName(const std::string& catalogueBackup);

    // Copies `file` to PairedName(catalogueBackup). With no loans file
    // (nothing lent yet) nothing is written, unless a file of the paired
    // name is there: it is replaced by an empty one, which opens as no
    // loans, so that a restore does not pair the catalogue with old loans.
    // A target the program holds open (the loans file itself, the
    // catalogue) is refused with OutputFile::HeldFileError.
    static std::error_code Write(const LoanFile& file, const std::string& catalogueBackup);
};

} // namespace knihy::lending
