// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonWriter.h"

#include "CategoryNames.h"
#include "Cp1250Utf8.h"
#include "ExportFields.h"
#include "WholePrice.h"

namespace knihy::exporting {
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
        // Quote and backslash lie above 0x20, so they must have their cases before this test.
        // Bytes from 0x80 up also end here and need no escape.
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

// Writes no line break, since Book puts one before each book; with no books the output is [] on
// one line.
void JsonWriter::Begin()
{
    out_.Append('[');
}

void JsonWriter::End()
{
    out_.Append(empty_ ? "]\n" : "\n]\n");
}

void JsonWriter::Cp1250String(std::string_view bytes)
{
    const auto& table = Cp1250Utf8::Table();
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

// Bytes of multi-byte characters are all 0x80 or more, so Escape passes them over and they are
// copied unchanged.
void JsonWriter::Utf8String(std::string_view text)
{
    char* out = out_.Reserve(text.size() * 6 + 2);
    *out++ = '"';
    for (const char byte : text) {
        if (char* escaped = Escape(out, static_cast<unsigned char>(byte)))
            out = escaped;
        else
            *out++ = byte;
    }
    *out++ = '"';
    out_.Commit(out);
}

// The key is appended without escaping, so it must hold no quote, backslash or control character.
void JsonWriter::Key(std::string_view key, bool first)
{
    out_.Append(first ? "{\"" : ", \"");
    out_.Append(key);
    out_.Append("\": ");
}

void JsonWriter::Book(const catalogue::Kniha& book)
{
    using catalogue::CategoryNames;
    // The separator goes before a book, not after it, so the last one has no trailing comma.
    out_.Append(empty_ ? "\n" : ",\n");
    empty_ = false;
    // Keys are taken by position: reordering ExportFields::All without these calls would put
    // values under the wrong keys.
    const auto& fields = ExportFields::All;
    Key(fields[0].key, true);
    Cp1250String(book.GetAutor());
    Key(fields[1].key);
    Cp1250String(book.GetNazov());
    Key(fields[2].key);
    Cp1250String(book.GetVydavatel());
    Key(fields[3].key);
    out_.AppendNumber(book.GetRok());
    Key(fields[4].key);
    out_.AppendNumber(book.GetStrany());
    Key(fields[5].key);
    out_.AppendNumber(catalogue::WholePrice(book.GetCena()));
    Key(fields[6].key);
    // Category names are written as UTF-8, unlike the book's own texts; Cp1250String would convert
    // each byte of an accented letter separately.
    Utf8String(CategoryNames::AreaName(book.GetOblast()));
    Key(fields[7].key);
    Utf8String(CategoryNames::SubAreaName(book.GetPodoblast()));
    Key(fields[8].key);
    Cp1250String(book.GetKluce());
    Key(fields[9].key);
    Cp1250String(book.GetAnotacia());
    out_.Append('}');
}

} // namespace knihy::exporting
