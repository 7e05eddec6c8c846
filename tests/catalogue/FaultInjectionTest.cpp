// SPDX-License-Identifier: GPL-3.0-or-later
// The store's answer to every way a write can fail, shown with faults
// injected into the file system calls (InjectedFaults): a failed or short
// append leaves the file exactly as it was and the next one lands where it
// would have, a failed status write leaves the byte as it was (or says
// which one the file holds), a new file whose header cannot be made
// durable is refused, and a file that may be read but not written is opened
// for reading only.

#include "CatalogueFile.h"
#include "InjectedFaults.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using knihy::catalogue::AppendStatus;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RecordStatus;
using knihy::catalogue::StatusWriteStatus;
using knihy::platform::WriteRefusal;
using knihy::test::BookFields;
using knihy::test::InjectedFaults;
using knihy::test::Offsets;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;
using Call = knihy::test::InjectedFaults::Call;

namespace {

// Its record takes 36 bytes: a 4-byte length word, 20 fixed bytes and 12 letters of text. Behind
// the 5-byte header it fills offsets 5 to 40, so whatever follows it in these tests starts at 41.
const BookFields First = {"Prva", "Kniha", "V", 1990, 100, 10.0F, 1, 4, "k", "a"};
// Its record takes 48 bytes: 4 for the length word, 20 fixed ones and 24 letters.
const BookFields Added = {"Nova", "Kniha", "Pub", 2024, 300, 12.0F, 2, 12, "kluc", "anotacia"};

struct AppendFault
{
    const char* name;
    // Queues the faults only when the test calls it. Queued while the table of cases is being
    // built, they would hit whichever test touched a file first.
    std::function<void()> inject;
    AppendStatus status;
    bool tornTail = false; // the file ends in a record cut short
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type it prints. A failing case then shows its name instead of the raw bytes of the
// struct.
void PrintTo(const AppendFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailedAppend : public testing::TestWithParam<AppendFault>
{
protected:
    // The faults are state shared by the whole process. A test that stops at a failed assertion
    // may leave some queued, and without this they would strike the next test.
    void TearDown() override { InjectedFaults::Clear(); }
};

TEST_P(FailedAppend, LeavesTheFileAsItWasAndTheNextAppendLandsInItsPlace)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    std::string bytes = "KNIHY" + knihy::test::EncodeRecord(First);
    // Eleven of the 48 bytes: the length word, the status byte, "Nova" with its zero byte, and the
    // "K" of the next text. The length word is whole, so the store can tell that 37 bytes are
    // missing.
    if (GetParam().tornTail)
        bytes += knihy::test::EncodeRecord(Added).substr(0, 11);
    WriteBytes(path, bytes);

    std::uint32_t landed = 0;
    {
        // The scope closes this file before the restart below: a second CatalogueFile on the same
        // path is refused while the first one is open.
        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        Kniha book;
        knihy::test::Fill(book, Added);
        // Queued only after Open, so that no call made while opening can use up a fault meant for
        // the append.
        GetParam().inject();
        EXPECT_EQ(file.AppendRecord(book).status, GetParam().status);
        // In a case with two faults the first may be enough to give the expected status. Only an
        // empty queue shows that the store also came to the second one.
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        EXPECT_EQ(ReadBytes(path), bytes);

        // The same object tries again, without being opened anew: after a failure the store must
        // still know where its file ends. The queue is empty by now, so every call goes through.
        const auto retried = file.AppendRecord(book);
        ASSERT_TRUE(retried.Ok());
        landed = retried.offset;
    }
    CatalogueFile restarted;
    ASSERT_EQ(restarted.Open(path), OpenStatus::Ok);
    // With a whole last record the book lands at 41. With the torn one at 41, which is first
    // completed to its 48 bytes, it lands at 89. The completed record must not be listed, so the
    // list holds two offsets in either case.
    EXPECT_EQ(Offsets(restarted), (std::vector<std::uint32_t>{5, landed}));
    // Even a torn tail is only added to: the 11 bytes it had stay as they were when the retry
    // completes it.
    EXPECT_EQ(ReadBytes(path).substr(0, bytes.size()), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedAppend,
    testing::Values(
        AppendFault{"WriteFailsWithAnIoError", [] { InjectedFaults::Fail(Call::Pwrite, EIO); },
                    AppendStatus::WriteFailed},
        AppendFault{"WriteFindsTheDiskFull", [] { InjectedFaults::Fail(Call::Pwrite, ENOSPC); },
                    AppendStatus::WriteFailed},
        AppendFault{"WriteTooLargeForTheFile", [] { InjectedFaults::Fail(Call::Pwrite, EFBIG); },
                    AppendStatus::WriteFailed},
        AppendFault{"ShortWriteThenTheDiskFull",
                    [] {
                        // 10 of the record's 48 bytes reach the file before the next write fails,
                        // so there is something to take back.
                        InjectedFaults::ShortWrite(10);
                        InjectedFaults::Fail(Call::Pwrite, ENOSPC);
                    },
                    AppendStatus::WriteFailed},
        AppendFault{"ShortWriteThenNothingWritten",
                    [] {
                        InjectedFaults::ShortWrite(7);
                        // A write that reports no error and no progress has to count as a failure,
                        // since repeating it could go on for ever.
                        InjectedFaults::ShortWrite(0);
                    },
                    AppendStatus::WriteFailed},
        AppendFault{"ShortWriteOverATornTail",
                    [] {
                        // 30 bytes are fewer than the 37 the torn record lacks, so the write stops
                        // while that record is still being completed. The file must go back to its
                        // torn length of 52 bytes, not to the end of the last whole record.
                        InjectedFaults::ShortWrite(30);
                        InjectedFaults::Fail(Call::Pwrite, EIO);
                    },
                    AppendStatus::WriteFailed, true},
        AppendFault{"SyncFailsWithAnIoError", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                    AppendStatus::SyncFailed},
        AppendFault{"SyncFindsTheDiskFull", [] { InjectedFaults::Fail(Call::Fdatasync, ENOSPC); },
                    AppendStatus::SyncFailed},
        AppendFault{"SyncFailsOverATornTail", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                    AppendStatus::SyncFailed, true}));

// When even the cut back fails, the bytes of the failed append stay in the
// file. The store then no longer knows the file as it left it and refuses
// further books, instead of writing them after bytes it did not mean to keep.
TEST(FailedAppend, ThatCannotBeCutBackRefusesFurtherBooks)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First});
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Kniha book;
    knihy::test::Fill(book, Added);
    InjectedFaults::Fail(Call::Fdatasync, EIO);
    // The sync fails after the bytes were written, and this makes the cut that would remove them
    // fail as well.
    InjectedFaults::Fail(Call::Ftruncate, EIO);
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::SyncFailed);
    const std::string after = ReadBytes(path);
    // No fault is left for this append: the refusal comes from the store itself, which finds the
    // file other than it expects.
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::FileChanged);
    EXPECT_EQ(ReadBytes(path), after);
    // A plain TEST does not run the fixture's TearDown, although the suite has the same name, so
    // the faults are cleared here.
    InjectedFaults::Clear();
}

