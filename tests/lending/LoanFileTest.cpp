// SPDX-License-Identifier: GPL-3.0-or-later
// The loans file's format: the bytes of its header and events, the files a
// crash, a disk or another program can leave (a torn tail, damaged events,
// zeros), which are read up to and past the damage, and the files of a later
// version or of another kind, which are refused and left as they are. Then
// the lock and a file changed under the program.

#include "LoanFile.h"

#include "CalendarDay.h"
#include "Crc32.h"
#include "LoanBytes.h"
#include "LoanDesk.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

using knihy::lending::CalendarDay;
using knihy::lending::Crc32;
using knihy::lending::LoanDesk;
using knihy::lending::LoanFile;
using knihy::lending::LoanOpenStatus;
using knihy::lending::LoanStatus;
using knihy::lending::PersonalTexts;
using knihy::test::LoanBytes;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

std::vector<std::string> Names(const LoanDesk& desk)
{
    std::vector<std::string> names;
    for (const auto& borrower : desk.Borrowers())
        names.push_back(borrower.personal.name);
    return names;
}

TEST(LendingBasics, CrcAndDaysMatchTheirDefinitions)
{
    EXPECT_EQ(Crc32::Of("123456789", 9), 0xCBF43926U);
    EXPECT_EQ(Crc32::Of("6789", 4, Crc32::Of("12345", 5)), 0xCBF43926U);

    struct Date
    {
        int year, month, day;
        std::int32_t days;
    };
    for (const Date date :
         {Date{1970, 1, 1, 0}, Date{1969, 12, 31, -1}, Date{2000, 2, 29, 11016},
          Date{2000, 3, 1, 11017}, Date{1900, 3, 1, -25508}, Date{2026, 9, 1, 20697}}) {
        EXPECT_EQ(CalendarDay::FromDate(date.year, date.month, date.day), date.days)
            << date.year << "-" << date.month << "-" << date.day;
    }
    for (std::int32_t days = -800000; days < 800000; days += 97) {
        int year = 0;
        int month = 0;
        int day = 0;
        CalendarDay::ToDate(days, year, month, day);
        ASSERT_EQ(CalendarDay::FromDate(year, month, day), days);
        ASSERT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31);
    }
}

TEST(LoanFileFormat, IsMadeByTheFirstEventWithTheseBytes)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    LoanDesk desk;
    ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
    EXPECT_FALSE(std::filesystem::exists(path)) << "opening a catalogue never makes the file";

    ASSERT_TRUE(desk.Register({"Ján Novák", "3.B", "nosí okuliare"}).Ok());
    ASSERT_TRUE(desk.SetDefaultPeriod(21).Ok());
    EXPECT_EQ(
        ReadBytes(path),
        LoanBytes::Header() +
            LoanBytes::Event(1, 1, {1}, LoanBytes::Personal{"Ján Novák", "3.B", "nosí okuliare"}) +
            LoanBytes::Event(6, 2, {21}));
}

struct CraftedFile
{
    const char* name;
    std::string bytes;
    LoanOpenStatus status;
    std::vector<std::string> names;        // the borrowers read
    std::uint32_t runs = 0;                // damaged runs walked over
    std::optional<std::size_t> cutTo = {}; // the size the open leaves
    std::uint64_t sparse = 0;              // grown to this size with a hole, when not 0
};

void PrintTo(const CraftedFile& file, std::ostream* out)
{
    *out << file.name;
}

const std::string H = LoanBytes::Header();
const std::string A = LoanBytes::Registered(1, 1, "Alžbeta");
const std::string B = LoanBytes::Registered(2, 2, "Boris");
const std::string C = LoanBytes::Registered(3, 3, "Cyril");

