// SPDX-License-Identifier: GPL-3.0-or-later
// A class list from a spreadsheet's CSV: the header's variants, separators
// and encodings, and a table of hostile files, each with what is accepted,
// what is left out and why.

#include "ClassListReader.h"

#include "LoanDesk.h"
#include "LoanFile.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using knihy::exchange::InputText;
using knihy::exchange::SkippedRow;
using knihy::lending::ClassList;
using knihy::lending::ClassListReader;
using knihy::lending::LoanDesk;
using knihy::lending::LoanFile;
using knihy::lending::LoanOpenStatus;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;
using Reason = SkippedRow::Reason;

namespace {

struct Rejected
{
    std::uint64_t line;
    Reason reason;
    int field;
};

struct Case
{
    const char* name;
    std::string bytes;
    ClassList::Problem problem;
    // "name|class|note" of every accepted row, in file order.
    std::vector<std::string> accepted;
    std::vector<Rejected> rejected;
    std::uint64_t duplicates = 0;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const std::string Long(std::size_t bytes)
{
    return std::string(bytes, 'x');
}

const Case Cases[] = {
    {"CommasCrLf",
     "Meno,Trieda\r\nJán Novák,1.A\r\nEva Malá,1.B\r\n",
     ClassList::Problem::None,
     {"Ján Novák|1.A|", "Eva Malá|1.B|"},
     {}},
    {"SemicolonsColumnsInAnyOrderWithANoteAndOthers",
     "\xEF\xBB\xBF\"Č.\";TRIEDA;Poznámka;meno žiaka\n1;2.C;astma;Ďuro Kráľ\n",
     ClassList::Problem::None,
     {"Ďuro Kráľ|2.C|astma"},
     {}},
    {"TabsAndBlanksAtTheEnds",
     "Name\tClass\n  Peter Pan \t 3.A \n",
     ClassList::Problem::None,
     {"Peter Pan|3.A|"},
     {}},
    {"FirstNameAndSurnameApart",
     "Priezvisko,Meno,Trieda\nKováč,Adam,4.B\nSvoboda,,4.B\n",
     ClassList::Problem::None,
     {"Adam Kováč|4.B|", "Svoboda|4.B|"},
     {}},
    {"Windows1250",
     "Meno;Trieda\n\x8E"
     "i\x9E"
     "a \xC8\xED\x9E"
     "a;1.A\n",
     ClassList::Problem::None,
     {"Žiža Číža|1.A|"},
     {}},
    {"QuotedSeparatorsAndQuotes",
     "Meno,Trieda,Poznámka\n\"Novák, Ján\",1.A,\"volá sa \"\"Jano\"\"\"\n",
     ClassList::Problem::None,
     {"Novák, Ján|1.A|volá sa \"Jano\""},
     {}},
    {"DuplicatesInTheFileAndTheRegister",
     "Meno,Trieda\nAlžbeta Stará,1.A\nján novák,2.A\nJán Novák,2.A\nJán Novák,2.B\n",
     ClassList::Problem::None,
     {"ján novák|2.A|", "Ján Novák|2.B|"},
     {},
     2},
    {"RowsLeftOutWithTheirReasons",
     "Meno,Trieda,Poznámka\n"
     ",1.A,\n"                // 2: no name
     "Bez triedy,,\n"         // 3: no class
     "Iba dve,1.A\n"          // 4: a field short
     "Prive\x07la,1.A,\n"     // 5: a bell
     "\"Dva\nriadky\",1.A,\n" // 6-7: a line break
     "Dlhá trieda," +
         Long(21) + ",\n" +      // 8: class over 20 bytes
         Long(101) + ",1.A,\n" + // 9: name over 100 bytes
         "Zlé \xE1 UTF,1.A,\n"   // 10: a stray byte in a UTF-8 file
         "Úvod\"zovka,1.A,\n"    // 11: a stray quote
         "Dobrý,1.A," +
         Long(201) + "\n" +        // 12: note over 200 bytes
         "Riadiaci,1.A,\xC2\x85\n" // 13: a C1 control in the note
         "Ostane,1.A,\n"           // 14: kept
         "\"Neuzavretá,1.A,\n",    // 15: runs to the end
     ClassList::Problem::None,
     {"Ostane|1.A|"},
     {{2, Reason::Missing, ClassList::Name},
      {3, Reason::Missing, ClassList::SchoolClass},
      {4, Reason::FieldCount, -1},
      {5, Reason::ControlCharacter, ClassList::Name},
      {6, Reason::LineBreak, ClassList::Name},
      {8, Reason::TooLong, ClassList::SchoolClass},
      {9, Reason::TooLong, ClassList::Name},
      {10, Reason::InvalidUtf8, ClassList::Name},
      {11, Reason::StrayQuote, -1},
      {12, Reason::TooLong, ClassList::Note},
      {13, Reason::ControlCharacter, ClassList::Note},
      {15, Reason::UnterminatedQuote, -1}}},
    {"AFieldOverTheReadersCap",
     "Meno,Trieda\n" + Long(5000) + ",1.A\n",
     ClassList::Problem::None,
     {},
     {{2, Reason::TooLong, ClassList::Name}}},
    // Texts a spreadsheet would compute are names like any other: every CSV
    // the program writes guards them, and its own guard is read back off.
    {"FormulasOfEachKind",
     "Meno,Trieda\r\n"
     "=cmd|' /C calc'!A0,1.A\r\n"
     "\"=HYPERLINK(\"\"http://x\"\",\"\"klik\"\")\",1.A\r\n"
     "+421 905,1.A\r\n"
     "-ism,1.A\r\n"
     "@SUM(A1),1.A\r\n"
     "\t=1+1,1.A\r\n"
     "''=2,=3\r\n"
     "'Tis,1.A\r\n",
     ClassList::Problem::None,
     {"=cmd|' /C calc'!A0|1.A|", "=HYPERLINK(\"http://x\",\"klik\")|1.A|", "+421 905|1.A|",
      "-ism|1.A|", "@SUM(A1)|1.A|", "=1+1|1.A|", "'=2|=3|", "'Tis|1.A|"},
     {}},
    // A row pasted from a UTF-8 file into a Windows-1250 one would read
    // "JĂˇn NovĂˇk"; Windows-1250 whose bytes happen to make UTF-8
    // ("Píšťala", "VÝŠKA") makes no letter of the code page and stays.
    {"AUtf8RowInAWindows1250File",
     "Meno;Trieda\n"
     "\x8Eiga \xC8\xED\x9E"
     "a \xC8\xE1\xE8\xEDkov\xE1 \xDA\xF2\xE9\xE8;1.A\n"
     "J\xC3\xA1n Nov\xC3\xA1k;1.B\n"
     "P\xED\x9A\x9D"
     "ala;1.C\n"
     "V\xDD\x8AKA;1.D\n"
     "\xEF\xBB\xBF"
     "Eva;1.E\n"
     "Mar\xC3\xAD"
     "a;\xC3\xA1\n",
     ClassList::Problem::None,
     {"Žiga Číža Čáčíková Úňéč|1.A|", "Píšťala|1.C|", "VÝŠKA|1.D|"},
     {{3, Reason::Utf8InCp1250, -1}, {6, Reason::Utf8InCp1250, -1}, {7, Reason::Utf8InCp1250, -1}}},
    {"AWindows1250RowInAUtf8File",
     "Meno;Trieda\n"
     "Ďuro Kráľ;1.A\n"
     "\xC8\xED\x9E"
     "a;1.B\n"
     "Šimon Čáp;1.C\n",
     ClassList::Problem::None,
     {"Ďuro Kráľ|1.A|", "Šimon Čáp|1.C|"},
     {{3, Reason::InvalidUtf8, ClassList::Name}}},
    // Sequences strict UTF-8 has not are stray bytes, in a file that the
    // Slovak letters of its other rows make UTF-8.
    {"EachKindOfInvalidUtf8",
     "Meno,Trieda\n"
     "áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ,1.A\n"
     "Lomka \xC0\xAF,1.A\n"        // an overlong "/"
     "Nula \xE0\x80\x80,1.A\n"     // an overlong 0 in three bytes
     "Nula \xF0\x80\x80\x80,1.A\n" // and in four
     "Polovica \xED\xA0\x80,1.A\n" // a surrogate
     "Za \xF4\x90\x80\x80,1.A\n"   // past U+10FFFF
     "Za \xF5\x80\x80\x80,1.A\n"   // a lead byte no sequence has
     "Cut \xE1\xA1 off,1.A\n"      // a sequence cut short
     "Orphan \xA1,1.A\n"           // a continuation byte alone
     "Ďatelina Čučoriedková,1.A\n"
     "Koniec,1.\xC3", // a sequence cut by the end of the file
     ClassList::Problem::None,
     {"áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ|1.A|", "Ďatelina Čučoriedková|1.A|"},
     {{3, Reason::InvalidUtf8, ClassList::Name},
      {4, Reason::InvalidUtf8, ClassList::Name},
      {5, Reason::InvalidUtf8, ClassList::Name},
      {6, Reason::InvalidUtf8, ClassList::Name},
      {7, Reason::InvalidUtf8, ClassList::Name},
      {8, Reason::InvalidUtf8, ClassList::Name},
      {9, Reason::InvalidUtf8, ClassList::Name},
      {10, Reason::InvalidUtf8, ClassList::Name},
      {12, Reason::InvalidUtf8, ClassList::SchoolClass}}},
    // A UTF-8 mark before Windows-1250 rows, one inside a file (files joined
    // together), and UTF-16, which is no class list.
    {"AByteOrderMarkBeforeWindows1250",
     "\xEF\xBB\xBFMeno;Trieda\n\xC8\xED\x9E"
     "a;1.A\nEva;1.B\n",
     ClassList::Problem::None,
     {"Eva|1.B|"},
     {{2, Reason::InvalidUtf8, ClassList::Name}}},
    {"AByteOrderMarkInsideAUtf8File",
     "\xEF\xBB\xBFMeno;Trieda\nJán;1.A\n\xEF\xBB\xBFMeno;Trieda\nEva;1.B\n",
     ClassList::Problem::None,
     {"Ján|1.A|", "Eva|1.B|"},
     {{3, Reason::ControlCharacter, ClassList::Name}}},
    {"Utf16",
     std::string("\xFF\xFEM\0e\0n\0o\0;\0T\0r\0i\0e\0d\0a\0\n\0", 26),
     ClassList::Problem::NotAHeader,
     {},
     {}},
    {"EmptyFile", "", ClassList::Problem::Empty, {}, {}},
    {"OnlyBlankLines", "\n\r\n\n", ClassList::Problem::NotAHeader, {}, {}},
    {"ABookListIsNoClassList",
     "Autor,Názov\nJégé,Adam Šangala\n",
     ClassList::Problem::NotAHeader,
     {},
     {}},
    {"NoClassColumn", "Meno\nJán\n", ClassList::Problem::NotAHeader, {}, {}},
    {"NoHeaderAtAll", "Ján Novák,1.A\nEva,1.B\n", ClassList::Problem::NotAHeader, {}, {}},
    {"ANameColumnAndASurnameColumnAndAFullName",
     "Meno a priezvisko,Priezvisko,Trieda\nJán Novák,Novák,1.A\n",
     ClassList::Problem::NotAHeader,
     {},
     {}},
    {"TheClassTwice",
     "Meno,Trieda,Class\nJán,1.A,1.A\n",
     ClassList::Problem::RepeatedColumn,
     {},
     {}},
    {"AHeaderCutByAQuote", "Meno,\"Trieda\n", ClassList::Problem::NotAHeader, {}, {}},
    {"ZeroBytesAndEscapes",
     std::string("Meno,Trieda\n\0\0\0,1.A\nA,\x1B\n", 24),
     ClassList::Problem::None,
     {},
     {{2, Reason::ControlCharacter, ClassList::Name},
      {3, Reason::ControlCharacter, ClassList::SchoolClass}}},
};

class Reading : public testing::TestWithParam<Case>
{};

TEST_P(Reading, AcceptsLeavesOutAndSkipsAsTheTableSays)
{
    TemporaryDirectory dir;
    LoanDesk desk;
    ASSERT_EQ(desk.Open(dir.File(LoanFile::DefaultName)), LoanOpenStatus::Ok);
    ASSERT_TRUE(desk.Register({"Alžbeta Stará", "1.A", ""}).Ok());
    const std::string path = dir.File("trieda.csv");
    WriteBytes(path, GetParam().bytes);

    const ClassList list = ClassListReader::Read(path, desk);
    EXPECT_EQ(list.problem, GetParam().problem);
    std::vector<std::string> accepted;
    for (const ClassList::Row& row : list.rows)
        accepted.push_back(row.personal.name + '|' + row.personal.schoolClass + '|' +
                           row.personal.note);
    EXPECT_EQ(accepted, GetParam().accepted);
    ASSERT_EQ(list.rejected.size(), GetParam().rejected.size());
    EXPECT_EQ(list.rejectedCount, GetParam().rejected.size());
    for (std::size_t i = 0; i < list.rejected.size(); ++i) {
        SCOPED_TRACE(ClassListReader::Describe(list.rejected[i]));
        EXPECT_EQ(list.rejected[i].line, GetParam().rejected[i].line);
        EXPECT_EQ(list.rejected[i].reason, GetParam().rejected[i].reason);
        if (GetParam().rejected[i].field >= 0) {
            EXPECT_EQ(list.rejected[i].field, GetParam().rejected[i].field);
        }
    }
    EXPECT_EQ(list.duplicates, GetParam().duplicates);
    // Whatever was accepted can be registered as it is.
    std::vector<knihy::lending::PersonalTexts> everyone;
    for (const ClassList::Row& row : list.rows)
        everyone.push_back(row.personal);
    EXPECT_TRUE(desk.RegisterAll(everyone).Ok());
}

INSTANTIATE_TEST_SUITE_P(ClassLists, Reading, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClassListFile, ThatCannotBeOpenedSaysSoAndTheEncodingIsReported)
{
    TemporaryDirectory dir;
    LoanDesk desk;
    ASSERT_EQ(desk.Open(dir.File(LoanFile::DefaultName)), LoanOpenStatus::Ok);
    const ClassList missing = ClassListReader::Read(dir.File("niet.csv"), desk);
    EXPECT_EQ(missing.problem, ClassList::Problem::CannotOpen);
    EXPECT_EQ(ClassListReader::Describe(missing), "Súbor sa nedá otvoriť.");

    WriteBytes(dir.File("1250.csv"), "Meno;Trieda\n\x8Aimon;1.A\n");
    EXPECT_EQ(ClassListReader::Read(dir.File("1250.csv"), desk).encoding,
              InputText::Encoding::Cp1250);
}

TEST(ClassListFile, DescribesEachReasonInSlovak)
{
    SkippedRow row;
    row.line = 7;
    row.reason = Reason::Missing;
    row.field = ClassList::SchoolClass;
    EXPECT_EQ(ClassListReader::Describe(row), "riadok 7: Trieda je prázdna");
    row.field = ClassList::Name;
    EXPECT_EQ(ClassListReader::Describe(row), "riadok 7: Meno je prázdne");
    row.reason = Reason::FieldCount;
    row.count = 2;
    row.expected = 3;
    EXPECT_EQ(ClassListReader::Describe(row), "riadok 7: má 2 polia, hlavička 3");

    // The adjective agrees with the column's noun.
    struct TooLong
    {
        int field;
        std::size_t count;
        std::size_t expected;
        const char* text;
    };
    const TooLong tooLong[] = {
        {ClassList::Name, 101, 100,
         "riadok 7: Meno je príliš dlhé (101 bajtov, zmestí sa najviac 100)"},
        {ClassList::SchoolClass, 21, 20,
         "riadok 7: Trieda je príliš dlhá (21 bajtov, zmestí sa najviac 20)"},
        {ClassList::Note, 201, 200,
         "riadok 7: Poznámka je príliš dlhá (201 bajtov, zmestí sa najviac 200)"},
    };
    row.reason = Reason::TooLong;
    for (const TooLong& c : tooLong) {
        row.field = c.field;
        row.count = c.count;
        row.expected = c.expected;
        EXPECT_EQ(ClassListReader::Describe(row), c.text);
    }
    row.reason = Reason::Utf8InCp1250;
    row.field = -1;
    EXPECT_EQ(ClassListReader::Describe(row),
              "riadok 7: je v kódovaní UTF-8, ale súbor je vo Windows-1250");
}

TEST(ClassListFile, ATextLongerThanTheReaderKeepsIsNotGivenTheCapAsItsSize)
{
    TemporaryDirectory dir;
    LoanDesk desk;
    ASSERT_EQ(desk.Open(dir.File(LoanFile::DefaultName)), LoanOpenStatus::Ok);
    // Ten megabytes of a name and a class in one row each.
    WriteBytes(dir.File("dlhe.csv"), "Meno,Trieda\n" + std::string(10 << 20, 'a') + ",1.A\nEva,\"" +
                                         std::string(6000, 'b') + "\"\n");
    const ClassList list = ClassListReader::Read(dir.File("dlhe.csv"), desk);
    ASSERT_EQ(list.rejected.size(), 2U);
    EXPECT_EQ(ClassListReader::Describe(list.rejected[0]),
              "riadok 2: Meno je príliš dlhé (viac ako 4096 bajtov, zmestí sa najviac 100)");
    EXPECT_EQ(ClassListReader::Describe(list.rejected[1]),
              "riadok 3: Trieda je príliš dlhá (viac ako 4096 bajtov, zmestí sa najviac 20)");
}

} // namespace
