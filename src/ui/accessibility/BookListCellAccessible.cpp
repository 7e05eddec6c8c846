// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/BookListCellAccessible.h"

#include "accessibility/BookListAccessible.h"
#include "widgets/BookListView.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace knihy::ui {
namespace {

// Answers a screen reader's questions about one cell or column header of the book list by asking
// the view and its model afresh on each call. The row and column are plain numbers and the list
// may have shrunk since they were set, so text(), rect(), state() and isSelected() go through
// isValid() before they use them. Index() then turns the two numbers into a model index, while a
// header reads the view's horizontal header instead. The counter below is shared by the cells of
// all lists: the constructor raises it and the destructor lowers it.
int alive = 0;

// `rect`, in the coordinates of `widget`, on the screen.
QRect OnScreen(const QWidget* widget, const QRect& rect)
{
    return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

} // namespace

BookListCellAccessible::BookListCellAccessible(BookListAccessible* table, int row, int column)
    : table_(table), row_(row), column_(column)
{
    ++alive;
}

BookListCellAccessible::~BookListCellAccessible()
{
    --alive;
}

int BookListCellAccessible::Alive() noexcept
{
    return alive;
}

QModelIndex BookListCellAccessible::Index() const
{
    const BookListView* view = table_->View();
    if (IsHeader() || view == nullptr || view->model() == nullptr)
        return {};
    // The view's root is the parent, so row_ counts from the top level the view shows.
    return view->model()->index(row_, column_, view->rootIndex());
}

bool BookListCellAccessible::isValid() const
{
    // With 5 columns, column 4 passes and column 5 fails. A header needs no row, so it stays valid
    // in an empty list.
    if (!table_->isValid() || column_ >= table_->columnCount())
        return false;
    return IsHeader() || row_ < table_->rowCount();
}

QWindow* BookListCellAccessible::window() const
{
    return table_->window();
}

QAccessibleInterface* BookListCellAccessible::parent() const
{
    return table_;
}

QString BookListCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    // The view is used without a null check here, so the isValid() test has to stay ahead of this
    // line.
    const QAbstractItemModel* model = table_->View()->model();
    if (t == QAccessible::Description && IsHeader())
        return model->headerData(column_, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
    if (t != QAccessible::Name)
        return {};
    if (IsHeader())
        return model->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString();
    const QModelIndex index = Index();
    // A model may give a cell separate wording for speech; when that is missing or empty, the
    // displayed text is read.
    const QString spoken = index.data(Qt::AccessibleTextRole).toString();
    return spoken.isEmpty() ? index.data(Qt::DisplayRole).toString() : spoken;
}

QRect BookListCellAccessible::rect() const
{
    if (!isValid())
        return {};
    const BookListView* view = table_->View();
    if (IsHeader()) {
        const QHeaderView* header = view->header();
        // The empty rectangle of a hidden header intersects nothing, which makes state() report
        // the header as invisible.
        if (header->isHidden())
            return {};
        return OnScreen(header->viewport(),
                        QRect(header->sectionViewportPosition(column_), 0,
                              header->sectionSize(column_), header->viewport()->height()));
    }
    return OnScreen(view->viewport(), view->visualRect(Index()));
}

QAccessible::Role BookListCellAccessible::role() const
{
    return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State BookListCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const BookListView* view = table_->View();
    if (!view->isEnabled())
        state.disabled = true;

    // Out of sight: scrolled away, or the list is not shown at all.
    const QWidget* area = IsHeader() ? view->header()->viewport() : view->viewport();
    const QRect cell = rect();
    // Both rectangles are in screen coordinates. An area 400 pixels high from y 100 ends at 499: a
    // cell at y 520 is out of sight, one at y 490 and 20 high still counts as visible.
    if (!area->isVisible() || !cell.intersects(OnScreen(area, area->rect()))) {
        state.invisible = true;
        state.offscreen = true;
    }
    if (IsHeader())
        return state;

    const QModelIndex index = Index();
    if (index.flags() & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
    }
    state.selected = isSelected();
    // As in Qt's own tables, the focused cell is the current one, while the
    // list has the focus.
    state.focused = view->hasFocus() && view->currentIndex() == index;
    return state;
}

void* BookListCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface && !IsHeader())
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool BookListCellAccessible::isSelected() const
{
    const QItemSelectionModel* selection =
        isValid() && !IsHeader() ? table_->View()->selectionModel() : nullptr;
    return selection != nullptr && selection->isSelected(Index());
}

QList<QAccessibleInterface*> BookListCellAccessible::columnHeaderCells() const
{
    // Child c of the table is the header of column c.
    QAccessibleInterface* header = IsHeader() ? nullptr : table_->child(column_);
    return header != nullptr ? QList<QAccessibleInterface*>{header}
                             : QList<QAccessibleInterface*>{};
}

QAccessibleInterface* BookListCellAccessible::table() const
{
    return table_;
}

} // namespace knihy::ui