struct StatusFault
{
    const char* name;
    std::function<void()> inject;
    // What the caller is told about the first failure. It stays the same when putting the old byte
    // back fails too; that shows only in the status the file holds.
    StatusWriteStatus status;
    // The status byte the file holds afterwards: the old one, unless putting
    // it back failed too.
    RecordStatus held = RecordStatus::Live;
};

void PrintTo(const StatusFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailedStatusWrite : public testing::TestWithParam<StatusFault>
{
protected:
    void TearDown() override { InjectedFaults::Clear(); }
};

TEST_P(FailedStatusWrite, LeavesTheFileAsItWasOrSaysWhatItHolds)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    // The offsets are 5 and 41. The status is written to the second record, so a byte put in the
    // wrong place would show in the first one or in the texts.
    const auto offsets = knihy::test::WriteCatalogue(path, {First, Added});
    const std::string before = ReadBytes(path);
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Kniha book;
    knihy::test::Fill(book, Added);

    GetParam().inject();
    // The two statuses are the one the record is expected to have now and the one it is to get.
    const auto result =
        file.WriteStatus(offsets[1], book, RecordStatus::Live, RecordStatus::Deleted);
    EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
    EXPECT_EQ(result.status, GetParam().status);
    // The result must name the status that is really in the file, because the caller needs it as
    // the expected status when asking again.
    EXPECT_TRUE(result.Holds(GetParam().held));
    std::string expected = before;
    // The status byte comes right after the 4-byte length word, here at 41 + 4 = 45. It is the one
    // byte of the file that may differ.
    expected[offsets[1] + 4] = static_cast<char>(GetParam().held);
    EXPECT_EQ(ReadBytes(path), expected);

    // Asked again, with the status the file holds, the write goes through.
    const auto retried = file.WriteStatus(offsets[1], book, GetParam().held, RecordStatus::Deleted);
    // Where the file already holds Deleted, this asks for a change from Deleted to Deleted, which
    // must succeed as well.
    ASSERT_TRUE(retried.Ok());
    expected[offsets[1] + 4] = static_cast<char>(RecordStatus::Deleted);
    EXPECT_EQ(ReadBytes(path), expected);
    // A deleted record keeps its bytes in the file but is no longer listed.
    EXPECT_EQ(Offsets(file), (std::vector<std::uint32_t>{offsets[0]}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedStatusWrite,
    testing::Values(
        StatusFault{"WriteFailsWithAnIoError", [] { InjectedFaults::Fail(Call::Pwrite, EIO); },
                    StatusWriteStatus::WriteFailed},
        StatusFault{"WriteFindsTheDiskFull", [] { InjectedFaults::Fail(Call::Pwrite, ENOSPC); },
                    StatusWriteStatus::WriteFailed},
        StatusFault{"NothingWritten", [] { InjectedFaults::ShortWrite(0); },
                    StatusWriteStatus::WriteFailed},
        StatusFault{"WriteAndPutBackFail",
                    [] {
                        // Two faults on the same call show that the store tries to put the old
                        // byte back even after a write that failed. Neither write changes
                        // anything, so the file still holds Live.
                        InjectedFaults::Fail(Call::Pwrite, EIO);
                        InjectedFaults::Fail(Call::Pwrite, EIO);
                    },
                    StatusWriteStatus::WriteFailed},
        StatusFault{"SyncFailsWithAnIoError", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                    StatusWriteStatus::SyncFailed},
        StatusFault{"SyncFailsAndSoDoesTheSyncOfThePutBack",
                    [] {
                        // The first sync follows the new byte, the second one the old byte put
                        // back. The old byte has been written by then, so the file reads as Live
                        // although that sync failed.
                        InjectedFaults::Fail(Call::Fdatasync, EIO);
                        InjectedFaults::Fail(Call::Fdatasync, EIO);
                    },
                    StatusWriteStatus::SyncFailed},
        // The new byte is written but not durable, and the old one cannot be
        // put back: the file holds the new one, and the caller is told so.
        StatusFault{"SyncFailsAndThePutBackCannotBeWritten",
                    [] {
                        // The status is a single byte, so this write goes through whole. It is
                        // queued only to take the first place, so that the failure after it meets
                        // the write that puts the old byte back.
                        InjectedFaults::ShortWrite(1);
                        InjectedFaults::Fail(Call::Pwrite, EIO);
                        // Each system call has its own queue: this sync comes between the two
                        // writes above although it is queued after them.
                        InjectedFaults::Fail(Call::Fdatasync, EIO);
                    },
                    StatusWriteStatus::SyncFailed, RecordStatus::Deleted}));

// A batch of books large enough to go out in several writes fails in the
// middle, at its write or at its one sync: the file keeps every byte it had
// and no offset is handed out; the same batch then lands whole.
struct BatchFault
{
    const char* name;
    std::function<void()> inject;
    AppendStatus status;
};

void PrintTo(const BatchFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailedBatch : public testing::TestWithParam<BatchFault>
{
protected:
    void TearDown() override { InjectedFaults::Clear(); }
};

TEST_P(FailedBatch, LeavesTheFileAsItWas)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First});
    const std::string bytes = ReadBytes(path);
    // About 3 MB: three full chunks and a last one.
    constexpr std::size_t Count = 12000;
    // The index at the end of the annotation makes every book differ from the others. A record
    // takes 241 to 245 bytes, about 2.9 MB for the whole batch.
    const auto fill = [](std::size_t i, Kniha& book) {
        knihy::test::Fill(book, Added);
        book.SetAnotacia(std::string(200, 'a') + std::to_string(i));
    };
    // The 7 stands for offsets the caller already had. A failed batch must leave the list alone,
    // and one that succeeds adds its offsets behind it.
    std::vector<std::uint32_t> offsets = {7};
    {
        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        GetParam().inject();
        EXPECT_EQ(file.AppendRecords(Count, fill, offsets).status, GetParam().status);
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(offsets, std::vector<std::uint32_t>{7});

        ASSERT_TRUE(file.AppendRecords(Count, fill, offsets).Ok());
        ASSERT_EQ(offsets.size(), Count + 1);
    }
    CatalogueFile restarted;
    ASSERT_EQ(restarted.Open(path), OpenStatus::Ok);
    std::vector<std::uint32_t> expected = {5};
    // Skips the 7, which is no offset of this file.
    expected.insert(expected.end(), offsets.begin() + 1, offsets.end());
    EXPECT_EQ(Offsets(restarted), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedBatch,
    testing::Values(BatchFault{"FirstWriteFails",
                               [] { InjectedFaults::Fail(Call::Pwrite, ENOSPC); },
                               AppendStatus::WriteFailed},
                    BatchFault{"ThirdWriteFails",
                               [] {
                                   // A limit of 1 GiB is far above the size of the batch, so the
                                   // write is not shortened. It only takes a place in the queue,
                                   // which moves the failure to the third write.
                                   InjectedFaults::ShortWrite(std::size_t{1} << 30);
                                   InjectedFaults::ShortWrite(std::size_t{1} << 30);
                                   InjectedFaults::Fail(Call::Pwrite, ENOSPC);
                               },
                               AppendStatus::WriteFailed},
                    BatchFault{"SecondWriteStopsShort",
                               [] {
                                   InjectedFaults::ShortWrite(std::size_t{1} << 30);
                                   // Part of this write reaches the file and the next one makes no
                                   // progress, so the store has to take back a whole write and a
                                   // piece of another.
                                   InjectedFaults::ShortWrite(1000);
                                   InjectedFaults::ShortWrite(0);
                               },
                               AppendStatus::WriteFailed},
                    BatchFault{"SyncFails", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                               AppendStatus::SyncFailed}));

// A book that does not fit a record stops the whole batch before it is
// written, however many books before it did fit.
TEST(FailedBatch, WithABookTooLargeWritesNothing)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First});
    const std::string bytes = ReadBytes(path);
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    std::vector<std::uint32_t> offsets;
    std::size_t failed = 0;
    const auto fill = [](std::size_t i, Kniha& book) {
        knihy::test::Fill(book, Added);
        // Book 9000 needs a payload of 20 + 16 + 600 = 636 bytes, more than a record may hold,
        // while the others need 136. The 9000 books before it come to about 1.26 MB, so a store
        // that wrote as it went would have changed the file.
        book.SetAnotacia(std::string(i == 9000 ? 600 : 100, 'a'));
    };
    EXPECT_EQ(file.AppendRecords(10000, fill, offsets, {}, &failed).status, AppendStatus::TooLarge);
    // The caller learns which book was too large by its index in the batch, counted from 0.
    EXPECT_EQ(failed, 9000U);
    EXPECT_TRUE(offsets.empty());
    EXPECT_EQ(ReadBytes(path), bytes);
}

