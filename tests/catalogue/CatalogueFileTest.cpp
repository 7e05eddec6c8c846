// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueFile.h"

#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using knihy::catalogue::AppendStatus;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::test::BookFields;
using knihy::test::Offsets;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

// Checks the catalogue file's on-disk format and its behaviour on bad or failing input, mostly by
// comparing raw bytes. The tests share a fixture that gives them a temporary directory, a path in
// it and a closed CatalogueFile, so a test opens the file itself, often after writing chosen bytes
// to the path. Books then go in through AppendRecord and come back through the listed offsets and
// ReadRecord, while ReadBytes shows what really reached the disk. The sample book below and its
// expected bytes are reused throughout, and the offsets 5 and 34 in many checks follow from them.
const BookFields WorkedExample = {"A", "B", "C", 2000, 100, 250.0F, 2, 7, "D", "E"};

// The length word 0x19 is 25: one status byte, six bytes for three one-letter texts with their
// terminators, twelve for the numbers, two codes and four bytes for the last two texts. With the
// 5-byte header and the 4-byte length word that makes 34, passed explicitly because the zeros
// inside would otherwise end the string. The literal is split after \x00 and \x07 because the A or
// D that follows would be read as another hex digit.
const std::string WorkedExampleBytes = std::string("KNIHY"
                                                   "\x19\x00\x00\x00"
                                                   "\x00"
                                                   "A\0B\0C\0"
                                                   "\xD0\x07\x00\x00"
                                                   "\x64\x00\x00\x00"
                                                   "\xFA\x00\x00\x00"
                                                   "\x02\x07"
                                                   "D\0E\0",
                                                   34);

// Prices are compared exactly, so this suits only books whose price is a whole number, since the
// file drops the fraction. The checks are non-fatal, so one run reports every field that differs.
void ExpectBook(const Kniha& book, const BookFields& f)
{
    EXPECT_EQ(book.GetAutor(), f.autor);
    EXPECT_EQ(book.GetNazov(), f.nazov);
    EXPECT_EQ(book.GetVydavatel(), f.vydavatel);
    EXPECT_EQ(book.GetRok(), f.rok);
    EXPECT_EQ(book.GetStrany(), f.strany);
    EXPECT_EQ(book.GetCena(), f.cena);
    EXPECT_EQ(book.GetOblast(), f.oblast);
    EXPECT_EQ(book.GetPodoblast(), f.podoblast);
    EXPECT_EQ(book.GetKluce(), f.kluce);
    EXPECT_EQ(book.GetAnotacia(), f.anotacia);
}

// GoogleTest builds a new fixture for each test, so no catalogue carries over. The member order
// matters: path is made from dir, and file, declared last, is destroyed before the directory
// object.
class CatalogueFileTest : public testing::Test
{
protected:
    // Needs file to be open on path already. Returns the bytes of the whole file, not just the new
    // record, so callers can compare the header and earlier records too.
    std::string Append(const BookFields& fields, std::uint32_t* offset = nullptr)
    {
        Kniha book;
        knihy::test::Fill(book, fields);
        const auto result = file.AppendRecord(book);
        EXPECT_TRUE(result.Ok());
        if (offset)
            *offset = result.offset;
        return ReadBytes(path);
    }

    TemporaryDirectory dir;
    std::string path = dir.File("Knihy.dtb");
    CatalogueFile file;
};

TEST_F(CatalogueFileTest, AMissingFileIsCreatedWithTheHeaderOnly)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_EQ(ReadBytes(path), "KNIHY");
    EXPECT_TRUE(Offsets(file).empty());
}

// Zero bytes count as a new catalogue, unlike a file of one to four bytes, which the header test
// below expects to be refused.
TEST_F(CatalogueFileTest, AnEmptyFileGetsTheHeader)
{
    WriteBytes(path, "");
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_EQ(ReadBytes(path), "KNIHY");
    EXPECT_TRUE(Offsets(file).empty());
}

