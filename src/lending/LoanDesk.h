// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Borrower.h"
#include "CatalogueFile.h"
#include "LendingLimits.h"
#include "Loan.h"
#include "LoanEvent.h"
#include "LoanFile.h"
#include "LoanStatus.h"
#include "PersonalTexts.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace knihy::lending {

// Where a loan's book is in the catalogue.
enum class BookPlace
{
    Listed,  // a live record with the loan's fingerprint
    Removed, // deleted or replaced, with the loan's fingerprint: found among the removed books
    NotFound // no such record, or another book there (a catalogue the loans do not belong to)
};

// The loans of a catalogue as the window asks for them: the register of
// borrowers, the loans, and the changes, each an event appended to the loans
// file and synced before it is applied here. Nothing here shows anything;
// outcomes are returned as values. Days are CalendarDay numbers; "today" is
// always passed in.
//
// A book is named by its record's offset in the catalogue, which never
// changes (the file is append-only), and its fingerprint. A correction of a
// lent book moves its loans to the corrected record (BookCorrected, between
// storing the corrected book and marking the old one replaced).
class LoanDesk final
{
public:
    LoanDesk() = default;
    LoanDesk(const LoanDesk&) = delete;
    LoanDesk& operator=(const LoanDesk&) = delete;

    // Opens the loans file (LoanFile::Open) and replays its events. Texts of
    // forgotten borrowers that the file still holds (an erase cut short) are
    // erased again. On a failure the desk is empty and refuses changes;
    // loans that do not fit in memory are TooLarge.
    LoanOpenStatus Open(const std::string& path = LoanFile::DefaultName);
    // The same without the lock, for a reader beside the program: changes are refused.
    LoanOpenStatus OpenReadOnly(const std::string& path);

    const LoanFile& File() const noexcept { return file_; }

    // The register, by id.
    const std::vector<Borrower>& Borrowers() const noexcept { return borrowers_; }
    const Borrower* FindBorrower(std::uint32_t id) const noexcept;
    // Borrowers not forgotten with the same name and class as `personal`
    // (spaces at either end and letter case of ASCII letters aside).
    std::vector<std::uint32_t> Duplicates(const PersonalTexts& personal) const;

    // Every loan, returned or not, by id (the order they were made).
    const std::vector<Loan>& Loans() const noexcept { return loans_; }
    const Loan* FindLoan(std::uint32_t id) const noexcept;
    // The open loan of the book at `book` (a record offset): whether it is
    // lent, to whom and until when. Null when it is not lent.
    const Loan* OpenLoanOf(std::uint32_t book) const noexcept;
    std::vector<Loan> OpenLoans() const;
    // Open loans due before `today`.
    std::vector<Loan> Overdue(std::int32_t today) const;
    // Every loan of a book (following its corrections) or of a borrower.
    std::vector<Loan> HistoryOfBook(std::uint32_t book) const;
    std::vector<Loan> HistoryOfBorrower(std::uint32_t borrower) const;
    // The loans of the borrowers in a class, only the open ones when asked.
    std::vector<Loan> LoansOfClass(std::string_view schoolClass, bool openOnly) const;

    // The record offset a loan's book has now, after its corrections, and
    // its fingerprint there.
    std::uint32_t BookOf(const Loan& loan, std::uint32_t* fingerprint = nullptr) const noexcept;
    // Where the loan's book is in `catalogue`.
    BookPlace Locate(const catalogue::CatalogueFile& catalogue, const Loan& loan) const;

    std::int32_t DefaultPeriod() const noexcept { return period_; }
    // Personal blocks of forgotten borrowers still to be erased (the file
    // could not be written); erased at the next start.
    std::size_t PendingErasures() const noexcept;
    // The heap bytes the loans take.
    std::size_t MemoryBytes() const noexcept;

