// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/EnabledStateAnnouncer.h"

#include <QAccessible>
#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QMenu>

namespace knihy::ui {
namespace {

QAccessible::State EnabledChanged()
{
    QAccessible::State changed;
    changed.disabled = true;
    return changed;
}

} // namespace

bool EnabledStateAnnouncer::eventFilter(QObject* watched, QEvent* event)
{
    // The event's type first: asking whether accessibility is active may set
    // the accessibility bridge up, which sends events of its own.
    if (event->type() != QEvent::ActionChanged || qobject_cast<QMenu*>(watched) == nullptr ||
        !QAccessible::isActive())
        return false;
    // A menu's commands are children of the menu's interface; the one whose
    // action changed is told, whatever of it changed.
    const QAction* action = static_cast<QActionEvent*>(event)->action();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(watched);
    for (int index = 0; menu != nullptr && index < menu->childCount(); ++index) {
        QAccessibleInterface* item = menu->child(index);
        if (item != nullptr && item->object() == action) {
            QAccessibleStateChangeEvent change(item, EnabledChanged());
            QAccessible::updateAccessibility(&change);
            break;
        }
    }
    return false;
}

} // namespace knihy::ui
