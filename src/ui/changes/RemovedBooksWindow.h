// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "Kniha.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace knihy::index {
class BookShelf;
}

namespace knihy::ui {

// The window of "Zmazané knihy...": every deleted and replaced book of the
// catalogue with its author, title, publisher, year and whether it was
// deleted or replaced, in the order of the book list. "Obnoviť" (or Enter in
// the list) asks to bring the chosen book back; "Zavrieť" and Escape close
// the window. With no such
// book the window says so.
class RemovedBooksWindow final : public QDialog
{
    Q_OBJECT

public:
    // Brings back `record`, holding `chosen` as the window showed it, and
    // tells the user what went wrong; the window lists the file again after.
    using Restorer =
        std::function<void(const catalogue::RemovedRecord& record, const catalogue::Kniha& chosen)>;

    RemovedBooksWindow(index::BookShelf& books, Restorer restore, QWidget* parent = nullptr);

    // How many books the window lists.
    int Count() const noexcept { return static_cast<int>(records_.size()); }

private:
    // Lists the removed books again from the file, the `row`th chosen.
    void Fill(int row);
    void ButtonObnovitClick();

    index::BookShelf& books_;
    Restorer restore_;
    std::vector<catalogue::RemovedRecord> records_;
    // Each row's book as listed, for the check before it is brought back.
    std::vector<std::unique_ptr<catalogue::Kniha>> shown_;
    QTreeWidget* ListZmazane = nullptr;
    QLabel* LabelZiadne = nullptr;
    QPushButton* ButtonObnovit = nullptr;
    QPushButton* ButtonZavriet = nullptr;
};

} // namespace knihy::ui
