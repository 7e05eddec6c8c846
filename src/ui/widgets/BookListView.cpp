// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BookListView.h"

#include "accessibility/BookListAccessible.h"
#include "widgets/BookListModel.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

namespace knihy::ui {

// Shows equal-height rows whose places are arithmetic on the row number: the vertical scroll bar's
// value is the number of the first row shown, and rowHeight_ turns rows into pixels and back.
// updateGeometries() sets the row height, the scroll ranges and the header's place and offset, so
// changes of the model's rows or the header's sections run it before they repaint. Painting, hit
// testing and selection then read that same state and the header's section positions. User input
// ends in moves of the current row, changes of the selection and signals; sorting, opening and
// deleting are left to whoever listens.
BookListView::BookListView(QWidget* parent)
    : QAbstractItemView(parent), header_(new BookListHeader(this))
{
    BookListAccessible::Install();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    // A click takes the focus only in the rows area (see mousePressEvent): a
    // click on a column header leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);

    header_->setObjectName(QStringLiteral("Columns"));
    header_->setSectionsClickable(true);
    header_->setSectionsMovable(false);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Fixed);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setFocusPolicy(Qt::NoFocus);
    // A change of the sections can alter the header's height and total length, which set the
    // viewport's top margin and the horizontal scroll range.
    const auto relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(header_, &QHeaderView::sectionResized, this, relayout);
    connect(header_, &QHeaderView::sectionCountChanged, this, relayout);
    connect(header_, &QHeaderView::geometriesChanged, this, relayout);
    // Signal to signal: the clicked section's logical index goes out as the column, the same
    // zero-based number that the Ctrl shortcut sends.
    connect(header_, &QHeaderView::sectionClicked, this, &BookListView::ColumnChosen);
}

// Gives the view and its header the same model, so that both count the same columns. A null model
// is accepted: RowCount() is then 0 and no row signals are connected.
void BookListView::setModel(QAbstractItemModel* model)
{
    // An old model may live on after it is replaced; its signals must no longer reach this view,
    // and setting the same model twice must not connect it twice.
    for (const QMetaObject::Connection& connection : modelConnections_)
        disconnect(connection);
    modelConnections_.clear();
    // The base class calls reset() from here, while the header still has the old model. That is
    // why the geometry and the sorted column are worked out once more at the end of this method.
    QAbstractItemView::setModel(model);
    header_->setModel(model);
    if (model != nullptr) {
        // Qt's item views lay their rows out again on each of these; the
        // base class only moves the current and selected rows. A row the
        // view drew stays drawn until the viewport is painted again, so
        // every change of the rows repaints them all, with the scroll range
        // of the new count. A change of the rows' data repaints what it
        // changed through dataChanged.
        const auto relayout = [this] {
            updateGeometries();
            viewport()->update();
        };
        modelConnections_ = {
            connect(model, &QAbstractItemModel::rowsInserted, this, relayout),
            connect(model, &QAbstractItemModel::rowsRemoved, this, relayout),
            connect(model, &QAbstractItemModel::rowsMoved, this, relayout),
            connect(model, &QAbstractItemModel::layoutChanged, this, relayout),
        };
    }
    updateGeometries();
    ShowSortedColumn();
}

// The base class ties this to the model's reset signal, so setModel() does not connect that signal
// itself.
void BookListView::reset()
{
    QAbstractItemView::reset();
    // The new row count sets the scroll range at once, before anyone scrolls.
    updateGeometries();
    viewport()->update();
    ShowSortedColumn();
}

// Asks the model about each header column through SortedColumnRole. If several answer yes the last
// one wins; with no model, or no yes, the header is given -1.
void BookListView::ShowSortedColumn()
{
    int sorted = -1;
    for (int column = 0; model() != nullptr && column < header_->count(); ++column) {
        if (model()->headerData(column, Qt::Horizontal, BookListModel::SortedColumnRole).toBool())
            sorted = column;
    }
    header_->SetSortedSection(sorted);
}