TEST_F(CatalogueFileTest, AFileWithTheHeaderOnlyHoldsNoRecord)
{
    WriteBytes(path, "KNIHY");
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_TRUE(Offsets(file).empty());
    EXPECT_EQ(ReadBytes(path), "KNIHY");
}

// Covers wrong case, one wrong letter, a header shifted by one byte, headers cut short, zeros, and
// a good record behind a bad header. Reading the bytes back proves that a refused file is not
// given a new header, which would destroy a file that is not a catalogue.
TEST_F(CatalogueFileTest, AWrongOrShortHeaderIsRefusedAndTheFileLeftAlone)
{
    for (const std::string& bytes : std::vector<std::string>{
             "knihy", "KNIHX", "XKNIHY", "K", "KNIH", std::string("\0\0\0\0\0", 5),
             std::string("knihy") + WorkedExampleBytes.substr(5)}) {
        WriteBytes(path, bytes);
        CatalogueFile candidate;
        EXPECT_EQ(candidate.Open(path), OpenStatus::BadHeader) << bytes;
        EXPECT_FALSE(candidate.IsOpen());
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// Open creates a missing file but not a missing parent folder.
TEST_F(CatalogueFileTest, AFileThatCannotBeOpenedIsReported)
{
    EXPECT_EQ(file.Open(dir.File("missing-directory/Knihy.dtb")), OpenStatus::OpenFailed);
}

// Both objects live in one process, so a lock owned by the process as a whole would not be enough
// to refuse the second.
TEST_F(CatalogueFileTest, ASecondOpenerOfTheSameFileIsRefused)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    CatalogueFile second;
    EXPECT_EQ(second.Open(path), OpenStatus::OpenFailed);
}

TEST_F(CatalogueFileTest, TheWorkedExampleIsStoredByteForByte)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    std::uint32_t first = 0;
    EXPECT_EQ(Append(WorkedExample, &first), WorkedExampleBytes);
    EXPECT_EQ(first, 5U);

    // The second record starts right after the first: 5 + 4 + 25 = 34. An offset points at a
    // record's length word, not at its payload.
    std::uint32_t second = 0;
    Append({"F", "G", "H", 1, 2, 3, 0, 0, "", ""}, &second);
    EXPECT_EQ(second, 34U);
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{5, 34}));
}

TEST_F(CatalogueFileTest, ReadsBackWhatWasAppendedAcrossARestart)
{
    // Bytes above 0x7F and CR LF pairs must come back unchanged, so any re-encoding or newline
    // translation on the way would fail here.
    const BookFields slovak = {
        "\xBCudov\xEDt \x8At\xFAr", "N\xE1uka re\xE8i slovenskej", "Tatran", 1846, 312, 99.0F, 2, 8,
        "jazyk\r\nspisovn\xFD",     "Prv\xE1 riadok\r\nDruh\xFD"};
    {
        // The inner scope closes the writer before the fixture's file opens the same path; while
        // the writer held it, that open would be refused.
        CatalogueFile writer;
        ASSERT_EQ(writer.Open(path), OpenStatus::Ok);
        Kniha book;
        knihy::test::Fill(book, WorkedExample);
        ASSERT_TRUE(writer.AppendRecord(book).Ok());
        knihy::test::Fill(book, slovak);
        ASSERT_TRUE(writer.AppendRecord(book).Ok());
    }
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    const auto offsets = Offsets(file);
    ASSERT_EQ(offsets.size(), 2U);
    Kniha book;
    EXPECT_EQ(file.ReadRecord(book, offsets[0]), offsets[0]);
    ExpectBook(book, WorkedExample);
    EXPECT_EQ(file.ReadRecord(book, offsets[1]), offsets[1]);
    ExpectBook(book, slovak);
}

// Even without text the payload is 20 bytes (0x14): status 1, five terminators, three 4-byte
// numbers and two codes. The length word brings it to 24.
TEST_F(CatalogueFileTest, AnEmptyBookIsTwentyFourBytes)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_EQ(Append({}), std::string("KNIHY\x14\0\0\0", 9) + std::string(20, '\0'));
}

