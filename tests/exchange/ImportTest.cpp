// SPDX-License-Identifier: GPL-3.0-or-later
// The import's reading and checking of rows: which columns a header names,
// which rows become books and which are left out with which reason, hostile
// files among them, duplicates, and the books as they land in the file.

#include "BookShelf.h"
#include "FieldTable.h"
#include "ImportColumns.h"
#include "Importer.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

using knihy::exchange::ImportColumns;
using knihy::exchange::ImportedBook;
using knihy::exchange::Importer;
using knihy::exchange::ImportFormat;
using knihy::exchange::ImportPreview;
using knihy::exchange::SkippedRow;
using knihy::test::TemporaryDirectory;
using Reason = knihy::exchange::SkippedRow::Reason;

namespace {

const std::string Header = "Autor,Názov,Vydavateľstvo,Rok vydania,Počet strán,Cena knihy,Oblasť,"
                           "Podoblasť,Kľúčové slová,Anotácia\r\n";

class ImportTest : public testing::Test
{
protected:
    ImportTest() { catalogue.Load(path); }

    ImportPreview Preview(const std::string& bytes, ImportFormat format = ImportFormat::Csv,
                          bool allowDuplicates = false)
    {
        const std::string input = dir.File(format == ImportFormat::Csv ? "in.csv" : "in.json");
        knihy::test::WriteBytes(input, bytes);
        return Importer::Preview(input, format, catalogue, allowDuplicates);
    }

    TemporaryDirectory dir;
    std::string path = dir.File("Knihy.dtb");
    knihy::index::BookShelf catalogue;
};

TEST(ImportColumnsTest, MatchesNamesWithoutRegardToCaseDiacriticsOrBlanks)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"Autor", 0},
        {"AUTHOR", 0},
        {"Názov", 1},
        {"Názov knihy", 1},
        {"nazov", 1},
        {"Title", 1},
        {"VYDAVATEĽSTVO", 2},
        {"vydavatel", 2},
        {"Rok vydania", 3},
        {"year", 3},
        {"Počet strán", 4},
        {"pocet_stran", 4},
        {"Cena knihy", 5},
        {"Price", 5},
        {"OBLASŤ", 6},
        {"Podoblasť", 7},
        {"sub-area", 7},
        {"Kľúčové slová", 8},
        {"keywords", 8},
        {"Anotácia", 9},
        {" anotacia ", 9},
        {"ISBN", -1},
        {"", -1},
        {"Autorka", -1},
        // A control character is not dropped like a blank: the name is no field's.
        {std::string("Au\0tor", 6), -1},
        {"Au\ttor", -1},
        {"N\xC3\xA1zov\xC2\x85", -1},
    };
    for (const auto& [name, field] : cases)
        EXPECT_EQ(ImportColumns::FieldOf(name), field) << name;
}

// Every name the catalogue gives a field (the export's key and caption, the
// new-book page's caption with its colon) names that field to the import, so
// a field added to FieldTable is read back under each of its names.
TEST(ImportColumnsTest, ReadsEveryNameTheFieldTableGivesAField)
{
    for (const knihy::catalogue::FieldTable::Field& field : knihy::catalogue::FieldTable::All) {
        const int index = static_cast<int>(knihy::catalogue::FieldTable::IndexOf(field.field));
        for (const std::string_view name :
             {field.key, std::string_view(field.caption), std::string_view(field.pageCaption)})
            EXPECT_EQ(ImportColumns::FieldOf(name), index) << name;
    }
}

