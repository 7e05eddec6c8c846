// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QDateEdit;
class QPushButton;

namespace knihy::ui {

// "Predĺžiť výpožičku": the book and its loan named, and the new due date
// with a calendar, at first a loan period after the later of today and the
// present due date. "Predĺžiť" accepts it; the caller stores it.
class ExtendDialog final : public QDialog
{
    Q_OBJECT

public:
    ExtendDialog(QWidget* parent, const QString& book, const QString& loan, std::int32_t due,
                 std::int32_t today, std::int32_t period);

    std::int32_t ChosenDue() const;

private:
    QDateEdit* DateEditVratit = nullptr;
    QPushButton* ButtonPredlzit = nullptr;
    QPushButton* ButtonZrusit = nullptr;
};

} // namespace knihy::ui
