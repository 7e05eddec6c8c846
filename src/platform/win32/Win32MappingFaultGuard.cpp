// SPDX-License-Identifier: GPL-3.0-or-later
#include "MappingFaultGuard.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <windows.h>

namespace knihy::platform {
namespace {

// A registered range. Slots change only under the lock: registering and
// forgetting are rare, and a thread that faults waits for the one that is
// putting zeros in place and then reads them.
struct Slot
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::atomic<bool>* faulted = nullptr;
    bool zeroed = false;
};

// A handful of mappings at most are open at a time (one per data file).
std::array<Slot, 32> Slots;
SRWLOCK Lock = SRWLOCK_INIT;
std::once_flag Installed;

class Locked
{
public:
    Locked() noexcept { ::AcquireSRWLockExclusive(&Lock); }
    ~Locked() { ::ReleaseSRWLockExclusive(&Lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Puts zero pages in place of the view: the view is unmapped and the same
// addresses taken as memory of the process, read-only and zero-filled. Another
// thread could take the addresses in between; then the read cannot go on.
bool PutZeros(Slot& slot) noexcept
{
    if (slot.zeroed)
        return true;
    auto* begin = reinterpret_cast<void*>(slot.begin);
    if (::UnmapViewOfFile(begin) == 0)
        return false;
    if (::VirtualAlloc(begin, slot.end - slot.begin, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY) !=
        begin)
        return false;
    slot.zeroed = true;
    if (slot.faulted != nullptr)
        slot.faulted->store(true, std::memory_order_release);
    return true;
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto address = static_cast<std::uintptr_t>(record->ExceptionInformation[1]);
    const Locked locked;
    for (Slot& slot : Slots) {
        if (slot.begin == 0 || address < slot.begin || address >= slot.end)
            continue;
        return PutZeros(slot) ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void Install()
{
    // First in line: a fault on our view must not reach a handler that ends
    // the process first.
    ::AddVectoredExceptionHandler(1, OnException);
}

} // namespace

bool MappingFaultGuard::Register(const void* begin, std::size_t length,
                                 std::atomic<bool>* faulted) noexcept
{
    std::call_once(Installed, Install);
    const Locked locked;
    for (Slot& slot : Slots) {
        if (slot.begin != 0)
            continue;
        slot.begin = reinterpret_cast<std::uintptr_t>(begin);
        slot.end = slot.begin + length;
        slot.faulted = faulted;
        slot.zeroed = false;
        return true;
    }
    return false;
}

bool MappingFaultGuard::Unregister(const void* begin) noexcept
{
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    const Locked locked;
    for (Slot& slot : Slots) {
        if (first == 0 || slot.begin != first)
            continue;
        const bool zeroed = slot.zeroed;
        slot = Slot{};
        return zeroed;
    }
    return false;
}

} // namespace knihy::platform
