// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/BookListAccessible.h"

#include "accessibility/BookListCellAccessible.h"
#include "widgets/BookListView.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

namespace knihy::ui {
namespace {

// A selection change of more cells than this is announced as one change of
// the selection rather than cell by cell.
constexpr qint64 MaxSelectionEvents = 50;

// QAccessible calls this for an object that has no interface yet. The cast also matches subclasses
// of the view, and a null return means "not ours", so Qt goes on to its other factories.
QAccessibleInterface* Create(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<BookListView*>(object))
        return new BookListAccessible(view);
    return nullptr;
}

qint64 CellsIn(const QItemSelection& selection)
{
    // Each product is taken in 64 bits, so selecting a very long list cannot overflow an int.
    // Three whole rows of 4 columns count as 12.
    qint64 cells = 0;
    for (const QItemSelectionRange& range : selection)
        if (range.isValid())
            cells += qint64(range.width()) * range.height();
    return cells;
}

} // namespace

BookListAccessible::BookListAccessible(BookListView* view)
    : QAccessibleWidget(view, QAccessible::Table)
{
    FollowModel();
}

// The connections have the view as their context object, yet their lambda captures this interface.
// They would outlive it and call into freed memory, so they are cut before the cells go.
BookListAccessible::~BookListAccessible()
{
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        QObject::disconnect(connection);
    ForgetCells();
}

void BookListAccessible::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Create);
}

void BookListAccessible::AnnounceFocus(BookListView* view, const QModelIndex& index)
{
    // An index of another model is dropped, because its row and column would name an unrelated
    // cell here. The event carries the view and a child number, not a cell: with 4 columns, row 2,
    // column 1 is sent as (2 + 1) * 4 + 1 = 13, which child() turns back into that cell.
    const QAbstractItemModel* model = view->model();
    if (!QAccessible::isActive() || model == nullptr || !index.isValid() || index.model() != model)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(ChildIndex(index.row(), index.column(), model->columnCount(view->rootIndex())));
    QAccessible::updateAccessibility(&event);
}

void BookListAccessible::AnnounceSelection(BookListView* view, const QItemSelection& selected,
                                           const QItemSelection& deselected)
{
    const QAbstractItemModel* model = view->model();
    if (!QAccessible::isActive() || model == nullptr)
        return;
    // Both sides count together: with 5 columns, moving from one row to another is 10 cells and is
    // told cell by cell, while 11 newly selected rows make 55 and become a single event. The count
    // is taken before the clipping below, so rows already gone still count.
    if (CellsIn(selected) + CellsIn(deselected) > MaxSelectionEvents) {
        QAccessibleEvent event(view, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
        return;
    }
    const int rows = model->rowCount(view->rootIndex());
    const int columns = model->columnCount(view->rootIndex());
    const auto announce = [&](const QItemSelection& selection, QAccessible::Event type) {
        for (const QItemSelectionRange& range : selection) {
            // Child numbers cover only the rows directly under the view's root, so a range under
            // another parent has no number to send.
            if (!range.isValid() || range.parent() != view->rootIndex())
                continue;
            // A range may name rows that a change of the list has just taken away.
            for (int row = range.top(); row <= std::min(range.bottom(), rows - 1); ++row)
                for (int column = range.left(); column <= std::min(range.right(), columns - 1);
                     ++column) {
                    QAccessibleEvent event(view, type);
                    event.setChild(ChildIndex(row, column, columns));
                    QAccessible::updateAccessibility(&event);
                }
        }
    };
    // Removals go out before additions, so a listener following the events has dropped the old row
    // by the time it hears of the new one.
    announce(deselected, QAccessible::SelectionRemove);
    announce(selected, QAccessible::SelectionAdd);
}

BookListView* BookListAccessible::View() const
{
    return static_cast<BookListView*>(widget());
}

// Const, working on mutable members, because child() calls it on each request: a view can be given
// another model at any time, and this is where the change is noticed.
void BookListAccessible::FollowModel() const
{
    BookListView* view = View();
    QAbstractItemModel* model = view != nullptr ? view->model() : nullptr;
    // The flag tells "not followed yet" from "following no model", as the pointer is null in both.
    // Being a QPointer, it also turns null when its model dies, so a new model at the same address
    // is not taken for the old one.
    if (following_ && model == followed_)
        return;
    // The old model may live on, and its signals would otherwise keep throwing away the cells of
    // the new one.
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        QObject::disconnect(connection);
    connections_.clear();
    ForgetCells();
    following_ = true;
    followed_ = model;
    if (model == nullptr)
        return;
    // Cells are places in the list: whatever moves rows or columns about
    // leaves every place with another book.
    const auto forget = [this] { ForgetCells(); };
    // A reset is heard at both ends, so a cell asked for while it runs does not survive it. A
    // plain change of data is not listened for: the places keep their books and the cells stay in
    // use.
    connections_ = {
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view, forget),
        QObject::connect(model, &QAbstractItemModel::modelReset, view, forget),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, view, forget),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, forget),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, forget),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, view, forget),
        QObject::connect(model, &QAbstractItemModel::columnsInserted, view, forget),
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, view, forget),
        QObject::connect(model, &QAbstractItemModel::columnsMoved, view, forget),
        QObject::connect(model, &QObject::destroyed, view, forget),
    };
}

