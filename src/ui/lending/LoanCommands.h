// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lending/LendDialog.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace knihy::catalogue {
class CatalogueFile;
}
namespace knihy::lending {
class LoanDesk;
}

namespace knihy::ui {

// The commands on a loan, the one way in for the menu "Výpožičky" of the
// main window and for the window "Výpožičky" alike: lending a book (a new
// borrower registered first), returning it and moving its due day. Each
// stores its change in the loans file and, when the file refuses it, tells
// the user why in an error box under `caption`; it returns whether the
// change was stored. The caller asks first (its own dialog, or AskReturn)
// and shows the change afterwards.
class LoanCommands final
{
public:
    LoanCommands(lending::LoanDesk& desk, const catalogue::CatalogueFile& catalogue);

    // Lends the book listed at `book` as the lend dialog chose.
    bool Lend(QWidget* parent, std::uint32_t book, const LendDialog::Choice& chosen,
              const QString& caption) const;
    // Returns the book of `loan` on `today` (a clock set back dates it on
    // the loan day).
    bool Return(QWidget* parent, std::uint32_t loan, std::int32_t today,
                const QString& caption) const;
    bool Extend(QWidget* parent, std::uint32_t loan, std::int32_t due,
                const QString& caption) const;

    // The question before a return: "Vrátiť knihu" with `text`, "Áno" the
    // default (a step the user does often and can take back).
    static bool AskReturn(QWidget* parent, const QString& text);

private:
    lending::LoanDesk& desk_;
    const catalogue::CatalogueFile& catalogue_;
};

} // namespace knihy::ui