// Each step of a batch, and of a single append after a batch that was cut
// short (whose span the append writes first), fails in turn: the file keeps
// every byte it had, the interrupted batch stays hidden, and the same books
// then land whole.
struct StepFault
{
    const char* name;
    std::function<void()> inject;
    AppendStatus status;
    bool single = false; // AppendRecord instead of AppendRecords
};

void PrintTo(const StepFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailedStep : public testing::TestWithParam<StepFault>
{
protected:
    void TearDown() override { InjectedFaults::Clear(); }
};

TEST_P(FailedStep, LeavesTheFileAsItWas)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    // The record behind the marker is whole, yet it belongs to a batch that was never committed,
    // so it must not be listed. A list of 5 alone shows that it stays hidden.
    const std::string bytes = "KNIHY" + knihy::test::EncodeRecord(First) +
                              knihy::test::EncodeMarker(3, 0) + knihy::test::EncodeRecord(Added);
    WriteBytes(path, bytes);
    const auto fill = [](std::size_t i, Kniha& book) {
        knihy::test::Fill(book, Added);
        book.SetAnotacia(std::to_string(i));
    };
    // Gives both kinds of append the same form: a status, and offsets added only on success. The
    // test below can then treat one book and a batch of three alike.
    const auto append = [&](CatalogueFile& file, std::vector<std::uint32_t>& offsets) {
        if (!GetParam().single)
            return file.AppendRecords(3, fill, offsets).status;
        Kniha book;
        fill(0, book);
        const auto added = file.AppendRecord(book);
        if (added.Ok())
            offsets.push_back(added.offset);
        return added.status;
    };
    std::vector<std::uint32_t> offsets;
    {
        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        GetParam().inject();
        EXPECT_EQ(append(file, offsets), GetParam().status);
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_TRUE(offsets.empty());
        // Asked of the same object, so what it keeps in memory must also be back to the state
        // before the append.
        EXPECT_EQ(Offsets(file), std::vector<std::uint32_t>{5});

        ASSERT_EQ(append(file, offsets), AppendStatus::Ok);
    }
    CatalogueFile restarted;
    ASSERT_EQ(restarted.Open(path), OpenStatus::Ok);
    std::vector<std::uint32_t> expected = {5};
    // Three offsets for a batch, one for a single append. The record of the interrupted batch
    // stays out even though books now follow it, since its span has been written.
    expected.insert(expected.end(), offsets.begin(), offsets.end());
    EXPECT_EQ(Offsets(restarted), expected);
}

