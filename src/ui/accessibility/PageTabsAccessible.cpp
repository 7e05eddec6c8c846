// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/PageTabsAccessible.h"

#include "accessibility/PageTabAccessible.h"
#include "widgets/PageControlWidget.h"

#include <QTabBar>

namespace knihy::ui {
namespace {

// Gives the tab bar of a page control an interface whose children are just its visible tabs. This
// factory returns null for other objects, which leaves them to Qt. Two numberings meet here: child
// indexes count visible tabs, tab indexes count hidden ones too, and TabOfChild() converts the
// first into the second. The tab interfaces are kept by tab index, which does not shift when
// another tab is hidden, and they go when this object does.
QAccessibleInterface* Create(const QString& className, QObject* object)
{
    if (className != QLatin1String("QTabBar"))
        return nullptr;
    auto* tabs = qobject_cast<QTabBar*>(object);
    if (tabs == nullptr || qobject_cast<PageControlWidget*>(tabs->parentWidget()) == nullptr)
        return nullptr;
    return new PageTabsAccessible(tabs);
}

} // namespace

PageTabsAccessible::PageTabsAccessible(QTabBar* tabs)
    : QAccessibleWidget(tabs, QAccessible::PageTabList)
{}

PageTabsAccessible::~PageTabsAccessible()
{
    // The tabs were registered with Qt, so they are deleted through their ids and not directly.
    for (const QAccessible::Id id : std::as_const(tabs_))
        QAccessible::deleteAccessibleInterface(id);
}

void PageTabsAccessible::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Create);
}

void PageTabsAccessible::AnnounceTabs(QTabBar* tabs)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(tabs, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

QTabBar* PageTabsAccessible::Tabs() const
{
    return static_cast<QTabBar*>(widget());
}

int PageTabsAccessible::TabOfChild(int index) const
{
    const QTabBar* tabs = Tabs();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (!tabs->isTabVisible(tab))
            continue;
        // Counts down over visible tabs. With tab 0 of three hidden, child 1 passes tab 1, where
        // the count drops to 0, and ends at tab 2.
        if (index-- == 0)
            return tab;
    }
    return -1;
}

int PageTabsAccessible::childCount() const
{
    const QTabBar* tabs = Tabs();
    int shown = 0;
    for (int tab = 0; tab < tabs->count(); ++tab)
        shown += tabs->isTabVisible(tab) ? 1 : 0;
    return shown;
}

QAccessibleInterface* PageTabsAccessible::child(int index) const
{
    const int tab = index >= 0 ? TabOfChild(index) : -1;
    if (tab < 0)
        return nullptr;
    // A tab asked for again gets the same interface, even if it was hidden in between.
    if (const auto known = tabs_.constFind(tab); known != tabs_.constEnd())
        return QAccessible::accessibleInterface(known.value());
    auto* made = new PageTabAccessible(Tabs(), tab);
    // Registering hands the new interface to Qt and yields the id by which it is found and deleted
    // later.
    tabs_.insert(tab, QAccessible::registerAccessibleInterface(made));
    return made;
}

int PageTabsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* tab = dynamic_cast<const PageTabAccessible*>(child);
    // The interface of a hidden tab still exists but is no child for now.
    if (tab == nullptr || !tab->isValid())
        return -1;
    for (int index = 0; index < childCount(); ++index)
        if (TabOfChild(index) == tab->Tab())
            return index;
    return -1;
}

QAccessibleInterface* PageTabsAccessible::childAt(int x, int y) const
{
    for (int index = 0; index < childCount(); ++index) {
        QAccessibleInterface* tab = child(index);
        if (tab != nullptr && tab->rect().contains(x, y))
            return tab;
    }
    return nullptr;
}

QAccessibleInterface* PageTabsAccessible::focusChild() const
{
    const QTabBar* tabs = Tabs();
    if (!tabs->hasFocus())
        return nullptr;
    for (int index = 0; index < childCount(); ++index)
        if (TabOfChild(index) == tabs->currentIndex())
            return child(index);
    return nullptr;
}

} // namespace knihy::ui
