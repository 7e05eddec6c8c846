// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookShelf.h"
#include "CatalogueFile.h"
#include "widgets/PageControlWidget.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCloseEvent;
class QComboBox;
class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QShowEvent;

namespace knihy::ui {

class BookListModel;
class BookListView;
class MemoEdit;
class TFormFind;
class NewBookPage;
class TabSheet;

// The main window: owner of the open catalogue, with its menu, the book list
// page and the new-book page. Constructing it loads the catalogue from
// Knihy.dtb in the current directory; a file that cannot be opened or read
// is reported and the application is asked to end.
//
// At any time the window is browsing (the list page, both menu commands
// enabled), adding (the new-book page, "Nová kniha" and "Vyhľadať..."
// disabled) or finding (the list page with the find dialog open, the same two
// commands disabled). Exactly one page tab is visible: the user changes pages
// through the commands, never through the tabs.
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
        Browsing, // the list page; "Nová kniha" and "Vyhľadať..." enabled
        Adding,   // the new-book page; both commands disabled
        Finding,  // the list page with the find dialog open; both commands disabled
    };
    // Puts the window in `mode`: the page in view and the two commands, which
    // are always enabled or disabled together. Leaving Browsing takes the
    // commands away before the page changes; coming back to it shows the list
    // page first (its list fill runs at once) and then gives them back. The
    // window starts browsing.
    void SetMode(Mode mode);
    Mode CurrentMode() const noexcept { return mode_; }

    // The window that "Vyhľadať..." opens: the find dialog. It shows itself
    // non-modally and, when it closes, calls FindDialogClosed(). While none is
    // attached, "Vyhľadať..." does nothing.
    QWidget* FindDialog = nullptr;
    // Makes `dialog` the find dialog and does what it asks for.
    void AttachFindDialog(TFormFind& dialog);

    // The frame.
    QMenu* Databaza = nullptr;
    QAction* NovaKniha = nullptr;
    QAction* ZmazZaznam = nullptr;
    QAction* Vyhladaj = nullptr;
    QAction* N2 = nullptr;
    QAction* Koniec = nullptr;
    QAction* Oprograme = nullptr;
    QFrame* Bevel = nullptr;
    PageControlWidget* PageControl = nullptr;
    TabSheet* TabSheetZoznam = nullptr;

    // The list page.
    BookListView* ListViewZoznam = nullptr;
    BookListModel* ListModel = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* StaticTextStrany = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* StaticTextCena = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* StaticTextOblast = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* StaticTextPodoblast = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* StaticTextKluce = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* StaticTextAnotacia = nullptr;

    // Opens the new-book page, emptied.
    void NovaKnihaClick();
    void KoniecClick();
    void OprogrameClick();

    // The list fill: rebuilds the list when it no longer matches the
    // catalogue or a rebuild was asked for, then refreshes the details.
    void TabSheetZoznamShow();
    // Makes the next list fill rebuild the list even when it is in step with
    // the catalogue; the fill withdraws the request.
    void RequestListRebuild() noexcept { listRebuildPending_ = true; }
    bool ListRebuildPending() const noexcept { return listRebuildPending_; }
    // A header click: re-sorts by another column and rebuilds the list.
    void ListViewZoznamColumnClick(int column);
    // The details refresh: shows the focused book's details under the list.
    void ListViewZoznamClick();
    void ListViewZoznamKeyUp();

    void VyhladajClick();

    // What the find dialog asks for. Find next: the next book after the
    // selected one whose `field` contains `text`, ignoring letter case and
    // wrapping around, is selected, focused and shown; with none, a beep.
    void FindNext(const QString& text, index::SearchField field);
    void SearchFieldChosen(index::SearchField field);
    // The field the last find looked into, or the dialog chose since.
    index::SearchField ChosenSearchField() const noexcept { return searchField_; }
    // The find dialog has closed: browsing again.
    void FindDialogClosed();

    // What the list page shows for an area or sub-area code, read from the
    // items of the new-book page's drop-down lists.
    QString AreaName(std::int8_t code) const;
    QString SubAreaName(std::int8_t code) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateFrame();
    void CreateListPage();
    // Stores the new-book page's book, then returns to the list page.
    void AddNewBook();
    // Grows the pages, and the window with them, as far as the style needs
    // to show every control whole.
    void FitToStyle();
    void ShowPage(TabSheet* page);
    void LoadCatalogue();
    // Runs a sort or an add off the GUI thread, the window painted and deaf
    // to input meanwhile.
    void RunOnCatalogue(const std::function<void()>& work);
    bool ListHasSelection() const;

    index::BookShelf books_;
    catalogue::OpenStatus loadStatus_ = catalogue::OpenStatus::Ok;
    QString dataFilePath_;
    bool centred_ = false;
    bool listRebuildPending_ = false;
    NewBookPage* TabSheetNova = nullptr;
    // The four short details' captions, on the line of what they name.
    std::vector<std::pair<QLabel*, QWidget*>> besideCaptions_;
    Mode mode_ = Mode::Browsing;
    index::SearchField searchField_ = index::SearchField::Autor;
};

} // namespace knihy::ui
