// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstddef>

class QPushButton;

namespace knihy::ui {

// The small window at start that says how many loans are overdue, with
// "Zobraziť" (the overdue loans in "Výpožičky") and "Zavrieť". It never
// blocks the main window, and closes itself after either button.
class OverdueNotice final : public QDialog
{
    Q_OBJECT

public:
    OverdueNotice(QWidget* parent, std::size_t overdue);

    // What it says, for `overdue` loans.
    static QString Text(std::size_t overdue);

signals:
    // "Zobraziť".
    void ShowRequested();

private:
    QPushButton* ButtonZobrazit = nullptr;
    QPushButton* ButtonZavriet = nullptr;
};

} // namespace knihy::ui
