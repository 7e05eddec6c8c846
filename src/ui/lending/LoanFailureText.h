// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoanStatus.h"

#include <QString>

namespace knihy::ui {

// What the window tells the user when the loans file could not be opened or
// a change of the loans was refused or failed: what happened, in plain
// Slovak, and what is left as it was.
class LoanFailureText final
{
public:
    LoanFailureText() = delete;

    // Why the loans file at `path` (as the user should see it) is not used.
    static QString Open(lending::LoanOpenStatus status, const QString& path);
    // Why a change of the loans did not happen.
    static QString Change(lending::LoanStatus status);
};

} // namespace knihy::ui