// What knihy-export writes comes back as the same books.
TEST_F(ImportTest, ReadsTheExportsCsvAndJson)
{
    const std::string csv = "\xEF\xBB\xBF" + Header +
                            "Hviezdoslav,\"Hájnikova žena, diel 1\",Tatran,1886,120,35,Beletria,"
                            "Poézia,\"les\r\nhory\",\"Vraví \"\"básnik\"\"\"\r\n";
    const std::string json =
        "[\n{\"autor\": \"Hviezdoslav\", \"nazov\": \"Hájnikova žena, diel 1\", \"vydavatel\": "
        "\"Tatran\", \"rok\": 1886, \"strany\": 120, \"cena\": 35, \"oblast\": \"Beletria\", "
        "\"podoblast\": \"Poézia\", \"kluce\": \"les\\r\\nhory\", \"anotacia\": \"Vraví "
        "\\\"básnik\\\"\"}\n]\n";
    for (const auto& [bytes, format] :
         {std::pair{csv, ImportFormat::Csv}, std::pair{json, ImportFormat::Json}}) {
        const ImportPreview preview = Preview(bytes, format);
        ASSERT_FALSE(preview.failed) << preview.message;
        ASSERT_EQ(preview.books.size(), 1U);
        const ImportedBook& book = preview.books[0];
        EXPECT_EQ(book.autor, "Hviezdoslav");
        EXPECT_EQ(book.nazov, "H\xE1jnikova \x9E"
                              "ena, diel 1");
        EXPECT_EQ(book.vydavatel, "Tatran");
        EXPECT_EQ(book.rok, 1886);
        EXPECT_EQ(book.strany, 120);
        EXPECT_EQ(book.cena, 35);
        EXPECT_EQ(book.oblast, 1);
        EXPECT_EQ(book.podoblast, 9);
        EXPECT_EQ(book.kluce, "les\r\nhory");
        EXPECT_EQ(book.anotacia, "Vrav\xED \"b\xE1snik\"");
        EXPECT_EQ(book.line, 2U);
    }
}

// A spreadsheet's CSV: another separator, columns in another order and
// fewer of them, unknown ones, Windows-1250 or UTF-8 without the mark, LF
// line ends and line breaks inside cells.
TEST_F(ImportTest, ReadsASpreadsheetsCsv)
{
    const std::vector<std::pair<std::string, const char*>> files = {
        {"N\xE1zov;ISBN;Autor;Kl\xFA\xE8ov\xE9 slov\xE1\r\n"
         "\x8Aikmo;123;\xC8\x61pek;\"a\r\nb\"\r\n",
         "Windows-1250, semicolons"},
        {"Názov\tISBN\tAutor\tKľúčové slová\nŠikmo\t123\tČapek\t\"a\nb\"\n", "UTF-8, tabs, LF"},
        {"Názov,ISBN,Autor,Kľúčové slová\rŠikmo,123,Čapek,\"a\rb\"\r", "UTF-8, CR"},
    };
    for (const auto& [bytes, name] : files) {
        const ImportPreview preview = Preview(bytes);
        ASSERT_FALSE(preview.failed) << name << ": " << preview.message;
        ASSERT_EQ(preview.books.size(), 1U) << name;
        EXPECT_EQ(preview.books[0].autor, "\xC8\x61pek") << name;
        EXPECT_EQ(preview.books[0].nazov, "\x8A"
                                          "ikmo")
            << name;
        EXPECT_EQ(preview.books[0].kluce, "a\r\nb") << name;
        EXPECT_EQ(preview.books[0].rok, 0) << name;
        EXPECT_EQ(preview.unknownColumns, std::vector<std::string>{"ISBN"}) << name;
    }
}

