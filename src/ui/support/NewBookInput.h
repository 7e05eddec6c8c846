// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace knihy::catalogue {
class Kniha;
}

namespace knihy::ui {

// What the new-book page holds, as typed and chosen: its texts as the fields
// give them (the memos' line breaks as CR LF) and the item chosen in each
// drop-down list (-1 for none). Knows when that is a complete book and how it
// becomes one.
struct NewBookInput
{
    QString autor;
    QString nazov;
    QString vydavatel;
    QString rok;
    QString strany;
    QString cena;
    int oblastItem = -1;
    int podoblastItem = -1;
    QString kluce;
    QString anotacia;

    // Every text holds at least one character (blanks and line breaks count,
    // nothing is trimmed), the year, page count and price are numbers, and
    // each list has an item chosen; the first test that fails decides.
    bool IsComplete() const;

    // Fills `book`: the texts as typed, the numbers converted with the
    // default 0, the area code the area item, the sub-area code 0 for the
    // empty item and the item plus 3 for the others. False, with `book`
    // untouched, when a text holds a character the data file cannot store.
    bool CopyTo(catalogue::Kniha& book) const;

    // What the page holds to show `book` for correcting it: the inverse of
    // CopyTo for every book CopyTo can make. A code the lists have no item
    // for chooses none, so that the user must choose one.
    static NewBookInput From(const catalogue::Kniha& book);

    // A text holds a number when the conversion with the default -1 gives
    // anything else, so "-1" itself counts as no number.
    static bool IsNumber(const QString& text);
};

} // namespace knihy::ui
