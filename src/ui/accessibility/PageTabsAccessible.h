// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QTabBar;

namespace knihy::ui {

// What assistive technology sees of the page control's tab bar: only the tabs
// that show, so that a screen reader finds the one page that can be used and
// not the page hidden behind it. Each tab is a PageTabAccessible, made when
// first asked for and kept with the tab bar.
class PageTabsAccessible final : public QAccessibleWidget
{
public:
    explicit PageTabsAccessible(QTabBar* tabs);
    ~PageTabsAccessible() override;

    // Makes the tab bar of every PageControlWidget accessible through this
    // class; once is enough, more calls do nothing.
    static void Install();

    // The tab bar has shown or hidden tabs: tells a listening screen reader
    // that its children changed.
    static void AnnounceTabs(QTabBar* tabs);

    QTabBar* Tabs() const;
    // The tab index behind child `index`, or -1.
    int TabOfChild(int index) const;

    // QAccessibleInterface
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    mutable QHash<int, QAccessible::Id> tabs_;
};

} // namespace knihy::ui