void BookListView::FitColumnsToStyle()
{
    // Size hints depend on the style and font, which a widget not yet shown may not have received.
    ensurePolished();
    // The larger of the two widths is kept, so no column shrinks: one of 80 with a hint of 95
    // becomes 95, one of 80 with a hint of 60 stays at 80.
    for (int column = 0; column < header_->count(); ++column)
        header_->resizeSection(
            column, std::max(header_->sectionSize(column), header_->sectionSizeHint(column)));
    // Room for the columns, the frame and a vertical scroll bar.
    const int needed =
        header_->length() + 2 * frameWidth() +
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    resize(std::max(width(), needed), height());
}

// Without the focus a move of the current row is not announced here; focusInEvent() announces the
// row once the focus arrives.
void BookListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus())
        BookListAccessible::AnnounceFocus(this, current);
}

// Unlike a move of the current row, a change of the selection is announced whether or not the list
// has the focus.
void BookListView::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    BookListAccessible::AnnounceSelection(this, selected, deselected);
}

void BookListView::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    // Qt tells assistive technology that the list took the focus once this
    // returns; the focused cell follows, so that a screen reader reads the
    // book and not only the list's name.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call is queued, so the focus may have moved on by the time it runs. With the
                // view as its context object, the call is dropped if the view is destroyed first.
                if (hasFocus())
                    BookListAccessible::AnnounceFocus(this, currentIndex());
            },
            Qt::QueuedConnection);
}

// Gives 0 when there is no model. Callers that leave on 0 rows may then use model() without a null
// check.
int BookListView::RowCount() const
{
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

// The vertical scroll bar counts rows, not pixels, because updateGeometries() sets its range and
// steps in rows.
int BookListView::FirstRow() const
{
    return verticalScrollBar()->value();
}

// A viewport 205 pixels high with rows of 20 gives 10; the strip of an eleventh row is not
// counted. The minimum of 1 keeps paging moving when the viewport is lower than a row.
int BookListView::VisibleRows() const
{
    return std::max(1, viewport()->height() / rowHeight_);
}

int BookListView::RowAt(int y) const
{
    // Integer division rounds toward zero, so -5 / 20 would give 0 and a point above the rows
    // would hit the first one.
    if (y < 0)
        return -1;
    const int row = FirstRow() + y / rowHeight_;
    return row < RowCount() ? row : -1;
}

// The row is not checked against the screen: one above the first visible row gets a negative top.
QRect BookListView::RowRect(int row) const
{
    return QRect(0, (row - FirstRow()) * rowHeight_, viewport()->width(), rowHeight_);
}

// RowAt() gives -1 when there is no model, so model() is not null at the last line. Space to the
// right of the last column has no section and gives an invalid index as well.
QModelIndex BookListView::indexAt(const QPoint& point) const
{
    const int row = RowAt(point.y());
    const int column = header_->logicalIndexAt(point.x());
    if (row < 0 || column < 0)
        return QModelIndex();
    return model()->index(row, column, rootIndex());
}

// Answers for rows scrolled out of view too, with a rectangle outside the viewport. The left edge
// already includes the header's offset.
QRect BookListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return QRect();
    return QRect(header_->sectionViewportPosition(index.column()),
                 (index.row() - FirstRow()) * rowHeight_, header_->sectionSize(index.column()),
                 rowHeight_);
}

void BookListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int first = FirstRow();
    const int visible = VisibleRows();
    int top = first;
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        // Puts the row last among the whole rows: row 30 with 10 visible gives a top of 21,
        // showing rows 21 to 30.
        top = row - visible + 1;
        break;
    case PositionAtCenter:
        top = row - visible / 2;
        break;
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + visible)
            top = row - visible + 1;
        break;
    }
    // The scroll bar clamps the value to its range, so a top of -7, from row 2 placed at the
    // bottom of 10, becomes 0.
    verticalScrollBar()->setValue(top);

    // These positions count from the start of the first column, not from the viewport's edge, so
    // they compare directly with the scroll offset.
    const int left = header_->sectionPosition(index.column());
    const int right = left + header_->sectionSize(index.column());
    const int offset = horizontalOffset();
    // A column wider than the viewport is lined up by its left edge: with left 300, right 900 and
    // a viewport of 400, the smaller of 300 and 500 is taken.
    if (left < offset)
        horizontalScrollBar()->setValue(left);
    else if (right > offset + viewport()->width())
        horizontalScrollBar()->setValue(std::min(left, right - viewport()->width()));
}