TEST_F(CatalogueFileTest, ThePriceIsStoredAsAWholeNumberTruncatedTowardZero)
{
    // The negative fraction tells truncation from rounding down: -12.9 must give -12 (F4 FF FF
    // FF), not -13.
    const struct
    {
        float price;
        std::string stored;
    } cases[] = {{-7.0F, "\xF9\xFF\xFF\xFF"},
                 {12.9F, std::string("\x0C\0\0\0", 4)},
                 {-12.9F, "\xF4\xFF\xFF\xFF"},
                 {0.0F, std::string(4, '\0')}};
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    for (const auto& c : cases) {
        BookFields fields;
        fields.cena = c.price;
        // Books pile up in one file, but with empty texts each record is 24 bytes, so the newest
        // starts at size - 24. For the first book the file has 29 bytes and the price is at 5 + 16
        // = 21.
        const std::string bytes = Append(fields);
        // The price follows the length word, status, three empty texts and two numbers.
        EXPECT_EQ(bytes.substr(bytes.size() - 24 + 4 + 1 + 3 + 8, 4), c.stored) << c.price;
    }
}

TEST_F(CatalogueFileTest, CodesOutOfRangeOnFileReadBackAsZero)
{
    // An invalid code reads as 0 without making the record unreadable, and a bad podoblast leaves
    // a good oblast alone, as 3 and 13 give 3 and 0. The byte 0xFF is -1 as a signed code and is
    // kept.
    const struct
    {
        int oblast, podoblast;
        int expectedOblast, expectedPodoblast;
    } cases[] = {{9, 3, 0, 0}, {3, 13, 3, 0}, {0xFF, 12, -1, 12}, {1, 4, 1, 4}};
    for (const auto& c : cases) {
        BookFields fields;
        fields.oblast = static_cast<std::int8_t>(c.oblast);
        fields.podoblast = static_cast<std::int8_t>(c.podoblast);
        const auto offsets = knihy::test::WriteCatalogue(path, {fields});
        CatalogueFile reader;
        ASSERT_EQ(reader.Open(path), OpenStatus::Ok);
        Kniha book;
        ASSERT_EQ(reader.ReadRecord(book, offsets[0]), offsets[0]);
        EXPECT_EQ(book.GetOblast(), c.expectedOblast);
        EXPECT_EQ(book.GetPodoblast(), c.expectedPodoblast);
    }
}

TEST_F(CatalogueFileTest, ARecordWithANonZeroStatusIsNeitherListedNorDecoded)
{
    const std::string bytes =
        "KNIHY" + knihy::test::EncodeRecord(WorkedExample) +
        knihy::test::EncodeRecord({"X", "Y", "Z", 1, 1, 1, 1, 4, "K", "T"}, 1);
    WriteBytes(path, bytes);
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{5}));
    Kniha book;
    ASSERT_EQ(file.ReadRecord(book, 5), 5U);
    // ReadRecord returns the offset on success and 0 on failure; 0 lies inside the header, so it
    // can't be a record's offset. The check after it shows that the refused read left the earlier
    // book in place.
    EXPECT_EQ(file.ReadRecord(book, 34), 0U);
    ExpectBook(book, WorkedExample);
}

TEST_F(CatalogueFileTest, ALengthWordPastTheEndEndsTheScanWithoutAListing)
{
    // The word at offset 34 claims 400 bytes but only 10 follow. The file must still open and list
    // the book before it.
    std::string bytes = WorkedExampleBytes + knihy::test::LE32(400) + std::string(10, '\0');
    WriteBytes(path, bytes);
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{5}));
}

// Repeated and failed reads count too: offset 5 twice and 999, past the end of the 34-byte file,
// make three.
TEST_F(CatalogueFileTest, CountsTheRecordsItIsAskedFor)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Append(WorkedExample);
    Kniha book;
    file.ReadRecord(book, 5);
    file.ReadRecord(book, 5);
    file.ReadRecord(book, 999);
    EXPECT_EQ(file.ReadCount(), 3U);
}

