#pragma once

#include <cstddef>
#include <cstdint>

namespace knihy::platform {

// A read-only view of an open file's bytes in memory. The view reserves more
// address space than the file holds, so a file that grows through writes on
// the same descriptor stays readable through it; Cover() widens the view when
// the file outgrows the reservation. Only bytes below the file's current size
// may be read.
class FileMapping final
{
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Makes bytes 0 to `size` - 1 of the file behind `descriptor` readable.
    // Returns false when the view cannot be made; the old view then stays.
    bool Cover(int descriptor, std::uint64_t size) noexcept;
    void Release() noexcept;

    const unsigned char* Data() const noexcept { return data_; }
    std::uint64_t Reserved() const noexcept { return reserved_; }

private:
    const unsigned char* data_ = nullptr;
    std::uint64_t reserved_ = 0;
};

} // namespace knihy::platform
