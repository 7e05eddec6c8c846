// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <system_error>

namespace knihy::ui {

// What a window tells the user when a file they chose to save to is one the
// program holds open (the catalogue, the loans file): saving would overwrite
// it, so nothing is written and the file is left as it is. Every "save as"
// of the windows says it alike.
class HeldFileText final
{
public:
    HeldFileText() = delete;

    // Whether a save ended with that refusal (OutputFile::HeldFileError).
    static bool Refused(const std::error_code& error) noexcept;

    // The message for `path` as the user chose it; `catalogue` is the open
    // catalogue's path (UTF-8), to name it as the program's own database.
    static QString Of(const QString& path, const std::string& catalogue);
};

} // namespace knihy::ui
