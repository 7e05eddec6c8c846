// SPDX-License-Identifier: GPL-3.0-or-later
#include "CategoryNames.h"
#include "Cp1250Utf8.h"
#include "CsvReader.h"
#include "CsvWriter.h"
#include "HtmlWriter.h"
#include "JsonWriter.h"
#include "TestCatalogue.h"
#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using knihy::catalogue::CategoryNames;
using knihy::catalogue::Kniha;
using knihy::exchange::Cp1250Utf8;
using knihy::exchange::CsvReader;
using knihy::exchange::CsvRow;
using knihy::exchange::CsvWriter;
using knihy::exchange::HtmlWriter;
using knihy::exchange::InputText;
using knihy::exchange::JsonWriter;
using knihy::exchange::TextBuffer;
using knihy::test::BookFields;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

// An input text and what a writer makes of it. The inputs are ASCII, which
// reads the same in Windows-1250 and UTF-8, unless a case says otherwise.
struct Escape
{
    std::string in;
    std::string out;
};

// Every letter of the Slovak alphabet with a diacritic, lower then upper case.
const std::string SlovakCp1250 = "\xE1\xE4\xE8\xEF\xE9\xED\xE5\xBE\xF2\xF3\xF4\xE0\x9A\x9D\xFA\xFD"
                                 "\x9E\xC1\xC4\xC8\xCF\xC9\xCD\xC5\xBC\xD2\xD3\xD4\xC0\x8A\x8D\xDA"
                                 "\xDD\x8E";
// Lists the letters of SlovakCp1250 in the same order, 34 in each, so that converting one text
// must give the other; change the two together. Each letter is one byte there and two bytes here.
const std::string SlovakUtf8 = "áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ";

// Runs write on a fresh buffer and hands back what it left there. The text is copied into a string
// because the buffer ends with this function.
template <typename Write>
std::string Written(Write write)
{
    TextBuffer buffer;
    write(buffer);
    return std::string(buffer.View());
}

TEST(Cp1250Utf8, ConvertsTheCodePage)
{
    // The code page maps one byte to a character that UTF-8 may need one, two or three bytes for:
    // \x7F stays one byte, \xA0 becomes the two bytes \xC2\xA0, and \x80 becomes the three bytes
    // of the euro sign.
    const std::vector<Escape> cases = {
        {SlovakCp1250, SlovakUtf8},
        {"plain ASCII, \r\n\t~\x7F", "plain ASCII, \r\n\t~\x7F"},
        {"\x80\x84\x93\x94\x96", "€„“”–"},
        // Unassigned bytes become the C1 control of the same number.
        {"\x81\x98", "\xC2\x81\xC2\x98"},
        {"\xFF\xA0", "˙\xC2\xA0"},
        {"", ""},
    };
    for (const Escape& c : cases)
        EXPECT_EQ(Cp1250Utf8::Convert(c.in), c.out) << c.in;
}

TEST(TextBuffer, WritesNumbersWholeUpToTheirWidest)
{
    TextBuffer buffer;
    // The smallest value is the widest, 11 characters with its sign, and has no positive
    // counterpart in 32 bits, so its digits cannot be had by simply negating it. The buffer is not
    // emptied between the numbers; the commas show where each one ends.
    for (const std::int32_t value : {0, -1, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()}) {
        buffer.AppendNumber(value);
        buffer.Append(',');
    }
    EXPECT_EQ(buffer.View(), "0,-1,-2147483648,2147483647,");
}

TEST(CsvWriter, QuotesAFieldOnlyWhenItHoldsACommaAQuoteOrALineBreak)
{
    // A field that needs quotes is wrapped in them and each quote inside is doubled, so a lone
    // quote comes out as four: the opening one, two for the quote itself, and the closing one.
    // Outer spaces, semicolons and apostrophes call for no quotes, and a carriage return or line
    // feed does so even without the other.
    const std::vector<Escape> cases = {
        {"plain", "plain"},
        {"", ""},
        {" spaces kept ", " spaces kept "},
        {"<b> & 'x' ;", "<b> & 'x' ;"},
        {"Kukucin, Martin", "\"Kukucin, Martin\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {"lone\rcarriage return", "\"lone\rcarriage return\""},
        {"lone\nline feed", "\"lone\nline feed\""},
    };
    for (const Escape& c : cases) {
        SCOPED_TRACE(c.in);
        // The input is ASCII, so the Windows-1250 and the UTF-8 entry points must give the same
        // bytes.
        EXPECT_EQ(Written([&](TextBuffer& b) { CsvWriter(b).Cp1250Field(c.in); }), c.out);
        EXPECT_EQ(Written([&](TextBuffer& b) { CsvWriter(b).Utf8Field(c.in); }), c.out);
    }
    // Conversion and quoting have to work together in one field. The three quotes at the start are
    // the opening one and the doubled one from the input.
    EXPECT_EQ(Written([](TextBuffer& b) { CsvWriter(b).Cp1250Field("\"" + SlovakCp1250 + ","); }),
              "\"\"\"" + SlovakUtf8 + ",\"");
}