TEST_F(CatalogueFileTest, BooksThatDoNotFitOneRecordAreRefused)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Kniha book;
    // 20 fixed bytes and 488 of text make the largest payload, 508 bytes.
    book.SetAnotacia(std::string(488, 'a'));
    const auto fits = file.AppendRecord(book);
    ASSERT_TRUE(fits.Ok());
    const std::string before = ReadBytes(path);
    EXPECT_EQ(before.size(), 5U + 512U);

    // The annotation is still set, so one more letter makes 509 bytes, just over the limit.
    // Neither refusal may change the file.
    book.SetAutor("b");
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::TooLarge);
    book.SetAutor(std::string(100000, 'b'));
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::TooLarge);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(CatalogueFileTest, TextsWithAZeroByteAreRefused)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Kniha book;
    // Texts end at a zero byte on file, so this one would read back as "a" and shift every field
    // after it. The explicit length 3 keeps the zero in the string.
    book.SetNazov(std::string("a\0b", 3));
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::InvalidText);
    EXPECT_EQ(ReadBytes(path), "KNIHY");
}

// A file-size limit (RLIMIT_FSIZE, SIGXFSZ, fork) stands in for a full disk:
// Linux only; Windows has no such limit to set.
#ifndef _WIN32
TEST_F(CatalogueFileTest, AnAppendThatCannotBeWrittenWholeLeavesTheFileAsItWas)
{
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Append(WorkedExample);
    const std::string before = ReadBytes(path);

    // A file size limit stands in for a full disk: the write stops part way.
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, the write past the limit returns an error
    // instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // The record needs 29 bytes and only 10 fit, so part of it can reach the disk and must be
    // taken back. Only the soft limit is lowered, which lets the test raise it again afterwards.
    limited.rlim_cur = before.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    Kniha book;
    knihy::test::Fill(book, WorkedExample);
    const auto result = file.AppendRecord(book);

    // Limit and handler are restored before the checks, so a failed check can't leave the rest of
    // the test process restricted.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.status, AppendStatus::WriteFailed);
    EXPECT_EQ(ReadBytes(path), before);

    // The next append, with room again, lands where the failed one would have.
    const auto retried = file.AppendRecord(book);
    ASSERT_TRUE(retried.Ok());
    EXPECT_EQ(retried.offset, before.size());
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{5, 34}));
}

// The program itself does not ignore SIGXFSZ the way the test above does: a
// write past the file-size limit must still fail instead of ending it.
TEST_F(CatalogueFileTest, AFileSizeLimitFailsTheAppendWithoutEndingTheProcess)
{
    knihy::test::WriteCatalogue(path, {WorkedExample});
    const std::string before = ReadBytes(path);
    // The limit and signal setting are made in a child, so they need no undoing and a fatal signal
    // would end only the child. The parent doesn't hold the catalogue open, which leaves the child
    // free to open it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A child inherits an ignored signal, so the default is set explicitly; otherwise the test
        // could pass without the catalogue code dealing with the signal. The child leaves through
        // _exit, which skips the fixture's destructors and GoogleTest's own ending, and its exit
        // code tells which step failed.
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limited = {};
        getrlimit(RLIMIT_FSIZE, &limited);
        limited.rlim_cur = before.size() + 10;
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
            ::_exit(2);
        CatalogueFile limitedFile;
        if (limitedFile.Open(path) != OpenStatus::Ok)
            ::_exit(3);
        Kniha book;
        knihy::test::Fill(book, WorkedExample);
        ::_exit(limitedFile.AppendRecord(book).status == AppendStatus::WriteFailed ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by signal is checked apart from the exit code, so a report shows whether the limit
    // killed the child or a step in it failed.
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(path), before);
}

#endif

TEST_F(CatalogueFileTest, AppendingToAClosedFileFails)
{
    // The fixture's file has not been opened here, so both calls must report failure through their
    // results: NotOpen from the append, 0 from the read.
    Kniha book;
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::NotOpen);
    EXPECT_EQ(file.ReadRecord(book, 5), 0U);
}

} // namespace
