// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"
#include "FileMapping.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace knihy::test {

// A locked file of FileSize bytes, each 1, and a view covering all of it.
class MappedFileFixture : public testing::Test
{
public:
    static constexpr std::size_t FileSize = 64 * 4096;

protected:
    void SetUp() override
    {
        ASSERT_FALSE(file.OpenOrCreateLocked(dir.File("data")));
        const std::string bytes(FileSize, '\x01');
        ASSERT_EQ(file.WriteAt(bytes.data(), bytes.size(), 0), static_cast<std::int64_t>(FileSize));
        ASSERT_TRUE(view.Cover(file.Descriptor(), FileSize));
    }

    TemporaryDirectory dir;
    platform::File file;
    platform::FileMapping view;
};

} // namespace knihy::test