// Every hostile row is left out with its line and reason, and the good row
// after it is still read.
TEST_F(ImportTest, LeavesOutRowsNoPageCouldHaveAdded)
{
    struct Case
    {
        const char* name;
        std::string row;
        Reason reason;
        int field;
    };
    const std::string tooLong(41, 'a');
    const std::vector<Case> cases = {
        {"no author", ",T,,,,,,,,\r\n", Reason::Missing, 0},
        {"no title", "A,,,,,,,,,\r\n", Reason::Missing, 1},
        {"author of 41 characters", tooLong + ",T,,,,,,,,\r\n", Reason::TooLong, 0},
        {"a 10 MB field", "A,T,,,,,,,," + std::string(10 << 20, 'x') + "\r\n", Reason::TooLong, 9},
        {"a NUL byte", std::string("A,T\0x,,,,,,,,\r\n", 15), Reason::ControlCharacter, 1},
        {"a C1 control character", "A,B\xC2\x81,,,,,,,,\r\n", Reason::ControlCharacter, 1},
        {"a C1 line break in a memo", "A,T,,,,,,,,x\xC2\x85y\r\n", Reason::ControlCharacter, 9},
        {"a line break in a title", "A,\"T\r\nU\",,,,,,,,\r\n", Reason::LineBreak, 1},
        {"a byte-order mark inside", "A,\xEF\xBB\xBFT,,,,,,,,\r\n", Reason::NotCp1250, 1},
        {"text outside Windows-1250", "A,T,,,,,,,€ ok; 漢 not,\r\n", Reason::NotCp1250, 8},
        {"a year with a fraction", "A,T,,1886.5,,,,,,\r\n", Reason::NotANumber, 3},
        {"a year with a blank", "A,T,, 1886,,,,,,\r\n", Reason::NotANumber, 3},
        {"pages beyond 32 bits", "A,T,,,2147483648,,,,,\r\n", Reason::OutOfRange, 4},
        {"a price beyond 32 bits", "A,T,,,,-99999999999999999999,,,,\r\n", Reason::OutOfRange, 5},
        {"a price a float cannot hold", "A,T,,,,16777217,,,,\r\n", Reason::OutOfRange, 5},
        {"an unknown area", "A,T,,,,,Fantasy,,,\r\n", Reason::UnknownName, 6},
        {"an area in lower case", "A,T,,,,,beletria,,,\r\n", Reason::UnknownName, 6},
        {"an unknown sub-area", "A,T,,,,,,Beletria,,\r\n", Reason::UnknownName, 7},
        {"too few fields", "A,T,,,\r\n", Reason::FieldCount, -1},
        {"another separator", "A;T;;;;;;;;\r\n", Reason::FieldCount, -1},
        {"a stray quote", "A,T\"x,,,,,,,,\r\n", Reason::StrayQuote, -1},
        {"an unbalanced quote", "A,\"T,,,,,,,,\r\nB,U,,,,,,,,\r\n", Reason::UnterminatedQuote, -1},
    };
    for (const Case& c : cases) {
        const ImportPreview preview =
            Preview(Header + "Good,Book,,,,,,,,\r\n" + c.row + "Last,Book,,2,,,,,,\r\n");
        ASSERT_FALSE(preview.failed) << c.name << ": " << preview.message;
        ASSERT_EQ(preview.skippedCount, 1U) << c.name;
        const SkippedRow& row = preview.skipped[0];
        EXPECT_EQ(row.line, 3U) << c.name;
        EXPECT_EQ(row.reason, c.reason) << c.name << ": " << Importer::Describe(row);
        EXPECT_EQ(row.field, c.field) << c.name;
        const bool swallowsTheRest = c.reason == Reason::UnterminatedQuote;
        EXPECT_EQ(preview.books.size(), swallowsTheRest ? 1U : 2U) << c.name;
        EXPECT_EQ(preview.books.front().autor, "Good") << c.name;
    }
}

TEST_F(ImportTest, TakesTheValuesThePageTakes)
{
    const ImportPreview preview =
        Preview(Header + std::string(40, 'a') +
                ",T,,-2,0,+7,Pre deti a mládež,Sci-fi,"
                "\"k\tl\",\"" +
                std::string(278, 'x') + "\r\n\"\r\n" +
                "A,T,,-2147483648,,16777216,Nešpecifikovaná,Nešpecifikovaná,,\r\n");
    ASSERT_FALSE(preview.failed) << preview.message;
    ASSERT_EQ(preview.skippedCount, 0U) << Importer::Describe(preview.skipped[0]);
    ASSERT_EQ(preview.books.size(), 2U);
    EXPECT_EQ(preview.books[0].rok, -2);
    EXPECT_EQ(preview.books[0].cena, 7);
    EXPECT_EQ(preview.books[0].oblast, 3);
    EXPECT_EQ(preview.books[0].podoblast, 12);
    EXPECT_EQ(preview.books[0].kluce, "k\tl");
    EXPECT_EQ(preview.books[0].anotacia.size(), 280U);
    EXPECT_EQ(preview.books[1].rok, -2147483648);
    EXPECT_EQ(preview.books[1].cena, 16777216);
    EXPECT_EQ(preview.books[1].oblast, 0);
    EXPECT_EQ(preview.books[1].podoblast, 0);
}

