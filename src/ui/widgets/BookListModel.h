// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldTable.h"
#include "Kniha.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QIcon>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace knihy::index {
class BookShelf;
}

namespace knihy::ui {

// The rows of the book list: row i is the book at ring position i of the
// catalogue. The number of rows is whatever the last rebuild set, so the
// list page decides when the list no longer matches the catalogue. A row's
// texts are read from the data file only when the view asks for them, and
// only the rows asked for lately are kept, so the list holds nothing per book.
class BookListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        const char* caption; // UTF-8
        int width;
        Qt::Alignment alignment;
    };

    static constexpr int ColumnCount = 5;
    static constexpr std::array<Column, ColumnCount> Columns = {{
        {catalogue::FieldTable::ListColumns[0].caption, 100, Qt::AlignLeft},
        {catalogue::FieldTable::ListColumns[1].caption, 180, Qt::AlignLeft},
        {catalogue::FieldTable::ListColumns[2].caption, 81, Qt::AlignLeft},
        {catalogue::FieldTable::ListColumns[3].caption, 100, Qt::AlignLeft}, // shows the sub-area
        {catalogue::FieldTable::ListColumns[4].caption, 72, Qt::AlignRight},
    }};
    static_assert(ColumnCount == catalogue::FieldTable::ListColumns.size());

    // Header data of this role is true for the column the rows are sorted by.
    static constexpr int SortedColumnRole = Qt::UserRole + 1;

    explicit BookListModel(index::BookShelf& books, QObject* parent = nullptr);

    // Makes the list `rows` long and forgets every row read so far.
    void Rebuild(int rows);
    // Takes `row` out of the list, the rows after it moving up one, and
    // forgets every row read so far: the catalogue took its book out
    // without a sort.
    void RemoveRow(int row);

    // Marks some rows (the lent books): such a row carries `icon` in its
    // first column, and a screen reader hears `spoken` after that column's
    // text. `marked` is asked once per row read, never while held. A row
    // whose mark changed is read again after RowChanged.
    void SetMark(std::function<bool(int row)> marked, QIcon icon, QString spoken);
    // The row's book changed without a change of the order: it is read
    // again and repainted.
    void RowChanged(int row);
    // Every row is read again and repainted; the order is as it was.
    void RowsChanged();

    // While held (the catalogue is being sorted or added to on another
    // thread), rows are painted from those read before and no record is read;
    // a row not read before shows blank.
    void Hold(bool held) noexcept { held_ = held; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct RowTexts
    {
        std::array<QString, ColumnCount> columns;
        bool marked = false;
    };

    const RowTexts& Row(int row) const;

    index::BookShelf& books_;
    int rows_ = 0;
    bool held_ = false;
    // The record a row is read into: painting never disturbs the working
    // records that a handler may be filling.
    mutable catalogue::Kniha book_;
    // A few screenfuls of rows; the view asks for each row once per column
    // and role, so this spares it rereading the file.
    mutable QCache<int, RowTexts> rowTexts_;
    std::function<bool(int row)> marked_;
    QIcon markIcon_;
    QString markSpoken_;
};

} // namespace knihy::ui
