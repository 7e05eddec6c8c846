// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/PageTabAccessible.h"

#include <QTabBar>
#include <QWidget>
#include <QWindow>

namespace knihy::ui {

// Describes one tab of a tab bar, reading its caption, place and state from the bar on each call.
// The bar is held through a QPointer, which becomes null when the bar is destroyed, so isValid()
// may be asked even after that, and the methods that use the bar check first. The tab index is
// fixed: hiding the tab makes this object invalid and showing it again makes it valid.
PageTabAccessible::PageTabAccessible(QTabBar* tabs, int tab) : tabs_(tabs), tab_(tab) {}

bool PageTabAccessible::isValid() const
{
    return !tabs_.isNull() && tab_ < tabs_->count() && tabs_->isTabVisible(tab_);
}

QWindow* PageTabAccessible::window() const
{
    return isValid() ? tabs_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PageTabAccessible::parent() const
{
    return tabs_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(tabs_.data());
}

QString PageTabAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name:
        return tabs_->tabText(tab_);
    case QAccessible::Description:
        return tabs_->tabToolTip(tab_);
    default:
        return {};
    }
}

QRect PageTabAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect tab = tabs_->tabRect(tab_);
    return {tabs_->mapToGlobal(tab.topLeft()), tab.size()};
}

QAccessible::State PageTabAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // The keyboard focus belongs to the bar as a whole, so only its current tab reports it.
    const bool current = tab_ == tabs_->currentIndex();
    state.disabled = !tabs_->isEnabled();
    state.focusable = tabs_->focusPolicy() != Qt::NoFocus;
    state.focused = current && tabs_->hasFocus();
    state.selectable = true;
    state.selected = current;
    state.invisible = !tabs_->isVisible();
    return state;
}

} // namespace knihy::ui
