// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LoanCommands.h"

#include "LoanDesk.h"
#include "lending/LoanFailureText.h"
#include "support/MessageBox.h"

namespace knihy::ui {
namespace {

// Whether `result` is a stored change; tells the user otherwise.
bool Stored(QWidget* parent, const lending::LoanResult& result, const QString& caption)
{
    if (result.Ok())
        return true;
    MessageBox::Error(parent, caption, LoanFailureText::Change(result.status));
    return false;
}

} // namespace

// Keeps references only, so the desk and the catalogue must outlive this object.
LoanCommands::LoanCommands(lending::LoanDesk& desk, const catalogue::CatalogueFile& catalogue)
    : desk_(desk), catalogue_(catalogue)
{}

bool LoanCommands::Lend(QWidget* parent, std::uint32_t book, const LendDialog::Choice& chosen,
                        const QString& caption) const
{
    // The 0 is a placeholder: without a chosen borrower, the block below either puts the new
    // borrower's id here or leaves the method.
    std::uint32_t borrower = chosen.borrower.value_or(0);
    if (!chosen.borrower) {
        const lending::LoanResult registered = desk_.Register(chosen.newBorrower);
        if (!Stored(parent, registered, caption))
            return false;
        borrower = registered.id;
    }
    // A new borrower is registered by now as a change of its own; when the loan is then refused,
    // the result is false and nothing here takes the registration back.
    return Stored(parent, desk_.Lend(catalogue_, book, borrower, chosen.lent, chosen.due), caption);
}

bool LoanCommands::Return(QWidget* parent, std::uint32_t loan, std::int32_t today,
                          const QString& caption) const
{
    return Stored(parent, desk_.Return(loan, today), caption);
}

bool LoanCommands::Extend(QWidget* parent, std::uint32_t loan, std::int32_t due,
                          const QString& caption) const
{
    return Stored(parent, desk_.Extend(loan, due), caption);
}

bool LoanCommands::AskReturn(QWidget* parent, const QString& text)
{
    // Any answer but Yes counts as a no, so a box closed without a choice returns nothing.
    return MessageBox::QuestionYesDefault(parent, QStringLiteral("Vrátiť knihu"), text) ==
           QMessageBox::Yes;
}

} // namespace knihy::ui
