// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WriteRefusal.h"

#include <QString>

namespace knihy::ui {

// What the window tells the user when the catalogue or the loans file could
// be opened only for reading: that nothing can be changed, why, and what
// still works.
class ReadOnlyText final
{
public:
    ReadOnlyText() = delete;

    // The catalogue at `path` (as the user should see it).
    static QString Catalogue(platform::WriteRefusal refusal, const QString& path);
    // The loans file at `path`, beside a catalogue that may be written.
    static QString Loans(platform::WriteRefusal refusal, const QString& path);
};

} // namespace knihy::ui
