// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::lending {

// How opening the loans file ended.
enum class LoanOpenStatus
{
    Ok,           // opened, or there is no loans file yet (nothing lent so far)
    OpenFailed,   // the file could not be opened or locked (a second copy holds it)
    NotLoans,     // the file does not start with the loans file's header
    LaterVersion, // a later program's file: a higher version, or an event of a kind
                  // this program does not know; it is left untouched
    TooLarge      // larger than a loans file can grow (LoanFile::MaxSize), or its
                  // loans do not fit in memory; it is left untouched
};

// How a change of the loans ended. The statuses before WriteFailed refuse
// the change before anything is written.
enum class LoanStatus
{
    Ok,
    NotOpen,           // no loans file was opened, or it was refused
    InvalidText,       // a text too long, not UTF-8, a control character, an empty name
    UnknownBorrower,   // no such borrower in the register
    ForgottenBorrower, // the borrower was forgotten: nothing more is stored of them
    HasOpenLoans,      // the borrower still has a book (to forget them)
    BookNotListed,     // the catalogue lists no book at that offset
    BookLent,          // the book is lent already
    UnknownLoan,       // no such loan, or it is returned already
    InvalidDate,       // a due day before the loan day, a period out of range
    FileChanged,       // another program replaced, deleted, grew or cut the file
    FileFull,          // the file would grow past LoanFile::MaxSize: nothing is written
    WriteFailed,       // the write failed or stopped short: the file is cut back
    SyncFailed,        // the event could not be made durable: the file is cut back
    EraseFailed        // the borrower is forgotten, but erasing the texts failed;
                       // the next start erases them again
};

struct LoanResult
{
    LoanStatus status = LoanStatus::NotOpen;
    // The new borrower's or loan's number, when one was made.
    std::uint32_t id = 0;

    bool Ok() const noexcept { return status == LoanStatus::Ok; }
};

} // namespace knihy::lending
