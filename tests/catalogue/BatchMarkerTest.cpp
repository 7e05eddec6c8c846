// SPDX-License-Identifier: GPL-3.0-or-later
// Batch markers as a crash or a power loss can leave them: a pending batch
// hides its books up to the end of its span, or to the end of the file when
// the span is not known, reaches past the end or was torn; a committed one
// hides nothing. Whatever the file holds, a book or a batch added afterwards
// is listed, and so is everything that was listed before.

#include "BatchMarker.h"

#include "CatalogueFile.h"
#include "RecordCodec.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using knihy::catalogue::BatchMarker;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RecordCodec;
using knihy::catalogue::RecordStatus;
using knihy::test::BookFields;
using knihy::test::EncodeMarker;
using knihy::test::EncodeRecord;
using knihy::test::LE32;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

BookFields Named(const std::string& autor)
{
    return {autor, "Nazov", "V", 2000, 100, 10.0F, 1, 4, "k", "anotacia " + autor};
}

const std::string Before = EncodeRecord(Named("Pred"));
const std::string One = EncodeRecord(Named("Jedna"));
const std::string Two = EncodeRecord(Named("Dve"));
const std::string Three = EncodeRecord(Named("Tri"));
const std::string After = EncodeRecord(Named("Po"));
// The span of a marker followed by One and Two.
const auto Span = static_cast<std::uint32_t>(18 + One.size() + Two.size());
constexpr unsigned char Pending = 3;
constexpr unsigned char Committed = 4;

struct MarkerCase
{
    const char* name;
    std::string bytes;               // after the header and Before, the marker first
    std::vector<std::string> listed; // the authors listed, Pred first
    bool closed;                     // whether the next append writes the marker's span
};

