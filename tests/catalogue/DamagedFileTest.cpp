// Files the program never writes itself: damaged records, and a last record
// that an interrupted write left incomplete. None may crash the program, make
// it read outside the bytes the file holds, or hide books added later.

#include "TestCatalogue.h"
#include "catalogue/CatalogueFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using knihy::catalogue::AppendStatus;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::test::BookFields;
using knihy::test::EncodeRecord;
using knihy::test::LE32;
using knihy::test::Offsets;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

const BookFields Good = {"Autor", "Nazov", "Vyd", 1999, 10, 5.0F, 1, 4, "k", "a"};
const BookFields Added = {"Nova", "Kniha", "Pub", 2024, 300, 12.0F, 2, 12, "kluc", "anotacia"};

struct DamagedCase
{
    const char* name;
    std::string tail; // bytes after one good record
    std::vector<std::uint32_t> offsets;
};

void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedRecord : public testing::TestWithParam<DamagedCase>
{};

TEST_P(DamagedRecord, IsVisitedButNotDecodedAndLeavesTheTargetAlone)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    const std::string good = EncodeRecord(Good);
    WriteBytes(path, "KNIHY" + good + GetParam().tail);

    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    const auto offsets = Offsets(file);
    EXPECT_EQ(offsets, GetParam().offsets);

    Kniha book;
    ASSERT_EQ(file.ReadRecord(book, 5), 5U);
    for (std::size_t i = 1; i < offsets.size(); ++i)
        EXPECT_EQ(file.ReadRecord(book, offsets[i]), 0U) << offsets[i];
    // Offsets at and past the end read nothing either.
    EXPECT_EQ(file.ReadRecord(book, static_cast<std::uint32_t>(file.Size())), 0U);
    EXPECT_EQ(file.ReadRecord(book, static_cast<std::uint32_t>(file.Size() + 1000)), 0U);
    EXPECT_EQ(file.ReadRecord(book, 0xFFFFFFFFU), 0U);
    EXPECT_EQ(book.GetAutor(), "Autor");
    EXPECT_EQ(book.GetAnotacia(), "a");
}

const auto Second = static_cast<std::uint32_t>(5 + EncodeRecord(Good).size());

// A record of the given raw payload, its length word counting it exactly.
std::string Raw(const std::string& payload)
{
    return LE32(static_cast<std::uint32_t>(payload.size())) + payload;
}

const std::string Numbers(14, '\1'); // three 32-bit numbers and the two codes

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRecord,
    testing::Values(
        DamagedCase{"LengthBeyondTheBuffer", LE32(513) + std::string(513, '\0'), {5, Second}},
        DamagedCase{
            "PayloadShorterThanItsFields", Raw(std::string("\0A\0B\0C\0\1\2\3", 10)), {5, Second}},
        DamagedCase{"TextWithoutItsZeroByte", Raw(std::string("\0ABCD", 5)), {5, Second}},
        DamagedCase{"AnnotationWithoutItsZeroByte",
                    Raw(std::string("\0A\0B\0C\0", 7) + Numbers + std::string("k\0ann", 5)),
                    {5, Second}},
        DamagedCase{"NoAnnotation",
                    Raw(std::string("\0A\0B\0C\0", 7) + Numbers + std::string("k\0", 2)),
                    {5, Second}},
        DamagedCase{"CutShortByTheEnd", LE32(25) + std::string(10, '\0'), {5, Second}},
        DamagedCase{"EmptyPayload", LE32(0), {5, Second}},
        DamagedCase{"StatusOnly", Raw(std::string(1, '\0')), {5, Second}},
        DamagedCase{"NegativeLength", LE32(0xFFFFFFF0U) + std::string(40, '\0'), {5, Second}},
        DamagedCase{
            "MinusFourWouldStayPut", LE32(0xFFFFFFFCU) + std::string(40, '\0'), {5, Second}},
        DamagedCase{"LengthWordCutShort", std::string("\x19\0", 2), {5, Second}},
        DamagedCase{"HugeLength", LE32(0x7FFFFFFFU) + std::string(8, 'x'), {5, Second}}));

