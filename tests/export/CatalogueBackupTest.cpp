// SPDX-License-Identifier: GPL-3.0-or-later
// The backup the window makes of its open catalogue: the bytes the program
// knows, while it holds the file; an old backup kept when the copy fails.

#include "CatalogueBackup.h"

#include "Exporter.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::exporting::CatalogueBackup;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;

namespace {

const knihy::test::BookFields First = {"Prva", "Kniha", "V", 1990, 100, 10.0F, 1, 4, "k", "a"};
const knihy::test::BookFields Added = {"Nova", "Kniha", "P", 2024, 3, 12.0F, 2, 12, "kl", "an"};

TEST(CatalogueBackupTest, CopiesTheHeldCatalogueWithItsNewBooks)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First});
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    Kniha book;
    knihy::test::Fill(book, Added);
    ASSERT_TRUE(file.AppendRecord(book).Ok());

    const std::string target = dir.File(CatalogueBackup::DefaultName(2026, 3, 7));
    EXPECT_EQ(target, dir.File("Knihy-2026-03-07.dtb"));
    knihy::test::WriteBytes(target, "an old backup");
    std::uint64_t heard = 0;
    EXPECT_FALSE(CatalogueBackup::Write(file, target, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, file.Size());
        heard = done;
    }));
    EXPECT_EQ(heard, file.Size());
    EXPECT_EQ(ReadBytes(target), ReadBytes(path));
    // The copy is a catalogue another program can open and lock.
    CatalogueFile copy;
    ASSERT_EQ(copy.Open(target), OpenStatus::Ok);
    EXPECT_EQ(knihy::test::Offsets(copy).size(), 2U);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(CatalogueBackupTest, KeepsTheOldBackupWhenTheCopyFails)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no other program cut the open catalogue";
#endif
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First, Added});
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    const std::string target = dir.File("Knihy-zaloha.dtb");
    knihy::test::WriteBytes(target, "an old backup");
    // The catalogue cut under the program: the copy cannot be whole.
    std::filesystem::resize_file(path, 30);
    EXPECT_TRUE(CatalogueBackup::Write(file, target));
    EXPECT_EQ(ReadBytes(target), "an old backup");
    // Over the catalogue itself it writes nothing.
    EXPECT_TRUE(CatalogueBackup::Write(file, path));
    EXPECT_EQ(ReadBytes(path).size(), 30U);
    // Into a folder that does not exist it fails too.
    EXPECT_TRUE(CatalogueBackup::Write(file, dir.File("missing/Knihy.dtb")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

// The window's export is the command's, with a progress report.
TEST(ExporterProgressTest, HearsEveryBookWritten)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First, Added});
    knihy::exporting::ExportOptions options;
    options.catalogue = path;
    options.output = dir.File("knihy.csv");
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    const auto outcome = knihy::exporting::Exporter::Run(options, "1. 1. 2026", "2026-01-01",
                                                         [&](std::uint64_t d, std::uint64_t t) {
                                                             done = d;
                                                             total = t;
                                                         });
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    EXPECT_EQ(done, 2U);
    EXPECT_EQ(total, 2U);
    EXPECT_NE(ReadBytes(*options.output).find("Nova,Kniha"), std::string::npos);
}

} // namespace