// What a report shows of a file's text cannot steer a terminal, nor run on.
TEST_F(ImportTest, ReportsShowTheFilesTextSafely)
{
    const ImportPreview preview =
        Preview(Header + "A,T,,\x1B[2J,,,,,,\r\n" + "A,T,,,,," + std::string(500, 'x') + ",,,\r\n");
    ASSERT_EQ(preview.skipped.size(), 2U);
    EXPECT_EQ(Importer::Describe(preview.skipped[0]),
              "line 2: Rok vydania is not a whole number: '\\x1B[2J'");
    EXPECT_EQ(Importer::Describe(preview.skipped[1]),
              "line 3: Oblasť '" + std::string(60, 'x') + "...' is not one the program knows");
}

// A file that is not a list of books at all adds nothing.
TEST_F(ImportTest, RefusesFilesWithoutAUsableHeader)
{
    using Problem = ImportPreview::Problem;
    const std::vector<std::tuple<std::string, ImportFormat, Problem>> files = {
        {"", ImportFormat::Csv, Problem::Empty},
        {"Hviezdoslav,Hájnikova žena,1886\r\n", ImportFormat::Csv, Problem::NotAHeader},
        {"Autor,Rok\r\nA,1\r\n", ImportFormat::Csv, Problem::NotAHeader},
        {"Autor,Názov,author\r\nA,T,B\r\n", ImportFormat::Csv, Problem::RepeatedColumn},
        {"\"Autor,Názov\r\n", ImportFormat::Csv, Problem::NotAHeader},
        {std::string("Au") + '\0' + "tor,Názov\r\nA,T\r\n", ImportFormat::Csv, Problem::NotAHeader},
        {"", ImportFormat::Json, Problem::NotJson},
        {"{\"autor\": \"A\"}", ImportFormat::Json, Problem::NotJson},
        {"[{\"autor\": \"A\", \"nazov\": \"T\"},]", ImportFormat::Json, Problem::NotJson},
        {"[{\"autor\": \"A\", \"nazov\": \"T\"}] x", ImportFormat::Json, Problem::NotJson},
        {"[{\"autor\": \"A\", \"nazov\": \"T", ImportFormat::Json, Problem::NotJson},
        {"[{\"autor\": \"\xE1\", \"nazov\": \"T\"}]", ImportFormat::Json, Problem::NotUtf8},
        {"[{\"isbn\": " + std::string(100000, '[') + std::string(100000, ']') + "}]",
         ImportFormat::Json, Problem::NotJson},
    };
    for (const auto& [bytes, format, problem] : files) {
        const ImportPreview preview = Preview(bytes, format);
        EXPECT_TRUE(preview.failed) << bytes;
        EXPECT_TRUE(preview.books.empty()) << bytes;
        EXPECT_FALSE(preview.message.empty()) << bytes;
        // What the window words in Slovak.
        EXPECT_EQ(preview.problem, problem) << bytes << ": " << preview.message;
    }
    const ImportPreview missing =
        Importer::Preview(dir.File("missing.csv"), ImportFormat::Csv, catalogue, false);
    EXPECT_EQ(missing.problem, Problem::CannotOpen) << missing.message;
    // Only a header is an empty list, not an error.
    const ImportPreview onlyHeader = Preview(Header);
    EXPECT_FALSE(onlyHeader.failed) << onlyHeader.message;
    EXPECT_TRUE(onlyHeader.books.empty());
    EXPECT_EQ(onlyHeader.skippedCount, 0U);
}

