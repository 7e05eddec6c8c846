// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputText.h"

#include "Cp1250.h"
#include "Utf8Text.h"

#include <cerrno>
#include <string_view>

namespace knihy::exchange {

// Reads a file through one fixed buffer and settles its encoding on opening. Open looks for the
// byte-order mark, and failing that passes over the whole file to count sequences and stray bytes;
// then it goes back, so that Get starts at the text. Both draw on Fill, which keeps a read error
// in error_ and reads no more after one. Utf8Row uses none of this state and judges one row's
// texts.
void InputText::Restart(std::uint64_t offset)
{
    offset_ = offset;
    position_ = 0;
    filled_ = 0;
}

// After a read, offset_ is where the buffer's contents end in the file, which Offset relies on. At
// the end of the file the read gives 0 bytes and the result is false, with no error set.
bool InputText::Fill()
{
    if (error_)
        return false;
    const std::int64_t read = file_.ReadAt(buffer_.data(), buffer_.size(), offset_);
    if (read < 0) {
        error_ = std::error_code(errno, std::generic_category());
        return false;
    }
    position_ = 0;
    filled_ = static_cast<std::size_t>(read);
    offset_ += filled_;
    return filled_ > 0;
}

bool InputText::Utf8Row(const std::vector<std::string>& texts, std::size_t count)
{
    bool utf8 = false;
    for (std::size_t k = 0; k < count && k < texts.size(); ++k) {
        const std::string_view text = texts[k];
        std::size_t i = 0;
        while (i < text.size()) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                ++i;
                continue;
            }
            const int length = Utf8Text::SequenceLength(text.substr(i));
            if (length <= 0)
                return false;
            const char32_t c = Utf8Text::Decode(text.data() + i, length);
            unsigned char byte = 0;
            // The test against 0x10000 must come before the cast, which keeps only 16 bits:
            // U+100E1 would turn into U+00E1, "á", and count as a Windows-1250 letter.
            if (c == 0xFEFF || (c >= 0xA0 && c < 0x10000 &&
                                platform::Cp1250::FromUnicode(static_cast<char16_t>(c), byte)))
                utf8 = true;
            i += static_cast<std::size_t>(length);
        }
    }
    return utf8;
}

std::error_code InputText::Open(const std::string& path)
{
    error_ = file_.OpenReadOnly(path);
    if (error_)
        return error_;
    const std::int64_t size = file_.Size();
    size_ = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    Restart(0);
    const bool bom = Get() == 0xEF && Get() == 0xBB && Get() == 0xBF;
    if (bom) {
        encoding_ = Encoding::Utf8;
        Restart(3);
        return error_;
    }
    // Without the mark, the whole file is read once and its bytes above
    // ASCII counted. A sequence cut by the buffer's end is carried to the
    // next fill.
    Restart(0);
    stray_ = 0;
    std::uint64_t sequences = 0;
    std::string carried;
    while (Fill()) {
        std::string_view bytes(buffer_.data(), filled_);
        // Declared outside the `if` because `bytes` may point into it for the rest of the pass.
        // When one fill ends in C3 and the next begins with A1, joining them counts one sequence,
        // not two stray bytes.
        std::string joined;
        if (!carried.empty()) {
            joined = carried + std::string(bytes);
            bytes = joined;
            carried.clear();
        }
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (static_cast<unsigned char>(bytes[i]) < 0x80) {
                ++i;
                continue;
            }
            const int length = Utf8Text::SequenceLength(bytes.substr(i));
            if (length < 0) {
                carried = std::string(bytes.substr(i));
                break;
            }
            if (length == 0) {
                ++stray_;
                ++i;
                continue;
            }
            ++sequences;
            i += static_cast<std::size_t>(length);
        }
    }
    // The file ends inside a sequence: those bytes are stray.
    stray_ += carried.size();
    // "Ján" in Windows-1250 has 0 sequences and 1 stray byte, so it is Cp1250; 12 sequences and 1
    // stray byte make Utf8.
    encoding_ = sequences >= stray_ ? Encoding::Utf8 : Encoding::Cp1250;
    if (encoding_ == Encoding::Cp1250)
        stray_ = 0;
    Restart(0);
    return error_;
}

} // namespace knihy::exchange