std::string Flipped(std::string bytes, std::size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

// Another program's data: text and a little binary, never an event.
std::string Foreign()
{
    std::string bytes;
    for (int line = 0; bytes.size() < 65536; ++line)
        bytes += "Riadok " + std::to_string(line) + " iných dát;\x7F\x01\xFE\n";
    return bytes;
}

// Events over several of the blocks the file is read in, one of them
// damaged past the first block, and the names read from them.
CraftedFile ManyBlocks()
{
    CraftedFile file{"EventsOverManyBlocks", H, LoanOpenStatus::Ok, {}, 1};
    for (std::uint32_t i = 1; i <= 20000; ++i) {
        const std::string name = "Čitateľ " + std::to_string(i) + std::string(i % 37, 'x');
        const std::string event = LoanBytes::Registered(i, i, name);
        file.bytes += i == 9001 ? Flipped(event, 3) : event;
        if (i != 9001)
            file.names.push_back(name);
    }
    return file;
}

std::string TornPersonal()
{
    std::string event = LoanBytes::Registered(2, 2, "Boris");
    event[event.size() - 6] = '\0'; // a byte of the name: the block's check fails
    return event;
}

const std::string B3 = LoanBytes::Registered(3, 2, "Boris");
const std::string C4 = LoanBytes::Registered(4, 3, "Cyril");
const std::string D5 = LoanBytes::Registered(5, 4, "Dana");
const std::string E6 = LoanBytes::Registered(6, 5, "Emil");
// Alžbeta, then Boris, Cyril and Dana registered together.
const std::string Batch = LoanBytes::Batch(2, {B3, C4, D5});

const CraftedFile CraftedFiles[] = {
    {"Clean", H + A + B + C, LoanOpenStatus::Ok, {"Alžbeta", "Boris", "Cyril"}},
    {"Empty", "", LoanOpenStatus::Ok, {}},
    {"TornHeader", H.substr(0, 7), LoanOpenStatus::Ok, {}, 0, 0},
    {"TornTail",
     H + A + B.substr(0, B.size() - 3),
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    {"TornLengthWord",
     H + A + B.substr(0, 2),
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    {"DamagedEventInTheMiddle",
     H + A + Flipped(B, 14) + C,
     LoanOpenStatus::Ok,
     {"Alžbeta", "Cyril"},
     1},
    {"DamagedLengthWord", H + A + Flipped(B, 3) + C, LoanOpenStatus::Ok, {"Alžbeta", "Cyril"}, 1},
    {"ZerosInTheMiddle",
     H + A + std::string(B.size() + 100, '\0') + C,
     LoanOpenStatus::Ok,
     {"Alžbeta", "Cyril"},
     1},
    {"ZeroFilledTail",
     H + A + std::string(4096, '\0'),
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    {"ZeroFilledFile", std::string(4096, '\0'), LoanOpenStatus::Ok, {}, 0, 0},
    {"ZeroHeaderBeforeEvents",
     std::string(16, '\0') + A + B,
     LoanOpenStatus::Ok,
     {"Alžbeta", "Boris"}},
    {"DamagedHeaderCheck", Flipped(H, 9) + A, LoanOpenStatus::Ok, {"Alžbeta"}},
    {"TornErase", H + A + TornPersonal() + C, LoanOpenStatus::Ok, {"Alžbeta", "", "Cyril"}},
    {"Catalogue",
     "KNIHY" + knihy::test::EncodeRecord({"A", "N", "V", 1, 2, 3.0F, 1, 4, "", ""}),
     LoanOpenStatus::NotLoans,
     {}},
    {"Text", "Meno;Trieda\nJán;3.B\n", LoanOpenStatus::NotLoans, {}},
    {"LaterVersion", LoanBytes::Header(2) + A, LoanOpenStatus::LaterVersion, {}},
    {"UnknownKind", H + A + LoanBytes::Event(42, 2, {7}) + C, LoanOpenStatus::LaterVersion, {}},
    {"LongerEventOfAKnownKind",
     H + A + LoanBytes::Event(6, 2, {21, 5}),
     LoanOpenStatus::LaterVersion,
     {}},

    // Zeros are a first write that never reached the disk; our events prove
    // the file ours. Other bytes after a header that is not ours (zeros, or
    // our magic with a wrong check) are another program's, and not one of
    // them is changed.
    {"ZerosShorterThanAHeader", std::string(9, '\0'), LoanOpenStatus::Ok, {}, 0, 0},
    {"ForeignDataAfterAZeroHeader",
     std::string(16, '\0') + Foreign(),
     LoanOpenStatus::NotLoans,
     {}},
    {"ForeignDataAfterZeros",
     std::string(4096, '\0') + "Meno;Trieda\nJán;3.B\n",
     LoanOpenStatus::NotLoans,
     {}},
    {"ZeroHeaderEventsThenForeignData",
     std::string(16, '\0') + A + B + Foreign(),
     LoanOpenStatus::Ok,
     {"Alžbeta", "Boris"},
     0,
     16 + A.size() + B.size()},
    {"DamagedHeaderCheckThenForeignData", Flipped(H, 9) + Foreign(), LoanOpenStatus::NotLoans, {}},
    {"DamagedHeaderCheckThenZeros",
     Flipped(H, 9) + std::string(4096, '\0'),
     LoanOpenStatus::NotLoans,
     {}},

    // Larger than a loans file can grow: refused before it is read.
    {"HugeSparseFile", "", LoanOpenStatus::TooLarge, {}, 0, {}, std::uint64_t{1} << 40},
    {"HugeSparseFileAfterEvents",
     H + A,
     LoanOpenStatus::TooLarge,
     {},
     0,
     {},
     std::uint64_t{1} << 40},
    {"JustLargerThanTheLimit", H + A, LoanOpenStatus::TooLarge, {}, 0, {}, LoanFile::MaxSize + 1},
    {"ZerosUpToTheLimit",
     H + A,
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size(),
     LoanFile::MaxSize},

    // Events appended together are taken all together or not at all.
    {"WholeBatch",
     H + A + Batch + E6,
     LoanOpenStatus::Ok,
     {"Alžbeta", "Boris", "Cyril", "Dana", "Emil"}},
    {"BatchCutShort",
     H + A + Batch.substr(0, Batch.size() - 5),
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    {"BatchCutAfterAWholeEvent",
     H + A + Batch.substr(0, Batch.size() - D5.size()),
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    {"BatchOfMoreEventsThanTheFileCanHold",
     H + A + LoanBytes::Event(10, 2, {1000000, 40000000}) + B3 + C4,
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    // A power loss: the page of its middle event never written.
    {"BatchWithZerosInTheMiddle",
     H + A + LoanBytes::Batch(2, {B3, std::string(C4.size(), '\0'), D5}),
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    // A batch with damage inside is not taken, not even in part; the
    // events after it are.
    {"DamagedBatchBeforeALaterEvent",
     H + A + LoanBytes::Batch(2, {B3, Flipped(C4, 14), D5}) + E6,
     LoanOpenStatus::Ok,
     {"Alžbeta", "Emil"},
     1},
    // Nothing taken after it: with the batch cut short after it, a torn tail.
    {"DamagedBatchBeforeABatchCutShort",
     H + A + LoanBytes::Batch(2, {B3, Flipped(C4, 14)}) +
         LoanBytes::Batch(5, {D5, E6}).substr(0, 40),
     LoanOpenStatus::Ok,
     {"Alžbeta"},
     0,
     H.size() + A.size()},
    // Numbers no batch can have: the marker is damage, the events are read.
    {"BatchMarkerOfImpossibleBytes",
     H + A + LoanBytes::Event(10, 2, {3, 5}) + B3 + C4 + D5,
     LoanOpenStatus::Ok,
     {"Alžbeta", "Boris", "Cyril", "Dana"},
     1},
    ManyBlocks(),
    {"ZeroHeaderBeforeADamagedBatch",
     std::string(16, '\0') + LoanBytes::Batch(1, {B3, Flipped(C4, 14)}),
     LoanOpenStatus::Ok,
     {},
     0,
     0},
    {"ZeroHeaderBeforeABatchCutShort",
     std::string(16, '\0') + Batch.substr(0, Batch.size() - 5),
     LoanOpenStatus::Ok,
     {},
     0,
     0},
};

// A crafted file as a comparison sees it: its size and its first bytes (all
// of them but for a sparse file).
std::string Kept(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string start(1 << 20, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    return std::to_string(std::filesystem::file_size(path)) + ":" + start;
}

class CraftedLoanFile : public testing::TestWithParam<CraftedFile>
{};

TEST_P(CraftedLoanFile, IsReadPastItsDamageOrRefusedUntouched)
{
    const CraftedFile& crafted = GetParam();
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
#ifdef _WIN32
    if (crafted.sparse > LoanFile::MaxSize + 1)
        GTEST_SKIP() << "Windows makes no hole of a grown file: a terabyte is not to be had";
#endif
    WriteBytes(path, crafted.bytes);
    if (crafted.sparse != 0)
        std::filesystem::resize_file(path, crafted.sparse);
    const std::string before = Kept(path);

    {
        LoanDesk reader;
        ASSERT_EQ(reader.OpenReadOnly(path), crafted.status);
        EXPECT_EQ(Names(reader), crafted.names);
        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), crafted.status);
        EXPECT_EQ(Names(desk), crafted.names);
        if (crafted.status != LoanOpenStatus::Ok) {
            EXPECT_EQ(Kept(path), before) << "a refused file is left as it was";
            EXPECT_EQ(desk.Register({"Nový", "", ""}).status, LoanStatus::NotOpen);
            EXPECT_EQ(Kept(path), before);
            return;
        }
        EXPECT_EQ(desk.File().Found().runs, crafted.runs);
        const std::string after = ReadBytes(path);
        if (crafted.cutTo) {
            EXPECT_EQ(after, crafted.bytes.substr(0, *crafted.cutTo));
        } else {
            EXPECT_EQ(after, crafted.bytes) << "only a torn tail is cut";
        }
        // What is left reads the same, with nothing more to cut.
        LoanDesk again;
        ASSERT_EQ(again.OpenReadOnly(path), LoanOpenStatus::Ok);
        EXPECT_EQ(Names(again), crafted.names);
        EXPECT_EQ(again.File().Found().tail, 0U);
        // The next event is found after every one read before.
        ASSERT_TRUE(desk.Register({"Nový", "", ""}).Ok());
    }
    std::vector<std::string> expected = crafted.names;
    expected.push_back("Nový");
    LoanDesk reopened;
    ASSERT_EQ(reopened.OpenReadOnly(path), LoanOpenStatus::Ok);
    EXPECT_EQ(Names(reopened), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedLoanFile, testing::ValuesIn(CraftedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoanFileLock, RefusesASecondOpenerButLetsReadersIn)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    LoanDesk first;
    ASSERT_EQ(first.Open(path), LoanOpenStatus::Ok);
    ASSERT_TRUE(first.Register({"Alžbeta", "1.A", ""}).Ok());

    LoanDesk second;
    EXPECT_EQ(second.Open(path), LoanOpenStatus::OpenFailed);
    EXPECT_EQ(second.Register({"Boris", "", ""}).status, LoanStatus::NotOpen);
    LoanDesk reader;
    ASSERT_EQ(reader.OpenReadOnly(path), LoanOpenStatus::Ok);
    EXPECT_EQ(Names(reader), std::vector<std::string>{"Alžbeta"});
    EXPECT_EQ(reader.Register({"Boris", "", ""}).status, LoanStatus::NotOpen);
}

// No append makes a file that the next start would refuse as too large: the
// event that would grow it past the limit is refused, nothing written. The
// file nears the limit by a run of zeros between two events (a hole).
TEST(LoanFileLimit, NoAppendGrowsTheFileBeyondIt)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    WriteBytes(path, H + A);
    std::filesystem::resize_file(path, LoanFile::MaxSize - 100);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << B;
    }
    const std::vector<std::string> kept = {"Alžbeta", "Boris", "Cyril"};
    {
        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
        ASSERT_TRUE(desk.Register({"Cyril", "", ""}).Ok()) << "it still fits";
        const std::string before = Kept(path);
        EXPECT_EQ(desk.Register({"Dana", "", ""}).status, LoanStatus::FileFull);
        EXPECT_EQ(desk.RegisterAll({{"Dana", "", ""}, {"Emil", "", ""}}).status,
                  LoanStatus::FileFull);
        EXPECT_EQ(Kept(path), before);
        EXPECT_EQ(Names(desk), kept);
    }
    LoanDesk reopened;
    ASSERT_EQ(reopened.OpenReadOnly(path), LoanOpenStatus::Ok);
    EXPECT_EQ(Names(reopened), kept);
}

// What the visits keep may not fit in memory: an exception thrown by a visit
// leaves the file closed, its lock let go and its torn tail not cut.
TEST(LoanFileVisit, ThatThrowsLeavesTheFileUnlockedAndAsItWas)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    const std::string bytes = H + A + B + "\x20";
    WriteBytes(path, bytes);
    LoanFile file;
    EXPECT_THROW(file.Open(path, [](const knihy::lending::LoanEvent&, std::uint64_t,
                                    std::uint32_t) { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Writable());
    EXPECT_EQ(ReadBytes(path), bytes);
    LoanDesk desk;
    ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok) << "the lock was let go";
    EXPECT_EQ(Names(desk), (std::vector<std::string>{"Alžbeta", "Boris"}));
}

// Another program grows, cuts or replaces the file: nothing more is written.
TEST(LoanFileChanged, RefusesEveryWriteAndLeavesTheFileAlone)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no other program replace, delete, grow or cut the open file";
#endif
    struct Change
    {
        const char* name;
        void (*apply)(const std::string& path);
    };
    const Change changes[] = {
        {"grown", [](const std::string& path) { WriteBytes(path, ReadBytes(path) + "x"); }},
        {"cut",
         [](const std::string& path) {
             const std::string bytes = ReadBytes(path);
             WriteBytes(path, bytes.substr(0, bytes.size() - 1));
         }},
        {"replaced",
         [](const std::string& path) {
             const std::string bytes = ReadBytes(path);
             std::filesystem::remove(path);
             WriteBytes(path, bytes);
         }},
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        TemporaryDirectory dir;
        const std::string path = dir.File(LoanFile::DefaultName);
        LoanDesk desk;
        ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
        ASSERT_TRUE(desk.Register({"Alžbeta", "1.A", ""}).Ok());
        ASSERT_TRUE(desk.Register({"Boris", "1.A", ""}).Ok());
        change.apply(path);
        const bool exists = std::filesystem::exists(path);
        const std::string changed = exists ? ReadBytes(path) : "";

        EXPECT_EQ(desk.Register({"Cyril", "", ""}).status, LoanStatus::FileChanged);
        EXPECT_EQ(desk.SetDefaultPeriod(14).status, LoanStatus::FileChanged);
        EXPECT_EQ(desk.Forget(2).status, LoanStatus::FileChanged);
        EXPECT_EQ(std::filesystem::exists(path), exists);
        if (exists) {
            EXPECT_EQ(ReadBytes(path), changed);
        }
    }
}

} // namespace

namespace {

// The start of an event cut short by the end of the file, its check (which
// leaves the personal texts out) whole, with events after it (found past the
// damage it is): the next events must not complete it, so that it would
// hide them and the events it reaches over. Right after an event, and past
// damaged bytes.
TEST(LoanFileDamage, AnEventCutShortNeverHidesTheEventsAfterIt)
{
    const std::string cut =
        LoanBytes::Event(1, 2, {9}, LoanBytes::Personal{"Skrytý", "", std::string(200, 'n')})
            .substr(0, 23);
    for (const std::string& before : {std::string(), std::string("\xAA\xAA\xAA")}) {
        SCOPED_TRACE(before.size());
        TemporaryDirectory dir;
        const std::string path = dir.File(LoanFile::DefaultName);
        WriteBytes(path, H + A + before + cut + LoanBytes::Registered(3, 3, "Cyril"));
        std::vector<std::string> expected = {"Alžbeta", "Cyril"};
        {
            LoanDesk desk;
            ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
            EXPECT_EQ(Names(desk), expected);
            for (int i = 0; i < 8; ++i) {
                expected.push_back("Nový " + std::to_string(i));
                ASSERT_TRUE(desk.Register({expected.back(), "", ""}).Ok());
            }
        }
        LoanDesk reopened;
        ASSERT_EQ(reopened.OpenReadOnly(path), LoanOpenStatus::Ok);
        EXPECT_EQ(Names(reopened), expected);
    }
}

// An event out of order (a file pieced together) is not applied, but its
// texts are still the borrower's, and forgetting erases them too.
TEST(LoanFileForget, ErasesTextsOfEventsThatAreNotApplied)
{
    TemporaryDirectory dir;
    const std::string path = dir.File(LoanFile::DefaultName);
    WriteBytes(path, LoanBytes::Header() + LoanBytes::Registered(5, 1, "Ján Zabudnutý") +
                         LoanBytes::Event(2, 3, {1}, LoanBytes::Personal{"Ján Skrytý", "", ""}));
    LoanDesk desk;
    ASSERT_EQ(desk.Open(path), LoanOpenStatus::Ok);
    EXPECT_EQ(desk.FindBorrower(1)->personal.name, "Ján Zabudnutý");
    ASSERT_TRUE(desk.Forget(1).Ok());
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.find("Zabudnut"), std::string::npos);
    EXPECT_EQ(bytes.find("Skryt"), std::string::npos);
}

} // namespace
