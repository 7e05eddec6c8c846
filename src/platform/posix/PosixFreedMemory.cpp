// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreedMemory.h"

// Any header of the C library defines __GLIBC__ where it is glibc; without
// one included first the test below is always false.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace knihy::platform {

void ReturnFreedMemory() noexcept
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace knihy::platform
