// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QList>
#include <QModelIndex>

class QWindow;

namespace knihy::ui {

class BookListAccessible;

// One cell of the book list as assistive technology sees it, or, in row -1,
// the header of a column. It holds only its place in the list and asks the
// view for everything else each time, so it is always current; it is valid
// while its place is in the list. Made and deleted by BookListAccessible.
class BookListCellAccessible final : public QAccessibleInterface,
                                     public QAccessibleTableCellInterface
{
public:
    BookListCellAccessible(BookListAccessible* table, int row, int column);

    // The cell interfaces in existence, of every book list.
    static int Alive() noexcept;

    int Row() const noexcept { return row_; }
    int Column() const noexcept { return column_; }
    bool IsHeader() const noexcept { return row_ < 0; }
    const BookListAccessible* Table() const noexcept { return table_; }

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface (data cells only)
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

protected:
    ~BookListCellAccessible() override;

private:
    // The model index of a data cell; invalid for a header or a place no
    // longer in the list.
    QModelIndex Index() const;

    BookListAccessible* table_;
    int row_;
    int column_;
};

} // namespace knihy::ui