// Works out the target row for a navigation key and keeps the current column. With no current row,
// row starts at -1, so Down lands on row 0, and Up and Page Up are sent there explicitly.
QModelIndex BookListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = RowCount();
    if (rows == 0)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    int row = current.isValid() ? current.row() : -1;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = current.isValid() ? row - 1 : 0;
        break;
    case MoveDown:
    case MoveNext:
        row = row + 1;
        break;
    case MovePageUp:
        row = current.isValid() ? row - VisibleRows() : 0;
        break;
    case MovePageDown:
        // Without the lower bound, a missing current row would count as -1 and the page would come
        // out one row short.
        row = std::max(row, 0) + VisibleRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        // Whole rows: left and right scroll the columns instead.
        horizontalScrollBar()->triggerAction(action == MoveLeft
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        return current;
    }
    // Moves past either end stop at the first or last row. At least one row exists here, which
    // std::clamp needs for its bounds to be in order.
    return model()->index(std::clamp(row, 0, rows - 1), column, rootIndex());
}

int BookListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

// The base class works in pixels, so the row number is converted: first row 12 at 20 pixels each
// gives 240.
int BookListView::verticalOffset() const
{
    return FirstRow() * rowHeight_;
}

bool BookListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

// Turns a viewport rectangle into whole rows, from column 0 to the last column, whatever columns
// the rectangle touches.
void BookListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = RowCount();
    if (rows == 0 || selectionModel() == nullptr)
        return;
    // A drag upward or to the left gives a rectangle with negative size, which would put the top
    // row after the bottom one.
    const QRect area = rect.normalized();
    const int top = FirstRow() + std::max(0, area.top()) / rowHeight_;
    // A rectangle wholly below the last row runs no command, so the selection stays as it is.
    if (top >= rows)
        return;
    const int bottom = std::min(rows - 1, FirstRow() + std::max(0, area.bottom()) / rowHeight_);
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    selectionModel()->select(QItemSelection(model()->index(top, 0, rootIndex()),
                                            model()->index(bottom, lastColumn, rootIndex())),
                             command);
}

void BookListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& /*roles*/)
{
    // Qt's item views unite the rectangle of each changed cell, one model
    // index apiece: five million of them when the loans mark every row of a
    // million books. The rows here are of one height and as wide as the
    // viewport, so the changed rows on screen are one band.
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (isVisible()) {
        const int top = std::max(topLeft.row(), FirstRow());
        // Adding VisibleRows() without taking one off includes the partly shown row at the bottom.
        // With first row 100 and 10 visible, a change of rows 0 to 999999 repaints 100 to 110.
        const int bottom = std::min(bottomRight.row(), FirstRow() + VisibleRows());
        if (top <= bottom)
            viewport()->update(RowRect(top).united(RowRect(bottom)));
    }
    // What the item views tell screen readers of it.
    if (QAccessible::isActive()) {
        // The base class version is not called from this override, so the event has to be sent
        // here.
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
}

// Each range is cut to the rows on screen before it becomes a rectangle, so the cost depends on
// the number of ranges and not on the rows in them.
QRegion BookListView::visualRegionForSelection(const QItemSelection& selection) const
{
    const int first = FirstRow();
    const int last = first + VisibleRows();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom)
            region += RowRect(top).united(RowRect(bottom));
    }
    return region;
}

// The order matters: the margin decides the viewport's size, and that size and the row height
// together decide how many rows fit and so the scroll ranges.
void BookListView::updateGeometries()
{
    const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    // Every row is as high as one line of text in an item of this view.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ág");
    // At least 1, because VisibleRows(), RowAt(), setSelection() and paintEvent() divide by it.
    rowHeight_ = std::max(
        1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());

    const int visible = VisibleRows();
    // With 100 rows and 10 visible the range is 0 to 90, and at 90 the last row sits at the
    // bottom. When all rows fit, the range is empty.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, header_->length() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(std::max(1, area.width() / 20));
    // A new range can clamp the horizontal value, and the header must follow or the captions would
    // stand beside the wrong cells.
    header_->setOffset(horizontalOffset());
    QAbstractItemView::updateGeometries();
}

// Runs when either scroll bar moves. The vertical distance is in rows, not pixels, so the viewport
// is repainted rather than shifted by it.
void BookListView::scrollContentsBy(int dx, int)
{
    if (dx != 0)
        header_->setOffset(horizontalOffset());
    viewport()->update();
}