TEST_F(ImportTest, ChecksJsonValuesByKind)
{
    const ImportPreview preview = Preview(
        "[{\"autor\": \"A\", \"nazov\": \"T\", \"rok\": 1.5},\n"
        " {\"autor\": \"A\", \"nazov\": \"T\", \"rok\": 1e3},\n"
        " {\"autor\": 7, \"nazov\": \"T\"},\n"
        " {\"autor\": \"A\", \"nazov\": [\"T\"]},\n"
        " {\"autor\": \"A\", \"nazov\": \"T\", \"autor\": \"B\"},\n"
        " {\"autor\": \"A\\u0000\", \"nazov\": \"T\"},\n"
        " {\"autor\": \"A\", \"nazov\": \"\\ud83d\\ude00\"},\n"
        " {\"autor\": \"A\", \"nazov\": \"B\\u0081\"},\n"
        " {\"autor\": \"A\", \"nazov\": \"T\", \"rok\": \"1990\", \"strany\": null, \"isbn\": {}}\n"
        "]",
        ImportFormat::Json);
    ASSERT_FALSE(preview.failed) << preview.message;
    const std::vector<std::pair<Reason, int>> expected = {
        {Reason::NotANumber, 3}, {Reason::NotANumber, 3},      {Reason::WrongType, 0},
        {Reason::WrongType, 1},  {Reason::RepeatedMember, 0},  {Reason::ControlCharacter, 0},
        {Reason::NotCp1250, 1},  {Reason::ControlCharacter, 1}};
    ASSERT_EQ(preview.skipped.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(preview.skipped[i].line, i + 1) << i;
        EXPECT_EQ(preview.skipped[i].reason, expected[i].first)
            << Importer::Describe(preview.skipped[i]);
        EXPECT_EQ(preview.skipped[i].field, expected[i].second) << i;
    }
    ASSERT_EQ(preview.books.size(), 1U);
    EXPECT_EQ(preview.books[0].rok, 1990);
    EXPECT_EQ(preview.unknownColumns, std::vector<std::string>{"isbn"});
}

// A file without a byte-order mark is UTF-8 unless fewer of its bytes above
// ASCII make valid UTF-8 sequences than not: a stray byte leaves out its row
// and garbles nothing else; a file of Windows-1250 letters stays Windows-1250.
TEST_F(ImportTest, DecidesTheEncodingByWhatMostOfTheFileIs)
{
    using Encoding = knihy::exchange::InputText::Encoding;
    struct Case
    {
        const char* name;
        std::string bytes;
        Encoding encoding;
        std::vector<std::string> authors; // as stored, in Windows-1250
        std::vector<std::uint64_t> strayLines;
    };
    const std::string utf8Header = "Autor,N\xC3\xA1zov\r\n";
    const std::vector<Case> cases = {
        {"UTF-8 with one stray byte",
         utf8Header + "\xC4\x8C"
                      "a\xC4\x8D\xC3\xADk \xC4\xBDubo\xC5\xA1,Kniha\r\nZl\xE1,Kniha\r\n",
         Encoding::Utf8,
         {"\xC8"
          "a\xE8\xEDk \xBCubo\x9A"},
         {3}},
        {"UTF-8 with a byte-order mark and a stray byte",
         "\xEF\xBB\xBF"
         "Autor,Nazov\r\nA\x9A,T\r\nB,T\r\n",
         Encoding::Utf8,
         {"B"},
         {2}},
        {"UTF-8 ending inside a sequence",
         utf8Header + "A,T\r\nB,T\xC3",
         Encoding::Utf8,
         {"A"},
         {3}},
        {"ASCII only", "Autor,Nazov\r\nA,T\r\n", Encoding::Utf8, {"A"}, {}},
        {"Windows-1250",
         "Autor;N\xE1zov\r\n\xC8"
         "a\xE8\xEDk;Kniha\r\n",
         Encoding::Cp1250,
         {"\xC8"
          "a\xE8\xEDk"},
         {}},
        // Ý and Š in Windows-1250 happen to make a UTF-8 sequence; the file's
        // other letters outnumber it.
        {"Windows-1250 with a pair that looks like UTF-8",
         "Autor;N\xE1zov\r\nV\xDD\x8AKA;m\xE1j\r\n",
         Encoding::Cp1250,
         {"V\xDD\x8AKA"},
         {}},
    };
    for (const Case& c : cases) {
        const ImportPreview preview = Preview(c.bytes);
        ASSERT_FALSE(preview.failed) << c.name << ": " << preview.message;
        EXPECT_EQ(preview.encoding, c.encoding) << c.name;
        std::vector<std::string> authors;
        for (const ImportedBook& book : preview.books)
            authors.push_back(book.autor);
        EXPECT_EQ(authors, c.authors) << c.name;
        std::vector<std::uint64_t> lines;
        for (const SkippedRow& row : preview.skipped) {
            EXPECT_EQ(row.reason, Reason::InvalidUtf8) << c.name << ": " << Importer::Describe(row);
            lines.push_back(row.line);
        }
        EXPECT_EQ(lines, c.strayLines) << c.name;
        EXPECT_TRUE(preview.unknownColumns.empty()) << c.name;
    }
    EXPECT_EQ(Importer::Describe(Preview(cases[0].bytes).skipped.at(0)),
              "line 3: Autor holds the byte 0xE1, which is not UTF-8");
}

