// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TabSheet.h"

#include <QShowEvent>

namespace knihy::ui {

// Emits Shown for shows the program makes; spontaneous ones come from the window system.
void TabSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        emit Shown();
}

} // namespace knihy::ui
