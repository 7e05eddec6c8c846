// SPDX-License-Identifier: GPL-3.0-or-later
#include "InjectedFaults.h"

#include <array>
#include <cerrno>
#include <deque>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace knihy::test {
namespace {

struct Outcome
{
    int error = 0;         // fail with this errno, when not 0
    std::size_t limit = 0; // else write at most this many bytes
    bool pass = false;     // or neither: the real call
};

std::array<std::deque<Outcome>, static_cast<std::size_t>(InjectedFaults::Call::Count)> Queues;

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
    outcome = queue.front();
    queue.pop_front();
    return true;
}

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

void InjectedFaults::Clear()
{
    for (auto& queue : Queues)
        queue.clear();
}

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

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Outcome outcome;
    if (Next(InjectedFaults::Call::Pwrite, outcome) && !outcome.pass) {
        if (outcome.error != 0) {
            errno = outcome.error;
            return -1;
        }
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
