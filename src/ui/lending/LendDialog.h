// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PersonalTexts.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace knihy::lending {
class LoanDesk;
}

namespace knihy::ui {

// "Požičať knihu": the book named, the borrower (a field that completes from
// the register by any part of the name or the class, in Slovak order, and the
// class beside it), the loan date and the due date, each with a calendar.
// "Požičať" accepts it once the input makes a loan; the caller stores it. A
// name and class the register does not hold are offered for registering.
class LendDialog final : public QDialog
{
    Q_OBJECT

public:
    // What the user chose: a borrower of the register, or one to register
    // first, and the two dates.
    struct Choice
    {
        std::optional<std::uint32_t> borrower;
        lending::PersonalTexts newBorrower;
        std::int32_t lent = 0;
        std::int32_t due = 0;
    };

    LendDialog(QWidget* parent, const QString& book, const lending::LoanDesk& desk,
               std::int32_t today);

    const Choice& Chosen() const noexcept { return choice_; }

    // The completion's texts, one per borrower of the register who is
    // neither forgotten nor gone from the school, in Slovak order.
    static QStringList Completions(const lending::LoanDesk& desk);

private:
    void ButtonPozicatClick();
    // A completion was chosen: its name and class go into the two fields.
    void BorrowerChosen(std::uint32_t borrower);

    const lending::LoanDesk& desk_;
    QLabel* LabelKniha = nullptr;
    QLineEdit* EditCitatel = nullptr;
    QLineEdit* EditTrieda = nullptr;
    QDateEdit* DateEditPozicana = nullptr;
    QDateEdit* DateEditVratit = nullptr;
    QPushButton* ButtonPozicat = nullptr;
    QPushButton* ButtonZrusit = nullptr;
    Choice choice_;
};

} // namespace knihy::ui
