// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-register-class FOLDER LIST: registers the borrowers of the class list
// LIST in FOLDER's loans file as the "Čitatelia" window does (ClassListReader,
// then LoanDesk::RegisterAll) and lends each new borrower a book of FOLDER's
// catalogue, in the catalogue's order, from 1. 12. 2026 to 15. 12. 2026.
// Prints every row left out as the window's preview lists it. Exit status 1
// when anything fails.

#include "BookShelf.h"
#include "CalendarDay.h"
#include "CatalogueFile.h"
#include "ClassListReader.h"
#include "LoanDesk.h"
#include "LoanFile.h"

#include <cstdio>
#include <string>
#include <vector>

using knihy::lending::CalendarDay;

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: knihy-register-class FOLDER LIST\n", stderr);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    knihy::index::BookShelf shelf;
    if (shelf.Load(folder + knihy::catalogue::CatalogueFile::DefaultName) !=
        knihy::catalogue::OpenStatus::Ok) {
        std::puts("the catalogue cannot be opened");
        return 1;
    }
    knihy::lending::LoanDesk desk;
    if (desk.Open(folder + knihy::lending::LoanFile::DefaultName) !=
        knihy::lending::LoanOpenStatus::Ok) {
        std::puts("the loans file cannot be opened");
        return 1;
    }
    const knihy::lending::ClassList list = knihy::lending::ClassListReader::Read(argv[2], desk);
    if (list.problem != knihy::lending::ClassList::Problem::None) {
        std::puts(knihy::lending::ClassListReader::Describe(list).c_str());
        return 1;
    }
    for (const knihy::exchange::SkippedRow& row : list.rejected)
        std::puts(knihy::lending::ClassListReader::Describe(row).c_str());
    std::vector<knihy::lending::PersonalTexts> everyone;
    for (const knihy::lending::ClassList::Row& row : list.rows)
        everyone.push_back(row.personal);
    const knihy::lending::LoanResult registered = desk.RegisterAll(everyone);
    if (!registered.Ok() || static_cast<std::int32_t>(everyone.size()) > shelf.Count()) {
        std::puts("the borrowers cannot be registered, or there are too few books");
        return 1;
    }
    for (std::size_t i = 0; i < everyone.size(); ++i) {
        const auto book = static_cast<std::int32_t>(i);
        if (!desk.Lend(shelf.File(), shelf.OffsetAt(book),
                       registered.id + static_cast<std::uint32_t>(i),
                       CalendarDay::FromDate(2026, 12, 1), CalendarDay::FromDate(2026, 12, 15))
                 .Ok()) {
            std::puts("a book cannot be lent");
            return 1;
        }
    }
    return 0;
}
