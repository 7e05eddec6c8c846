// SPDX-License-Identifier: GPL-3.0-or-later
// An import is all or nothing: a write or the sync failing in the middle of
// a long import leaves the catalogue byte for byte as it was, and the books
// it had stay listed; the same import then succeeds whole.

#include "BookShelf.h"
#include "Importer.h"
#include "InjectedFaults.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

using knihy::catalogue::AppendStatus;
using knihy::exchange::Importer;
using knihy::exchange::ImportFormat;
using knihy::test::InjectedFaults;
using Call = knihy::test::InjectedFaults::Call;

namespace {

struct Fault
{
    const char* name;
    // Queues the faults. It is called just before the commit, because loading the catalogue and
    // reading the input must not run into them.
    std::function<void()> inject;
    AppendStatus status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Fault.
// Failures then show the name instead of the raw bytes.
void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailedImport : public testing::TestWithParam<Fault>
{
protected:
    // Runs even when an ASSERT ends the test early, so a fault left in the queue cannot hit the
    // next test.
    void TearDown() override { InjectedFaults::Clear(); }
};

TEST_P(FailedImport, LeavesTheCatalogueAsItWas)
{
    knihy::test::TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {{"Stored", "Book", "P", 1, 2, 3.0F, 1, 4, "k", "a"}});
    const std::string before = knihy::test::ReadBytes(path);
    // About 2.5 MB of records: several writes.
    std::string csv = "Autor,Názov,Anotácia\r\n";
    for (int i = 0; i < 10000; ++i)
        csv += "Author " + std::to_string(i) + ",Title," + std::string(240, 'x') + "\r\n";
    const std::string input = dir.File("in.csv");
    knihy::test::WriteBytes(input, csv);

    knihy::index::BookShelf catalogue;
    ASSERT_EQ(catalogue.Load(path), knihy::catalogue::OpenStatus::Ok);
    const auto preview = Importer::Preview(input, ImportFormat::Csv, catalogue, false);
    ASSERT_EQ(preview.books.size(), 10000U);
    // The preview is complete by now, so the faults fall on the commit alone.
    GetParam().inject();
    EXPECT_EQ(Importer::Commit(preview, catalogue).status, GetParam().status);
    // Shows that the commit got as far as the failing call, and that nothing is left in the queue
    // to upset the second commit.
    EXPECT_EQ(InjectedFaults::Pending(), 0U) << "a fault was not reached";
    EXPECT_EQ(knihy::test::ReadBytes(path), before);
    EXPECT_EQ(catalogue.Count(), 1);

    // The same preview is committed again, so a failed commit must leave it usable. The one stored
    // book and the 10000 new ones make 10001, with none left over from the first try.
    ASSERT_TRUE(Importer::Commit(preview, catalogue).Ok());
    EXPECT_EQ(catalogue.Count(), 10001);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedImport,
                         testing::Values(Fault{"SecondWriteFindsTheDiskFull",
                                               [] {
                                                   // The limit of 1 GiB is far above the size of the
                                                   // whole import, so the first write is not cut short.
                                                   // It takes the first place in the queue, and the
                                                   // full disk meets the second write, when part of the
                                                   // books is already in the file.
                                                   InjectedFaults::ShortWrite(std::size_t{1} << 30);
                                                   InjectedFaults::Fail(Call::Pwrite, ENOSPC);
                                               },
                                               AppendStatus::WriteFailed},
                                         Fault{"SyncFails",
                                               [] { InjectedFaults::Fail(Call::Fdatasync, EIO); },
                                               AppendStatus::SyncFailed}));

} // namespace