void BookListView::paintEvent(QPaintEvent*)
{
    const int rows = RowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    option.palette.setCurrentColorGroup(group);

    const QModelIndex current = currentIndex();
    const int first = FirstRow();
    // Dividing without taking one off takes in a partly visible last row: 205 pixels at 20 each
    // draws up to first + 10.
    const int last = std::min(rows - 1, first + viewport()->height() / rowHeight_);
    const int columns = header_->count();
    for (int row = first; row <= last; ++row) {
        const int top = (row - first) * rowHeight_;
        for (int visual = 0; visual < columns; ++visual) {
            const int column = header_->logicalIndex(visual);
            const int left = header_->sectionViewportPosition(column);
            const int width = header_->sectionSize(column);
            // Columns scrolled out at either side are skipped before the model is asked for their
            // data.
            if (header_->isSectionHidden(column) || left + width <= 0 ||
                left >= viewport()->width())
                continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            // A fresh copy for each cell, so that the selected flag and rectangle of one do not
            // carry over to the next.
            QStyleOptionViewItem cell = option;
            cell.rect = QRect(left, top, width, rowHeight_);
            cell.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
            // The row's background goes down first; the delegate then paints the cell's contents
            // over it.
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, cell, index);
        }
        // Drawn after all cells of the row, which would otherwise paint over the frame.
        if (hasFocus() && current.isValid() && current.row() == row) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            // Some styles leave the focus frame out unless this flag is set, for instance after a
            // mouse click.
            focus.state |= QStyle::State_KeyboardFocusChange;
            // One frame around the whole row: it starts left of the viewport by the scrolled
            // distance and is as long as all the columns.
            focus.rect = QRect(-horizontalOffset(), top, header_->length(), rowHeight_);
            focus.backgroundColor = option.palette.color(
                group, selectionModel()->isRowSelected(row, rootIndex()) ? QPalette::Highlight
                                                                         : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

void BookListView::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // clearSelection() leaves the current index alone, where clear() would drop it too.
    if (!indexAt(event->position().toPoint()).isValid() && selectionModel() != nullptr)
        selectionModel()->clearSelection();
    QAbstractItemView::mousePressEvent(event);
}

// The base class finishes with the release before Clicked goes out. Letting the button go outside
// the viewport, after a drag, emits nothing.
void BookListView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton &&
        viewport()->rect().contains(event->position().toPoint()))
        emit Clicked();
}

// Qt delivers a double click as press, release, double click, release, so Clicked is normally
// emitted both before and after RowChosen.
void BookListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit RowChosen();
}

void BookListView::keyPressEvent(QKeyEvent* event)
{
    // The digit keys have consecutive codes: Ctrl+3 gives column 2. Other keys fall below 0 or
    // past the last column and go on to the handling below, as does Ctrl+7 in a list of five
    // columns.
    const int column = event->key() - Qt::Key_1;
    if (event->modifiers() == Qt::ControlModifier && column >= 0 && column < header_->count()) {
        emit ColumnChosen(column);
        event->accept();
        return;
    }
    // Only the row keys themselves: Enter on the keypad comes with its
    // modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool rowKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Delete;
    if (rowKey && modifiers == Qt::NoModifier) {
        // Accepted even when no row is current, so that the key does not travel on to the parent
        // widget.
        event->accept();
        if (currentIndex().isValid()) {
            if (event->key() == Qt::Key_Delete)
                emit DeletePressed();
            else
                emit RowChosen();
        }
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void BookListView::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractItemView::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit KeyReleased();
}

// Compares the width the delegate asks for with the column's width: 140 in a column of 120 returns
// the text, exactly 120 returns nothing.
QString BookListView::CutText(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return needed > option.rect.width() ? index.data(Qt::DisplayRole).toString() : QString();
}

// Takes over tooltips altogether; other events go to the base class.
bool BookListView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = CutText(index);
    if (text.isEmpty()) {
        // Takes away a tip still showing from a cell the pointer has left.
        QToolTip::hideText();
        event->ignore();
    } else {
        // The tip is tied to the cell's rectangle and disappears when the pointer leaves it.
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    }
    return true;
}

} // namespace knihy::ui
