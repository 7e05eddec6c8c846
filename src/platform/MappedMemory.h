// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace knihy::platform {

// Memory taken from the system in whole pages, beside the allocator, readable
// and writable and zeros at first, and given back to the system whole when it
// is dropped. For a large passing need, such as the keys of one sort made on
// several threads: memory the allocator hands to a helper thread stays with
// that thread's arena after it is freed, which the system does not get back.
// Pages are taken from the system as they are first written to.
class MappedMemory final
{
public:
    MappedMemory() = default;
    // `size` bytes; Data() is null when the system has no room for them.
    explicit MappedMemory(std::size_t size) noexcept;
    ~MappedMemory();
    MappedMemory(MappedMemory&& other) noexcept;
    MappedMemory& operator=(MappedMemory&& other) noexcept;
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;

    unsigned char* Data() const noexcept { return data_; }
    std::size_t Size() const noexcept { return size_; }

private:
    void Unmap() noexcept;

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace knihy::platform
