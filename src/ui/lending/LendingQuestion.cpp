// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LendingQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace knihy::ui {

// Builds a question box with two buttons of its own and runs it modally until the user answers.
// The result is true only when "Áno" was the button clicked; Escape and closing the box both count
// as "Nie", whichever button is the default.
bool LendingQuestion::Ask(QWidget* parent, const QString& caption, const QString& text,
                          bool yesByDefault)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBoxOtazka"));
    QPushButton* yes = box.addButton(QStringLiteral("Áno"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("ButtonAno"));
    no->setObjectName(QStringLiteral("ButtonNie"));
    box.setDefaultButton(yesByDefault ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace knihy::ui