// The rows of a file in the other encoding go through the class list's rule
// (CsvReader::Check): a UTF-8 row in a Windows-1250 file is left out whole
// instead of stored as "JĂˇn"; Windows-1250 that happens to make UTF-8
// stays; a Windows-1250 row in a UTF-8 file is a stray byte.
TEST_F(ImportTest, LeavesOutARowInTheOtherEncoding)
{
    const ImportPreview cp1250 = Preview("Autor;N\xE1zov\r\n"
                                         "\xC8\xE1\xE8\xEDk \xDA\xF2\xE9\xE8;Kniha\r\n"
                                         "J\xC3\xA1n Nov\xC3\xA1k;Kniha\r\n"
                                         "P\xED\x9A\x9D"
                                         "ala;Kniha\r\n"
                                         "\xEF\xBB\xBF"
                                         "Eva;Kniha\r\n");
    ASSERT_FALSE(cp1250.failed) << cp1250.message;
    EXPECT_EQ(cp1250.encoding, knihy::exchange::InputText::Encoding::Cp1250);
    ASSERT_EQ(cp1250.books.size(), 2U);
    EXPECT_EQ(cp1250.books[0].autor, "\xC8\xE1\xE8\xEDk \xDA\xF2\xE9\xE8");
    EXPECT_EQ(cp1250.books[1].autor, "P\xED\x9A\x9D"
                                     "ala");
    ASSERT_EQ(cp1250.skipped.size(), 2U);
    for (const SkippedRow& row : cp1250.skipped)
        EXPECT_EQ(row.reason, Reason::Utf8InCp1250) << Importer::Describe(row);
    EXPECT_EQ(cp1250.skipped[0].line, 3U);
    EXPECT_EQ(cp1250.skipped[1].line, 5U);
    EXPECT_EQ(Importer::Describe(cp1250.skipped[0]),
              "line 3: the row is UTF-8 in a Windows-1250 file");

    const ImportPreview utf8 =
        Preview("Autor,Názov\r\nĎuro Kráľ,Šťastie\r\n\xC8\xE1\xE8\xEDk,Kniha\r\n");
    ASSERT_FALSE(utf8.failed) << utf8.message;
    EXPECT_EQ(utf8.encoding, knihy::exchange::InputText::Encoding::Utf8);
    ASSERT_EQ(utf8.books.size(), 1U);
    ASSERT_EQ(utf8.skipped.size(), 1U);
    EXPECT_EQ(utf8.skipped[0].reason, Reason::InvalidUtf8);
}

// Windows-1250 keeps letters in the bytes 0x80 to 0x9F, where Unicode has
// its C1 control characters: they are letters, and only the bytes the code
// page leaves undefined are refused.
TEST_F(ImportTest, TakesTheWindows1250LettersOfTheC1Bytes)
{
    const ImportPreview preview =
        Preview("Autor;N\xE1zov\r\n\x8At\xFAr, \x8Dudo;\x8Eivot\r\nA;B\x81\r\n");
    ASSERT_FALSE(preview.failed) << preview.message;
    ASSERT_EQ(preview.books.size(), 1U);
    EXPECT_EQ(preview.books[0].autor, "\x8At\xFAr, \x8Dudo");
    EXPECT_EQ(preview.books[0].nazov, "\x8Eivot");
    ASSERT_EQ(preview.skipped.size(), 1U);
    EXPECT_EQ(preview.skipped[0].reason, Reason::ControlCharacter)
        << Importer::Describe(preview.skipped[0]);
    EXPECT_EQ(preview.skipped[0].line, 3U);
}

