// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueBackup.h"

#include "OutputFile.h"
#include "PosixFile.h"

#include <cstdio>
#include <sys/stat.h>

namespace knihy::exporting {

// Names a dated backup and writes it as a copy of a catalogue. The write first refuses a target
// that is the catalogue itself, then streams the source's bytes through a callback into an output
// file. Success is reported only after the commit and the directory sync.
std::string CatalogueBackup::DefaultName(int year, int month, int day)
{
    char name[64];
    std::snprintf(name, sizeof name, "Knihy-%04d-%02d-%02d.dtb", year, month, day);
    return name;
}

std::error_code
CatalogueBackup::Write(const catalogue::CatalogueFile& file, const std::string& target,
                       const std::function<void(std::uint64_t done, std::uint64_t total)>& progress)
{
    // A backup over the catalogue itself would copy the file onto itself.
    struct stat existing = {};
    struct stat source = {};
    // Device and inode are compared, not the paths, so a link or another spelling of the same path
    // is caught too. A target that does not exist yet fails stat and passes.
    if (file.IsOpen() && ::stat(target.c_str(), &existing) == 0 &&
        ::stat(file.Path().c_str(), &source) == 0 && existing.st_dev == source.st_dev &&
        existing.st_ino == source.st_ino)
        return std::make_error_code(std::errc::file_exists);

    OutputFile output;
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
    // An error here is returned although the commit has already succeeded.
    return platform::PosixFile::SyncDirectoryOf(target);
}

} // namespace knihy::exporting
