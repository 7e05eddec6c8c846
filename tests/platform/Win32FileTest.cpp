// SPDX-License-Identifier: GPL-3.0-or-later
// The data file on Windows: shared for reading only, so that a second copy of
// the program is refused and no other program writes, renames or deletes the
// file under it; positioned reads and writes; UTF-8 paths with Slovak letters.

#include "File.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <windows.h>

using knihy::platform::File;
using knihy::test::TemporaryDirectory;

namespace {

std::wstring Wide(const std::filesystem::path& path)
{
    return path.wstring();
}

// The folder a Start-menu catalogue lives in has Slovak letters in its name.
std::string SlovakFolder(const TemporaryDirectory& dir)
{
    const std::filesystem::path folder = dir.Path() / L"Datab\u00e1za kn\u00edh";
    std::filesystem::create_directory(folder);
    const std::u8string name = (folder / "Knihy.dtb").u8string();
    return std::string(name.begin(), name.end());
}

TEST(Win32File, ASecondCopyIsRefusedAndNoOtherProgramCanWriteRenameOrDelete)
{
    TemporaryDirectory dir;
    const std::string path = SlovakFolder(dir);
    const std::filesystem::path native = dir.Path() / L"Datab\u00e1za kn\u00edh" / "Knihy.dtb";
    File first;
    ASSERT_FALSE(first.OpenOrCreateLocked(path));
    ASSERT_EQ(first.Write("KNIHY", 5), 5);
    ASSERT_TRUE(std::filesystem::exists(native));

    File second;
    EXPECT_EQ(second.OpenOrCreateLocked(path), std::errc::resource_unavailable_try_again);
    EXPECT_FALSE(second.IsOpen());

    const HANDLE writer = ::CreateFileW(Wide(native).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(::MoveFileExW(Wide(native).c_str(), Wide(dir.Path() / "moved").c_str(), 0), 0);
    EXPECT_EQ(::DeleteFileW(Wide(native).c_str()), 0);
    EXPECT_TRUE(first.IsNamedBy(path));

    // A reader, such as a backup program or knihy-export, is let in.
    File reader;
    ASSERT_FALSE(reader.OpenReadOnly(path));
    char header[5] = {};
    EXPECT_EQ(reader.ReadAt(header, 5, 0), 5);
    EXPECT_EQ(std::string(header, 5), "KNIHY");
    // ... and the program still appends while it reads.
    EXPECT_EQ(first.WriteAt("x", 1, 5), 1);
    EXPECT_EQ(reader.Size(), 6);
    reader.Close();

    // Once the first lets go, the file opens again.
    first.Close();
    EXPECT_FALSE(second.OpenOrCreateLocked(path));
}

TEST(Win32File, PositionedReadsAndWritesLeaveThePositionAlone)
{
    TemporaryDirectory dir;
    File file;
    ASSERT_FALSE(file.OpenOrCreateLocked(dir.File("data")));
    ASSERT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_EQ(file.Seek(2, File::Origin::Begin), 2);

    char buffer[8] = {};
    EXPECT_EQ(file.ReadAt(buffer, 3, 7), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.ReadAt(buffer, 8, 10), 0) << "at the end";
    EXPECT_EQ(file.ReadAt(buffer, 8, 100), 0) << "past the end";
    EXPECT_EQ(file.WriteAt("xy", 2, 12), 2);
    EXPECT_EQ(file.Size(), 14);
    EXPECT_EQ(file.Seek(0, File::Origin::Current), 2);
    EXPECT_EQ(file.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "23");

    EXPECT_FALSE(file.Truncate(5));
    EXPECT_EQ(file.Size(), 5);
    EXPECT_FALSE(file.DataSync());
    EXPECT_EQ(file.Seek(-20, File::Origin::Current), -1);
    EXPECT_EQ(file.NextData(3), 3);
}

TEST(Win32File, TellsWhetherThePathNamesTheOpenFile)
{
    TemporaryDirectory dir;
    File file;
    ASSERT_FALSE(file.OpenOrCreateLocked(dir.File("data")));
    knihy::test::WriteBytes(dir.File("other"), "other");
    EXPECT_TRUE(file.IsNamedBy(dir.File("data")));
    EXPECT_FALSE(file.IsNamedBy(dir.File("other")));
    EXPECT_FALSE(file.IsNamedBy(dir.File("missing")));
    file.Close();
    EXPECT_FALSE(file.IsNamedBy(dir.File("data")));
}

TEST(Win32File, ReportsAFileThatCannotBeOpened)
{
    TemporaryDirectory dir;
    File file;
    EXPECT_EQ(file.OpenOrCreateLocked(dir.File("missing\\data")),
              std::errc::no_such_file_or_directory);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.OpenReadOnly(dir.File("missing")), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(file.DataSync());
}

} // namespace
