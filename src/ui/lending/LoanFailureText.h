// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoanStatus.h"

#include <QString>

namespace knihy::ui {

// What a refused or failed change of the loans tells the user, in Slovak.
class LoanFailureText final
{
public:
    LoanFailureText() = delete;

    static QString Of(lending::LoanStatus status);
};

} // namespace knihy::ui