// A text a spreadsheet would compute gets an apostrophe in front, inside the
// quotes when there are any; one that starts with apostrophes before such a
// character gets one more; any other text, "'Tis" included, stays as it is.
// The import's CSV reader takes every cell back to the very text.
TEST(CsvWriter, GuardsTextsASpreadsheetWouldRunAsFormulasAndTheReaderUndoesIt)
{
    // The characters that set off the guard here are = + - @, tab and carriage return, and only at
    // the start or after leading apostrophes; a leading space or line feed does not. The extra
    // apostrophe for '=1 is what keeps the way back unambiguous: =1 is written as '=1 and '=1 as
    // ''=1, and the reader takes one off each. Without it both texts would give the same cell.
    // "'Tis" has no such character after its apostrophe, so neither side touches it.
    const std::vector<Escape> cases = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"=HYPERLINK(\"http://x\";\"klik\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"klik\"\")\""},
        {"+421 905 123", "'+421 905 123"},
        {"-ism", "'-ism"},
        {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\t=1", "'\t=1"},
        {"\r\n=1", "\"'\r\n=1\""},
        {"=1,2", "\"'=1,2\""},
        {"'=1", "''=1"},
        {"'''-x", "''''-x"},
        {"'Tis", "'Tis"},
        {"'", "'"},
        {"''", "''"},
        {"a=b", "a=b"},
        {" =1", " =1"},
        {"\n=1", "\"\n=1\""},
    };
    TemporaryDirectory dir;
    for (const Escape& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string cell = Written([&](TextBuffer& b) { CsvWriter(b).Cp1250Field(c.in); });
        EXPECT_EQ(cell, c.out);
        EXPECT_EQ(Written([&](TextBuffer& b) { CsvWriter(b).Utf8Field(c.in); }), c.out);

        // The cell becomes the single column of a small file whose header is "x". The header has
        // to be read before the first row.
        WriteBytes(dir.File("a.csv"), "x\r\n" + cell + "\r\n");
        InputText input;
        // The result of Open tests true on failure, hence ASSERT_FALSE.
        ASSERT_FALSE(input.Open(dir.File("a.csv")));
        CsvReader reader(input);
        CsvRow row;
        ASSERT_TRUE(reader.ReadHeader(row));
        ASSERT_TRUE(reader.Read(row));
        // One cell must come back even when the text holds a comma or a line break, as "=1,2"
        // does. The check also has to stop the test before fields[0] is read from an empty row.
        ASSERT_EQ(row.kept, 1U);
        EXPECT_EQ(row.fields[0], c.in);
    }
}

TEST(JsonWriter, EscapesWhatAStringCannotHold)
{
    const std::vector<Escape> cases = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\r\nbreak", "\"line\\r\\nbreak\""},
        {"\t\b\f", "\"\\t\\b\\f\""},
        {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\x7F\""},
        {"</script> & '", "\"</script> & '\""},
    };
    for (const Escape& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Written([&](TextBuffer& b) { JsonWriter(b).Cp1250String(c.in); }), c.out);
        EXPECT_EQ(Written([&](TextBuffer& b) { JsonWriter(b).Utf8String(c.in); }), c.out);
    }
    EXPECT_EQ(Written([](TextBuffer& b) { JsonWriter(b).Cp1250String(SlovakCp1250 + "\x81"); }),
              "\"" + SlovakUtf8 + "\xC2\x81\"");
}

