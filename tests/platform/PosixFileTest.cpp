#include "platform/PosixFile.h"

#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using knihy::platform::PosixFile;
using knihy::test::TemporaryDirectory;

namespace {

TEST(PosixFile, CreatesAMissingFileEmptyAndKeepsAnExistingOne)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("data");
    {
        PosixFile file;
        ASSERT_FALSE(file.OpenOrCreateLocked(path));
        EXPECT_EQ(file.Size(), 0);
        EXPECT_EQ(file.Write("abcdef", 6), 6);
    }
    PosixFile file;
    ASSERT_FALSE(file.OpenOrCreateLocked(path));
    EXPECT_EQ(file.Size(), 6);
}

TEST(PosixFile, SeeksReturnTheNewPositionAndReadsReportTheirCount)
{
    TemporaryDirectory dir;
    PosixFile file;
    ASSERT_FALSE(file.OpenOrCreateLocked(dir.File("data")));
    ASSERT_EQ(file.Write("0123456789", 10), 10);

    EXPECT_EQ(file.Seek(2, PosixFile::Origin::Begin), 2);
    EXPECT_EQ(file.Seek(3, PosixFile::Origin::Current), 5);
    EXPECT_EQ(file.Seek(-1, PosixFile::Origin::Current), 4);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(file.Read(buffer, 8), 3); // only three bytes are left
    EXPECT_EQ(file.Read(buffer, 8), 0);
    EXPECT_EQ(file.Seek(0, PosixFile::Origin::End), 10);
    EXPECT_EQ(file.Seek(-20, PosixFile::Origin::Current), -1);

    EXPECT_EQ(file.ReadAt(buffer, 4, 8), 2);
    EXPECT_EQ(file.WriteAt("xy", 2, 10), 2);
    EXPECT_EQ(file.Size(), 12);
    EXPECT_FALSE(file.Truncate(5));
    EXPECT_EQ(file.Size(), 5);
    EXPECT_FALSE(file.DataSync());
}

TEST(PosixFile, ASecondOpenerIsRefusedWhileOtherProgramsCanStillRead)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("data");
    PosixFile first;
    ASSERT_FALSE(first.OpenOrCreateLocked(path));
    ASSERT_EQ(first.Write("KNIHY", 5), 5);

    PosixFile second;
    EXPECT_TRUE(second.OpenOrCreateLocked(path));
    EXPECT_FALSE(second.IsOpen());

    // A plain reader, such as a backup program, is not kept out.
    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    char buffer[5] = {};
    EXPECT_EQ(::read(reader, buffer, 5), 5);
    ::close(reader);

    // Once the first lets go, the file opens again.
    first.Close();
    EXPECT_FALSE(second.OpenOrCreateLocked(path));
}

TEST(PosixFile, ReportsAFileThatCannotBeCreated)
{
    PosixFile file;
    EXPECT_TRUE(file.OpenOrCreateLocked("/nonexistent-directory/data"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), -1);
}

} // namespace
