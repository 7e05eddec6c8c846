// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/TabSheet.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QIcon;
class QLabel;

namespace knihy::index {
class BookShelf;
}

namespace knihy::ui {

class BookListModel;
class BookListView;

// The book list page: the catalogue's books in the list, in the order of the
// column last clicked, and the focused book's details under it. It reads the
// catalogue it is given, which must outlive its rows (ReleaseBooks()).
class BookListPage final : public TabSheet
{
    Q_OBJECT

public:
    explicit BookListPage(index::BookShelf& books, QWidget* parent = nullptr);

    // The list fill, run each time the page comes into view: rebuilds the
    // list when it no longer matches the catalogue or a rebuild was asked
    // for, then refreshes the details.
    void RefreshList();
    // Makes the next list fill rebuild the list even when it is in step with
    // the catalogue; the fill withdraws the request.
    void RequestListRebuild() noexcept { listRebuildPending_ = true; }
    bool ListRebuildPending() const noexcept { return listRebuildPending_; }

    // The first selected row, or -1 with none.
    int SelectedRow() const;
    // Focuses the list and makes `row` its only selected and focused row,
    // scrolled into view, with its details shown.
    void SelectRow(int row);
    // The catalogue took the book at `row` out without a sort: the row goes,
    // the others keep their order, and `next` is selected (none for -1).
    void RemoveRow(int row, int next);
    // The catalogue's order changed: the list is rebuilt and `row` selected.
    void ShowRebuilt(int row);

    // Runs `work`, which changes the catalogue, off the GUI thread, the
    // window painted and deaf to input meanwhile; the list paints from the
    // rows it read before.
    void RunOnCatalogue(const std::function<void()>& work);
    // Makes the list paint from the rows it read before while `call` runs
    // (on the GUI thread) work of its own off it that changes the catalogue.
    void HoldRowsWhile(const std::function<void()>& call);
    // The list lets go of the catalogue's rows, before the catalogue goes.
    void ReleaseBooks();

    // The loans' part of the page: `lent` tells which rows are lent books
    // (they carry `icon`, and a screen reader hears "požičaná"), `line` the
    // line under the details for the focused row (empty for none).
    void ShowLoans(std::function<bool(int row)> lent, std::function<QString(int row)> line,
                   const QIcon& icon);
    // Makes room for the loan line under the details, taking it from the
    // two memos above it, while `shown`: only once books are lent from this
    // catalogue, so that a catalogue that lends nothing keeps its page as
    // it always was.
    void ShowLoanLine(bool shown);
    // The loan of the book at `row` changed: its icon and the details again.
    void RefreshRow(int row);
    // Every row's loan may have changed (the loans were read).
    void RefreshRows();
    // Offers `command` in the list's context menu.
    void AddListCommand(QAction* command);

    // Grows the controls as far as the style needs to show them whole, the
    // details measured holding their widest values. Returns the size the page
    // needs; the window makes it the page's least.
    QSize FitToStyle();

    // What the details show for an area or sub-area code.
    static QString AreaName(std::int8_t code);
    static QString SubAreaName(std::int8_t code);

signals:
    // A book was selected, or none is any more.
    void SelectionChanged();
    // Enter or a double click on a book of the list: open it for correcting.
    void CorrectRequested();
    // Delete in the list: delete the selected book.
    void DeleteRequested();

private:
    // The page came into view: the list fill.
    void TabSheetZoznamShow();
    // A click in the list, or a key let go in it: the details follow the
    // focused book.
    void ListViewZoznamClick();
    void ListViewZoznamKeyUp();
    // A header click: re-sorts by another column and rebuilds the list.
    void ListViewZoznamColumnClick(int column);
    // Shows the focused book's details under the list, or none without a
    // selection.
    void ShowDetails();
    bool ListHasSelection() const;

    index::BookShelf& books_;
    BookListView* ListViewZoznam = nullptr;
    BookListModel* ListModel = nullptr;
    QLabel* StaticTextStrany = nullptr;
    QLabel* StaticTextCena = nullptr;
    QLabel* StaticTextOblast = nullptr;
    QLabel* StaticTextPodoblast = nullptr;
    QLabel* StaticTextKluce = nullptr;
    QLabel* StaticTextAnotacia = nullptr;
    // The focused book's loan, empty when it is not lent.
    QLabel* StaticTextPozicana = nullptr;
    std::function<QString(int row)> loanLine_;
    bool loanLineShown_ = false;
    // The four short details' captions, on the line of what they name.
    std::vector<std::pair<QLabel*, QWidget*>> besideCaptions_;
    bool listRebuildPending_ = false;
};

} // namespace knihy::ui
