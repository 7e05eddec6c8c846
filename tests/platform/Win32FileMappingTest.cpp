// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only view of the data file on Windows, and its guard: a page of
// our view that cannot be brought in (EXCEPTION_IN_PAGE_ERROR: the drive went
// away) reads as zeros and is told, instead of ending the process; an
// in-page error anywhere else goes on to the handlers after ours.

#include "File.h"
#include "FileMapping.h"
#include "MappedFileFixture.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <windows.h>

namespace {

constexpr std::size_t FileSize = knihy::test::MappedFileFixture::FileSize;
// STATUS_DEVICE_NOT_CONNECTED, as a vanished USB stick gives.
constexpr ULONG_PTR DeviceGone = 0xC000009DUL;

unsigned Sum(const unsigned char* data, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t k = 0; k < size; ++k)
        sum += data[k];
    return sum;
}

// What the processor raises when a page of a mapped file cannot be read.
void RaiseInPageError(const void* address)
{
    const ULONG_PTR information[3] = {0, reinterpret_cast<ULONG_PTR>(address), DeviceGone};
    ::RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 3, information);
}

using Win32FileMappingTest = knihy::test::MappedFileFixture;

TEST_F(Win32FileMappingTest, TakesInWhatTheFileGainedWhenCoveredAgain)
{
    EXPECT_EQ(Sum(view.Data(), FileSize), FileSize);
    EXPECT_EQ(view.Reserved(), FileSize);
    // Asking for more than the file holds maps what it holds.
    ASSERT_TRUE(view.Cover(file.Descriptor(), FileSize + 10));
    ASSERT_EQ(file.WriteAt("\x02", 1, FileSize), 1);
    ASSERT_TRUE(view.Cover(file.Descriptor(), FileSize + 1));
    EXPECT_EQ(view.Reserved(), FileSize + 1);
    EXPECT_EQ(view.Data()[FileSize], 2);
    EXPECT_EQ(view.Data()[0], 1);
    EXPECT_FALSE(view.Faulted());
    // While mapped, the file cannot be cut below the view.
    EXPECT_TRUE(file.Truncate(10));
    EXPECT_EQ(file.Size(), static_cast<std::int64_t>(FileSize + 1));
    view.Release();
    EXPECT_FALSE(file.Truncate(10));
}

TEST_F(Win32FileMappingTest, AnInPageErrorOnTheViewReadsZerosAndIsTold)
{
    RaiseInPageError(view.Data() + FileSize / 2);
    EXPECT_TRUE(view.Faulted());
    EXPECT_EQ(Sum(view.Data(), FileSize), 0U);
    // A second fault in the zeroed range goes on as well.
    RaiseInPageError(view.Data() + 10);
    EXPECT_TRUE(view.Faulted());
    // The zero pages go with the view; a new view reads the file again.
    view.Release();
    EXPECT_FALSE(view.Faulted());
    ASSERT_TRUE(view.Cover(file.Descriptor(), FileSize));
    EXPECT_EQ(Sum(view.Data(), FileSize), FileSize);
}

LONG CALLBACK CountInPageErrors(EXCEPTION_POINTERS* exception);
int OthersSeen = 0;

LONG CALLBACK CountInPageErrors(EXCEPTION_POINTERS* exception)
{
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR)
        return EXCEPTION_CONTINUE_SEARCH;
    ++OthersSeen;
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST_F(Win32FileMappingTest, AnInPageErrorElsewhereGoesOnToTheNextHandler)
{
    // Last in line: it sees only what the guard passes on.
    void* handler = ::AddVectoredExceptionHandler(0, CountInPageErrors);
    ASSERT_NE(handler, nullptr);
    OthersSeen = 0;
    const std::string elsewhere(4096, 'x');
    RaiseInPageError(elsewhere.data());
    RaiseInPageError(view.Data() + FileSize + 65536);
    ::RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(OthersSeen, 2);
    EXPECT_FALSE(view.Faulted());
    EXPECT_EQ(Sum(view.Data(), FileSize), FileSize);
}

} // namespace