// The calls of a batch after one cut short: the span of the old one
// (pwrite), the new marker (pwrite, fdatasync), the books (pwrite), the new
// span (pwrite, fdatasync), the commit (pwrite, fdatasync).
void PassWrites(int count)
{
    for (int i = 0; i < count; ++i)
        InjectedFaults::Pass(Call::Pwrite);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedStep,
    testing::Values(
        StepFault{"ClosingTheOldBatchFails", [] { InjectedFaults::Fail(Call::Pwrite, EIO); },
                  AppendStatus::WriteFailed},
        StepFault{"MarkerWriteFails",
                  [] {
                      // The first write closes the old batch, so the second one is the marker's.
                      PassWrites(1);
                      InjectedFaults::Fail(Call::Pwrite, ENOSPC);
                  },
                  AppendStatus::WriteFailed},
        StepFault{"MarkerSyncFails", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                  AppendStatus::SyncFailed},
        StepFault{"BooksWriteFails",
                  [] {
                      // Lets the old span and the new marker through; the three small books then
                      // go out in the third write.
                      PassWrites(2);
                      InjectedFaults::Fail(Call::Pwrite, ENOSPC);
                  },
                  AppendStatus::WriteFailed},
        StepFault{"SpanWriteFails",
                  [] {
                      PassWrites(3);
                      InjectedFaults::Fail(Call::Pwrite, EIO);
                  },
                  AppendStatus::WriteFailed},
        StepFault{"SpanSyncFails",
                  [] {
                      // The first sync belongs to the marker, the second one to the span. The
                      // writes need no places here, as they are counted apart from the syncs.
                      InjectedFaults::Pass(Call::Fdatasync);
                      InjectedFaults::Fail(Call::Fdatasync, EIO);
                  },
                  AppendStatus::SyncFailed},
        StepFault{"CommitWriteFails",
                  [] {
                      // Four writes pass, and the fifth is the commit. The books and their span
                      // are in the file by then, and all of it has to be taken back.
                      PassWrites(4);
                      InjectedFaults::Fail(Call::Pwrite, EIO);
                  },
                  AppendStatus::WriteFailed},
        StepFault{"CommitSyncFails",
                  [] {
                      // The syncs of the marker and of the span pass, and the third one, after the
                      // commit, fails.
                      InjectedFaults::Pass(Call::Fdatasync);
                      InjectedFaults::Pass(Call::Fdatasync);
                      InjectedFaults::Fail(Call::Fdatasync, EIO);
                  },
                  AppendStatus::SyncFailed},
        StepFault{"SingleAppendClosingTheBatchFails",
                  [] { InjectedFaults::Fail(Call::Pwrite, EIO); }, AppendStatus::WriteFailed, true},
        StepFault{"SingleAppendWriteFails",
                  [] {
                      // A single append has no marker: its first write closes the old batch and
                      // its second one is the book.
                      PassWrites(1);
                      InjectedFaults::Fail(Call::Pwrite, ENOSPC);
                  },
                  AppendStatus::WriteFailed, true},
        StepFault{"SingleAppendSyncFails", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                  AppendStatus::SyncFailed, true}));

