// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "Kniha.h"

#include <cstdint>
#include <functional>
#include <utility>

class QWidget;

namespace knihy::index {
class BookShelf;
}

namespace knihy::ui {

class BookListPage;
class NewBookPage;

// What the main window does for "Zmaž záznam", "Opraviť knihu..." and
// "Zmazané knihy...": it asks the user where it must, changes the catalogue,
// tells what went wrong and keeps the list showing what the file holds. The
// window enables the commands and switches the pages; this does the rest.
class BookChanges final
{
public:
    // `backToList` brings the list page into view (browsing again).
    BookChanges(index::BookShelf& books, BookListPage& list, NewBookPage& page, QWidget& window,
                std::function<void()> backToList);

    // Asks whether to delete the selected book, naming it; then deletes it.
    // The next book is selected (the previous one after the last), the
    // others keeping their order.
    void DeleteSelected();

    // Fills the page with the selected book for correcting it. False, and
    // the page untouched, when no book is selected, or when the file no
    // longer holds the book (the user is told why).
    bool OpenSelected();
    // "Uložiť": stores the page's book in place of the one opened. On
    // success, or with nothing to store, the list comes back (re-sorted,
    // the corrected book selected); on a failure the page keeps the input.
    void SaveCorrection();

    // Opens the window of the deleted and replaced books, modal.
    void ShowRemovedBooks();

    // Asked before deleting the book at a row: false refuses it (the check
    // has told the user why).
    void SetDeleteCheck(std::function<bool(int row)> check) { deleteCheck_ = std::move(check); }
    // Hears a correction's old and new record offsets (BookShelf::CorrectAt's
    // `moved`), on the correction's thread.
    void SetCorrectionHook(std::function<bool(std::uint32_t from, std::uint32_t to)> hook)
    {
        correctionHook_ = std::move(hook);
    }

private:
    void Restore(const catalogue::RemovedRecord& record, const catalogue::Kniha& chosen);

    index::BookShelf& books_;
    BookListPage& list_;
    NewBookPage& page_;
    QWidget& window_;
    std::function<void()> backToList_;
    std::function<bool(int row)> deleteCheck_;
    std::function<bool(std::uint32_t from, std::uint32_t to)> correctionHook_;
    // The book opened for correcting, as it was shown, and its row.
    catalogue::Kniha chosen_;
    std::int32_t position_ = -1;
};

} // namespace knihy::ui
