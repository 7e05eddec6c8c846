// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SystemBeep.h"

#include <QApplication>

namespace knihy::ui {
namespace {

// Counts each request before passing it to Qt, whether or not a sound is heard.
int beeps = 0;

} // namespace

void SystemBeep::Simple()
{
    ++beeps;
    QApplication::beep();
}

int SystemBeep::Count()
{
    return beeps;
}

} // namespace knihy::ui