    LoanResult Register(const PersonalTexts& personal);
    // Registers every borrower of `everyone` (a class list) in one append:
    // all of them or none. InvalidText names no one; the texts are checked
    // before anything is written. The result's id is the first new borrower's.
    LoanResult RegisterAll(const std::vector<PersonalTexts>& everyone);
    LoanResult Change(std::uint32_t borrower, const PersonalTexts& personal);
    // Lends the book listed at `book` in `catalogue` until `due`, by default
    // `today` and the default period.
    LoanResult Lend(const catalogue::CatalogueFile& catalogue, std::uint32_t book,
                    std::uint32_t borrower, std::int32_t today,
                    std::optional<std::int32_t> due = std::nullopt);
    LoanResult Extend(std::uint32_t loan, std::int32_t due);
    LoanResult Return(std::uint32_t loan, std::int32_t today);
    LoanResult SetDefaultPeriod(std::int32_t days);
    // Forgets a borrower with no open loan: the intent is appended and
    // synced, then every stored copy of the borrower's texts is erased in
    // place. The loans stay, of an anonymous borrower.
    LoanResult Forget(std::uint32_t borrower);
    // The school year moves on: every class "N.x" (N below `topYear`)
    // becomes "(N+1).x"; borrowers in `topYear` have left the school
    // (Borrower::left), their class kept. Other classes stay.
    LoanResult AdvanceYear(int topYear = LendingLimits::TopYear);
    // The book at `from` was corrected into the record at `to` (stored and
    // synced, `from` not yet marked replaced): its loans move to `to`. Writes
    // nothing for a book that was never lent.
    LoanResult BookCorrected(const catalogue::CatalogueFile& catalogue, std::uint32_t from,
                             std::uint32_t to);

private:
    struct PersonalRecord
    {
        std::uint32_t borrower = 0;
        bool blank = false;
        std::uint64_t offset = 0;
    };
    struct Move
    {
        std::uint32_t to = 0;
        std::uint32_t fingerprint = 0;
        // The event's sequence: the move takes only the loans that were on
        // the book before it.
        std::uint32_t sequence = 0;
    };

    void Reset();
    // Applies one event read or written to the register; each kind of
    // event has a step of its own.
    void Replay(const LoanEvent& event, std::uint64_t offset);
    void ReplayRegistered(const LoanEvent& event);
    void ReplayChanged(const LoanEvent& event);
    void ReplayLent(const LoanEvent& event);
    void ReplayExtended(const LoanEvent& event);
    void ReplayReturned(const LoanEvent& event);
    void ReplayPeriod(const LoanEvent& event);
    void ReplayMoved(const LoanEvent& event);
    void ReplayForgotten(const LoanEvent& event);
    void ReplayYear(const LoanEvent& event);
    LoanResult Write(LoanEvent& event);
    LoanStatus EraseOf(std::uint32_t borrower);
    Borrower* BorrowerAt(std::uint32_t id) noexcept;
    Loan* LoanAt(std::uint32_t id) noexcept;
    bool EverLent(std::uint32_t book) const noexcept;

    LoanFile file_;
    std::vector<Borrower> borrowers_;
    std::vector<Loan> loans_;
    // Where each loan is in loans_ (+1, 0 for none), by its id: an event
    // names the loan it changes by id. Ids beyond the limit (a damaged
    // sequence) are searched for instead.
    static constexpr std::uint32_t LoanIndexLimit = 1U << 26;
    std::vector<std::uint32_t> loanOf_;
    std::vector<PersonalRecord> personal_;
    // The open loan of each lent book, by the book's present offset.
    std::unordered_map<std::uint32_t, std::uint32_t> openByBook_;
    // Corrections of lent books: from the old offset to the new one, in the
    // order they were made. One offset can be left more than once: a
    // correction cut short leaves the old book listed, and it may be lent
    // and corrected again.
    std::multimap<std::uint32_t, Move> moves_;
    std::int32_t period_ = LendingLimits::DefaultPeriod;
    std::uint32_t lastSequence_ = 0;
};

} // namespace knihy::lending
