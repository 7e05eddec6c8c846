// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting, replacing and bringing back a book changes one status byte of its
// record, and only after the store has made sure that the record at the
// offset is the one meant. Nothing else in the file ever changes.

#include "CatalogueFile.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RecordStatus;
using knihy::catalogue::RemovedRecord;
using knihy::catalogue::StatusWriteStatus;
using knihy::test::BookFields;
using knihy::test::EncodeRecord;
using knihy::test::Offsets;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

// Checks status changes against real catalogue files, comparing the bytes on disk as well as the
// results returned. Most tests start from these three books, written to a fresh file whose offsets
// and bytes are remembered, then ask for a change by offset, expected book and expected status. A
// change that is accepted must alter one byte and show in later scans and reads; one that is
// refused must leave the file as it was. The remaining tests build files of their own for damaged
// records, odd codes, read-only opening and a store that is not open.
const std::vector<BookFields> Books = {
    {"Prvy", "Kniha", "V", 1990, 100, 10.0F, 1, 4, "k", "a"},
    {"Druhy", "Kniha", "Pub", 2024, 300, 12.0F, 2, 12, "kluc", "anotacia"},
    {"Treti", "", "", -1, 0, -7.0F, 0, 0, "", "dlha\r\nanotacia"},
};

// Keeps the order in which the scan reports the records, so comparing the result with a list also
// checks that order.
std::vector<RemovedRecord> Removed(const CatalogueFile& file)
{
    std::vector<RemovedRecord> removed;
    file.ScanRemoved([&](std::uint32_t offset, RecordStatus status) {
        removed.push_back({offset, status});
    });
    return removed;
}

// The order of the members matters: path is made from dir, so dir has to be declared first.
// Members are destroyed in reverse, so file goes before the directory it was opened in.
class StatusWrite : public testing::Test
{
protected:
    void SetUp() override
    {
        offsets = knihy::test::WriteCatalogue(path, Books);
        original = ReadBytes(path);
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    }

    // Returns the shared member `book`, filled anew on each call, so a later call overwrites what
    // an earlier reference shows. Use one result at a time.
    const Kniha& BookOf(std::size_t k)
    {
        knihy::test::Fill(book, Books[k]);
        return book;
    }

    // The original file with the status byte of book `k` set to `status`.
    std::string WithStatus(std::size_t k, RecordStatus status) const
    {
        std::string bytes = original;
        // The status is the fifth byte of a record: for a record at offset 5, it is the byte at
        // offset 9.
        bytes[offsets[k] + 4] = static_cast<char>(status);
        return bytes;
    }

    TemporaryDirectory dir;
    std::string path = dir.File("Knihy.dtb");
    std::vector<std::uint32_t> offsets;
    std::string original;
    CatalogueFile file;
    Kniha book;
};

TEST_F(StatusWrite, ChangesOneByteAndTheScansAndReadsFollowIt)
{
    const auto deleted =
        file.WriteStatus(offsets[1], BookOf(1), RecordStatus::Live, RecordStatus::Deleted);
    ASSERT_TRUE(deleted.Ok());
    EXPECT_TRUE(deleted.Holds(RecordStatus::Deleted));
    EXPECT_EQ(ReadBytes(path), WithStatus(1, RecordStatus::Deleted));

    const auto replaced =
        file.WriteStatus(offsets[2], BookOf(2), RecordStatus::Live, RecordStatus::Replaced);
    ASSERT_TRUE(replaced.Ok());
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{offsets[0]}));
    EXPECT_EQ(Removed(file), (std::vector<RemovedRecord>{{offsets[1], RecordStatus::Deleted},
                                                         {offsets[2], RecordStatus::Replaced}}));
    // A removed book is no book to the readers of live ones, and reads whole
    // for those who ask for it by its status.
    Kniha read;
    // A read returns the offset it was given on success and 0 on failure. No record can start at
    // 0, where the file header is.
    EXPECT_EQ(file.ReadRecord(read, offsets[1]), 0U);
    EXPECT_EQ(file.ReadRecordAs(read, offsets[1], RecordStatus::Replaced), 0U);
    ASSERT_EQ(file.ReadRecordAs(read, offsets[1], RecordStatus::Deleted), offsets[1]);
    EXPECT_EQ(read.GetAnotacia(), "anotacia");

    {
        // Another reader of the file sees the same.
        CatalogueFile reader;
        std::error_code error;
        ASSERT_EQ(reader.OpenReadOnly(path, error), OpenStatus::Ok);
        EXPECT_EQ(Offsets(reader), (std::vector<std::uint32_t>{offsets[0]}));
        EXPECT_EQ(Removed(reader), Removed(file));
    }
    // Brought back, the file is the original byte for byte.
    ASSERT_TRUE(
        file.WriteStatus(offsets[1], BookOf(1), RecordStatus::Deleted, RecordStatus::Live).Ok());
    // The expected status has to be Replaced here, since that is what the second write left in
    // this record; expecting Deleted would be refused.
    ASSERT_TRUE(
        file.WriteStatus(offsets[2], BookOf(2), RecordStatus::Replaced, RecordStatus::Live).Ok());
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(Offsets(file), offsets);
    EXPECT_TRUE(Removed(file).empty());
}

