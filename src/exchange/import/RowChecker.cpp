// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowChecker.h"

#include "CategoryNames.h"
#include "Cp1250.h"
#include "FieldTable.h"
#include "Utf8Text.h"
#include "WholePrice.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace knihy::exchange {
namespace {

using catalogue::BookField;
using catalogue::FieldTable;
using Reason = SkippedRow::Reason;

// A field's index, as SkippedRow names it.
int Index(BookField field) noexcept
{
    return static_cast<int>(FieldTable::IndexOf(field));
}

SkippedRow Problem(Reason reason, int field, std::string detail = {})
{
    SkippedRow row;
    row.reason = reason;
    row.field = field;
    row.detail = std::move(detail);
    return row;
}

std::string CharacterName(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// The Windows-1250 byte of every character the code page has, by its code
// point (all lie below U+2200); -1 for the others. Made once from the
// code page's own table.
class Cp1250Bytes
{
public:
    Cp1250Bytes()
    {
        bytes_.fill(-1);
        for (unsigned byte = 0; byte < 256; ++byte) {
            const char16_t unit = platform::Cp1250::ToUnicode(static_cast<unsigned char>(byte));
            unsigned char back = 0;
            if (unit < bytes_.size() && platform::Cp1250::FromUnicode(unit, back) && back == byte)
                bytes_[unit] = static_cast<std::int16_t>(byte);
        }
    }

    int Of(char32_t c) const noexcept { return c < bytes_.size() ? bytes_[c] : -1; }

private:
    std::array<std::int16_t, 0x2200> bytes_;
};

const Cp1250Bytes& Cp1250Table()
{
    static const Cp1250Bytes table;
    return table;
}

bool IsControl(char32_t c) noexcept
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The Windows-1250 bytes of a text field, as long as the new-book page lets
// it be typed and on one line unless it is a memo.
std::optional<SkippedRow> Text(const RowChecker::Value& value, BookField of, std::string& out)
{
    const int field = Index(of);
    const std::size_t limit = FieldTable::Of(of).limit;
    const bool multiLine = FieldTable::Of(of).multiLine;
    out.clear();
    if (value.number || value.other)
        return Problem(Reason::WrongType, field);
    if (value.overlong)
        return Problem(Reason::TooLong, field);
    const Cp1250Bytes& table = Cp1250Table();
    const std::string_view text = value.text;
    bool afterCr = false;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            // Printable ASCII, the most of every text, as it is.
            out.push_back(static_cast<char>(c));
            afterCr = false;
            ++i;
            continue;
        }
        const int length = Utf8Text::SequenceLength(text.substr(i));
        // A stray byte of a file read as UTF-8: the row is left out rather
        // than stored with a character made up for it.
        if (length <= 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[i]));
            return Problem(Reason::InvalidUtf8, field, byte);
        }
        c = Utf8Text::Decode(text.data() + i, length);
        i += static_cast<std::size_t>(length);
        if (c == '\n' || c == '\r') {
            if (!multiLine)
                return Problem(Reason::LineBreak, field);
            // CR LF, a lone CR and a lone LF are each one line break.
            if (!(c == '\n' && afterCr))
                out += "\r\n";
            afterCr = c == '\r';
            continue;
        }
        afterCr = false;
        // C0, DEL and C1 (U+0080 to U+009F): code points, so that the letters
        // Windows-1250 keeps in its bytes 0x80 to 0x9F (Š, Ť, ...) pass.
        if (IsControl(c) && !(multiLine && c == '\t'))
            return Problem(Reason::ControlCharacter, field, CharacterName(c));
        const int byte = table.Of(c);
        if (byte < 0) {
            std::string shown;
            Utf8Text::Append(shown, c);
            return Problem(Reason::NotCp1250, field, shown + " (" + CharacterName(c) + ")");
        }
        out.push_back(static_cast<char>(byte));
    }
    if (out.size() > limit) {
        SkippedRow row = Problem(Reason::TooLong, field);
        row.count = out.size();
        row.expected = limit;
        return row;
    }
    return std::nullopt;
}

