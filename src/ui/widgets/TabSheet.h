// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QShowEvent;

namespace knihy::ui {

// One page of the main window's page control. Announces each time it is
// shown as the page in view (not when the window merely comes back from
// being minimised). The pages of the main window are tab sheets of their own
// kind.
class TabSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TabSheet(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void Shown();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace knihy::ui
