// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoansBackup.h"

#include "File.h"
#include "FileIdentity.h"
#include "OutputFile.h"

#include <algorithm>
#include <cctype>

namespace knihy::lending {

// The suffix is compared from the back and only the name's side is lower-cased, so "A.DTB" gives
// "A-Vypozicky.dtb". The size test keeps the comparison inside the name and leaves a bare ".dtb"
// uncut.
std::string LoansBackup::PairedName(const std::string& catalogueBackup)
{
    std::string stem = catalogueBackup;
    const std::string extension = ".dtb";
    if (stem.size() > extension.size() &&
        std::equal(extension.rbegin(), extension.rend(), stem.rbegin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        stem.resize(stem.size() - extension.size());
    return stem + "-Vypozicky.dtb";
}

std::error_code LoansBackup::Write(const LoanFile& file, const std::string& catalogueBackup)
{
    const std::string target = PairedName(catalogueBackup);
    const auto existing = platform::FileIdentity::OfPath(target);
    // With no loans file but an old file under the paired name, the code goes on and commits an
    // output to which nothing was written.
    if (!file.Exists() && !existing)
        return {};

    // Never over the loans file itself, nor the catalogue: the output
    // refuses every file the program holds open (OutputFile::HeldFileError).
    platform::OutputFile output;
    if (const std::error_code error = output.Open(target))
        return error;
    if (file.Exists()) {
        if (const std::error_code error =
                file.CopyTo([&](std::string_view bytes) { return output.Write(bytes); }))
            return error;
    }
    if (const std::error_code error = output.Commit())
        return error;
    // The target is already replaced here, so an error means only that the new directory entry may
    // not survive a power loss.
    return platform::File::SyncDirectoryOf(target);
}

} // namespace knihy::lending
