// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/ExtendDialog.h"

#include "lending/LendingDate.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace knihy::ui {

// Asks for a loan's new due date, below texts that describe the book and the loan. Days come in as
// std::int32_t, live in the date edit while the dialog is open, and are converted back when read.
// The buttons only accept or reject; the caller then takes the day from ChosenDue().
ExtendDialog::ExtendDialog(QWidget* parent, const QString& book, const QString& loan,
                           std::int32_t due, std::int32_t today, std::int32_t period)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtendDialog"));
    setWindowTitle(QStringLiteral("Predĺžiť výpožičku"));
    setMinimumWidth(380);

    auto* bookText = new QLabel(book, this);
    bookText->setObjectName(QStringLiteral("LabelKniha"));
    bookText->setWordWrap(true);
    auto* loanText = new QLabel(loan, this);
    loanText->setObjectName(QStringLiteral("LabelVypozicka"));
    loanText->setWordWrap(true);
    // The period runs from the later of the two days, so an overdue loan gets its full length from
    // today: due 100, today 110 and period 30 offer 140, not 130.
    DateEditVratit = LendingDate::NewEdit(this, "DateEditVratit", std::max(due, today) + period);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kniha:"), bookText);
    // The empty label keeps the loan text in the same column, right under the book.
    form->addRow(QString(), loanText);
    form->addRow(QStringLiteral("&Nový dátum vrátenia:"), DateEditVratit);

    auto* buttons = new QDialogButtonBox(this);
    ButtonPredlzit = buttons->addButton(QStringLiteral("&Predĺžiť"), QDialogButtonBox::AcceptRole);
    ButtonPredlzit->setObjectName(QStringLiteral("ButtonPredlzit"));
    ButtonPredlzit->setDefault(true);
    ButtonZrusit = buttons->addButton(QStringLiteral("Zrušiť"), QDialogButtonBox::RejectRole);
    ButtonZrusit->setObjectName(QStringLiteral("ButtonZrusit"));
    connect(ButtonPredlzit, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonZrusit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    DateEditVratit->setFocus(Qt::OtherFocusReason);
}

// Returns the edit's current day even after a cancel.
std::int32_t ExtendDialog::ChosenDue() const
{
    return LendingDate::FromDate(DateEditVratit->date());
}

} // namespace knihy::ui
