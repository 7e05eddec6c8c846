// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::ui {

// The simple system beep that answers a search with no match. Automated checks
// of the windows read how many beeps were asked for instead of listening.
class SystemBeep final
{
public:
    SystemBeep() = delete;

    static void Simple();
    static int Count();
};

} // namespace knihy::ui