TEST_F(StatusWrite, AnAppendAfterAStatusWriteLandsAtTheEnd)
{
    ASSERT_TRUE(
        file.WriteStatus(offsets[0], BookOf(0), RecordStatus::Live, RecordStatus::Deleted).Ok());
    const auto appended = file.AppendRecord(BookOf(0));
    ASSERT_TRUE(appended.Ok());
    // The status write changed a byte at the start of the file and added none, so the old size is
    // still the place for the next record. The deleted record of the same book is not reused.
    EXPECT_EQ(appended.offset, original.size());
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{offsets[1], offsets[2], appended.offset}));
}

// Only whole records holding a book are listed as removed: a status byte the
// program never writes, or a removed record whose fields do not fill it, is
// walked over like any damaged record, and the books after it are found.
TEST(ScanRemoved, ListsOnlyWholeDeletedOrReplacedBooks)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    std::string overfull = EncodeRecord(Books[0], 1);
    // The record's size starts in its first byte. Raising it by one and adding one byte keeps the
    // size true, so the scan can step to the next record, but leaves a byte that no field accounts
    // for.
    overfull[0] = static_cast<char>(overfull[0] + 1);
    overfull += 'x';
    std::string bytes = "KNIHY";
    std::vector<std::uint32_t> at;
    // Status 0 is live, 1 deleted and 2 replaced; 3 and 0xFF stand for none of these. The live
    // book comes last of the whole records, so finding it shows that the scan got past all the
    // others.
    for (const std::string& record :
         {EncodeRecord(Books[0], 1), EncodeRecord(Books[1], 3), overfull, EncodeRecord(Books[2], 2),
          EncodeRecord(Books[1], 0xFF), EncodeRecord(Books[1], 0)}) {
        // Taken before the record is added, so it is the record's start: the first is 5, the
        // length of "KNIHY".
        at.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes += record;
    }
    // Twelve bytes still include the status byte, which says deleted, so only the missing rest
    // keeps this record off the list.
    bytes += EncodeRecord(Books[2], 1).substr(0, 12); // cut short by the end of the file
    WriteBytes(path, bytes);
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_EQ(Removed(file), (std::vector<RemovedRecord>{{at[0], RecordStatus::Deleted},
                                                         {at[3], RecordStatus::Replaced}}));
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{at[5]}));
    EXPECT_EQ(ReadBytes(path), bytes);
}

