// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FocusTint.h"

#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <QWidget>

namespace knihy::ui {

void FocusTint::Apply(QWidget* field)
{
    QPalette palette = field->palette();
    // The tooltip's own pair of colours, so that the text stays readable on
    // the tint whether the palette is light or dark.
    const QColor tint = palette.color(QPalette::ToolTipBase);
    const QColor text = palette.color(QPalette::ToolTipText);
    palette.setColor(QPalette::Base, tint);
    palette.setColor(QPalette::Text, text);
    // A pick-only list is drawn with the button colours.
    if (qobject_cast<QComboBox*>(field) != nullptr) {
        palette.setColor(QPalette::Button, tint);
        palette.setColor(QPalette::ButtonText, text);
    }
    field->setPalette(palette);
}

void FocusTint::Remove(QWidget* field)
{
    field->setPalette(QPalette());
}

} // namespace knihy::ui
