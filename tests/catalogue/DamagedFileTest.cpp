// SPDX-License-Identifier: GPL-3.0-or-later
// Files the program never writes itself: damaged records, runs of zero bytes,
// and a last record that an interrupted write left incomplete. None may crash
// the program, make it read outside the bytes the file holds, be listed as a
// book, or hide books before or after it, including books added later.

#include "CatalogueFile.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>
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
    std::string damaged;   // bytes after one good record
    bool bookAfter = true; // whether a good record after them is reached
};

void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedRecord : public testing::TestWithParam<DamagedCase>
{};

// A damaged record is walked over without being listed; the books before
// and after it are listed, and reading it leaves the target as it was.
TEST_P(DamagedRecord, IsNeverListedAndLeavesTheTargetAlone)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    const std::string good = EncodeRecord(Good);
    const auto damagedAt = static_cast<std::uint32_t>(5 + good.size());
    const auto afterAt = static_cast<std::uint32_t>(damagedAt + GetParam().damaged.size());
    const BookFields after = {"Po", "poskodenom", "V", 1, 2, 3, 1, 5, "k", "t"};
    WriteBytes(path, "KNIHY" + good + GetParam().damaged +
                         (GetParam().bookAfter ? EncodeRecord(after) : std::string()));

    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    std::vector<std::uint32_t> expected = {5};
    if (GetParam().bookAfter)
        expected.push_back(afterAt);
    EXPECT_EQ(Offsets(file), expected);

    Kniha book;
    if (GetParam().bookAfter) {
        ASSERT_EQ(file.ReadRecord(book, afterAt), afterAt);
        EXPECT_EQ(book.GetAutor(), "Po");
    }
    ASSERT_EQ(file.ReadRecord(book, 5), 5U);
    EXPECT_EQ(file.ReadRecord(book, damagedAt), 0U);
    // Offsets at and past the end read nothing either.
    EXPECT_EQ(file.ReadRecord(book, static_cast<std::uint32_t>(file.Size())), 0U);
    EXPECT_EQ(file.ReadRecord(book, static_cast<std::uint32_t>(file.Size() + 1000)), 0U);
    EXPECT_EQ(file.ReadRecord(book, 0xFFFFFFFFU), 0U);
    EXPECT_EQ(book.GetAutor(), "Autor");
    EXPECT_EQ(book.GetAnotacia(), "a");
}

// A record of the given raw payload, its length word counting it exactly.
std::string Raw(const std::string& payload)
{
    return LE32(static_cast<std::uint32_t>(payload.size())) + payload;
}

const std::string Numbers(14, '\1'); // three 32-bit numbers and the two codes

// A record whose texts fill `payload` bytes: 20 fixed bytes and the annotation.
std::string RecordOfPayload(std::uint32_t payload)
{
    BookFields fields = Good;
    fields.autor = fields.nazov = fields.vydavatel = fields.kluce = "";
    fields.anotacia = std::string(payload - 20, 'x');
    return EncodeRecord(fields);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRecord,
    testing::Values(
        DamagedCase{"LengthBeyondTheBuffer", LE32(513) + std::string(513, '\0')},
        DamagedCase{"LengthOverTheLargestRecord", RecordOfPayload(509)},
        DamagedCase{"PayloadShorterThanItsFields", Raw(std::string("\0A\0B\0C\0\1\2\3", 10))},
        DamagedCase{"TextWithoutItsZeroByte", Raw(std::string("\0ABCD", 5))},
        DamagedCase{"AnnotationWithoutItsZeroByte",
                    Raw(std::string("\0A\0B\0C\0", 7) + Numbers + std::string("k\0ann", 5))},
        DamagedCase{"NoAnnotation",
                    Raw(std::string("\0A\0B\0C\0", 7) + Numbers + std::string("k\0", 2))},
        DamagedCase{"FieldsShortOfThePayload",
                    Raw(std::string("\0A\0B\0C\0", 7) + Numbers + std::string("k\0a\0\0", 5))},
        DamagedCase{"HalfABookPaddedWithZeros",
                    Raw(std::string("\0Autor cut", 10) + std::string(30, '\0'))},
        DamagedCase{"StatusNotZero", EncodeRecord(Good, 1)}, DamagedCase{"EmptyPayload", LE32(0)},
        DamagedCase{"StatusOnly", Raw(std::string(1, '\0'))},
        DamagedCase{"ZeroBytes", std::string(4096, '\0')},
        DamagedCase{"CutShortByTheEnd", LE32(25) + std::string(10, '\0'), false},
        DamagedCase{"NegativeLength", LE32(0xFFFFFFF0U) + std::string(40, '\0'), false},
        DamagedCase{"MinusFourWouldStayPut", LE32(0xFFFFFFFCU) + std::string(40, '\0'), false},
        DamagedCase{"LengthWordCutShort", std::string("\x19\0", 2), false},
        DamagedCase{"HugeLength", LE32(0x7FFFFFFFU) + std::string(8, 'x'), false}));