TEST(HtmlWriter, EscapesMarkupAndMakesEveryLineBreakOneLineFeed)
{
    // An ampersand is escaped even where it already starts an entity, so "&amp;" appears on the
    // page just as it was typed. A carriage return and the line feed right after it count as one
    // break; in the opposite order they are two, which is why "\n\r" gives two line feeds.
    const std::vector<Escape> cases = {
        {"plain", "plain"},
        {"", ""},
        {"a<b>c", "a&lt;b&gt;c"},
        {"&amp;", "&amp;amp;"},
        {"\"quoted\" 'too'", "&quot;quoted&quot; &#39;too&#39;"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"one\r\ntwo", "one\ntwo"},
        {"one\rtwo\nthree", "one\ntwo\nthree"},
        {"\r\n\r\n", "\n\n"},
        {"\n\r", "\n\n"},
        {"\r", "\n"},
    };
    for (const Escape& c : cases) {
        SCOPED_TRACE(c.in);
        // An empty heading will do: constructing the writer and writing a text put nothing of it
        // in the buffer.
        HtmlWriter::Heading heading;
        EXPECT_EQ(Written([&](TextBuffer& b) { HtmlWriter(b, heading).Cp1250Text(c.in); }), c.out);
        EXPECT_EQ(Written([&](TextBuffer& b) { HtmlWriter(b, heading).Utf8Text(c.in); }), c.out);
    }
}

TEST(HtmlWriter, ReplacesBytesThatAreNotUtf8InTheCatalogueName)
{
    const std::string replacement = "\xEF\xBF\xBD";
    // Each byte that belongs to no valid sequence gets its own replacement character: the cut-off
    // \xE2\x82 gives two and the surrogate three. A valid four-byte sequence passes unchanged, and
    // the < right after it is still escaped. Only Utf8Text is tried, since in Windows-1250 these
    // bytes would be read as characters of their own.
    const std::vector<Escape> cases = {
        {"Knihy ľ€.dtb", "Knihy ľ€.dtb"},
        {"\xFF", replacement},
        {"a\xC3", "a" + replacement},
        {"\xE2\x82", replacement + replacement},
        {"\xC0\xAF", replacement + replacement},                   // overlong "/"
        {"\xED\xA0\x80", replacement + replacement + replacement}, // a surrogate
        {"\xF0\x9F\x93\x9A<", "\xF0\x9F\x93\x9A&lt;"},
    };
    for (const Escape& c : cases) {
        HtmlWriter::Heading heading;
        EXPECT_EQ(Written([&](TextBuffer& b) { HtmlWriter(b, heading).Utf8Text(c.in); }), c.out)
            << c.in;
    }
}

TEST(CategoryNames, NamesCodesAsTheListPageShowsThem)
{
    EXPECT_STREQ(CategoryNames::AreaName(0), "Nešpecifikovaná");
    EXPECT_STREQ(CategoryNames::AreaName(1), "Beletria");
    EXPECT_STREQ(CategoryNames::AreaName(3), "Pre deti a mládež");
    // A code without a name gives an empty string and not a null pointer; EXPECT_STREQ tells the
    // two apart.
    EXPECT_STREQ(CategoryNames::AreaName(4), "");
    EXPECT_STREQ(CategoryNames::AreaName(-1), "");
    EXPECT_STREQ(CategoryNames::SubAreaName(0), "Nešpecifikovaná");
    // The sub-area codes have a gap at 3, below named codes such as 4 and 12, so a check of the
    // range alone would not do.
    EXPECT_STREQ(CategoryNames::SubAreaName(3), "");
    EXPECT_STREQ(CategoryNames::SubAreaName(4), "Cestopisná");
    EXPECT_STREQ(CategoryNames::SubAreaName(12), "Sci-fi");
    EXPECT_STREQ(CategoryNames::SubAreaName(13), "");
    EXPECT_STREQ(CategoryNames::SubAreaName(-1), "");
}

// Two books with every kind of field: texts to escape, negative and zero
// numbers, a price with a fraction, and area codes with and without a name.
// The texts are Windows-1250, as the file holds them.
const BookFields First = {"Kuku\xE8\xEDn, \"M\"", "<Dom>", "", -5, 0, 12.9F, 0, 0, "a\r\nb", "&"};
// Area -1 has no name while sub-area 12 has one, and the last two texts are empty, so the CSV row
// has to end in empty cells.
const BookFields Second = {"B", "C", "D", 2000, 100, -7.0F, -1, 12, "", ""};

// Drives any of the writers through the shared interface in the order it needs: Begin, Book for
// each book, End. The buffer must be the one the writer was built on, as the result is read from
// there.
std::string WholeExport(knihy::exchange::BookWriter& writer, const TextBuffer& buffer,
                        const std::vector<BookFields>& books)
{
    writer.Begin();
    for (const BookFields& fields : books) {
        Kniha book;
        knihy::test::Fill(book, fields);
        writer.Book(book);
    }
    writer.End();
    return std::string(buffer.View());
}

