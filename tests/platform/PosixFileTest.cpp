// SPDX-License-Identifier: GPL-3.0-or-later
#include "File.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using knihy::platform::File;
using knihy::test::TemporaryDirectory;

namespace {

// Runs File against real files in a temporary directory: locked opening, reads and writes with and
// without a given offset, identity of path and file, holes, directory sync and the file-size
// signal. Calls such as OpenOrCreateLocked, Truncate and DataSync return an error value, so a
// false result means success, while counts, positions and sizes use -1 for failure. Tests declare
// the directory before the File, so that the File goes first and the directory is removed after
// it.
TEST(File, CreatesAMissingFileEmptyAndKeepsAnExistingOne)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("data");
    {
        // The inner scope ends this File and with it the lock; the open below would be refused
        // while it still lived.
        File file;
        ASSERT_FALSE(file.OpenOrCreateLocked(path));
        EXPECT_EQ(file.Size(), 0);
        EXPECT_EQ(file.Write("abcdef", 6), 6);
    }
    File file;
    ASSERT_FALSE(file.OpenOrCreateLocked(path));
    EXPECT_EQ(file.Size(), 6);
}

TEST(File, SeeksReturnTheNewPositionAndReadsReportTheirCount)
{
    TemporaryDirectory dir;
    File file;
    ASSERT_FALSE(file.OpenOrCreateLocked(dir.File("data")));
    ASSERT_EQ(file.Write("0123456789", 10), 10);

    EXPECT_EQ(file.Seek(2, File::Origin::Begin), 2);
    EXPECT_EQ(file.Seek(3, File::Origin::Current), 5);
    EXPECT_EQ(file.Seek(-1, File::Origin::Current), 4);
    char buffer[8] = {};
    // The seeks went 2, 2 + 3 = 5, 5 - 1 = 4, so this reads bytes 4 to 6 and leaves the position
    // at 7.
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(file.Read(buffer, 8), 3); // only three bytes are left
    EXPECT_EQ(file.Read(buffer, 8), 0);
    EXPECT_EQ(file.Seek(0, File::Origin::End), 10);
    // From position 10 this would land at -10, before the start of the file, which is refused with
    // -1.
    EXPECT_EQ(file.Seek(-20, File::Origin::Current), -1);

    // Four bytes are asked for at offset 8 of 10, so only two come back. The write at offset 10
    // then grows the file to 12 before Truncate cuts it to 5.
    EXPECT_EQ(file.ReadAt(buffer, 4, 8), 2);
    EXPECT_EQ(file.WriteAt("xy", 2, 10), 2);
    EXPECT_EQ(file.Size(), 12);
    EXPECT_FALSE(file.Truncate(5));
    EXPECT_EQ(file.Size(), 5);
    EXPECT_FALSE(file.DataSync());
}

TEST(File, ASecondOpenerIsRefusedWhileOtherProgramsCanStillRead)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("data");
    File first;
    ASSERT_FALSE(first.OpenOrCreateLocked(path));
    ASSERT_EQ(first.Write("KNIHY", 5), 5);

    File second;
    // Both File objects belong to this one process, so the refusal has to hold between two opens
    // in the same process, which classic fcntl record locks would not give.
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
    // The object whose open was refused can be used for another attempt.
    EXPECT_FALSE(second.OpenOrCreateLocked(path));
}

