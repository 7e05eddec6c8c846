// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueBackup.h"

#include "File.h"
#include "OutputFile.h"

#include <cstdio>

namespace knihy::catalogue {

std::string CatalogueBackup::DefaultName(int year, int month, int day)
{
    char name[64];
    std::snprintf(name, sizeof name, "Knihy-%04d-%02d-%02d.dtb", year, month, day);
    return name;
}

std::error_code
CatalogueBackup::Write(const CatalogueFile& file, const std::string& target,
                       const std::function<void(std::uint64_t done, std::uint64_t total)>& progress)
{
    // What backups to this name cut short left beside it, before this one
    // adds a file of its own there.
    platform::OutputFile::RemoveLeftovers(target);
    platform::OutputFile output;
    // A backup over the catalogue itself (or any file the program holds)
    // is refused there, with OutputFile::HeldFileError.
    if (const std::error_code error = output.Open(target))
        return error;
    const std::uint64_t total = file.Size();
    std::uint64_t done = 0;
    std::error_code error = file.CopyTo([&](std::string_view bytes) {
        const std::error_code written = output.Write(bytes);
        done += bytes.size();
        if (!written && progress)
            progress(done, total);
        return written;
    });
    if (error)
        return error; // the output's temporary file goes with it

    error = output.Commit();
    if (error)
        return error;
    return platform::File::SyncDirectoryOf(target);
}

} // namespace knihy::catalogue
