// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreedMemory.h"

#include <malloc.h>

namespace knihy::platform {

void ReturnFreedMemory() noexcept
{
    ::_heapmin();
}

} // namespace knihy::platform
