// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookShelf.h"
#include "CatalogueFile.h"

#include <QKeyCombination>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <string_view>
#include <vector>

class QAction;
class QCloseEvent;
class QFrame;
class QShowEvent;

namespace knihy::ui {

class BookChanges;
class BookListPage;
class BooksInOut;
class LendingActions;
class NewBookPage;
class PageControlWidget;
class TFormFind;
class TabSheet;

// The main window: owner of the open catalogue, the frame around the book
// list page (BookListPage) and the new-book page (NewBookPage) with the menu,
// and what ties them together: the mode, the find dialog's requests, storing
// a new book; deleting, correcting and bringing back books it leaves to
// BookChanges. Constructing it loads the catalogue from Knihy.dtb in the
// current directory; a file that cannot be opened or read is reported and
// the application is asked to end.
//
// At any time the window is browsing (the list page, the commands of
// "Databáza" enabled), adding (the new-book page, those commands disabled) or
// finding (the list page with the find dialog open, the same commands
// disabled); each row of Menu says when its command is offered, and those
// that act on a book are offered only while one is selected. A catalogue
// that may be read but not written is shown, said to be so, and the commands
// that would write it are never offered. Exactly one page tab is visible: the
// user changes pages through the commands, never through the tabs.
class TMainForm final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // How the start-up load ended.
    catalogue::OpenStatus LoadStatus() const noexcept { return loadStatus_; }
    index::BookShelf& Books() noexcept { return books_; }

    // The window's state while it runs.
    enum class Mode
    {
        Browsing, // the list page; the commands of "Databáza" enabled
        Adding,   // the new-book page, adding or correcting a book; those commands disabled
        Finding,  // the list page with the find dialog open; those commands disabled
    };
    // Puts the window in `mode`: the page in view and the commands, each as
    // its row of Menu says (UpdateCommands). Leaving Browsing takes the
    // commands away before the page changes; coming back to it shows the list
    // page first (its list fill runs at once) and then gives them back. The
    // window starts browsing.
    void SetMode(Mode mode);
    Mode CurrentMode() const noexcept { return mode_; }

    // The window that "Vyhľadať..." opens: the find dialog. It shows itself
    // non-modally and, when it closes, calls FindDialogClosed(). While none is
    // set, "Vyhľadať..." does nothing.
    void SetFindDialog(QWidget* dialog) noexcept { FindDialog = dialog; }
    // Makes `dialog` the find dialog and does what it asks for.
    void AttachFindDialog(TFormFind& dialog);
    // The lending of the window: the menu "Výpožičky" and the loans.
    LendingActions& Lending() noexcept { return *lending_; }

    // The field the last find looked into, or the dialog chose since.
    index::SearchField ChosenSearchField() const noexcept { return searchField_; }
    // The find dialog has closed: browsing again.
    void FindDialogClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // When a menu command can be used.
    enum class Availability
    {
        Always,           // in every mode
        Browsing,         // only while browsing, together with "Nová kniha" and "Vyhľadať..."
        BrowsingWithBook, // only while browsing with a book selected
        Never,            // shown, but never offered
    };
    // One row of the menu: an item of "Databáza", or of the menu bar itself.
    // A row without a caption is a separator.
    struct MenuRow
    {
        bool onMenuBar;
        const char* name;
        const char* caption;
        QKeyCombination shortcut; // none: Qt::Key_unknown
        Availability availability;
        // The command writes the catalogue: never offered while it is open
        // for reading only (a CD, a file the user may only read).
        bool changesBooks;
        void (TMainForm::*handler)(); // none: nullptr
    };
    // The menu, top to bottom: the rows of "Databáza", then the menu bar's
    // own items.
    static const MenuRow Menu[];

    void CreateFrame();
    void CreateMenu();
    // Enables each command as its row says for the current mode.
    void UpdateCommands();
    bool IsAvailable(Availability availability) const;
    // Whether the command of `row`, or of the row named `name`, is offered now.
    bool IsOffered(const MenuRow& row) const;
    bool IsOffered(std::string_view name) const;
    // The menu's commands.
    // Opens the new-book page, emptied.
    void NovaKnihaClick();
    // Asks, then deletes the selected book.
    void ZmazZaznamClick();
    void OpravKnihuClick();
    // Opens the window of the deleted and replaced books.
    void ZmazaneKnihyClick();
    void VyhladajClick();
    // Books in and out (BooksInOut): a file's books added, the books
    // written out, the data file copied.
    void ImportovatClick();
    void ExportovatClick();
    void ZalohovatClick();
    void KoniecClick();
    void OprogrameClick();
    // The page's action button: adds its book, or stores its correction.
    void ButtonPridatClick();
    // Stores the new-book page's book, then returns to the list page.
    void AddNewBook();
    // Opens the new-book page on the selected book, for correcting it.
    void OpenSelectedForCorrecting();
    // Grows the pages, and the window with them, as far as the style needs
    // to show every control whole.
    void FitToStyle();
    void ShowPage(TabSheet* page);
    void LoadCatalogue();
    // What the find dialog asks for. Find next: the next book after the
    // selected one whose `field` contains `text`, ignoring letter case and
    // wrapping around, is selected, focused and shown; with none, a beep.
    void FindNext(const QString& text, index::SearchField field);
    void SearchFieldChosen(index::SearchField field);

    index::BookShelf books_;
    catalogue::OpenStatus loadStatus_ = catalogue::OpenStatus::Ok;
    QString dataFilePath_;
    bool centred_ = false;
    QWidget* FindDialog = nullptr;
    // The menu's commands, in the order of Menu (separators included).
    std::vector<QAction*> commands_;
    // Set while SetMode changes the page in view.
    bool modeChanging_ = false;
    std::unique_ptr<BookChanges> changes_;
    QFrame* Bevel = nullptr;
    PageControlWidget* PageControl = nullptr;
    BookListPage* TabSheetZoznam = nullptr;
    std::unique_ptr<BooksInOut> booksInOut_;
    // A child of the window: it goes after the list page's rows are released.
    LendingActions* lending_ = nullptr;
    NewBookPage* TabSheetNova = nullptr;
    Mode mode_ = Mode::Browsing;
    index::SearchField searchField_ = index::SearchField::Autor;
};

} // namespace knihy::ui
