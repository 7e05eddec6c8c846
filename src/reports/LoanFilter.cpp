// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoanFilter.h"

#include "ImportColumns.h"

namespace knihy::lending {

// The typed text is folded once here, so Matches only compares ready strings: the class must be
// equal, the name need only contain it; "5b" leaves out class "15b".
LoanFilter::LoanFilter(std::string_view text) : folded_(Fold(text)) {}

bool LoanFilter::Matches(std::string_view foldedName, std::string_view foldedClass) const noexcept
{
    if (folded_.empty())
        return true;
    return foldedClass == folded_ || foldedName.find(folded_) != std::string_view::npos;
}

std::string LoanFilter::Fold(std::string_view utf8)
{
    return exchange::ImportColumns::Folded(utf8);
}

} // namespace knihy::lending
