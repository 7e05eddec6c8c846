// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusTint.h"

#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <QWidget>

namespace knihy::ui {

void FocusTint::Apply(QWidget* field)
{
    QPalette palette = field->palette();
    const QColor tint = palette.color(QPalette::ToolTipBase);
    palette.setColor(QPalette::Base, tint);
    // A pick-only list is drawn with the button colour.
    if (qobject_cast<QComboBox*>(field) != nullptr)
        palette.setColor(QPalette::Button, tint);
    field->setPalette(palette);
}

void FocusTint::Remove(QWidget* field)
{
    field->setPalette(QPalette());
}

} // namespace knihy::ui
