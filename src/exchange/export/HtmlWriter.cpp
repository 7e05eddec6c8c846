// SPDX-License-Identifier: GPL-3.0-or-later
#include "HtmlWriter.h"

#include "Cp1250Utf8.h"
#include "ExportFields.h"

#include <cstring>

namespace knihy::exchange {
namespace {

// Writes the catalogue as one HTML page with a table, a row for each book. Begin writes everything
// up to the open table body, Book adds a row, and End closes what Begin left open, so the three
// must run in that order. Text reaches the page through Cp1250Text or Utf8Text, which escape
// markup characters and turn every line break into a single newline. The style sheet keeps those
// newlines visible in the cells through pre-wrap. Fixed markup and numbers go to the buffer
// directly.
constexpr const char* Style = R"(<style>
body { font-family: "DejaVu Sans", sans-serif; font-size: 10pt; margin: 1em; }
h1 { font-size: 15pt; margin: 0 0 0.2em 0; }
p.about { margin: 0 0 1em 0; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #888; padding: 0.2em 0.35em; text-align: left; vertical-align: top;
         white-space: pre-wrap; overflow-wrap: anywhere; }
th { background: #e8e8e8; }
td.number { text-align: right; white-space: nowrap; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
@page { size: A4 landscape; margin: 12mm 10mm; }
@media print {
  body { font-size: 8pt; margin: 0; }
  th { background: none; }
}
</style>
)";

// Writes the reference of an ASCII byte that HTML text may not hold as it
// is, or a line break, and returns its end; nullptr for any other byte.
char* Escape(char* out, unsigned char byte) noexcept
{
    const char* reference = nullptr;
    switch (byte) {
    case '&':
        reference = "&amp;";
        break;
    case '<':
        reference = "&lt;";
        break;
    case '>':
        reference = "&gt;";
        break;
    case '"':
        reference = "&quot;";
        break;
    case '\'':
        reference = "&#39;";
        break;
    default:
        // Tells the caller to copy or convert the byte itself.
        return nullptr;
    }
    // The longest reference, that of the double quote, has six bytes. Both text methods reserve
    // six bytes for each input byte on that ground, so a longer reference would need a larger
    // reserve there.
    const std::size_t length = std::strlen(reference);
    std::memcpy(out, reference, length);
    return out + length;
}

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t SequenceLength(std::string_view text) noexcept
{
    // The text must not be empty; Utf8Text calls this only while bytes remain.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        // Keeps the payload bits of the lead byte; the loop below shifts in six more from each
        // continuation byte.
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Two-byte overlong forms are already excluded by the lead byte. The rest shows in the decoded
    // value: E0 80 80 gives 0, ED A0 80 gives U+D800 and F4 90 80 80 gives 0x110000, so all three
    // are refused.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

} // namespace

// Converts, escapes and evens out line breaks in one pass, writing straight into reserved space
// and committing the end reached.
void HtmlWriter::Cp1250Text(std::string_view bytes)
{
    const auto& table = Cp1250Utf8::Table();
    char* out = out_.Reserve(bytes.size() * 6);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' || byte == '\n') {
            *out++ = '\n';
            // Skips the LF of a CR LF pair, so the pair makes one line break rather than two.
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (char* escaped = Escape(out, byte)) {
            out = escaped;
        } else {
            // Reached only by bytes that need no escape, so markup characters never get through
            // the table unescaped.
            out = Cp1250Utf8::Put(table, out, byte);
        }
    }
    out_.Commit(out);
}

// Works like Cp1250Text, but checks the input as it copies, so the page stays valid UTF-8 whatever
// bytes come in.
void HtmlWriter::Utf8Text(std::string_view text)
{
    char* out = out_.Reserve(text.size() * 6);
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' || byte == '\n') {
            *out++ = '\n';
            // Steps over both bytes of a CR LF pair and over one byte for a lone CR or LF.
            i += byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        } else if (char* escaped = Escape(out, byte)) {
            out = escaped;
            ++i;
        } else if (const std::size_t length = SequenceLength(text.substr(i))) {
            std::memcpy(out, text.data() + i, length);
            out += length;
            i += length;
        } else {
            // Only one byte is given up, so reading resumes at the very next one: a bad lead byte
            // before a letter costs the lead byte, not the letter.
            std::memcpy(out, "\xEF\xBF\xBD", 3); // U+FFFD
            out += 3;
            ++i;
        }
    }
    out_.Commit(out);
}

void HtmlWriter::Begin()
{
    out_.Append("<!DOCTYPE html>\n<html lang=\"sk\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"generator\" content=\"knihy-export\">\n<title>Databáza kníh – ");
    // The name is the path given by the user, so it must go through the escaping here and in the
    // heading.
    Utf8Text(heading_.catalogueName);
    out_.Append("</title>\n");
    out_.Append(Style);
    out_.Append("</head>\n<body>\n<h1>Databáza kníh: ");
    Utf8Text(heading_.catalogueName);
    out_.Append("</h1>\n<p class=\"about\">Zoradené podľa stĺpca „");
    const auto column = static_cast<std::size_t>(heading_.sortColumn);
    // The enumerator's number serves as an index into the list columns, so their order must match
    // SortColumn. A number outside the table gives an empty caption instead of a read past its
    // end.
    Utf8Text(column < catalogue::FieldTable::ListColumns.size()
                 ? catalogue::FieldTable::ListColumns[column].caption
                 : "");
    out_.Append("“, stav k <time datetime=\"");
    Utf8Text(heading_.isoDate);
    out_.Append("\">");
    Utf8Text(heading_.date);
    out_.Append("</time>.</p>\n<table>\n<thead>\n<tr>");
    // The captions come from the same table that orders the cells in Book, which keeps headings
    // and columns aligned.
    for (const ExportFields::Field& field : ExportFields::All) {
        out_.Append("<th>");
        Utf8Text(field.caption);
        out_.Append("</th>");
    }
    out_.Append("</tr>\n</thead>\n<tbody>\n");
}

void HtmlWriter::Cell(std::string_view bytes)
{
    out_.Append("<td>");
    Cp1250Text(bytes);
    out_.Append("</td>");
}

// The unit is appended without escaping, so it must be fit for HTML as it stands.
void HtmlWriter::NumberCell(std::int32_t value, std::string_view unit)
{
    out_.Append("<td class=\"number\">");
    out_.AppendNumber(value);
    out_.Append(unit);
    out_.Append("</td>");
}

void HtmlWriter::Book(const catalogue::Kniha& book)
{
    using Kind = ExportFields::Value::Kind;
    out_.Append("<tr>");
    // Each kind picks its own path: stored texts are Windows-1250 and go through Cell, while area
    // names are UTF-8 already and would be garbled by that conversion.
    ExportFields::ForEach(book, [this](std::size_t, const ExportFields::Value& value) {
        switch (value.kind) {
        case Kind::Text:
            Cell(value.text);
            break;
        case Kind::Area:
            out_.Append("<td>");
            Utf8Text(value.text);
            out_.Append("</td>");
            break;
        case Kind::Number:
            NumberCell(value.number);
            break;
        case Kind::Price:
            // The space before the unit belongs to it, so a price of 250 reads "250 Sk"; the
            // nowrap style of number cells keeps both on one line.
            NumberCell(value.number, " Sk");
            break;
        }
    });
    out_.Append("</tr>\n");
}

// Closes the elements in the reverse of the order in which Begin opened them.
void HtmlWriter::End()
{
    out_.Append("</tbody>\n</table>\n</body>\n</html>\n");
}

} // namespace knihy::exchange
