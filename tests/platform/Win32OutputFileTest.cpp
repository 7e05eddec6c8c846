// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-export's output file on Windows: written under a name of its own
// beside the target and put in its place in one step at Commit, so that the
// old file stays whole until then and whenever the export fails.

#include "OutputFile.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <windows.h>

using knihy::platform::OutputFile;
using knihy::test::TemporaryDirectory;

namespace {

// Whole files, by names with Slovak letters in them.
std::string ReadBytes(const std::string& utf8)
{
    std::ifstream in(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())),
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& utf8, const std::string& bytes)
{
    std::ofstream out(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())),
                      std::ios::binary);
    out << bytes;
}

std::size_t FilesIn(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

TEST(Win32OutputFile, ReplacesTheTargetWholeOnlyAtCommit)
{
    TemporaryDirectory dir;
    const std::filesystem::path folder = dir.Path() / L"Datab\u00e1za kn\u00edh";
    std::filesystem::create_directory(folder);
    const std::string target = Utf8(folder / L"knihy-\u010d.csv");
    WriteBytes(target, "old");

    OutputFile output;
    ASSERT_FALSE(output.Open(target));
    ASSERT_FALSE(output.Write("new\r\n"));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FilesIn(folder), 2U);
    ASSERT_FALSE(output.Commit());
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    EXPECT_EQ(FilesIn(folder), 1U);
}

TEST(Win32OutputFile, AnExportThatFailsOrIsNotFinishedLeavesTheOldFile)
{
    TemporaryDirectory dir;
    const std::string target = dir.File("knihy.csv");
    WriteBytes(target, "old");
    {
        OutputFile output;
        ASSERT_FALSE(output.Open(target));
        ASSERT_FALSE(output.Write("half"));
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1U);

    // A program holding the target without letting it be replaced (an open
    // spreadsheet): the export fails and the target stays.
    const HANDLE holder =
        ::CreateFileW(std::filesystem::path(target).wstring().c_str(), GENERIC_READ,
                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    OutputFile output;
    ASSERT_FALSE(output.Open(target));
    ASSERT_FALSE(output.Write("new"));
    EXPECT_TRUE(output.Commit());
    ::CloseHandle(holder);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1U);
}

TEST(Win32OutputFile, ReportsAFolderThatDoesNotExist)
{
    TemporaryDirectory dir;
    OutputFile output;
    EXPECT_EQ(output.Open(dir.File("missing\\knihy.csv")), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(output.Commit());
}

} // namespace
