// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QEvent;

namespace knihy::ui {

// Tells assistive technology whenever a command of a menu becomes enabled or
// disabled, so that a screen reader that keeps what it was told ("Nová kniha"
// unavailable while adding or finding) stays right; Qt tells it of its own
// only for controls. Installed once on the application, it watches every menu.
class EnabledStateAnnouncer final : public QObject
{
    Q_OBJECT

public:
    explicit EnabledStateAnnouncer(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace knihy::ui