#ifndef _WIN32
// Under a file-size limit (ulimit -f) the append says so, not that the disk
// may be full.
TEST_F(ImportTest, NamesAFileSizeLimitAsSuch)
{
    const ImportPreview preview = Preview(Header + "A,T,,,,,,,," + std::string(200, 'x') + "\r\n");
    ASSERT_EQ(preview.books.size(), 1U);
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(catalogue.File().Size()) + 10;
    // The catalogue's open made the process ignore SIGXFSZ.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const knihy::catalogue::AppendResult result = Importer::Commit(preview, catalogue);
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(result.status, knihy::catalogue::AppendStatus::WriteFailed);
    EXPECT_EQ(result.error, std::errc::file_too_large) << result.error.message();
    EXPECT_EQ(Importer::Describe(result),
              "the catalogue would exceed the file-size limit (ulimit -f)");
    EXPECT_EQ(catalogue.Count(), 0);
    knihy::catalogue::AppendResult full = result;
    full.error = std::make_error_code(std::errc::no_space_on_device);
    EXPECT_EQ(Importer::Describe(full), "the books could not be written (is the disk full?)");
}
#endif

// A row equal in every field to a stored book or an earlier row is counted
// and skipped, so the same file imported twice adds nothing; a row that
// differs in any one field is a new book.
TEST_F(ImportTest, SkipsDuplicatesOfStoredBooksAndEarlierRows)
{
    const std::string rows = Header + "A,T,P,1,2,3,Beletria,Próza,k,a\r\n"
                                      "A,T,P,1,2,3,Beletria,Próza,k,a\r\n"
                                      "A,T,P,1,2,3,Beletria,Próza,k,b\r\n"
                                      "A,T,P,1,2,4,Beletria,Próza,k,a\r\n";
    ImportPreview first = Preview(rows);
    // The window's progress bar hears the whole file read.
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    Importer::Preview(dir.File("in.csv"), ImportFormat::Csv, catalogue, false,
                      [&](std::uint64_t d, std::uint64_t t) {
                          done = d;
                          total = t;
                      });
    EXPECT_EQ(total, rows.size());
    EXPECT_EQ(done, total);
    EXPECT_EQ(first.books.size(), 3U);
    EXPECT_EQ(first.duplicates, 1U);
    EXPECT_EQ(Preview(rows, ImportFormat::Csv, true).books.size(), 4U);

    ASSERT_TRUE(Importer::Commit(first, catalogue).Ok());
    EXPECT_EQ(catalogue.Count(), 3);
    const ImportPreview again = Preview(rows);
    EXPECT_TRUE(again.books.empty());
    EXPECT_EQ(again.duplicates, 4U);
}

// The accepted books land in the file as the new-book page would store
// them, and the next start finds them.
TEST_F(ImportTest, CommitStoresTheBooksAsThePageWould)
{
    const ImportPreview preview =
        Preview(Header + "Čapek,Krakatit,Aventinum,1924,300,25,Beletria,Sci-fi,\"a\nb\",x\r\n");
    ASSERT_EQ(preview.books.size(), 1U);
    ASSERT_TRUE(Importer::Commit(preview, catalogue).Ok());
    // After the committed marker of its batch.
    const std::string record = knihy::test::EncodeRecord(
        {"\xC8\x61pek", "Krakatit", "Aventinum", 1924, 300, 25.0F, 1, 12, "a\r\nb", "x"});
    EXPECT_EQ(knihy::test::ReadBytes(path),
              "KNIHY" +
                  knihy::test::EncodeMarker(4, static_cast<std::uint32_t>(18 + record.size())) +
                  record);
}

} // namespace