TEST(DamagedFile, ALengthWordThatJumpsIntoTheMiddleOfRecordsKeepsScanningForward)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    // A one-byte length makes the next "record" start inside the following bytes.
    WriteBytes(path, "KNIHY" + LE32(1) + "\0" + EncodeRecord(Good) + EncodeRecord(Good));
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    const auto offsets = Offsets(file);
    Kniha book;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_TRUE(i == 0 || offsets[i] > offsets[i - 1]);
        EXPECT_EQ(file.ReadRecord(book, offsets[i]), offsets[i]) << "a listed record holds no book";
    }
}

// Zero bytes where books should be, as some file systems leave them after a
// power loss or a tool that reserves room leaves them: no book is listed for
// them, whatever their length, and books after them are found, those already
// there and those added later. A sparse file's holes are not read at all.
TEST(ZeroBytes, AreCrossedAndBooksAfterThemFound)
{
    const struct
    {
        const char* name;
        std::uint64_t zeros;
        bool sparse;
    } cases[] = {{"one word", 4, false},
                 {"a page and a word", 4100, false},
                 {"more than a read block", (1U << 18) * 3 + 8, false},
                 {"a 256 MiB hole", std::uint64_t{256} << 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        const std::string path = dir.File("Knihy.dtb");
        const std::string before = EncodeRecord(Good);
        const std::string after = EncodeRecord(Added);
        const std::uint64_t afterAt = 5 + before.size() + c.zeros;
        if (c.sparse) {
            WriteBytes(path, "KNIHY" + before);
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(afterAt)), 0);
            std::ofstream(path, std::ios::binary | std::ios::app) << after;
        } else {
            WriteBytes(path, "KNIHY" + before + std::string(c.zeros, '\0') + after);
        }
        {
            CatalogueFile file;
            ASSERT_EQ(file.Open(path), OpenStatus::Ok);
            EXPECT_EQ(Offsets(file),
                      (std::vector<std::uint32_t>{5, static_cast<std::uint32_t>(afterAt)}));
        }
        // Zeros up to the end, the last word of them torn, then a book added.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(afterAt)), 0);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(afterAt + 6)), 0);
        knihy::catalogue::AppendResult added;
        {
            CatalogueFile file;
            ASSERT_EQ(file.Open(path), OpenStatus::Ok);
            EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{5}));
            Kniha book;
            knihy::test::Fill(book, Added);
            added = file.AppendRecord(book);
            ASSERT_TRUE(added.Ok());
            EXPECT_EQ(added.offset, afterAt + 8) << "the torn zero word is completed";
        }
        CatalogueFile restarted;
        ASSERT_EQ(restarted.Open(path), OpenStatus::Ok);
        EXPECT_EQ(Offsets(restarted), (std::vector<std::uint32_t>{5, added.offset}));
    }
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
        const bool firstWhole = cut >= 5 + first.size();
        ASSERT_EQ(offsets.size(), firstWhole ? 2U : 1U) << "the completed record is listed";
        Kniha book;
        if (firstWhole) {
            EXPECT_EQ(file.ReadRecord(book, offsets.front()), 5U);
            EXPECT_EQ(book.GetAutor(), "Autor");
        }
        // The completed record holds no book, now or ever.
        const std::uint32_t tornAt = firstWhole ? 5 + static_cast<std::uint32_t>(first.size()) : 5;
        if (tornAt < cut) {
            EXPECT_EQ(file.ReadRecord(book, tornAt), 0U);
        }
        EXPECT_EQ(file.ReadRecord(book, offsets.back()), offsets.back());
        EXPECT_EQ(book.GetAutor(), "Nova");
        EXPECT_EQ(book.GetAnotacia(), "anotacia");
        EXPECT_EQ(offsets.back() + 4 + 20 + 4 + 5 + 3 + 4 + 8, after.size());
        // Its missing bytes: zeros for the length word, 0xFF for the payload.
        for (std::size_t at = cut; at < offsets.back(); ++at)
            EXPECT_EQ(static_cast<unsigned char>(after[at]), at < tornAt + 4U ? 0x00 : 0xFF) << at;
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
        const auto fill = [&](std::size_t, Kniha& into) { knihy::test::Fill(into, Added); };
        std::vector<std::uint32_t> offsets;
        EXPECT_EQ(file.AppendRecords(2, fill, offsets).status, AppendStatus::DamagedTail);
        // An import that found nothing to add is no failure.
        EXPECT_TRUE(file.AppendRecords(0, fill, offsets).Ok());
        EXPECT_TRUE(offsets.empty());
        EXPECT_EQ(ReadBytes(path), bytes);
        // What can be read still reads.
        EXPECT_EQ(file.ReadRecord(book, 5), 5U);
    }
}

} // namespace
