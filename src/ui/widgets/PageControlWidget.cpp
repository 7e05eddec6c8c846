// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PageControlWidget.h"

#include "accessibility/PageTabsAccessible.h"

#include <QTabBar>

namespace knihy::ui {

// Holds the current tab to the page last given to ShowPage. ShowPage raises switching_ around its
// own changes, and KeepShownPage undoes those that arrive without it.
PageControlWidget::PageControlWidget(QWidget* parent) : QTabWidget(parent)
{
    PageTabsAccessible::Install();
    connect(tabBar(), &QTabBar::currentChanged, this, &PageControlWidget::KeepShownPage);
}

void PageControlWidget::ShowPage(QWidget* page)
{
    const int target = indexOf(page);
    // A widget that is not one of the pages gives -1 and changes nothing.
    if (target < 0)
        return;
    switching_ = true;
    tabBar()->setTabEnabled(target, true);
    setTabVisible(target, true);
    setCurrentIndex(target);
    shown_ = target;
    for (int other = 0; other < count(); ++other) {
        if (other == target)
            continue;
        setTabVisible(other, false);
        tabBar()->setTabEnabled(other, false);
    }
    switching_ = false;
    PageTabsAccessible::AnnounceTabs(tabBar());
}

void PageControlWidget::KeepShownPage(int index)
{
    // Until the first ShowPage, shown_ is -1, so adding pages may change the current tab freely.
    if (switching_ || shown_ < 0 || index == shown_)
        return;
    // Only ShowPage chooses the page: put the shown one back.
    switching_ = true;
    setCurrentIndex(shown_);
    switching_ = false;
}

} // namespace knihy::ui