// The offset is a function because the real offsets and the file size are known only once the
// fixture has written the file, long after the cases are set up.
struct Refusal
{
    const char* name;
    // The offset to write at and the book and status expected there.
    std::function<std::uint32_t(const std::vector<std::uint32_t>& offsets, std::uint64_t size)>
        offset;
    std::size_t book;
    RecordStatus from;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the case in its messages.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

// Adds only the parameter interface, because testing::TestWithParam would bring in testing::Test a
// second time beside the one from StatusWrite.
class StaleOrForeignOffset : public StatusWrite, public testing::WithParamInterface<Refusal>
{};

TEST_P(StaleOrForeignOffset, WritesNothing)
{
    // One book is deleted already, as a stale offset would find it.
    ASSERT_TRUE(
        file.WriteStatus(offsets[2], BookOf(2), RecordStatus::Live, RecordStatus::Deleted).Ok());
    // Read after the deletion above, so the comparison at the end covers only the refused write.
    const std::string before = ReadBytes(path);
    const std::uint32_t offset = GetParam().offset(offsets, before.size());
    const auto result =
        file.WriteStatus(offset, BookOf(GetParam().book), GetParam().from, RecordStatus::Replaced);
    EXPECT_EQ(result.status, StatusWriteStatus::NotFound);
    EXPECT_FALSE(result.held);
    EXPECT_EQ(file.CheckRecord(offset, GetParam().from, BookOf(GetParam().book)),
              StatusWriteStatus::NotFound);
    EXPECT_EQ(ReadBytes(path), before);
}

using Offsets_ = std::vector<std::uint32_t>;
// The first six offsets are not the start of a record, the seventh is the start of another book's,
// and the last three have the right book with another status. 0xFFFFFFF0 lies 16 below the 32-bit
// limit, so adding 16 to it in 32 bits would wrap to 0. o[2] is the book the test has just
// deleted.
INSTANTIATE_TEST_SUITE_P(
    Offsets, StaleOrForeignOffset,
    testing::Values(
        Refusal{"Zero", [](const Offsets_&, std::uint64_t) { return 0U; }, 0, RecordStatus::Live},
        Refusal{"InTheHeader", [](const Offsets_&, std::uint64_t) { return 4U; }, 0,
                RecordStatus::Live},
        Refusal{"InsideARecord", [](const Offsets_& o, std::uint64_t) { return o[1] + 1; }, 1,
                RecordStatus::Live},
        Refusal{"AtTheStatusByte", [](const Offsets_& o, std::uint64_t) { return o[1] + 4; }, 1,
                RecordStatus::Live},
        Refusal{
            "AtTheEnd",
            [](const Offsets_&, std::uint64_t size) { return static_cast<std::uint32_t>(size); }, 0,
            RecordStatus::Live},
        Refusal{"PastTheEnd", [](const Offsets_&, std::uint64_t) { return 0xFFFFFFF0U; }, 0,
                RecordStatus::Live},
        Refusal{"AnotherBook", [](const Offsets_& o, std::uint64_t) { return o[1]; }, 0,
                RecordStatus::Live},
        Refusal{"AlreadyDeleted", [](const Offsets_& o, std::uint64_t) { return o[2]; }, 2,
                RecordStatus::Live},
        Refusal{"LiveNotDeleted", [](const Offsets_& o, std::uint64_t) { return o[1]; }, 1,
                RecordStatus::Deleted},
        Refusal{"DeletedNotReplaced", [](const Offsets_& o, std::uint64_t) { return o[2]; }, 2,
                RecordStatus::Replaced}));

TEST_F(StatusWrite, ChecksTheBookFieldByField)
{
    using Change = std::function<void(Kniha&)>;
    // Several changes are near misses: "Druha" is as long as "Druhy", "anotaci" is the stored text
    // less its last letter, and 12.5 differs from 12 only after the point. Comparing lengths,
    // prefixes or rounded prices would let them through.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"autor", [](Kniha& b) { b.SetAutor("Druha"); }},
        {"nazov", [](Kniha& b) { b.SetNazov("Knihy"); }},
        {"vydavatel", [](Kniha& b) { b.SetVydavatel(""); }},
        {"rok", [](Kniha& b) { b.SetRok(2025); }},
        {"strany", [](Kniha& b) { b.SetStrany(301); }},
        {"cena", [](Kniha& b) { b.SetCena(12.5F); }},
        {"oblast", [](Kniha& b) { b.SetOblast(3); }},
        {"podoblast", [](Kniha& b) { b.SetPodoblast(11); }},
        {"kluce", [](Kniha& b) { b.SetKluce("kluc\r\n"); }},
        {"anotacia", [](Kniha& b) { b.SetAnotacia("anotaci"); }},
    };
    for (const auto& [field, change] : changes) {
        // Filled again each time, so that the book differs from the record in one field only and a
        // refusal can be put down to that field.
        knihy::test::Fill(book, Books[1]);
        change(book);
        EXPECT_EQ(file.CheckRecord(offsets[1], RecordStatus::Live, book),
                  StatusWriteStatus::NotFound)
            << field;
    }
    // The unchanged book is accepted, which shows that the refusals above came from the changes.
    EXPECT_EQ(file.CheckRecord(offsets[1], RecordStatus::Live, BookOf(1)), StatusWriteStatus::Ok);
    EXPECT_EQ(ReadBytes(path), original);
}

