// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace knihy::ui {

// The highlight of the input field that has the focus, the same in every
// window: the system's tooltip colours while focused, the window's own
// colours again when the focus leaves.
class FocusTint final
{
public:
    FocusTint() = delete;

    static void Apply(QWidget* field);
    static void Remove(QWidget* field);
};

} // namespace knihy::ui
