// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>

#include <cstdint>

class QDateEdit;
class QWidget;

namespace knihy::ui {

// The loans' days (lending::CalendarDay) as Qt's dates, and the date field
// the lending dialogs share: the Slovak format with a calendar to pick from.
class LendingDate final
{
public:
    LendingDate() = delete;

    static QDate ToDate(std::int32_t day);
    static std::int32_t FromDate(const QDate& date);
    static QDateEdit* NewEdit(QWidget* parent, const char* name, std::int32_t day);
};

} // namespace knihy::ui
