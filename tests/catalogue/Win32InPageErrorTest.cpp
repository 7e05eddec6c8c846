// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue on a drive that goes away (a network share, a USB stick) on
// Windows: reading one of its pages raises EXCEPTION_IN_PAGE_ERROR. The
// program reads the lost bytes as zeros, that is as damaged records, and
// refuses the next book with the message of a file changed under it, instead
// of crashing; the file is not written.

#include "CatalogueFile.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <vector>
#include <windows.h>

using knihy::catalogue::AppendStatus;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RecordView;
using knihy::test::BookFields;

namespace {

// STATUS_DEVICE_NOT_CONNECTED, as a vanished USB stick gives.
constexpr ULONG_PTR DeviceGone = 0xC000009DUL;

TEST(Win32InPageError, TheLostBytesReadAsDamagedRecordsAndTheNextBookIsRefused)
{
    knihy::test::TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    const BookFields first = {"Autor", "Nazov", "V", 2000, 10, 5.0F, 1, 1, "k", "a"};
    const std::vector<std::uint32_t> offsets = knihy::test::WriteCatalogue(path, {first, first});
    const std::string before = knihy::test::ReadBytes(path);

    CatalogueFile file;
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    RecordView view;
    ASSERT_TRUE(file.ViewRecord(offsets[1], view));

    // What the processor raises when the page under the second book cannot
    // be brought in.
    const ULONG_PTR information[3] = {0, reinterpret_cast<ULONG_PTR>(view.autor.data()),
                                      DeviceGone};
    ::RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 3, information);

    Kniha book;
    EXPECT_EQ(file.ReadRecord(book, offsets[0]), 0U);
    EXPECT_EQ(file.ReadRecord(book, offsets[1]), 0U);
    knihy::test::Fill(book, first);
    EXPECT_EQ(file.AppendRecord(book).status, AppendStatus::FileChanged);
    EXPECT_EQ(knihy::test::ReadBytes(path), before);

    // Opened again once the drive is back, the catalogue reads whole.
    ASSERT_EQ(file.Open(path), OpenStatus::Ok);
    EXPECT_EQ(file.ReadRecord(book, offsets[1]), offsets[1]);
    EXPECT_EQ(knihy::test::Offsets(file), offsets);
}

} // namespace
