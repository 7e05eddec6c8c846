// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace knihy::catalogue {

// The file's bytes for the walk through its records, read in large blocks
// into one buffer, with no system call per record. A view of the file
// (FileMapping) would spare the copy, but reading every page of a large file
// through one costs a fault and address translations per 4 KiB page, which a
// read does not: on a virtual machine of ours the walk of a 300 MB catalogue
// took 0.56 s through a view and 0.32-0.40 s by reads, and the pages passed
// never count as the program's memory. Bytes that vanish under the walk (the
// file cut by another program) read as a failed read. CatalogueFile's walk and
// LoanFile's use it; its calls are inline, as they are made once a record.
class BlockReader final
{
public:
    BlockReader(const platform::File& file, std::uint64_t size)
        : file_(file), size_(size), block_(BlockSize)
    {}

    // The bytes [offset, offset + count), which must lie in the file, with
    // count at most a record's buffer; null when they cannot be read.
    const unsigned char* At(std::uint64_t offset, std::uint64_t count)
    {
        if (offset < start_ || offset + count > start_ + filled_) {
            const std::uint64_t wanted = std::min<std::uint64_t>(BlockSize, size_ - offset);
            const std::int64_t read = file_.ReadAt(block_.data(), wanted, offset);
            start_ = offset;
            filled_ = read < 0 ? 0 : static_cast<std::uint64_t>(read);
            if (filled_ < count)
                return nullptr;
        }
        return block_.data() + (offset - start_);
    }

    // The offset of the first byte at or after `offset` that is not 0, or
    // the file's size. Holes of a sparse file are skipped without reading.
    std::uint64_t NextNonZero(std::uint64_t offset)
    {
        while (offset < size_) {
            const unsigned char* bytes = At(offset, 1);
            if (bytes == nullptr)
                return size_;
            const std::uint64_t available = filled_ - (offset - start_);
            std::uint64_t i = 0;
            for (; i + 8 <= available; i += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes + i, 8);
                if (word != 0)
                    break;
            }
            for (; i < available; ++i) {
                if (bytes[i] != 0)
                    return offset + i;
            }
            offset += available;
            const std::int64_t data = file_.NextData(offset);
            if (data > static_cast<std::int64_t>(offset))
                offset = static_cast<std::uint64_t>(data);
        }
        return size_;
    }

private:
    static constexpr std::uint64_t BlockSize = std::uint64_t{1} << 18;

    const platform::File& file_;
    std::uint64_t size_;
    std::vector<unsigned char> block_;
    std::uint64_t start_ = 0;
    std::uint64_t filled_ = 0;
};

} // namespace knihy::catalogue