struct OpenFault
{
    const char* name;
    std::function<void()> inject;
    OpenStatus status;
};

void PrintTo(const OpenFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class NewFile : public testing::TestWithParam<OpenFault>
{
protected:
    void TearDown() override { InjectedFaults::Clear(); }
};

// A new file whose header is not durable, or whose directory entry is not,
// is refused and left empty: a later start creates it again.
TEST_P(NewFile, WhoseHeaderCannotBeMadeDurableIsRefused)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    {
        CatalogueFile file;
        // Queued before Open, unlike in the append tests, because here Open itself makes the calls
        // that are to fail.
        GetParam().inject();
        EXPECT_EQ(file.Open(path), GetParam().status);
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        // Nothing of the header may stay behind, not even the three bytes of a short write: a file
        // holding "KNI" would be neither empty nor a catalogue.
        EXPECT_EQ(ReadBytes(path), GetParam().status == OpenStatus::Ok ? "KNIHY" : "");
    }
    CatalogueFile again;
    // The empty file left by the refusal must be taken as a new one and given its header. The
    // scope above has closed it by now.
    ASSERT_EQ(again.Open(path), OpenStatus::Ok);
    EXPECT_EQ(ReadBytes(path), "KNIHY");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NewFile,
    testing::Values(OpenFault{"HeaderWriteFails", [] { InjectedFaults::Fail(Call::Pwrite, EIO); },
                              OpenStatus::OpenFailed},
                    OpenFault{"HeaderWriteFindsTheDiskFull",
                              [] { InjectedFaults::Fail(Call::Pwrite, ENOSPC); },
                              OpenStatus::OpenFailed},
                    OpenFault{"HeaderWrittenShort",
                              [] {
                                  // Three of the five header bytes are written, then the next
                                  // write makes no progress.
                                  InjectedFaults::ShortWrite(3);
                                  InjectedFaults::ShortWrite(0);
                              },
                              OpenStatus::OpenFailed},
                    OpenFault{"HeaderSyncFails", [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                              OpenStatus::OpenFailed},
                    OpenFault{"DirectorySyncFails", [] { InjectedFaults::Fail(Call::Fsync, EIO); },
                              OpenStatus::OpenFailed},
                    OpenFault{"DirectoryCannotBeSynced",
                              [] { InjectedFaults::Fail(Call::Fsync, EINVAL); }, OpenStatus::Ok}));

TEST(UnwritableFile, IsReadForReadingOnlyAndSaysWhy)
{
    struct Case
    {
        const char* name;
        int error; // of every open for writing
        bool exists;
        OpenStatus status;
        WriteRefusal refusal;
    };
    // Reading only is the answer when the file exists and the error says that writing is not
    // permitted. With no file there is nothing to read, and an error such as EIO says nothing
    // about permission, so both end in OpenFailed without a refusal.
    const Case cases[] = {
        {"a file the user may only read", EACCES, true, OpenStatus::ReadOnly,
         WriteRefusal::ReadOnlyFile},
        {"a file no one may change", EPERM, true, OpenStatus::ReadOnly, WriteRefusal::ReadOnlyFile},
        {"a file on a CD", EROFS, true, OpenStatus::ReadOnly, WriteRefusal::ReadOnlyMedium},
        {"no catalogue in a folder the user may not write", EACCES, false, OpenStatus::OpenFailed,
         WriteRefusal::None},
        {"no catalogue on a CD", EROFS, false, OpenStatus::OpenFailed, WriteRefusal::None},
        {"another failure", EIO, true, OpenStatus::OpenFailed, WriteRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        const std::string path = dir.File("Knihy.dtb");
        std::vector<std::uint32_t> offsets;
        if (c.exists)
            offsets = knihy::test::WriteCatalogue(path, {First});
        const std::string before = c.exists ? ReadBytes(path) : "";
        // Set after the catalogue has been written, which needs the same path open for writing.
        InjectedFaults::RefuseWrites(path, c.error);

        CatalogueFile file;
        EXPECT_EQ(file.Open(path), c.status);
        EXPECT_EQ(file.Refusal(), c.refusal);
        if (c.status == OpenStatus::ReadOnly) {
            EXPECT_EQ(Offsets(file), offsets);
            Kniha book;
            EXPECT_EQ(file.ReadRecord(book, offsets[0]), offsets[0]);
            EXPECT_EQ(book.GetAutor(), "Prva");
            EXPECT_EQ(file.Path(), path);
            Kniha added;
            knihy::test::Fill(added, Added);
            EXPECT_FALSE(file.AppendRecord(added).Ok());
        }
        // Ends the refusal before the next case, as a plain TEST has no TearDown to do it.
        InjectedFaults::Clear();
        if (c.exists)
            EXPECT_EQ(ReadBytes(path), before);
        else
            EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(UnwritableFile, IsNotTakenForOneAnotherCopyHolds)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First});
    // Stays open to the end of the test, so the second Open meets a file in use.
    CatalogueFile program;
    ASSERT_EQ(program.Open(path), OpenStatus::Ok);
    EXPECT_EQ(program.Refusal(), WriteRefusal::None);
    CatalogueFile secondCopy;
    // The file is there and may be written, but it is in use. Open must fail outright here, not
    // fall back to reading only, and it must not blame the file or its medium.
    EXPECT_EQ(secondCopy.Open(path), OpenStatus::OpenFailed);
    EXPECT_EQ(secondCopy.Refusal(), WriteRefusal::None);
}

} // namespace
