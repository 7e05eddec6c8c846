// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace knihy::ui {

// A question of the loans' windows with "Áno" and "Nie", either of them the
// default (Enter), Escape answering "Nie". Returning a book asks with "Áno"
// the default; forgetting a borrower and moving the school year on, with
// "Nie". The box is named "MessageBoxOtazka" for the tests.
class LendingQuestion final
{
public:
    LendingQuestion() = delete;

    static bool Ask(QWidget* parent, const QString& caption, const QString& text,
                    bool yesByDefault);
};

} // namespace knihy::ui
