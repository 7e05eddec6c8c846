// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QPointer>

class QTabBar;
class QWindow;

namespace knihy::ui {

// One showing tab of the page control, as assistive technology sees it: a page
// tab named by its caption, selected while its page is in view. It offers no
// action: only the program's commands change the page. Valid while its tab
// shows. Made and deleted by PageTabsAccessible.
class PageTabAccessible final : public QAccessibleInterface
{
public:
    PageTabAccessible(QTabBar* tabs, int tab);

    int Tab() const noexcept { return tab_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;

private:
    QPointer<QTabBar> tabs_;
    int tab_;
};

} // namespace knihy::ui
