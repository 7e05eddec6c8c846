// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <system_error>

class QWidget;

namespace knihy::index {
class BookShelf;
}

namespace knihy::ui {

// Books into and out of the open catalogue from the window, on the same code
// as the knihy-import and knihy-export commands: "Importovať..." (a file
// chosen, a preview of what it adds, then all its books at once),
// "Exportovať..." (the books in the list's order as CSV, HTML or JSON) and
// "Zálohovať..." (a copy of the data file, and of the loans file beside it). Each asks for its file
// through FileDialog, runs its long part in the load window and tells the user how it ended through
// MessageBox. The frame calls it from its menu.
class BooksInOut final
{
public:
    // What the frame does for it: `holdList` runs the given call (on the GUI
    // thread) while the list paints from the rows it read before, since the
    // call changes the catalogue's order; `booksAdded` brings the list in
    // step after an import; `backupLoans`, when given, writes the loans'
    // half of a backup beside the catalogue's backup at the given path.
    struct Frame
    {
        std::function<void(const std::function<void()>& call)> holdList;
        std::function<void()> booksAdded;
        std::function<std::error_code(const std::string& catalogueBackup)> backupLoans;
    };

    BooksInOut(QWidget& window, index::BookShelf& books, Frame frame);

    // "Importovať...": true when books were added.
    bool Import();
    // "Exportovať...".
    void Export();
    // "Zálohovať...".
    void Backup();

    // The file types the dialogs offer, in this order.
    static QStringList ImportFilters();
    // In the order knihy-export lists its formats: CSV, HTML, JSON.
    static QStringList ExportFilters();
    static QStringList BackupFilters();

private:
    QWidget& window_;
    index::BookShelf& books_;
    Frame frame_;
};

} // namespace knihy::ui
