// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvWriter.h"

#include "Cp1250Utf8.h"
#include "ExportFields.h"
#include "FormulaGuard.h"

namespace knihy::exchange {
namespace {

// Turns books into CSV rows in a shared text buffer. Begin writes the byte order mark and the
// caption row, then each call of Book adds one row, with ExportFields setting the same column
// order for both. Texts go through Cp1250Field or Utf8Field, depending on their encoding, and
// numbers go straight to the buffer. Nothing needs closing at the end, since every row carries its
// own line end.
bool NeedsQuotes(std::string_view text) noexcept
{
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

} // namespace

void CsvWriter::Begin()
{
    out_.Append("\xEF\xBB\xBF");
    bool first = true;
    for (const ExportFields::Field& field : ExportFields::All) {
        if (!first)
            out_.Append(',');
        first = false;
        Utf8Field(field.caption);
    }
    out_.Append("\r\n");
}

void CsvWriter::Cp1250Field(std::string_view bytes)
{
    const auto& table = Cp1250Utf8::Table();
    // Testing the bytes before conversion is enough: the characters looked for are ASCII, which
    // Windows-1250 and UTF-8 encode alike.
    const bool quoted = NeedsQuotes(bytes);
    // A byte grows to at most three (UTF-8) or two (a doubled quote).
    char* out = out_.Reserve(bytes.size() * 3 + 3);
    if (quoted)
        *out++ = '"';
    // The mark goes after the opening quote, so that it is part of the field's content.
    if (FormulaGuard::Needed(bytes))
        *out++ = FormulaGuard::Mark;
    for (const char byte : bytes) {
        if (byte == '"') {
            *out++ = '"';
            *out++ = '"';
        } else {
            out = Cp1250Utf8::Put(table, out, static_cast<unsigned char>(byte));
        }
    }
    if (quoted)
        *out++ = '"';
    out_.Commit(out);
}

void CsvWriter::Utf8Field(std::string_view text)
{
    const bool quoted = NeedsQuotes(text);
    // The worst case is a text of quotes only, two bytes for each, plus the two outer quotes and
    // the mark. The loop writes through a bare pointer, so this bound must grow with anything
    // added to the output.
    char* out = out_.Reserve(text.size() * 2 + 3);
    if (quoted)
        *out++ = '"';
    if (FormulaGuard::Needed(text))
        *out++ = FormulaGuard::Mark;
    for (const char byte : text) {
        if (byte == '"')
            *out++ = '"';
        *out++ = byte;
    }
    if (quoted)
        *out++ = '"';
    out_.Commit(out);
}

void CsvWriter::Book(const catalogue::Kniha& book)
{
    using Kind = ExportFields::Value::Kind;
    ExportFields::ForEach(book, [this](std::size_t index, const ExportFields::Value& value) {
        if (index > 0)
            out_.Append(',');
        switch (value.kind) {
        case Kind::Text:
            Cp1250Field(value.text);
            break;
        case Kind::Area:
            Utf8Field(value.text);
            break;
        // A price is written like any other number, without the currency that HtmlWriter adds.
        case Kind::Number:
        case Kind::Price:
            out_.AppendNumber(value.number);
            break;
        }
    });
    out_.Append("\r\n");
}

} // namespace knihy::exchange