// The map is emptied before the first interface is deleted, so whatever runs during the deletion
// finds no stale ids. Pointers returned earlier by child() dangle afterwards and must not be kept
// across a change of the model.
void BookListAccessible::ForgetCells() const
{
    const QHash<int, QAccessible::Id> cells = std::exchange(cells_, {});
    for (const QAccessible::Id id : cells)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* BookListAccessible::child(int index) const
{
    if (!isValid())
        return nullptr;
    // This must precede the lookup, or a cell made for the previous model could be returned for
    // the same number.
    FollowModel();
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto known = cells_.constFind(index); known != cells_.constEnd())
        return QAccessible::accessibleInterface(known.value());

    // Columns cannot be 0 here, since childCount() would then be 0 and the index already refused.
    // With 4 columns, child 13 gives row 13 / 4 - 1 = 2 and column 1, while child 2 gives row -1,
    // the header of column 2.
    const int columns = columnCount();
    auto* cell = new BookListCellAccessible(const_cast<BookListAccessible*>(this),
                                            index / columns - 1, index % columns);
    // Registering hands the cell to QAccessible, which owns it from then on; only the id is kept
    // here, and ForgetCells() deletes through it.
    cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int BookListAccessible::childCount() const
{
    const int columns = columnCount();
    // The number of the first cell past the last row is also the count: 10 rows of 4 columns give
    // (10 + 1) * 4 = 44, 4 headers and 40 cells.
    return columns > 0 ? ChildIndex(rowCount(), 0, columns) : 0;
}

int BookListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* cell = dynamic_cast<const BookListCellAccessible*>(child);
    // A cell of another table, or one that is no longer valid, has no place here and gets -1, as
    // does a null child.
    if (cell == nullptr || cell->Table() != this || !cell->isValid())
        return -1;
    return ChildIndex(cell->Row(), cell->Column(), columnCount());
}

