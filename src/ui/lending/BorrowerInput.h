// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PersonalTexts.h"

#include <QString>

#include <optional>

namespace knihy::ui {

// A borrower's texts as typed into the lend dialog or "Čitatelia": each
// without the spaces around it. Nothing when the name is left empty; the
// window says so in its own words.
class BorrowerInput final
{
public:
    BorrowerInput() = delete;

    static std::optional<lending::PersonalTexts> Of(const QString& name, const QString& schoolClass,
                                                    const QString& note = QString());
};

} // namespace knihy::ui
