// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileIdentity.h"

#include <optional>

namespace knihy::platform {

// The files this process holds open through File (the catalogue, the loans
// file, whatever is being read): their identities, each as often as it is
// open, on any thread. An OutputFile refuses to replace one of them, so that
// no file written at a name the user gives (an export, a backup, a report)
// and no cache can ever be the catalogue or the loans file, by whatever name
// or link it is reached.
class HeldFiles final
{
public:
    HeldFiles() = delete;

    // Counts `file` once more; false (and nothing counted) when there is no
    // memory for it.
    static bool Add(const FileIdentity& file) noexcept;
    // Counts `file` once less.
    static void Remove(const FileIdentity& file) noexcept;
    // Whether `file` is known and held at least once.
    static bool Hold(const std::optional<FileIdentity>& file) noexcept;
};

} // namespace knihy::platform
