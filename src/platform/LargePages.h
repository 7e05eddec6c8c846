// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace knihy::platform {

// A hint that the `size` bytes at `data`, memory not written to yet, be given
// large pages where the system has them (transparent huge pages on Linux;
// nothing elsewhere). For the large blocks a start fills once from one end to
// the other, the index's nodes and order list and the kept order: on a
// virtual machine a fault per 4 KiB page cost more there than the filling.
// Only a hint, for the whole large pages inside the range; the memory stays
// the allocator's.
void AdviseLargePages(void* data, std::size_t size) noexcept;

} // namespace knihy::platform
