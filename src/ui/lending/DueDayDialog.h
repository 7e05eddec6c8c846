// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>

class QDateEdit;
class QLabel;
class QPushButton;

namespace knihy::ui {

// "Predĺžiť výpožičku": the new due day of a loan, picked in a date field
// with a calendar ("15. 1. 2027"). "Predĺžiť" (Enter) accepts, "Zrušiť" and
// Escape cancel.
class DueDayDialog final : public QDialog
{
    Q_OBJECT

public:
    // `about` names the book and the borrower; `day` is offered, no day
    // before `earliest` can be picked.
    DueDayDialog(const QString& about, std::int32_t day, std::int32_t earliest,
                 QWidget* parent = nullptr);

    std::int32_t Day() const;

private:
    QLabel* LabelKniha = nullptr;
    QLabel* LabelDatum = nullptr;
    QDateEdit* DateEditVratitDo = nullptr;
    QPushButton* ButtonPredlzit = nullptr;
    QPushButton* ButtonZrusit = nullptr;
};

} // namespace knihy::ui
