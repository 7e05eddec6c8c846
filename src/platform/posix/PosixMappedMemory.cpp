// SPDX-License-Identifier: GPL-3.0-or-later
#include "MappedMemory.h"

#include <sys/mman.h>
#include <utility>

namespace knihy::platform {

MappedMemory::MappedMemory(std::size_t size) noexcept
{
    if (size == 0)
        return;
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED)
        return;
#ifdef MADV_HUGEPAGE
    // Large pages where the system has them: a sort's keys are reached in
    // no order, and a fault or a missed translation per 4 KiB page cost
    // more than the keys themselves. Only a hint; without it, small pages.
    (void)::madvise(pages, size, MADV_HUGEPAGE);
#endif
    data_ = static_cast<unsigned char*>(pages);
    size_ = size;
}

MappedMemory::~MappedMemory()
{
    Unmap();
}

MappedMemory::MappedMemory(MappedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{}

MappedMemory& MappedMemory::operator=(MappedMemory&& other) noexcept
{
    if (this != &other) {
        Unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MappedMemory::Unmap() noexcept
{
    if (data_ != nullptr)
        ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace knihy::platform
