// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace knihy::exchange {

// The bytes of an export on their way to the output. A writer asks for room
// for the most bytes a text can grow to, writes through the pointer it gets,
// and hands back where it stopped: no allocation per field once the buffer
// has grown to its working size.
class TextBuffer final
{
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Room for at least `count` more bytes; returns where they go.
    char* Reserve(std::size_t count)
    {
        if (capacity_ - size_ < count)
            Grow(count);
        return data_.get() + size_;
    }
    // Ends a write that Reserve began: `end` is one past the last byte written.
    void Commit(const char* end) noexcept { size_ = static_cast<std::size_t>(end - data_.get()); }

    void Append(std::string_view bytes)
    {
        char* at = Reserve(bytes.size());
        if (!bytes.empty())
            std::memcpy(at, bytes.data(), bytes.size());
        Commit(at + bytes.size());
    }
    void Append(char byte)
    {
        char* at = Reserve(1);
        *at = byte;
        Commit(at + 1);
    }

    // A number in decimal, with a minus sign when negative.
    void AppendNumber(std::int32_t value)
    {
        char* at = Reserve(MaxNumberSize);
        Commit(std::to_chars(at, at + MaxNumberSize, value).ptr);
    }

    std::string_view View() const noexcept { return {data_.get(), size_}; }
    std::size_t Size() const noexcept { return size_; }
    void Clear() noexcept { size_ = 0; }

private:
    // "-2147483648"
    static constexpr std::size_t MaxNumberSize = 11;

    void Grow(std::size_t count);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace knihy::exchange
