// SPDX-License-Identifier: GPL-3.0-or-later
#include "MappingFaultGuard.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace knihy::platform {
namespace {

// A registered range. `begin` is published last and cleared first, so the
// handler never sees a half-written slot; `taken` hands slots out.
struct Slot
{
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::atomic<bool>*> faulted{nullptr};
};

// A handful of mappings at most are open at a time (one per data file).
std::array<Slot, 32> Slots;
struct sigaction Previous = {};
std::uintptr_t PageSize = 4096;
std::once_flag Installed;

void ChainToPrevious(int signal, siginfo_t* info, void* context)
{
    if ((Previous.sa_flags & SA_SIGINFO) != 0 && Previous.sa_sigaction != nullptr) {
        Previous.sa_sigaction(signal, info, context);
        return;
    }
    if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN &&
        (Previous.sa_flags & SA_SIGINFO) == 0) {
        Previous.sa_handler(signal);
        return;
    }
    // The default action: with it restored, the signal raised here is taken
    // as soon as the handler returns (and a faulting read would fault again).
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : Slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin)
            continue;
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (address >= end)
            continue;
        // The file ends before this page, so every page after it is past the
        // end too: one anonymous mapping turns all of them into zeros.
        const std::uintptr_t page = address & ~(PageSize - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            break;
        if (std::atomic<bool>* faulted = slot.faulted.load(std::memory_order_acquire))
            faulted->store(true, std::memory_order_release);
        errno = savedErrno;
        return;
    }
    errno = savedErrno;
    ChainToPrevious(signal, info, context);
}

void Install()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size > 0)
        PageSize = static_cast<std::uintptr_t>(size);
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &Previous);
}

} // namespace

bool MappingFaultGuard::Register(const void* begin, std::size_t length,
                                 std::atomic<bool>* faulted) noexcept
{
    std::call_once(Installed, Install);
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    for (Slot& slot : Slots) {
        bool expected = false;
        if (!slot.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        slot.faulted.store(faulted, std::memory_order_release);
        slot.end.store(first + length, std::memory_order_release);
        slot.begin.store(first, std::memory_order_release);
        return true;
    }
    return false;
}

bool MappingFaultGuard::Unregister(const void* begin) noexcept
{
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    for (Slot& slot : Slots) {
        if (first == 0 || slot.begin.load(std::memory_order_acquire) != first)
            continue;
        std::atomic<bool>* faulted = slot.faulted.load(std::memory_order_acquire);
        slot.begin.store(0, std::memory_order_release);
        slot.end.store(0, std::memory_order_release);
        slot.faulted.store(nullptr, std::memory_order_release);
        slot.taken.store(false, std::memory_order_release);
        return faulted != nullptr && faulted->load(std::memory_order_acquire);
    }
    return false;
}

} // namespace knihy::platform
