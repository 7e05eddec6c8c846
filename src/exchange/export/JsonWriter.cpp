// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonWriter.h"

#include "Cp1250Utf8.h"
#include "ExportFields.h"

namespace knihy::exchange {
namespace {

// Writes the escape of an ASCII byte that a JSON string cannot hold as it
// is (a quote, a backslash, a control character) and returns its end, or
// nullptr when the byte needs none.
char* Escape(char* out, unsigned char byte) noexcept
{
    static constexpr char Hex[] = "0123456789abcdef";
    char shortForm = 0;
    switch (byte) {
    case '"':
        shortForm = '"';
        break;
    case '\\':
        shortForm = '\\';
        break;
    case '\b':
        shortForm = 'b';
        break;
    case '\f':
        shortForm = 'f';
        break;
    case '\n':
        shortForm = 'n';
        break;
    case '\r':
        shortForm = 'r';
        break;
    case '\t':
        shortForm = 't';
        break;
    default:
        // From 0x20 up, 0x7F included, a byte may stand in a JSON string as it is; the quote and
        // the backslash were caught above.
        if (byte >= 0x20)
            return nullptr;
        std::memcpy(out, "\\u00", 4);
        out[4] = Hex[byte >> 4];
        out[5] = Hex[byte & 0xF];
        return out + 6;
    }
    out[0] = '\\';
    out[1] = shortForm;
    return out + 2;
}

} // namespace

void JsonWriter::Begin()
{
    out_.Append('[');
}

void JsonWriter::End()
{
    // Begin leaves its line open and Book starts with the line break, so no books give [] on one
    // line, and otherwise the bracket gets a line of its own.
    out_.Append(empty_ ? "]\n" : "\n]\n");
}

void JsonWriter::Cp1250String(std::string_view bytes)
{
    const auto& table = Cp1250Utf8::Table();
    // Room for the worst case, six characters for each byte and the two quotes, because the loop
    // writes through a bare pointer without checking.
    char* out = out_.Reserve(bytes.size() * 6 + 2);
    *out++ = '"';
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            if (char* escaped = Escape(out, code)) {
                out = escaped;
                continue;
            }
        }
        out = Cp1250Utf8::Put(table, out, code);
    }
    *out++ = '"';
    out_.Commit(out);
}

void JsonWriter::Utf8String(std::string_view text)
{
    char* out = out_.Reserve(text.size() * 6 + 2);
    *out++ = '"';
    // Bytes from 0x80 up need no escape, so multi-byte characters are copied through unchanged.
    for (const char byte : text) {
        if (char* escaped = Escape(out, static_cast<unsigned char>(byte)))
            out = escaped;
        else
            *out++ = byte;
    }
    *out++ = '"';
    out_.Commit(out);
}

// The key is written without escaping, so it must hold no quote, backslash or control character.
// The first key also opens the object, which Book closes.
void JsonWriter::Key(std::string_view key, bool first)
{
    out_.Append(first ? "{\"" : ", \"");
    out_.Append(key);
    out_.Append("\": ");
}

void JsonWriter::Book(const catalogue::Kniha& book)
{
    using Kind = ExportFields::Value::Kind;
    // The comma goes before a book, not after it, so that none follows the last one.
    out_.Append(empty_ ? "\n" : ",\n");
    empty_ = false;
    ExportFields::ForEach(book, [this](std::size_t index, const ExportFields::Value& value) {
        Key(ExportFields::All[index].key, index == 0);
        switch (value.kind) {
        case Kind::Text:
            Cp1250String(value.text);
            break;
        case Kind::Area:
            Utf8String(value.text);
            break;
        case Kind::Number:
        case Kind::Price:
            out_.AppendNumber(value.number);
            break;
        }
    });
    out_.Append('}');
}

} // namespace knihy::exchange
