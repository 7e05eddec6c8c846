// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockCopy.h"

#include "File.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <system_error>

using knihy::platform::BlockCopy;
using knihy::platform::File;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

// Bytes that differ from block to block, so that a block handed out twice,
// skipped or out of order shows.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
    return bytes;
}

struct Copied
{
    std::error_code error;
    std::string bytes;
    int writes = 0;
};

Copied CopyOut(const std::string& path, std::uint64_t size, int failAtWrite = 0)
{
    File file;
    EXPECT_FALSE(file.OpenReadOnly(path));
    Copied copied;
    copied.error = BlockCopy::Run(file, size, [&](std::string_view block) -> std::error_code {
        if (++copied.writes == failAtWrite)
            return std::make_error_code(std::errc::no_space_on_device);
        copied.bytes.append(block);
        return {};
    });
    return copied;
}

TEST(BlockCopy, HandsOutTheFirstBytesOfTheFileInOrder)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("data");
    const std::string bytes = Pattern((std::size_t{5} << 19) + 17); // two and a half blocks
    WriteBytes(path, bytes);

    for (const std::uint64_t size :
         {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{1} << 20,
          std::uint64_t{bytes.size() - 1}, std::uint64_t{bytes.size()}}) {
        SCOPED_TRACE(size);
        const Copied copied = CopyOut(path, size);
        EXPECT_FALSE(copied.error);
        EXPECT_EQ(copied.bytes, bytes.substr(0, size));
    }
}

TEST(BlockCopy, StopsAtTheFirstErrorOfTheWriterOrOfAFileCutShort)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("data");
    const std::string bytes = Pattern((std::size_t{5} << 19) + 17);
    WriteBytes(path, bytes);

    const Copied refused = CopyOut(path, bytes.size(), 2);
    EXPECT_EQ(refused.error, std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(refused.writes, 2);
    EXPECT_EQ(refused.bytes, bytes.substr(0, std::size_t{1} << 20));

    // The file holds fewer bytes than the copy was asked for: what it holds
    // goes out, then an error instead of made-up bytes.
    const Copied cut = CopyOut(path, bytes.size() + 100);
    EXPECT_EQ(cut.error, std::make_error_code(std::errc::io_error));
    EXPECT_EQ(cut.bytes, bytes);
}

} // namespace
