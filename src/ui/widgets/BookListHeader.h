// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>

class QPainter;

namespace knihy::ui {

// The column header of the book list. It marks the column the rows are
// sorted by with a small arrow centred above the caption, as report lists
// do, so the mark never takes room from the caption: a narrow column shows
// its caption whole whether it is sorted or not. The header is taller than
// the style makes it by what the arrow needs, if anything.
//
// The rows are sorted one way only, by one column at a time, so the
// header's own sort indicator stays off and a click flips nothing.
class BookListHeader final : public QHeaderView
{
    Q_OBJECT

public:
    explicit BookListHeader(QWidget* parent = nullptr);

    // The column marked as the one the rows are sorted by; -1 for none.
    int SortedSection() const noexcept { return sorted_; }
    void SetSortedSection(int section);

    // Where the arrow goes in a section whose rectangle is `section`.
    QRect ArrowRect(const QRect& section) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // How far the arrow reaches down from its tip.
    int ArrowHeight() const;

    int sorted_ = -1;
};

} // namespace knihy::ui