QAccessibleInterface* BookListAccessible::childAt(int x, int y) const
{
    const BookListView* view = View();
    if (view == nullptr || !view->isVisible() || view->model() == nullptr)
        return nullptr;
    // The point comes in screen coordinates, while the header and the list each have a viewport
    // with its own origin, so it is mapped separately for each.
    const QPoint screen(x, y);

    const QHeaderView* header = view->header();
    if (header->isVisible()) {
        const QPoint point = header->viewport()->mapFromGlobal(screen);
        if (header->viewport()->rect().contains(point)) {
            // The logical index is the model's column even if the user has dragged the sections
            // into another order; it is -1 beyond the last section.
            const int column = header->logicalIndexAt(point.x());
            return column >= 0 ? Cell(-1, column) : nullptr;
        }
    }
    const QPoint point = view->viewport()->mapFromGlobal(screen);
    // Scroll bars and the frame lie outside the viewport and belong to no cell.
    if (!view->viewport()->rect().contains(point))
        return nullptr;
    const QModelIndex index = view->indexAt(point);
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* BookListAccessible::focusChild() const
{
    const BookListView* view = View();
    // The current index stays set when the keyboard focus moves elsewhere, so it counts as the
    // focused cell only while the view itself has the focus.
    if (view != nullptr && view->hasFocus()) {
        const QModelIndex current = view->currentIndex();
        if (current.isValid())
            return cellAt(current.row(), current.column());
    }
    return QAccessibleWidget::focusChild();
}

QString BookListAccessible::text(QAccessible::Text t) const
{
    // A name or description set on the widget comes first; the texts below only fill in for an
    // empty one.
    const QString text = QAccessibleWidget::text(t);
    if (!text.isEmpty())
        return text;
    switch (t) {
    case QAccessible::Name:
        return QStringLiteral("Zoznam kníh");
    case QAccessible::Description:
        return QStringLiteral(
            "Knihy databázy, jedna v každom riadku. Podrobnosti zameranej knihy sú pod zoznamom.");
    default:
        return text;
    }
}

void* BookListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The table interface is a second base class at its own address within the object. The cast
    // has to happen before the pointer becomes void*, since the caller casts it straight back to
    // that interface.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* BookListAccessible::Cell(int row, int column) const
{
    // The column needs its own check, because a wrong one can still give a valid child number:
    // with 4 columns, row 0, column 4 would be child 8, the first cell of row 1.
    if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(ChildIndex(row, column, columnCount()));
}

QAccessibleInterface* BookListAccessible::cellAt(int row, int column) const
{
    // The table's rows are the books; the header is no row of it.
    return row >= 0 ? Cell(row, column) : nullptr;
}

// Counts cells, not rows: two selected rows of 4 columns give 8.
int BookListAccessible::selectedCellCount() const
{
    const QItemSelectionModel* selection = View()->selectionModel();
    return selection != nullptr ? static_cast<int>(selection->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface*> BookListAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    const QItemSelectionModel* selection = View()->selectionModel();
    if (selection == nullptr)
        return cells;
    // Going through cellAt() creates and registers an interface for each selected cell not asked
    // for before, so this is costly when much of the list is selected.
    for (const QModelIndex& index : selection->selectedIndexes())
        if (QAccessibleInterface* cell = cellAt(index.row(), index.column()))
            cells.append(cell);
    return cells;
}

QString BookListAccessible::columnDescription(int column) const
{
    const QAbstractItemModel* model = View()->model();
    if (model == nullptr || column < 0 || column >= columnCount())
        return {};
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool BookListAccessible::AllRowsSelected() const
{
    const int rows = rowCount();
    // Without the first test an empty list would compare 0 with 0 and report all its columns as
    // selected.
    return rows > 0 && selectedRowCount() == rows;
}

int BookListAccessible::selectedColumnCount() const
{
    // The view selects whole rows: a column is selected when every row is.
    return AllRowsSelected() ? columnCount() : 0;
}

int BookListAccessible::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int BookListAccessible::columnCount() const
{
    const BookListView* view = View();
    if (view == nullptr || view->model() == nullptr)
        return 0;
    return view->model()->columnCount(view->rootIndex());
}

int BookListAccessible::rowCount() const
{
    const BookListView* view = View();
    if (view == nullptr || view->model() == nullptr)
        return 0;
    return view->model()->rowCount(view->rootIndex());
}

QList<int> BookListAccessible::selectedColumns() const
{
    QList<int> columns;
    if (AllRowsSelected())
        for (int column = 0; column < columnCount(); ++column)
            columns.append(column);
    return columns;
}

QList<int> BookListAccessible::selectedRows() const
{
    QList<int> rows;
    const BookListView* view = View();
    if (view == nullptr || view->selectionModel() == nullptr)
        return rows;
    // The selection model lists a row here only if all its columns are selected, and promises no
    // order, hence the sort below.
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        if (index.parent() == view->rootIndex())
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool BookListAccessible::isColumnSelected(int column) const
{
    // The range is tested first, as AllRowsSelected() builds and sorts the whole list of selected
    // rows.
    return column >= 0 && column < columnCount() && AllRowsSelected();
}

bool BookListAccessible::isRowSelected(int row) const
{
    const BookListView* view = View();
    if (view == nullptr || view->selectionModel() == nullptr || row < 0 || row >= rowCount())
        return false;
    return view->selectionModel()->isRowSelected(row, view->rootIndex());
}

// Selects without moving the current index, so the keyboard focus stays on its cell. A row out of
// range returns false and leaves the selection as it was.
bool BookListAccessible::selectRow(int row)
{
    BookListView* view = View();
    if (view == nullptr || view->selectionModel() == nullptr || row < 0 || row >= rowCount())
        return false;
    // One row at a time, as the user selects.
    view->selectionModel()->select(view->model()->index(row, 0, view->rootIndex()),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool BookListAccessible::unselectRow(int row)
{
    // This also covers a missing view or selection model and a row out of range, so the lines
    // below rely on it. Only the given row is deselected; others stay selected.
    if (!isRowSelected(row))
        return false;
    // The user can leave the list with nothing selected too (see BookListView).
    BookListView* view = View();
    view->selectionModel()->select(view->model()->index(row, 0, view->rootIndex()),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

// Qt calls this when a table change event is sent for the view, often on top of the model's own
// signals. The second call then finds an empty map and does nothing.
void BookListAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // Any change of rows or columns gives the places other books.
    ForgetCells();
}

} // namespace knihy::ui
