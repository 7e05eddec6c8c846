// SPDX-License-Identifier: GPL-3.0-or-later
// The backup the window makes of its open catalogue: the bytes the program
// knows, while it holds the file; an old backup kept when the copy fails.

#include "CatalogueBackup.h"

#include "OutputFile.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

using knihy::catalogue::CatalogueBackup;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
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

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Makes a file look as if it was last written an hour ago.
void MakeOld(const std::string& path)
{
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
}

// Backups killed half way left their temporary files beside the target; the
// next backup to that name deletes them, and only them.
TEST(CatalogueBackupTest, RemovesWhatKilledBackupsToItsNameLeft)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First, Added});
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    const std::string name = "Knihy-2026-12-17.dtb";
    const std::string target = dir.File(name);
    knihy::test::WriteBytes(target, "an old backup");

    const std::set<std::string> leftovers = {name + ".partial-a1B2c3", name + ".partial-ZZZZZZ",
                                             name + ".partial-000000"};
    // Names of other files, of other targets, or of the wrong shape.
    const std::set<std::string> others = {
        name + ".partial-a1B2c",        name + ".partial-a1B2c3d",
        name + ".partial-a1-2c3",       name + ".partial-a1B2c3~",
        "." + name + ".a1B2c3",         name + ".a1B2c3",
        "x" + name + ".partial-a1B2c3", "Knihy-2026-12-18.dtb.partial-a1B2c3",
        "Knihy.dtb.partial-a1B2c3",     "Knihy-2026-12-17.DTB.partial-a1B2c3"};
    for (const std::string& leftover : leftovers)
        knihy::test::WriteBytes(dir.File(leftover), "half a backup");
    for (const std::string& other : others)
        knihy::test::WriteBytes(dir.File(other), "keep");
    // A folder of the shape, and a backup that has just begun.
    std::filesystem::create_directory(dir.File(name + ".partial-folder"));
    const std::string young = name + ".partial-young1";
    knihy::test::WriteBytes(dir.File(young), "just begun");
    // Only the files nobody holds: Windows sets no times on the open
    // catalogue, nor on a folder.
    for (const std::set<std::string>* names : {&leftovers, &others})
        for (const std::string& old : *names)
            MakeOld(dir.File(old));

    // Another backup to the same name, still writing and quiet for a while.
    knihy::platform::OutputFile running;
    ASSERT_FALSE(running.Open(target));
    ASSERT_FALSE(running.Write("half"));
    std::set<std::string> before = Names(dir.Path());
    std::string runningName;
    for (const std::string& entry : before)
        if (!leftovers.count(entry) && !others.count(entry) &&
            knihy::platform::OutputFile::IsPartialName(entry, name) && entry != young &&
            entry != name + ".partial-folder")
            runningName = entry;
    ASSERT_FALSE(runningName.empty());
    // Windows shares the file being written with no one, its times included;
    // there it stays young as well as held.
    std::error_code held;
    std::filesystem::last_write_time(
        dir.File(runningName),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), held);

    EXPECT_FALSE(CatalogueBackup::Write(file, target));

    EXPECT_EQ(ReadBytes(target), ReadBytes(path));
    std::set<std::string> expected = before;
    for (const std::string& leftover : leftovers)
        expected.erase(leftover);
    EXPECT_EQ(Names(dir.Path()), expected);
}

#ifndef _WIN32
// A symbolic link of the shape is not followed: neither it nor the file it
// points at goes.
TEST(CatalogueBackupTest, LeavesALinkOfTheLeftoversShape)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First});
    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    const std::string target = dir.File("Knihy-zaloha.dtb");
    knihy::test::WriteBytes(dir.File("precious"), "keep");
    MakeOld(dir.File("precious"));
    std::filesystem::create_symlink("precious", dir.File("Knihy-zaloha.dtb.partial-a1B2c3"));

    EXPECT_FALSE(CatalogueBackup::Write(file, target));
    EXPECT_EQ(ReadBytes(dir.File("precious")), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("Knihy-zaloha.dtb.partial-a1B2c3")));
}
#endif

} // namespace
