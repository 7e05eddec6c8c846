// SPDX-License-Identifier: GPL-3.0-or-later
// The store's answer to every way a write can fail, shown with faults
// injected into the file system calls (InjectedFaults): a failed or short
// append leaves the file exactly as it was and the next one lands where it
// would have, and a new file whose header cannot be made durable is refused.

#include "CatalogueFile.h"
#include "InjectedFaults.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using knihy::catalogue::AppendStatus;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::test::BookFields;
using knihy::test::InjectedFaults;
using knihy::test::Offsets;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;
using Call = knihy::test::InjectedFaults::Call;

namespace {

const BookFields First = {"Prva", "Kniha", "V", 1990, 100, 10.0F, 1, 4, "k", "a"};
const BookFields Added = {"Nova", "Kniha", "Pub", 2024, 300, 12.0F, 2, 12, "kluc", "anotacia"};

struct AppendFault
{
    const char* name;
    std::function<void()> inject;
    AppendStatus status;
    bool tornTail = false; // the file ends in a record cut short
};

void PrintTo(const AppendFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailedAppend : public testing::TestWithParam<AppendFault>
{
protected:
    void TearDown() override { InjectedFaults::Clear(); }
};

TEST_P(FailedAppend, LeavesTheFileAsItWasAndTheNextAppendLandsInItsPlace)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    std::string bytes = "KNIHY" + knihy::test::EncodeRecord(First);
    if (GetParam().tornTail)
        bytes += knihy::test::EncodeRecord(Added).substr(0, 11);
    WriteBytes(path, bytes);

    std::uint32_t landed = 0;
    {
        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok);
        Kniha book;
        knihy::test::Fill(book, Added);
        GetParam().inject();
        EXPECT_EQ(file.AppendRecord(book).status, GetParam().status);
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        EXPECT_EQ(ReadBytes(path), bytes);

        const auto retried = file.AppendRecord(book);
        ASSERT_TRUE(retried.Ok());
        landed = retried.offset;
    }
    CatalogueFile restarted;
    ASSERT_EQ(restarted.Open(path), OpenStatus::Ok);
    EXPECT_EQ(Offsets(restarted), (std::vector<std::uint32_t>{5, landed}));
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
                        InjectedFaults::ShortWrite(10);
                        InjectedFaults::Fail(Call::Pwrite, ENOSPC);
                    },
                    AppendStatus::WriteFailed},
        AppendFault{"ShortWriteThenNothingWritten",
                    [] {
                        InjectedFaults::ShortWrite(7);
                        InjectedFaults::ShortWrite(0);
                    },
                    AppendStatus::WriteFailed},
        AppendFault{"ShortWriteOverATornTail",
                    [] {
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
    InjectedFaults::Fail(Call::Ftruncate, EIO);
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::SyncFailed);
    const std::string after = ReadBytes(path);
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::FileChanged);
    EXPECT_EQ(ReadBytes(path), after);
    InjectedFaults::Clear();
}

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
        GetParam().inject();
        EXPECT_EQ(file.Open(path), GetParam().status);
        EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
        EXPECT_EQ(ReadBytes(path), GetParam().status == OpenStatus::Ok ? "KNIHY" : "");
    }
    CatalogueFile again;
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

} // namespace