TEST(DamagedFile, ALengthWordThatJumpsIntoTheMiddleOfRecordsKeepsScanningForward)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    // A one-byte length makes the next "record" start inside the following bytes.
    WriteBytes(path, "KNIHY" + LE32(1) + "\0" + EncodeRecord(Good) + EncodeRecord(Good));
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    const auto offsets = Offsets(file);
    ASSERT_FALSE(offsets.empty());
    for (std::size_t i = 1; i < offsets.size(); ++i)
        EXPECT_GT(offsets[i], offsets[i - 1]);
}

// An interrupted write leaves the file cut at any byte of its last record.
// After a start on such a file, a book that is added must still be found by
// the next start, and so must every complete record before the cut one.
TEST(TornLastRecord, IsCompletedSoThatABookAddedLaterIsFoundAgain)
{
    const std::string first = EncodeRecord(Good);
    const std::string second = EncodeRecord({"Druhy", "Zaznam", "V", 1, 2, 3, 0, 0, "x", "y"});
    const std::string whole = "KNIHY" + first + second;

    for (std::size_t cut = 6; cut < whole.size(); ++cut) {
        SCOPED_TRACE("file cut to " + std::to_string(cut) + " bytes");
        TemporaryDirectory dir;
        const std::string path = dir.File("Knihy.dtb");
        const std::string torn = whole.substr(0, cut);
        WriteBytes(path, torn);
        {
            CatalogueFile file;
            ASSERT_EQ(file.Open(path), OpenStatus::Ok);
            EXPECT_TRUE(file.AcceptsAppends());
            Kniha book;
            knihy::test::Fill(book, Added);
            const auto result = file.AppendRecord(book);
            ASSERT_TRUE(result.Ok());
            Kniha check;
            EXPECT_EQ(file.ReadRecord(check, result.offset), result.offset);
            EXPECT_EQ(check.GetAutor(), "Nova");
        }
        const std::string after = ReadBytes(path);
        EXPECT_EQ(after.substr(0, cut), torn) << "bytes already in the file were changed";

        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        const auto offsets = Offsets(file);
        ASSERT_GE(offsets.size(), 2U);
        Kniha book;
        if (cut >= 5 + first.size()) {
            EXPECT_EQ(file.ReadRecord(book, offsets.front()), 5U);
            EXPECT_EQ(book.GetAutor(), "Autor");
        }
        EXPECT_EQ(file.ReadRecord(book, offsets.back()), offsets.back());
        EXPECT_EQ(book.GetAutor(), "Nova");
        EXPECT_EQ(book.GetAnotacia(), "anotacia");
        EXPECT_EQ(offsets.back() + 4 + 20 + 4 + 5 + 3 + 4 + 8, after.size());
    }
}

TEST(TornLastRecord, ThatNoScanCouldGetPastRefusesAppendsAndKeepsTheFile)
{
    const std::string tails[] = {
        LE32(5000) + std::string(100, 'x'), // longer than any record the program writes
        LE32(0xFFFFFFF0U),                  // negative: the scan stops here
        std::string("\xFF\xFF\xFF", 3),     // a torn length word that can only be huge
    };
    for (const std::string& tail : tails) {
        TemporaryDirectory dir;
        const std::string path = dir.File("Knihy.dtb");
        const std::string bytes = "KNIHY" + EncodeRecord(Good) + tail;
        WriteBytes(path, bytes);
        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        EXPECT_FALSE(file.AcceptsAppends());
        Kniha book;
        knihy::test::Fill(book, Added);
        EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::DamagedTail);
        EXPECT_EQ(ReadBytes(path), bytes);
        // What can be read still reads.
        EXPECT_EQ(file.ReadRecord(book, 5), 5U);
    }
}

} // namespace
