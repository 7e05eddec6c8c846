// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program started from the desktop's menu keeps its catalogue: the
// folder is made on the first start and becomes the current directory.

#include "UserCatalogueFolder.h"

#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using knihy::platform::UserCatalogueFolder;
using knihy::test::TemporaryDirectory;

namespace {

// Keeps the current directory, and on Windows nothing else: the folder made
// there is the test prefix's Documents\Databáza kníh.
class UserCatalogueFolderTest : public testing::Test
{
protected:
    void TearDown() override
    {
        std::filesystem::current_path(start_);
#ifndef _WIN32
        ::unsetenv("XDG_DATA_HOME");
#endif
    }

    std::filesystem::path start_ = std::filesystem::current_path();
};

TEST_F(UserCatalogueFolderTest, IsMadeOnTheFirstStartAndEntered)
{
    TemporaryDirectory dir;
#ifdef _WIN32
    const std::filesystem::path folder = UserCatalogueFolder::Path();
    EXPECT_EQ(folder.filename().wstring(), L"Datab\u00e1za kn\u00edh");
#else
    ::setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    const std::filesystem::path folder = dir.Path() / "databaza-knih";
    EXPECT_EQ(UserCatalogueFolder::Path(), folder);
#endif
    std::filesystem::remove(folder);
    ASSERT_FALSE(UserCatalogueFolder::Enter());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
    // A second start finds it there.
    std::filesystem::current_path(start_);
    ASSERT_FALSE(UserCatalogueFolder::Enter());
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
}

#ifndef _WIN32
TEST_F(UserCatalogueFolderTest, AFolderThatCannotBeMadeLeavesTheCurrentDirectory)
{
    TemporaryDirectory dir;
    knihy::test::WriteBytes(dir.File("file"), "not a folder");
    ::setenv("XDG_DATA_HOME", dir.File("file").c_str(), 1);
    EXPECT_TRUE(UserCatalogueFolder::Enter());
    EXPECT_EQ(std::filesystem::current_path(), start_);
}
#endif

} // namespace
