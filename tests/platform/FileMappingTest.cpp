// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only view of the data file, and its guard against another program
// cutting the file short: vanished bytes read as zeros instead of ending the
// process, while faults that are not ours end it or reach their own handler
// as before. The cases that must end a process run in a child.

#include "FileMapping.h"

#include "File.h"
#include "MappedFileFixture.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using knihy::platform::File;
using knihy::platform::FileMapping;
using knihy::test::TemporaryDirectory;

namespace {

constexpr std::size_t FileSize = knihy::test::MappedFileFixture::FileSize;

// Sums every byte of [data, data + size), a page at a time from `first`.
unsigned Sum(const unsigned char* data, std::size_t size, std::size_t first = 0)
{
    unsigned sum = 0;
    for (std::size_t k = 0; k < size; ++k)
        sum += data[(first + k) % size];
    return sum;
}

using FileMappingTest = knihy::test::MappedFileFixture;

TEST_F(FileMappingTest, FollowsTheFileAsItGrows)
{
    EXPECT_EQ(Sum(view.Data(), FileSize), FileSize);
    ASSERT_EQ(file.WriteAt("\x02", 1, FileSize), 1);
    EXPECT_EQ(view.Data()[FileSize], 2);
    const unsigned char* before = view.Data();
    ASSERT_TRUE(view.Cover(file.Descriptor(), view.Reserved() + 1));
    EXPECT_NE(view.Data(), before);
    EXPECT_EQ(view.Data()[FileSize], 2);
    EXPECT_FALSE(view.Faulted());
}

TEST_F(FileMappingTest, BytesCutFromTheFileReadAsZerosAndAreTold)
{
    const struct
    {
        const char* name;
        std::size_t keep;
    } cuts[] = {{"to half", FileSize / 2}, {"inside a page", 4096 + 100}, {"to nothing", 0}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        view.Release();
        ASSERT_FALSE(file.Truncate(0));
        const std::string bytes(FileSize, '\x01');
        ASSERT_EQ(file.WriteAt(bytes.data(), bytes.size(), 0), static_cast<std::int64_t>(FileSize));
        ASSERT_TRUE(view.Cover(file.Descriptor(), FileSize));
        ASSERT_FALSE(view.Faulted());

        ASSERT_FALSE(file.Truncate(cut.keep));
        // Read from the end backwards through pages, so that faults come
        // first and the pages before them are still the file's.
        EXPECT_EQ(Sum(view.Data(), FileSize, FileSize / 2), cut.keep);
        EXPECT_TRUE(view.Faulted());
        // The file growing back does not bring its pages back into the view.
        ASSERT_EQ(file.WriteAt(bytes.data(), bytes.size(), 0), static_cast<std::int64_t>(FileSize));
        EXPECT_TRUE(view.Faulted());
    }
    view.Release();
    EXPECT_FALSE(view.Faulted());
}

TEST_F(FileMappingTest, ThreadsFaultingAtOnceAllReadZeros)
{
    ASSERT_FALSE(file.Truncate(4096));
    std::vector<std::thread> readers;
    std::vector<unsigned> sums(4);
    for (std::size_t t = 0; t < sums.size(); ++t)
        readers.emplace_back([&, t] { sums[t] = Sum(view.Data(), FileSize, t * 4096 * 7); });
    for (std::thread& reader : readers)
        reader.join();
    for (const unsigned sum : sums)
        EXPECT_EQ(sum, 4096U);
    EXPECT_TRUE(view.Faulted());
}

// A bus error the guard does not own: what a child that faults or is sent
// SIGBUS ends with. `ownHandler` installs a handler of the child's own first.
// The guard is installed in the child after it, when ctest runs this test
// in a process of its own, as it does.
int ChildBusError(const std::string& directory, bool ownHandler, bool fault)
{
    const pid_t child = ::fork();
    if (child != 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }
    // The default action is set explicitly: a sanitizer's handler may be there.
    struct sigaction action = {};
    action.sa_handler = ownHandler ? +[](int) { ::_exit(42); } : SIG_DFL;
    ::sigaction(SIGBUS, &action, nullptr);
    // A guarded view exists, so the guard's handler is installed.
    File guarded;
    FileMapping view;
    if (guarded.OpenOrCreateLocked(directory + "/guarded") || guarded.WriteAt("x", 1, 0) != 1 ||
        !view.Cover(guarded.Descriptor(), 1))
        ::_exit(2);
    if (!fault) {
        ::kill(::getpid(), SIGBUS);
        ::_exit(3);
    }
    // A mapping of our own that the guard does not know, read past its file's end.
    const int fd = ::open((directory + "/unguarded").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ::ftruncate(fd, 8192) != 0)
        ::_exit(2);
    auto* bytes =
        static_cast<volatile unsigned char*>(::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
    if (::ftruncate(fd, 0) != 0)
        ::_exit(2);
    const unsigned char value = bytes[4096];
    ::_exit(value == 0 ? 4 : 5);
}

TEST(MappingFaultGuard, LeavesFaultsOutsideItsViewsToTheHandlerBeforeIt)
{
    TemporaryDirectory dir;
    for (const bool fault : {true, false}) {
        SCOPED_TRACE(fault ? "a read past the end of another mapping" : "SIGBUS sent");
        const int withHandler = ChildBusError(dir.Path().string(), true, fault);
        EXPECT_TRUE(WIFEXITED(withHandler) && WEXITSTATUS(withHandler) == 42) << withHandler;
        const int withDefault = ChildBusError(dir.Path().string(), false, fault);
        EXPECT_TRUE(WIFSIGNALED(withDefault) && WTERMSIG(withDefault) == SIGBUS) << withDefault;
    }
}

} // namespace
