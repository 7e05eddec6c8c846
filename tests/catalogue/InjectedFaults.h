// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace knihy::test {

// Faults injected into the file system calls the store makes, for the tests
// of this executable only: it defines pwrite, pread, fdatasync, fsync,
// ftruncate and open itself, ahead of the C library, and hands every call on
// to the real one unless a fault is queued for it. The product has no switch
// for this.
class InjectedFaults final
{
public:
    enum class Call
    {
        Pwrite,
        Fdatasync,
        Fsync,
        Ftruncate,
        Pread,
        Count
    };

    InjectedFaults() = delete;

    // The next call of `call` not yet given an outcome fails with `error`.
    static void Fail(Call call, int error);
    // The next pwrite not yet given an outcome writes at most `bytes` bytes
    // (for real) and reports that count.
    static void ShortWrite(std::size_t bytes);
    // The next call of `call` not yet given an outcome goes through as it
    // would without faults: a way to reach a later call.
    static void Pass(Call call);
    // Every open of the file at `path` for writing fails with `error` (EACCES,
    // EPERM, EROFS: a file or a medium that takes no writes) until Clear, as
    // it would for a user who may not write it, also when the tests run as
    // root; opens for reading go through.
    static void RefuseWrites(const std::string& path, int error);
    // Forgets every queued fault and refused file.
    static void Clear();
    // How many queued faults have not been used up.
    static std::size_t Pending();
};

} // namespace knihy::test