void PrintTo(const MarkerCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<std::string> Authors(const CatalogueFile& file)
{
    std::vector<std::string> authors;
    CatalogueFile& reading = const_cast<CatalogueFile&>(file);
    Kniha book;
    for (const std::uint32_t offset : knihy::test::Offsets(file)) {
        EXPECT_EQ(reading.ReadRecord(book, offset), offset) << "a listed record holds no book";
        authors.push_back(book.GetAutor());
    }
    return authors;
}

std::uint32_t SpanAt(const std::string& bytes, std::uint64_t marker)
{
    BatchMarker decoded;
    const auto* payload = reinterpret_cast<const unsigned char*>(bytes.data() + marker + 4);
    EXPECT_TRUE(RecordCodec::DecodeMarker(payload, CatalogueFile::MarkerPayload, decoded));
    return decoded.span;
}

class BatchMarkerFile : public testing::TestWithParam<MarkerCase>
{};

TEST_P(BatchMarkerFile, ListsWhatItsRulesSayAndBooksAddedAfterItAreListed)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    const std::string bytes = "KNIHY" + Before + GetParam().bytes;
    const std::uint64_t marker = 5 + Before.size();
    WriteBytes(path, bytes);

    std::vector<std::string> expected = GetParam().listed;
    {
        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        EXPECT_EQ(Authors(file), expected);

        Kniha book;
        knihy::test::Fill(book, Named("Nova"));
        const auto added = file.AppendRecord(book);
        ASSERT_TRUE(added.Ok());
        expected.push_back("Nova");
        EXPECT_EQ(Authors(file), expected);

        // Only the span of the marker changed, and only when it had to.
        std::string now = ReadBytes(path);
        if (GetParam().closed) {
            EXPECT_EQ(SpanAt(now, marker), added.offset - marker);
            now.replace(marker + 5, 8, bytes.substr(marker + 5, 8));
        }
        EXPECT_EQ(now.substr(0, bytes.size()), bytes);

        std::vector<std::uint32_t> offsets;
        ASSERT_TRUE(file.AppendRecords(
                            2,
                            [](std::size_t i, Kniha& next) {
                                knihy::test::Fill(next, Named("Davka " + std::to_string(i)));
                            },
                            offsets)
                        .Ok());
        expected.push_back("Davka 0");
        expected.push_back("Davka 1");
        EXPECT_EQ(Authors(file), expected);
    }
    CatalogueFile restarted;
    ASSERT_EQ(restarted.Open(path), OpenStatus::Ok);
    EXPECT_EQ(Authors(restarted), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BatchMarkerFile,
    testing::Values(
        MarkerCase{"Committed",
                   EncodeMarker(Committed, Span) + One + Two + After,
                   {"Pred", "Jedna", "Dve", "Po"},
                   false},
        MarkerCase{"CommittedWithATornSpan",
                   EncodeMarker(Committed, Span, 0xFFFFFFFFU) + One + Two,
                   {"Pred", "Jedna", "Dve"},
                   false},
        MarkerCase{"PendingWithItsSpan",
                   EncodeMarker(Pending, Span) + One + Two + After,
                   {"Pred", "Po"},
                   false},
        MarkerCase{
            "PendingWithSpanZeroAtTheEnd", EncodeMarker(Pending, 0) + One + Two, {"Pred"}, true},
        // A book another program added after a batch interrupted before its
        // span was written is taken into the batch.
        MarkerCase{"PendingWithSpanZeroBeforeABook",
                   EncodeMarker(Pending, 0) + One + Two + After,
                   {"Pred"},
                   true},
        MarkerCase{"PendingWithSpanPastTheEnd",
                   EncodeMarker(Pending, Span + 100) + One + Two,
                   {"Pred"},
                   true},
        MarkerCase{
            "PendingWithSpanPastFourGiB", EncodeMarker(Pending, 0xFFFFFFF0U) + One, {"Pred"}, true},
        // The last record is completed up to the span's end, where the next one goes.
        MarkerCase{"PendingWithItsSpanAndTheLastBookCutShort",
                   EncodeMarker(Pending, Span) + One + Two.substr(0, 10),
                   {"Pred"},
                   false},
        MarkerCase{"PendingWithSpanZeroAndTheLastBookCutShort",
                   EncodeMarker(Pending, 0) + One + Two.substr(0, 10),
                   {"Pred"},
                   true},
        MarkerCase{"PendingWithATornSpan",
                   EncodeMarker(Pending, Span, 0xFFFFFFFFU) + One + Two + After,
                   {"Pred"},
                   true},
        MarkerCase{"PendingThenCommitted",
                   EncodeMarker(Pending, Span) + One + Two +
                       EncodeMarker(Committed, static_cast<std::uint32_t>(18 + Three.size())) +
                       Three,
                   {"Pred", "Tri"},
                   false},
        // A marker inside a pending batch belongs to its bytes.
        MarkerCase{"PendingInsideAPendingOne",
                   EncodeMarker(Pending, Span + 18) + One + EncodeMarker(Pending, 0) + Two + After,
                   {"Pred", "Po"},
                   false},
        // The 0xFF bytes that complete a torn marker never make one.
        MarkerCase{
            "MarkerCutInItsLengthWord", EncodeMarker(Pending, 0).substr(0, 3), {"Pred"}, false},
        MarkerCase{
            "MarkerCutBeforeItsMagic", EncodeMarker(Pending, 0).substr(0, 13), {"Pred"}, false},
        MarkerCase{"MarkerCutInItsMagic", EncodeMarker(Pending, 0).substr(0, 17), {"Pred"}, false},
        MarkerCase{"WrongMagic",
                   LE32(14) + std::string(1, Pending) + LE32(0) + LE32(~0U) + "DAVKX" + One,
                   {"Pred", "Jedna"},
                   false},
        MarkerCase{"OtherStatus", EncodeMarker(Committed + 1, 0) + One, {"Pred", "Jedna"}, false},
        MarkerCase{"MarkerLengthLonger",
                   LE32(15) + EncodeMarker(Pending, 0).substr(4) + "x" + One,
                   {"Pred", "Jedna"},
                   false}));

// Deleted and replaced books are listed for bringing back only outside a
// pending batch.
TEST(BatchMarker, HidesTheRemovedBooksOfAPendingBatchToo)
{
    for (const unsigned char status : {Pending, Committed}) {
        SCOPED_TRACE(static_cast<int>(status));
        TemporaryDirectory dir;
        const std::string path = dir.File("Knihy.dtb");
        const std::string deleted = EncodeRecord(Named("Zmazana"), 1);
        const std::string replaced = EncodeRecord(Named("Nahradena"), 2);
        const auto span = static_cast<std::uint32_t>(18 + deleted.size() + replaced.size());
        WriteBytes(path, "KNIHY" + EncodeMarker(status, span) + deleted + replaced);
        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        std::vector<RecordStatus> removed;
        file.ScanRemoved([&](std::uint32_t, RecordStatus found) { removed.push_back(found); });
        const std::vector<RecordStatus> listed = {RecordStatus::Deleted, RecordStatus::Replaced};
        EXPECT_EQ(removed, status == Pending ? std::vector<RecordStatus>{} : listed);
    }
}

// A batch as the store writes it: a committed marker right before its books,
// whose span ends where the last one does.
TEST(BatchMarker, StartsEveryBatchTheStoreWrites)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    WriteBytes(path, "KNIHY" + Before);
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    std::vector<std::uint32_t> offsets;
    ASSERT_TRUE(file.AppendRecords(
                        2,
                        [](std::size_t i, Kniha& book) {
                            knihy::test::Fill(book, Named(i == 0 ? "Jedna" : "Dve"));
                        },
                        offsets)
                    .Ok());
    const std::uint32_t marker = 5 + static_cast<std::uint32_t>(Before.size());
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{
                           marker + 18, marker + 18 + static_cast<std::uint32_t>(One.size())}));
    EXPECT_EQ(ReadBytes(path), "KNIHY" + Before + EncodeMarker(Committed, Span) + One + Two);
}

} // namespace
