// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileMapping.h"
#include "MappingFaultGuard.h"

#include <sys/mman.h>
#include <unistd.h>

namespace knihy::platform {
namespace {

// Keeps a read-only shared view of a file, mapped larger than asked so that the file can grow into
// it. Cover() registers each new view with MappingFaultGuard, which reports through faulted_;
// replacing a view keeps that flag, and only Release() clears it.
constexpr std::uint64_t MinimumReservation = std::uint64_t{1} << 20;

} // namespace

FileMapping::~FileMapping()
{
    Unmap();
}

bool FileMapping::Cover(std::intptr_t descriptor, std::uint64_t size) noexcept
{
    if (size <= reserved_)
        return true;
    // Reserve twice what is asked, so that a growing file is remapped only a
    // logarithmic number of times.
    std::uint64_t reservation = MinimumReservation;
    // For 3 MiB asked, 1 MiB doubles to 8 MiB, the first step not below 6.
    while (reservation < size * 2)
        reservation *= 2;
    void* view =
        ::mmap(nullptr, reservation, PROT_READ, MAP_SHARED, static_cast<int>(descriptor), 0);
    if (view == MAP_FAILED)
        return false;
    if (!MappingFaultGuard::Register(view, reservation, &faulted_)) {
        ::munmap(view, reservation);
        return false;
    }
    // The old view goes only now, so a failure above leaves it usable; pointers into it end here.
    Unmap();
    data_ = static_cast<const unsigned char*>(view);
    reserved_ = reservation;
    return true;
}

void FileMapping::Release() noexcept
{
    Unmap();
    faulted_.store(false, std::memory_order_release);
}

void FileMapping::Unmap() noexcept
{
    if (data_ != nullptr) {
        // Unregistered before it is unmapped, since the addresses may be given to another mapping
        // at once.
        MappingFaultGuard::Unregister(data_);
        ::munmap(const_cast<unsigned char*>(data_), reserved_);
    }
    data_ = nullptr;
    reserved_ = 0;
}

} // namespace knihy::platform
