// SPDX-License-Identifier: GPL-3.0-or-later
#include "MappedMemory.h"

#include <utility>
#include <windows.h>

namespace knihy::platform {

// Owns a block of zero-filled, writable pages taken straight from the system, which moves hand
// over and the destructor gives back. Failure is not reported by an exception: a size of 0 or a
// refused allocation leaves the object empty.
MappedMemory::MappedMemory(std::size_t size) noexcept
{
    if (size == 0)
        return;
    void* pages = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr)
        return;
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
    // MEM_RELEASE frees the whole reservation and requires a size of 0.
    if (data_ != nullptr)
        ::VirtualFree(data_, 0, MEM_RELEASE);
    data_ = nullptr;
    size_ = 0;
}

} // namespace knihy::platform
