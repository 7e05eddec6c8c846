// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace knihy::lending {

// What the register holds of a borrower that is personal data: the name, the
// class and a note, as UTF-8. Forgetting a borrower erases every stored copy.
struct PersonalTexts
{
    std::string name;
    std::string schoolClass;
    std::string note;

    bool operator==(const PersonalTexts&) const = default;
};

} // namespace knihy::lending
