// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextBuffer.h"

namespace knihy::exchange {

// Moves the bytes to a larger block, 65536 at first and then doubled until `count` more fit, so
// pointers from earlier Reserve calls become invalid.
void TextBuffer::Grow(std::size_t count)
{
    std::size_t capacity = capacity_ == 0 ? std::size_t{1} << 16 : capacity_ * 2;
    while (capacity - size_ < count)
        capacity *= 2;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0)
        std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

} // namespace knihy::exchange
