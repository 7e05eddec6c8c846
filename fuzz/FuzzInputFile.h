// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a broken property is a crash, and the one file
// a target's inputs are written to, one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace knihy::fuzz {

// A broken property is a crash, so that libFuzzer keeps the input.
void Require(bool holds, const char* what);

// One file for all inputs of this process, in memory where possible so that
// the durable appends cost nothing. It is made on construction (in /dev/shm,
// else in TMPDIR or /tmp, named after `prefix`) and removed on destruction.
class FuzzInputFile
{
public:
    explicit FuzzInputFile(std::string_view prefix);
    ~FuzzInputFile();
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    const std::string& Path() const { return path_; }
    // Replaces the file's bytes with the fuzz input.
    void Write(const std::uint8_t* data, std::size_t size) const;
    // The file's bytes as they are now.
    std::string Bytes() const;

private:
    std::string path_;
};

} // namespace knihy::fuzz
