// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInputFile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace knihy::fuzz {

void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

FuzzInputFile::FuzzInputFile(std::string_view prefix)
{
    const char* directory = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
    if (directory == nullptr)
        directory = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = std::string(directory) + "/" + std::string(prefix) + "-XXXXXX";
    // mkstemp creates the file and overwrites the X's in place, so pattern holds the real name
    // afterwards and Write can open it without O_CREAT.
    const int fd = ::mkstemp(pattern.data());
    Require(fd >= 0, "a temporary file can be made");
    ::close(fd);
    path_ = pattern;
}

FuzzInputFile::~FuzzInputFile()
{
    ::unlink(path_.c_str());
}

void FuzzInputFile::Write(const std::uint8_t* data, std::size_t size) const
{
    // Truncation drops the previous input, so a shorter one leaves none of its old tail behind,
    // and size 0 leaves an empty file.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    Require(fd >= 0, "the input file can be rewritten");
    std::size_t written = 0;
    // One write may store fewer bytes than asked: if 4 of 10 go in, the next call starts at data +
    // 4 with 6 left.
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        Require(n > 0, "the fuzz input can be written");
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string FuzzInputFile::Bytes() const
{
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace knihy::fuzz