TEST(BookWriters, WriteEveryFieldOfEveryBook)
{
    TextBuffer csv;
    CsvWriter csvWriter(csv);
    // The file starts with the UTF-8 byte order mark, by which spreadsheets recognise the
    // encoding. The price 12.9 is cut to 12, not rounded to 13. The numbers -5 and -7 get no
    // apostrophe, unlike a text that starts with a minus. Area -1 leaves its cell empty.
    EXPECT_EQ(
        WholeExport(csvWriter, csv, {First, Second}),
        "\xEF\xBB\xBF"
        "Autor,Názov,Vydavateľstvo,Rok vydania,Počet strán,Cena knihy,Oblasť,Podoblasť,"
        "Kľúčové slová,Anotácia\r\n"
        "\"Kukučín, \"\"M\"\"\",<Dom>,,-5,0,12,Nešpecifikovaná,Nešpecifikovaná,\"a\r\nb\",&\r\n"
        "B,C,D,2000,100,-7,,Sci-fi,,\r\n");

    TextBuffer json;
    JsonWriter jsonWriter(json);
    // Numbers stand without quotes, and the comma comes between books, with none after the last,
    // which JSON would not accept.
    EXPECT_EQ(WholeExport(jsonWriter, json, {First, Second}),
              "[\n"
              "{\"autor\": \"Kukučín, \\\"M\\\"\", \"nazov\": \"<Dom>\", \"vydavatel\": \"\", "
              "\"rok\": -5, \"strany\": 0, \"cena\": 12, \"oblast\": \"Nešpecifikovaná\", "
              "\"podoblast\": \"Nešpecifikovaná\", \"kluce\": \"a\\r\\nb\", \"anotacia\": \"&\"},\n"
              "{\"autor\": \"B\", \"nazov\": \"C\", \"vydavatel\": \"D\", \"rok\": 2000, "
              "\"strany\": 100, \"cena\": -7, \"oblast\": \"\", \"podoblast\": \"Sci-fi\", "
              "\"kluce\": \"\", \"anotacia\": \"\"}\n"
              "]\n");
    TextBuffer emptyJson;
    JsonWriter emptyJsonWriter(emptyJson);
    // With no books the brackets close on one line; the line feed after the opening one appears
    // only when a book follows.
    EXPECT_EQ(WholeExport(emptyJsonWriter, emptyJson, {}), "[]\n");

    TextBuffer html;
    HtmlWriter htmlWriter(
        html, {"<Moje> & knihy.dtb", knihy::index::SortColumn::Rok, "2026-12-17", "17. 12. 2026"});
    // The page is searched for pieces and not compared whole, so the markup around them can change
    // without breaking the test.
    const std::string page = WholeExport(htmlWriter, html, {First});
    EXPECT_NE(page.find("<tr><td>Kukučín, &quot;M&quot;</td><td>&lt;Dom&gt;</td><td></td>"
                        "<td class=\"number\">-5</td><td class=\"number\">0</td>"
                        "<td class=\"number\">12 Sk</td><td>Nešpecifikovaná</td>"
                        "<td>Nešpecifikovaná</td><td>a\nb</td><td>&amp;</td></tr>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<h1>Databáza kníh: &lt;Moje&gt; &amp; knihy.dtb</h1>"), std::string::npos);
    EXPECT_NE(page.find("„Rok vydania“, stav k <time datetime=\"2026-12-17\">17. 12. 2026</time>"),
              std::string::npos);
}

TEST(BookWriters, KeepLongTextsWhole)
{
    // Texts far beyond a record's size, every byte growing the most it can,
    // make the buffer grow inside a field.
    const std::string quotes(100000, '"');
    TextBuffer csv;
    CsvWriter(csv).Cp1250Field(quotes);
    // Each quote is doubled, 200000 in all, and two more enclose the field.
    EXPECT_EQ(csv.View(), "\"" + std::string(200000, '"') + "\"");
    TextBuffer json;
    JsonWriter(json).Cp1250String(std::string(100000, '\x01'));
    EXPECT_EQ(json.Size(), 600002U);
    TextBuffer html;
    HtmlWriter(html, {}).Cp1250Text(std::string(100000, '"'));
    // Each quote becomes the six characters of &quot; and nothing encloses the text.
    EXPECT_EQ(html.Size(), 600000U);
}

} // namespace
