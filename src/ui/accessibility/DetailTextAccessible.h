// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace knihy::ui {

// What assistive technology sees of a detail text under the book list: its
// value as its name, even when empty, beside its caption as its label. Qt's
// own interface for a text would name an empty value after the caption that
// labels it, and a screen reader would read the caption as the value.
class DetailTextAccessible final : public QAccessibleWidget
{
public:
    explicit DetailTextAccessible(QLabel* text);

    // Makes `text` accessible through this class and `caption` its label.
    static void Attach(QLabel* caption, QLabel* text);

    QString text(QAccessible::Text t) const override;
};

} // namespace knihy::ui
