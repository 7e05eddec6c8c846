// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>

class QAbstractItemModel;
class QItemSelection;
class QModelIndex;

namespace knihy::ui {

class BookListView;

// What assistive technology (a screen reader, or the accessibility tests)
// sees of the book list: a table of the model's rows and columns whose
// children are the column headers, then the cells row by row, so child
// (row + 1) * columns + column is the cell at (row, column) and child c the
// header of column c.
//
// Like the view, it keeps nothing per book of its own: a cell's interface is
// made only when someone asks for that cell. Once handed out, a cell answers
// for as long as its place holds the same book, since a client may ask it
// again at any time; a rebuild of the list, or any other change of its rows,
// forgets every cell, since a cell stands for a place in the list and the
// books in the places have changed.
class BookListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit BookListAccessible(BookListView* view);

    // Makes every BookListView accessible through this class; once is enough,
    // more calls do nothing.
    static void Install();

    // What the view tells a listening screen reader (nothing while none
    // listens, like Qt's own views). A rebuild needs nothing of this class:
    // QAbstractItemView::reset() tells it already.
    //
    // The cell at `index` took the keyboard focus.
    static void AnnounceFocus(BookListView* view, const QModelIndex& index);
    // The selection changed: each cell that joined or left it, or, for a
    // large change, one note that the selection changed.
    static void AnnounceSelection(BookListView* view, const QItemSelection& selected,
                                  const QItemSelection& deselected);

    // The child index of the cell at (row, column); row -1 is the header.
    static int ChildIndex(int row, int column, int columns) { return (row + 1) * columns + column; }

    BookListView* View() const;

    // QAccessibleInterface
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

protected:
    ~BookListAccessible() override;

private:
    // Follows the view onto its current model, forgetting the cells of the
    // one before.
    void FollowModel() const;
    // The cell at (row, column), row -1 being the header.
    QAccessibleInterface* Cell(int row, int column) const;
    void ForgetCells() const;
    bool AllRowsSelected() const;

    // Child index -> id of the cell's interface in QAccessible's register.
    mutable QHash<int, QAccessible::Id> cells_;
    mutable bool following_ = false;
    mutable QPointer<QAbstractItemModel> followed_;
    mutable QList<QMetaObject::Connection> connections_;
};

} // namespace knihy::ui
