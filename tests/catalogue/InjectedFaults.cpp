// SPDX-License-Identifier: GPL-3.0-or-later
#include "InjectedFaults.h"

#include <array>
#include <cerrno>
#include <cstdarg>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>

namespace knihy::test {
namespace {

// Puts replacements for file system functions in front of the real ones, so that a test can script
// how they end. Tests queue outcomes separately for each kind of call, and a replacement takes one
// outcome off the front of its queue per call, then fails, shortens the write or goes on to the
// real function. Opens follow another path: they look the file up in a map of refused paths, and
// an entry is not used up by a match. All this state belongs to the process, so what one test
// leaves behind reaches the next unless Clear runs.
struct Outcome
{
    int error = 0;         // fail with this errno, when not 0
    std::size_t limit = 0; // else write at most this many bytes
    bool pass = false;     // or neither: the real call
};

// Indexed by the value of Call, so Count has to stay the last enumerator: it gives the number of
// queues.
std::array<std::deque<Outcome>, static_cast<std::size_t>(InjectedFaults::Call::Count)> Queues;

// The files whose opens for writing fail, by absolute path; the loans file
// is opened on a thread of its own.
std::mutex RefusedLock;
std::map<std::filesystem::path, int> Refused;

// Brings the path a test names and the path an open receives to one spelling, since the map
// compares paths as text. In the directory /tmp/t, "a/../b" and "/tmp/t/b" both become "/tmp/t/b".
// Symbolic links are not resolved, and the file need not exist.
std::filesystem::path Absolute(const char* path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path(path) : absolute.lexically_normal();
}

std::deque<Outcome>& QueueOf(InjectedFaults::Call call)
{
    return Queues[static_cast<std::size_t>(call)];
}

// The next outcome queued for `call`, taken off the queue; false when none.
bool Next(InjectedFaults::Call call, Outcome& outcome)
{
    std::deque<Outcome>& queue = QueueOf(call);
    if (queue.empty())
        return false;
    // Copied before the pop, which destroys the front element.
    outcome = queue.front();
    queue.pop_front();
    return true;
}

// RTLD_NEXT searches the libraries after this executable; a plain lookup could find the
// replacement itself and recurse without end. Function must match the real signature, as the cast
// checks nothing.
template <typename Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void InjectedFaults::Fail(Call call, int error)
{
    QueueOf(call).push_back({error, 0});
}

void InjectedFaults::Pass(Call call)
{
    QueueOf(call).push_back({0, 0, true});
}

void InjectedFaults::ShortWrite(std::size_t bytes)
{
    QueueOf(Call::Pwrite).push_back({0, bytes});
}

void InjectedFaults::RefuseWrites(const std::string& path, int error)
{
    const std::lock_guard<std::mutex> hold(RefusedLock);
    Refused[Absolute(path.c_str())] = error;
}

// The error an open of `path` with `flags` is refused with; 0 to let it through.
int RefusalOf(const char* path, int flags)
{
    // The access mode is a masked field, not a single flag. A read-only open with O_CREAT still
    // counts as writing, because it may create the file.
    if ((flags & O_ACCMODE) == O_RDONLY && (flags & O_CREAT) == 0)
        return 0;
    const std::lock_guard<std::mutex> hold(RefusedLock);
    if (Refused.empty())
        return 0;
    const auto refused = Refused.find(Absolute(path));
    return refused == Refused.end() ? 0 : refused->second;
}

void InjectedFaults::Clear()
{
    for (auto& queue : Queues)
        queue.clear();
    const std::lock_guard<std::mutex> hold(RefusedLock);
    Refused.clear();
}

// Outcomes queued by Pass count too, refused paths do not.
std::size_t InjectedFaults::Pending()
{
    std::size_t pending = 0;
    for (const auto& queue : Queues)
        pending += queue.size();
    return pending;
}

} // namespace knihy::test

using knihy::test::InjectedFaults;
using knihy::test::Next;
using knihy::test::Outcome;
using knihy::test::Real;
using knihy::test::RefusalOf;

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Outcome outcome;
    // Next runs first, so a Pass outcome is also used up by the call it lets through.
    if (Next(InjectedFaults::Call::Pwrite, outcome) && !outcome.pass) {
        if (outcome.error != 0) {
            errno = outcome.error;
            return -1;
        }
        // ShortWrite(0) reports 0 bytes written without reaching the real function. With
        // ShortWrite(10), a write of 64 bytes becomes one of 10, and a write of 6 stays 6.
        if (outcome.limit == 0)
            return 0;
        if (count > outcome.limit)
            count = outcome.limit;
    }
    return real(fd, buffer, count, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    Outcome outcome;
    if (Next(InjectedFaults::Call::Pread, outcome) && !outcome.pass) {
        errno = outcome.error;
        return -1;
    }
    return real(fd, buffer, count, offset);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    Outcome outcome;
    if (Next(InjectedFaults::Call::Fdatasync, outcome) && !outcome.pass) {
        errno = outcome.error;
        return -1;
    }
    return real(fd);
}

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    Outcome outcome;
    if (Next(InjectedFaults::Call::Fsync, outcome) && !outcome.pass) {
        errno = outcome.error;
        return -1;
    }
    return real(fd);
}

// The noexcept repeats the C library's own declaration of ftruncate, which the definition has to
// agree with.
extern "C" int ftruncate(int fd, off_t length) noexcept
{
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    Outcome outcome;
    if (Next(InjectedFaults::Call::Ftruncate, outcome) && !outcome.pass) {
        errno = outcome.error;
        return -1;
    }
    return real(fd, length);
}

// Both names: the C library's headers call open64 where files are opened
// with 64-bit offsets.
extern "C" int open(const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    // The third argument exists only for flags that may create a file; reading it without one is
    // undefined. Otherwise mode stays 0.
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
        va_end(arguments);
    }
    if (const int error = RefusalOf(path, flags)) {
        errno = error;
        return -1;
    }
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(const char*, int, ...)>("open64");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
        va_end(arguments);
    }
    // Decided before the real call, so a refused open neither creates nor truncates the file.
    if (const int error = RefusalOf(path, flags)) {
        errno = error;
        return -1;
    }
    return real(path, flags, mode);
}