// A record whose code bytes the program would not keep reads with codes of
// 0, and is still the book the user chose from the list.
TEST(StatusWriteOfOddCodes, AcceptsTheBookAsItWasRead)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    BookFields odd = Books[0];
    // Kniha keeps area codes below 4 and sub-area codes from 4 to 12, so 9 and 3 both read as 0
    // while the file still holds 9 and 3. Comparing the raw bytes with the book would refuse it.
    odd.oblast = 9;
    odd.podoblast = 3;
    const auto at = knihy::test::WriteCatalogue(path, {odd});
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Kniha read;
    ASSERT_EQ(file.ReadRecord(read, at[0]), at[0]);
    EXPECT_TRUE(file.WriteStatus(at[0], read, RecordStatus::Live, RecordStatus::Deleted).Ok());
}

TEST_F(StatusWrite, IsRefusedOnAFileChangedUnderTheProgram)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no other program change the open catalogue";
#endif
    // The temporary stream is closed at the end of this statement, so the added record is in the
    // file before it is read back.
    std::ofstream(path, std::ios::binary | std::ios::app) << EncodeRecord(Books[0]);
    const std::string grown = ReadBytes(path);
    EXPECT_EQ(
        file.WriteStatus(offsets[0], BookOf(0), RecordStatus::Live, RecordStatus::Deleted).status,
        StatusWriteStatus::FileChanged);
    EXPECT_EQ(ReadBytes(path), grown);

    // Put back by a copy of the same bytes, it is still another file.
    std::filesystem::resize_file(path, original.size());
    WriteBytes(path + ".copy", original);
    // The name now leads to a new file with the same size and bytes, while the store still has the
    // old one open. Comparing size or content could not tell them apart; the identity of the file
    // has to be checked.
    std::filesystem::rename(path + ".copy", path);
    EXPECT_EQ(
        file.WriteStatus(offsets[0], BookOf(0), RecordStatus::Live, RecordStatus::Deleted).status,
        StatusWriteStatus::FileChanged);
    EXPECT_EQ(ReadBytes(path), original);
}

TEST(StatusWriteOfAClosedFile, Fails)
{
    CatalogueFile file;
    Kniha book;
    // The offset and the empty book play no part: with no file open, the answer is NotOpen rather
    // than NotFound.
    EXPECT_EQ(file.WriteStatus(5, book, RecordStatus::Live, RecordStatus::Deleted).status,
              StatusWriteStatus::NotOpen);
}

TEST(StatusWriteOfAReadOnlyFile, FailsAndLeavesTheFileAlone)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    const auto at = knihy::test::WriteCatalogue(path, {Books[0]});
    const std::string bytes = ReadBytes(path);
    CatalogueFile file;
    std::error_code error;
    ASSERT_EQ(file.OpenReadOnly(path, error), OpenStatus::Ok);
    Kniha book;
    knihy::test::Fill(book, Books[0]);
    const auto result = file.WriteStatus(at[0], book, RecordStatus::Live, RecordStatus::Deleted);
    // Offset, book and status all match the record, so the refusal can only come from the way the
    // file was opened. The exact status is left open; what counts is that the result does not
    // claim the book is deleted.
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.Holds(RecordStatus::Deleted));
    EXPECT_EQ(ReadBytes(path), bytes);
}

} // namespace
