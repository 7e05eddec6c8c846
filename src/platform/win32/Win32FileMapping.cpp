// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileMapping.h"
#include "MappingFaultGuard.h"
#include "Win32Error.h"

#include <windows.h>

namespace knihy::platform {

// Keeps one read-only view of a file and replaces it with a larger one when Cover is asked for
// more than is mapped. Each view is registered with MappingFaultGuard, which sets faulted_ when it
// has put zeros in place of a view that could not be read. A successful remap may move data_, so
// pointers into the old view must not be kept across Cover.
FileMapping::~FileMapping()
{
    Unmap();
}

bool FileMapping::Cover(std::intptr_t descriptor, std::uint64_t size) noexcept
{
    if (size <= reserved_)
        return true;
    // A read-only view ends where the file ends: map what the file holds now.
    const HANDLE file = reinterpret_cast<HANDLE>(descriptor);
    LARGE_INTEGER length = {};
    if (::GetFileSizeEx(file, &length) == 0) {
        Win32LastError();
        return false;
    }
    const auto held = static_cast<std::uint64_t>(length.QuadPart);
    // True here does not promise size bytes, only that the file holds no more than is mapped. An
    // empty file ends here too, as Windows cannot map one.
    if (held <= reserved_)
        return true;
    const HANDLE section = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (section == nullptr) {
        Win32LastError();
        return false;
    }
    void* view = ::MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
    const DWORD error = ::GetLastError();
    // The view keeps the section alive.
    ::CloseHandle(section);
    if (view == nullptr) {
        Win32Error(error);
        return false;
    }
    if (!MappingFaultGuard::Register(view, static_cast<std::size_t>(held), &faulted_)) {
        ::UnmapViewOfFile(view);
        return false;
    }
    // The old view goes only once the new one is mapped and registered, so a failed Cover leaves
    // it usable.
    Unmap();
    data_ = static_cast<const unsigned char*>(view);
    reserved_ = held;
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
        // Unregister returns true if zero pages replaced the view; those are process memory and
        // need VirtualFree.
        void* view = const_cast<unsigned char*>(data_);
        if (MappingFaultGuard::Unregister(data_))
            ::VirtualFree(view, 0, MEM_RELEASE);
        else
            ::UnmapViewOfFile(view);
    }
    data_ = nullptr;
    reserved_ = 0;
}

} // namespace knihy::platform