// What the catalogue asks before every append: is the path still the file
// it holds open?
TEST(File, TellsWhetherThePathStillNamesTheOpenFile)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("data");
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the path as its argument.
        void (*change)(const std::string& path);
        bool named;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, true},
        {"written to", [](const std::string& p) { knihy::test::WriteBytes(p, "other"); }, true},
        {"deleted", [](const std::string& p) { ::unlink(p.c_str()); }, false},
        {"renamed away", [](const std::string& p) { ::rename(p.c_str(), (p + ".old").c_str()); },
         false},
        {"replaced",
         [](const std::string& p) {
             // The new file is written in full under another name and then renamed over the path,
             // so the path ends up naming a different file while the open one lives on without a
             // name.
             knihy::test::WriteBytes(p + ".new", "new");
             ::rename((p + ".new").c_str(), p.c_str());
         },
         false},
        {"deleted and made again",
         [](const std::string& p) {
             ::unlink(p.c_str());
             // The open File keeps the deleted file's inode in use, so the file made here cannot
             // be given the same inode number and be mistaken for the old one.
             knihy::test::WriteBytes(p, "again");
         },
         false},
    };
    // Each case starts from a file of its own: the unlink clears what the last case left, and on
    // the first round it finds nothing, which does no harm.
    for (const auto& c : cases) {
        ::unlink(path.c_str());
        File file;
        ASSERT_FALSE(file.OpenOrCreateLocked(path));
        c.change(path);
        EXPECT_EQ(file.IsNamedBy(path), c.named) << c.name;
    }
    // The last case left a file at the path, so the answer is false because no file is open, not
    // because the path is missing.
    File closed;
    EXPECT_FALSE(closed.IsNamedBy(path));
}

TEST(File, FindsTheNextDataPastTheHolesOfASparseFile)
{
    TemporaryDirectory dir;
    File file;
    ASSERT_FALSE(file.OpenOrCreateLocked(dir.File("data")));
    ASSERT_EQ(file.WriteAt("head", 4, 0), 4);
    // Writing at 64 MiB after four bytes at the start leaves a hole between them on file systems
    // that support sparse files.
    const std::uint64_t far = std::uint64_t{64} << 20;
    ASSERT_EQ(file.WriteAt("tail", 4, far), 4);
    EXPECT_EQ(file.NextData(0), 0);
    // 1 MiB lies inside the hole. A file system that knows its holes may report data from a block
    // boundary, so any offset up to the tail is accepted.
    const std::int64_t next = file.NextData(1 << 20);
    // Where the file system cannot tell, the answer is the offset asked about.
    EXPECT_TRUE(next == 1 << 20 || (next > (1 << 20) && next <= static_cast<std::int64_t>(far)))
        << next;
    // No data follows the tail, so the search ends at the file size, 64 MiB + 4.
    EXPECT_EQ(file.NextData(far + 4), file.Size());
}

TEST(File, SyncsTheDirectoryOfAPath)
{
    TemporaryDirectory dir;
    // The file itself is never made: only its parent directory has to exist, which is what the
    // second call lacks.
    EXPECT_FALSE(File::SyncDirectoryOf(dir.File("data")));
    EXPECT_TRUE(File::SyncDirectoryOf(dir.File("missing/data")));
}

// A write past the process's file-size limit fails instead of ending the
// process, once a file has been opened; a handler of the program's own is
// left in place.
TEST(File, OpeningAFileMakesTheProcessIgnoreTheFileSizeSignal)
{
    TemporaryDirectory dir;
    for (const bool ownHandler : {false, true}) {
        // Signal dispositions and resource limits belong to the whole process, so each case runs
        // in a child and leaves the other tests untouched.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct sigaction action = {};
            // The unary plus turns the lambda into a function pointer, giving both branches a
            // common type. Exit status 7 then proves that this handler ran.
            action.sa_handler = ownHandler ? +[](int) { ::_exit(7); } : SIG_DFL;
            ::sigaction(SIGXFSZ, &action, nullptr);
            File file;
            // The child leaves by _exit throughout, so the destructor of its copy of the directory
            // object never removes the parent's directory.
            if (file.OpenOrCreateLocked(dir.File(ownHandler ? "own" : "default")))
                ::_exit(2);
            struct rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered. With 3 bytes allowed, the first write must stop
            // after "abc" and the one at offset 3 must fail.
            limit.rlim_cur = 3;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(file.WriteAt("abcdef", 6, 0) == 3 && file.WriteAt("x", 1, 3) == -1 ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The default action of SIGXFSZ ends the process, so a signal that was not ignored shows
        // up here.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), ownHandler ? 7 : 0);
    }
}

// The parent directory is missing, so nothing can be created. The File stays closed and its size
// is -1, which keeps it apart from an empty file with size 0.
TEST(File, ReportsAFileThatCannotBeCreated)
{
    File file;
    EXPECT_TRUE(file.OpenOrCreateLocked("/nonexistent-directory/data"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), -1);
}

} // namespace
