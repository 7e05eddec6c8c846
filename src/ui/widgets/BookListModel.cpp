// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BookListModel.h"

#include "BookShelf.h"
#include "CategoryNames.h"
#include "support/StoredText.h"

#include <utility>

namespace knihy::ui {
namespace {

// Serves the list's cells on demand: data asks Row, which returns the cached texts of a row or
// reads and decodes its record through the shelf. The cache is keyed by row number, so the methods
// that report a change drop the entries it makes stale before the view can ask again. The model
// does not watch the catalogue; its owner must call them. While held, Row answers from the cache
// alone. Each row costs 1 in the cache, so this is the number of rows kept.
constexpr int CachedRows = 256;

} // namespace

BookListModel::BookListModel(index::BookShelf& books, QObject* parent)
    : QAbstractTableModel(parent), books_(books), rowTexts_(CachedRows)
{}

void BookListModel::Rebuild(int rows)
{
    // The count and the cache change between begin and end, so that the view drops its old indexes
    // and selection and then asks afresh.
    beginResetModel();
    rows_ = rows;
    rowTexts_.clear();
    endResetModel();
}

void BookListModel::RemoveRow(int row)
{
    if (row < 0 || row >= rows_)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    --rows_;
    // Later rows have moved up one, so their keys no longer fit: after row 5 goes, the texts
    // cached under 6 belong to row 5.
    rowTexts_.clear();
    endRemoveRows();
}

void BookListModel::SetMark(std::function<bool(int row)> marked, QIcon icon, QString spoken)
{
    marked_ = std::move(marked);
    markIcon_ = std::move(icon);
    markSpoken_ = std::move(spoken);
    // The mark is cached with a row's texts, so rows read under the old test must be read again.
    RowsChanged();
}

void BookListModel::RowChanged(int row)
{
    if (row < 0 || row >= rows_)
        return;
    // Dropped before the signal, since the view may ask for the row while handling it.
    rowTexts_.remove(row);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void BookListModel::RowsChanged()
{
    rowTexts_.clear();
    // An empty list has no cell to name: the last row would be -1.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

int BookListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : rows_;
}

int BookListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BookListModel::data(const QModelIndex& index, int role) const
{
    // An index made before the list shrank may point past its end.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= ColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Row(index.row()).columns[static_cast<std::size_t>(index.column())];
    case Qt::DecorationRole:
        if (index.column() == 0 && Row(index.row()).marked)
            return markIcon_;
        return {};
    case Qt::AccessibleTextRole:
        if (index.column() == 0 && Row(index.row()).marked)
            return Row(index.row()).columns[0] + QStringLiteral(", ") + markSpoken_;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Columns[static_cast<std::size_t>(index.column())].alignment |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant BookListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    const Column& column = Columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(column.caption);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Shortcut numbers start at 1, so section 0 shows Ctrl+1.
        return QStringLiteral("Zoradiť podľa stĺpca %1 (Ctrl+%2)")
            .arg(QString::fromUtf8(column.caption))
            .arg(section + 1);
    case Qt::AccessibleDescriptionRole: {
        // What the arrow and the tooltip tell a sighted user.
        const QString sorted = section == static_cast<int>(books_.SortedBy())
                                   ? QStringLiteral("Zoradené vzostupne. ")
                                   : QString();
        return sorted + headerData(section, orientation, Qt::ToolTipRole).toString();
    }
    case SortedColumnRole:
        // Asked of the shelf each time, so the model keeps no copy of the sort column that could
        // fall behind.
        return section == static_cast<int>(books_.SortedBy());
    default:
        return {};
    }
}

Qt::ItemFlags BookListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The reference points into the cache and holds only until an entry is inserted or removed, so
// callers copy what they need at once.
const BookListModel::RowTexts& BookListModel::Row(int row) const
{
    if (const RowTexts* cached = rowTexts_.object(row))
        return *cached;
    // Checked after the cache, so rows already read still show. The blank is not cached; otherwise
    // the row would stay empty after the hold ends.
    if (held_) {
        static const RowTexts blank;
        return blank;
    }

    auto* texts = new RowTexts;
    // A row past the catalogue's end (never made by the list page) stays blank.
    if (row < books_.Count()) {
        // The one record is reused for each row read, so its fields must be copied into the texts
        // before the next read.
        books_.ReadAt(book_, row);
        auto& columns = texts->columns;
        columns[0] = StoredText::Decode(book_.GetAutor());
        columns[1] = StoredText::Decode(book_.GetNazov());
        columns[2] = StoredText::Decode(book_.GetVydavatel());
        columns[3] = QString::fromUtf8(catalogue::CategoryNames::SubAreaName(book_.GetPodoblast()));
        columns[4] = QString::number(book_.GetRok());
        // Calling an empty std::function would throw, so rows are unmarked until SetMark supplies
        // a test.
        texts->marked = marked_ && marked_(row);
    }
    // The cache takes ownership and may delete older rows to make room. The new entry itself
    // stays, as its cost of 1 is within the limit, so returning it below is valid.
    rowTexts_.insert(row, texts);
    return *texts;
}

} // namespace knihy::ui
