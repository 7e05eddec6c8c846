// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace knihy::platform {

// With glibc, free heap memory goes back with no padding kept; elsewhere nothing happens.
void ReturnFreedMemory() noexcept
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace knihy::platform
