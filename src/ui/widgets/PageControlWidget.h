// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTabWidget>

namespace knihy::ui {

// The main window's page control: pages whose tabs show one at a time. The
// page in view is chosen by the program alone, through ShowPage; no key,
// click, mouse wheel or accessibility action on the tabs brings another page
// into view. A tab that is not showing is also disabled, so the tab bar's own
// keys (arrows, Ctrl+Tab, Ctrl+Page Down) and the wheel pass it over; a
// change made around that (an assistive technology pressing the hidden tab)
// is taken back at once. Assistive technology sees only the tabs that show
// (see PageTabsAccessible).
class PageControlWidget final : public QTabWidget
{
    Q_OBJECT

public:
    explicit PageControlWidget(QWidget* parent = nullptr);

    // Brings `page` into view in three steps, always in this order: its tab
    // is shown, it becomes the current page, then every other tab is hidden.
    // Hiding the tab of the page in view would bring another page into view,
    // so the order keeps exactly one tab visible at every moment.
    void ShowPage(QWidget* page);

private:
    void KeepShownPage(int index);

    int shown_ = -1;
    bool switching_ = false;
};

} // namespace knihy::ui
