// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace knihy::lending {

// What the "Výpožičky" window's field narrows the loans to: a class, when the
// text is one ("5.B", "5 b", "5b"), or else the borrowers whose name holds
// the text. Letter case, diacritics, blanks and punctuation do not count, so
// "novak" finds "Ján Novák". An empty text keeps every loan.
class LoanFilter final
{
public:
    explicit LoanFilter(std::string_view text);

    bool Empty() const noexcept { return folded_.empty(); }
    // `name` and `schoolClass` as Fold leaves them.
    bool Matches(std::string_view foldedName, std::string_view foldedClass) const noexcept;

    // A text as the filter compares it.
    static std::string Fold(std::string_view utf8);

private:
    std::string folded_;
};

} // namespace knihy::lending
