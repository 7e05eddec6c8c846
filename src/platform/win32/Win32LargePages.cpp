// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargePages.h"

namespace knihy::platform {

// Windows gives large pages only to VirtualAlloc with MEM_LARGE_PAGES, which
// needs a privilege users do not have: small pages, as without the hint.
void AdviseLargePages(void* /*data*/, std::size_t /*size*/) noexcept {}

} // namespace knihy::platform
