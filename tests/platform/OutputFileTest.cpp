// SPDX-License-Identifier: GPL-3.0-or-later
// No output replaces a file the program holds open, by whatever name it is
// reached; a cache's output never follows a link.
#include "OutputFile.h"

#include "File.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using knihy::platform::File;
using knihy::platform::OutputFile;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

const std::string Held = "KNIHY and the books";

std::vector<std::string> Names(const TemporaryDirectory& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::error_code WriteWhole(const std::string& path,
                           OutputFile::Links links = OutputFile::Links::Follow)
{
    OutputFile output;
    std::error_code error = output.Open(path, links);
    if (!error)
        error = output.Write("export");
    if (!error)
        error = output.Commit();
    return error;
}

// Symbolic links need a privilege on Windows that tests do not have.
bool MakeSymlink(const std::string& target, const std::string& link)
{
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return !error;
}

TEST(OutputFile, RefusesAFileTheProgramHoldsByAnyName)
{
    TemporaryDirectory dir;
    const std::string catalogue = dir.File("Knihy.dtb");
    WriteBytes(catalogue, Held);
    std::filesystem::create_hard_link(catalogue, dir.File("tvrdy.dtb"));
    const bool symlinks = MakeSymlink(catalogue, dir.File("odkaz.dtb"));

    std::vector<std::string> names = {catalogue, dir.File("./Knihy.dtb"), dir.File("tvrdy.dtb")};
    if (symlinks)
        names.push_back(dir.File("odkaz.dtb"));
    const std::vector<std::string> before = Names(dir);

    for (const bool locked : {true, false}) {
        File file;
        ASSERT_FALSE(locked ? file.OpenOrCreateLocked(catalogue) : file.OpenReadOnly(catalogue));
        // Held wherever the open file goes.
        File moved = std::move(file);
        for (const std::string& name : names) {
            const std::error_code error = WriteWhole(name);
            EXPECT_EQ(error, OutputFile::HeldFileError()) << name << " " << locked;
            EXPECT_EQ(error, std::errc::file_exists) << name;
            EXPECT_EQ(ReadBytes(catalogue), Held) << name;
            EXPECT_EQ(Names(dir), before) << name;
        }
        // A file written beside it is no concern of the guard's.
        EXPECT_FALSE(WriteWhole(dir.File("Knihy.csv")));
        std::filesystem::remove(dir.File("Knihy.csv"));
    }

    // Closed, it is an ordinary file again.
    EXPECT_FALSE(WriteWhole(catalogue));
    EXPECT_EQ(ReadBytes(catalogue), "export");
}

TEST(OutputFile, HoldsAFileAsLongAsAnyOpenerHasIt)
{
    TemporaryDirectory dir;
    const std::string catalogue = dir.File("Knihy.dtb");
    WriteBytes(catalogue, Held);
    File first;
    File second;
    ASSERT_FALSE(first.OpenOrCreateLocked(catalogue));
    ASSERT_FALSE(second.OpenReadOnly(catalogue));
    first.Close();
    EXPECT_EQ(WriteWhole(catalogue), OutputFile::HeldFileError());
    second.Close();
    EXPECT_FALSE(WriteWhole(catalogue));
}

} // namespace
