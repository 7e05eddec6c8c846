// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookShelf.h"
#include "LoanDesk.h"
#include "LocaleCollator.h"
#include "TestCatalogue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace knihy::ui::test {

// A catalogue of a few books and its loans file in a temporary folder, open
// as the loans' windows take them.
class LoansFixture final
{
public:
    LoansFixture();

    // Registers a borrower; returns the id.
    std::uint32_t Register(const std::string& name, const std::string& schoolClass,
                           const std::string& note = "");
    // Lends the `book`th book of the catalogue; returns the loan's id.
    std::uint32_t Lend(std::size_t book, std::uint32_t borrower, std::int32_t day,
                       std::int32_t due);
    std::string File(const std::string& name) const { return dir.File(name); }

    knihy::test::TemporaryDirectory dir;
    std::vector<std::uint32_t> offsets;
    platform::LocaleCollator collator{"sk"};
    index::BookShelf shelf{collator};
    lending::LoanDesk desk;
};

// The day the tests' loans are counted on: 15 January 2027.
std::int32_t TestToday();

// Calls `act` with the next modal window once it is up, from the event loop
// of the call that shows it (a question, a file's preview).
void OnNextModal(std::function<void(QWidget*)> act);

// Presses the button `name` of `window` with the space bar, as a keyboard
// user does after tabbing to it.
void Press(const QWidget& window, const char* name);

// The texts of one column of a list, top to bottom.
QStringList ColumnOf(const QAbstractItemView& list, int column);

// The controls of `window` that take input and have no name a screen reader
// can say: no accessible name and no caption labelling them.
QStringList Unnamed(const QWidget& window);

} // namespace knihy::ui::test
