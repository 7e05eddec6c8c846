// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the fuzz input is the whole loans file. It is opened by
// the desk, as the program opens it, every query is asked, a borrower is
// registered, one without a book is forgotten, and the file is opened again.
// Besides the sanitizers' findings, the target checks what must hold for any
// file: a refused file is left byte for byte as it was; an open only ever
// cuts a tail off or zeroes texts left to erase; a second open reads exactly what the first did; an
// event appended is read after every one read before; a forgotten borrower's texts are erased from
// every event of the file.

#include "CatalogueFile.h"
#include "FuzzInputFile.h"
#include "LoanDesk.h"
#include "LoanFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using knihy::lending::Borrower;
using knihy::lending::Loan;
using knihy::lending::LoanDesk;
using knihy::lending::LoanOpenStatus;

using knihy::fuzz::Require;

// The file every input of this process is written to.
const knihy::fuzz::FuzzInputFile& Input()
{
    static const knihy::fuzz::FuzzInputFile file("knihy-fuzz-loans");
    return file;
}

// What a desk read, to compare two opens.
struct Seen
{
    std::vector<std::uint32_t> borrowers;
    std::vector<std::string> names;
    std::vector<std::uint32_t> loans;
    std::vector<std::int32_t> dues;
    std::vector<bool> open;
    std::vector<std::uint32_t> books;
    std::int32_t period = 0;

    bool operator==(const Seen&) const = default;
};

Seen SeenBy(const LoanDesk& desk)
{
    Seen seen;
    for (const Borrower& borrower : desk.Borrowers()) {
        seen.borrowers.push_back(borrower.id);
        seen.names.push_back(borrower.personal.name);
    }
    for (const Loan& loan : desk.Loans()) {
        seen.loans.push_back(loan.id);
        seen.dues.push_back(loan.due);
        seen.open.push_back(loan.Open());
        seen.books.push_back(desk.BookOf(loan));
    }
    seen.period = desk.DefaultPeriod();
    return seen;
}

// Every query the window asks, on every loan and borrower.
void AskEverything(const LoanDesk& desk)
{
    const knihy::catalogue::CatalogueFile none;
    std::size_t open = 0;
    for (const Loan& loan : desk.Loans()) {
        Require(desk.FindLoan(loan.id) == &loan, "every loan is found by its id");
        const std::uint32_t book = desk.BookOf(loan);
        Require(!desk.HistoryOfBook(book).empty(), "a loan is in its book's history");
        Require(desk.Locate(none, loan) == knihy::lending::BookPlace::NotFound,
                "no book is found in no catalogue");
        open += loan.Open() ? 1 : 0;
        if (const Loan* lent = desk.OpenLoanOf(book))
            Require(lent->Open(), "a book is lent only by an open loan");
    }
    Require(desk.OpenLoans().size() == open, "the open loans are the loans not returned");
    Require(desk.Overdue(0x7FFFFFFF).size() <= open, "only open loans are overdue");
    for (const Borrower& borrower : desk.Borrowers()) {
        Require(desk.FindBorrower(borrower.id) == &borrower, "every borrower is found by id");
        (void)desk.HistoryOfBorrower(borrower.id);
        (void)desk.LoansOfClass(borrower.personal.schoolClass, false);
        (void)desk.Duplicates(borrower.personal);
    }
    (void)desk.MemoryBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input().Write(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);

    Seen first;
    {
        LoanDesk desk;
        const LoanOpenStatus status = desk.Open(Input().Path());
        const std::string after = Input().Bytes();
        if (status != LoanOpenStatus::Ok) {
            Require(after == input, "a refused file is left as it was");
            Require(!desk.Register({"Nový", "1.A", ""}).Ok(), "a refused file takes no event");
            Require(Input().Bytes() == input, "a refused file is left as it was");
            return 0;
        }
        // An open cuts a torn tail off and erases a forgotten borrower's
        // texts that an erase cut short left behind; it changes nothing else.
        Require(after.size() <= input.size(), "an open only cuts a tail off");
        for (std::size_t i = 0; i < after.size(); ++i)
            Require(after[i] == input[i] || after[i] == '\0', "an open only erases in place");
        AskEverything(desk);
        first = SeenBy(desk);

        LoanDesk again;
        Require(again.OpenReadOnly(Input().Path()) == LoanOpenStatus::Ok, "a file opened reopens");
        Require(SeenBy(again) == first, "a second open reads what the first read");
        Require(again.File().Found().tail == 0, "the first open cut the tail off");

        const auto registered = desk.Register({"Nový čitateľ", "1.A", "poznámka"});
        Require(registered.Ok(), "a file that opened takes an event");
        first.borrowers.push_back(registered.id);
        first.names.push_back("Nový čitateľ");

        // A borrower without a book, with texts the file holds, is forgotten.
        for (const Borrower& borrower : desk.Borrowers()) {
            if (borrower.forgotten || borrower.openLoans != 0 || borrower.id == registered.id)
                continue;
            const auto forgotten = desk.Forget(borrower.id);
            Require(forgotten.Ok(), "a borrower without a book can be forgotten");
            Require(desk.PendingErasures() == 0, "forgetting erases every copy at once");
            for (std::size_t k = 0; k < first.borrowers.size(); ++k) {
                if (first.borrowers[k] == borrower.id)
                    first.names[k].clear();
            }
            break;
        }
    }
    LoanDesk reopened;
    Require(reopened.OpenReadOnly(Input().Path()) == LoanOpenStatus::Ok, "the file opens again");
    Require(reopened.PendingErasures() == 0, "no erase is left for the next start");
    const Seen next = SeenBy(reopened);
    Require(next.borrowers == first.borrowers && next.names == first.names,
            "the next start reads every borrower read before, and the new one");
    Require(next.loans == first.loans && next.open == first.open && next.books == first.books,
            "the next start reads every loan read before");
    return 0;
}
