// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace knihy::ui {

// A number with the words that agree with it in Slovak: one form for 1
// ("1 kniha"), one for 2 to 4 ("3 knihy") and one for 0 and 5 on ("5 kníh",
// "21 kníh"). Each form holds %1 where the number goes, so that a verb can
// agree too ("pridá sa %1 kniha", "pridajú sa %1 knihy", "pridá sa %1 kníh").
class SlovakCount final
{
public:
    SlovakCount() = delete;

    static QString Of(std::uint64_t count, const char* one, const char* few, const char* many);
};

} // namespace knihy::ui