// A whole number in decimal: an optional sign and digits, nothing else.
std::optional<SkippedRow> Number(const RowChecker::Value& value, int field, std::int32_t& out)
{
    out = 0;
    if (value.other)
        return Problem(Reason::WrongType, field);
    const std::string_view text = value.text;
    if (text.empty())
        return std::nullopt;
    if (value.overlong)
        return Problem(Reason::NotANumber, field, std::string(text.substr(0, 40)) + "...");
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size())
        return Problem(Reason::NotANumber, field, std::string(text));
    std::int64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return Problem(Reason::NotANumber, field, std::string(text));
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > std::int64_t{1} << 32) {
            overflow = true;
            magnitude = std::int64_t{1} << 32;
        }
    }
    const std::int64_t number = text[0] == '-' ? -magnitude : magnitude;
    if (overflow || number > std::numeric_limits<std::int32_t>::max() ||
        number < std::numeric_limits<std::int32_t>::min())
        return Problem(Reason::OutOfRange, field, std::string(text));
    out = static_cast<std::int32_t>(number);
    return std::nullopt;
}

// The code of an area or sub-area named as the window names it.
template <std::size_t N>
std::optional<SkippedRow> Category(const RowChecker::Value& value, int field,
                                   const std::array<const char*, N>& items, int& item)
{
    item = 0;
    if (value.number || value.other)
        return Problem(Reason::WrongType, field);
    if (value.text.empty() || value.text == catalogue::CategoryNames::Unspecified)
        return std::nullopt;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (value.text == items[i]) {
            item = static_cast<int>(i);
            return std::nullopt;
        }
    }
    return Problem(Reason::UnknownName, field,
                   value.overlong ? std::string(value.text.substr(0, 40)) + "..."
                                  : std::string(value.text));
}

// The field `field` of `values` into `book`, and the checks that belong to it.
std::optional<SkippedRow> CheckField(const RowChecker::Values& values, BookField field,
                                     ImportedBook& book)
{
    const int index = Index(field);
    const RowChecker::Value& value = values[FieldTable::IndexOf(field)];
    int item = 0;
    switch (field) {
    case BookField::Autor:
        if (auto problem = Text(value, field, book.autor))
            return problem;
        if (book.autor.empty())
            return Problem(Reason::Missing, index);
        return std::nullopt;
    case BookField::Nazov:
        if (auto problem = Text(value, field, book.nazov))
            return problem;
        if (book.nazov.empty())
            return Problem(Reason::Missing, index);
        return std::nullopt;
    case BookField::Vydavatel:
        return Text(value, field, book.vydavatel);
    case BookField::Rok:
        return Number(value, index, book.rok);
    case BookField::Strany:
        return Number(value, index, book.strany);
    case BookField::Cena:
        if (auto problem = Number(value, index, book.cena))
            return problem;
        // The store keeps a price as a float: one it cannot hold exactly would change.
        if (catalogue::WholePrice(static_cast<float>(book.cena)) != book.cena)
            return Problem(Reason::OutOfRange, index, std::string(value.text));
        return std::nullopt;
    case BookField::Oblast:
        if (auto problem = Category(value, index, catalogue::CategoryNames::AreaItems, item))
            return problem;
        book.oblast = static_cast<std::int8_t>(item);
        return std::nullopt;
    case BookField::Podoblast:
        if (auto problem = Category(value, index, catalogue::CategoryNames::SubAreaItems, item))
            return problem;
        book.podoblast = catalogue::CategoryNames::SubAreaCodeOfItem(item);
        return std::nullopt;
    case BookField::Kluce:
        return Text(value, field, book.kluce);
    case BookField::Anotacia:
        return Text(value, field, book.anotacia);
    }
    return std::nullopt;
}

} // namespace

std::optional<SkippedRow> RowChecker::Check(const Values& values, ImportedBook& book)
{
    // In the fields' order, so that the first reason found is the one told.
    for (const FieldTable::Field& field : FieldTable::All) {
        if (auto problem = CheckField(values, field.field, book))
            return problem;
    }
    return std::nullopt;
}

} // namespace knihy::exchange
