// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/BookListHeader.h"

#include <QAbstractItemView>

#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace knihy::ui {

// The report list of the list page: a header of fixed-width columns over rows
// of equal height, whole rows selected, one at a time, no editing. The view
// keeps nothing per row (it works out a row's place from its number), so a
// catalogue of any size costs it no memory, and it asks its model only for
// the rows on screen.
//
// It reports every click of the left button inside its rows area, on a row
// or on the empty space below the rows, and every release of a key (once per
// key, not for its repeats). A press on the empty space clears the selection
// but keeps the focused row, as report lists do. A click on a column header
// does not take the focus; it, or Ctrl with the column's number (Ctrl+1 for
// the first), asks for the list to be sorted by that column. The header
// shows which column the rows are sorted by, and a cell whose text is cut
// off shows the whole text as its tooltip.
//
// Enter, Return or a double click on a row asks to open the focused row's
// book (RowChosen); Delete asks to delete it (DeletePressed). Both are asks:
// the window decides whether anything happens.
//
// Assistive technology sees it as a table (see BookListAccessible), told of
// each move of the focused row, change of the selection and rebuild.
//
// Every change of the model's rows (reset, rows inserted, removed or moved,
// a new layout) repaints the rows on screen; a change of their data repaints
// the cells it names.
class BookListView final : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit BookListView(QWidget* parent = nullptr);

    BookListHeader* header() const noexcept { return header_; }

    // Widens each column whose caption the current style would cut off to
    // what the caption needs, and the list as far as it must to show all the
    // columns beside a vertical scroll bar. Other columns keep their widths.
    void FitColumnsToStyle();

    void setModel(QAbstractItemModel* model) override;
    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void reset() override;

    // The number of rows the viewport shows whole, at least one.
    int VisibleRows() const;
    int RowHeight() const noexcept { return rowHeight_; }

signals:
    void Clicked();
    void KeyReleased();
    // A header click on `column`, or its shortcut.
    void ColumnChosen(int column);
    // Enter or Return with a focused row, or a double click on a row.
    void RowChosen();
    // Delete with a focused row.
    void DeletePressed();

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int RowCount() const;
    int FirstRow() const;
    // The row at `y` in the viewport, or -1 below the last row or above the first.
    int RowAt(int y) const;
    QRect RowRect(int row) const;
    // Marks in the header the column the model says the rows are sorted by.
    void ShowSortedColumn();
    // The text of the cell at `index` when the column is too narrow for it;
    // empty when it fits.
    QString CutText(const QModelIndex& index) const;

    BookListHeader* header_;
    int rowHeight_ = 1;
    // What repaints the rows on each change of the model's rows.
    std::vector<QMetaObject::Connection> modelConnections_;
};

} // namespace knihy::ui
