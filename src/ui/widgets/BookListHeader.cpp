// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BookListHeader.h"

#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include <algorithm>

namespace knihy::ui {

BookListHeader::BookListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSortIndicatorShown(false);
}

void BookListHeader::SetSortedSection(int section)
{
    if (section == sorted_)
        return;
    const int previous = sorted_;
    sorted_ = section;
    for (const int changed : {previous, section})
        if (changed >= 0)
            updateSection(changed);
}

int BookListHeader::ArrowHeight() const
{
    return std::max(3, fontMetrics().height() / 4);
}

QRect BookListHeader::ArrowRect(const QRect& section) const
{
    const int height = ArrowHeight();
    // An odd width puts the tip on a pixel of its own.
    const int width = 2 * height + 1;
    return {section.left() + (section.width() - width) / 2, section.top() + 1, width, height};
}

QSize BookListHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The caption stays centred; the room above it must take the arrow and
    // a pixel on either side of it.
    const int above = (size.height() - fontMetrics().height()) / 2;
    size.rheight() += 2 * std::max(0, ArrowHeight() + 2 - above);
    return size;
}

void BookListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (logicalIndex != sorted_ || !rect.isValid())
        return;
    // Sorted ascending: the arrow points up, in the colour of the caption.
    const QRect arrow = ArrowRect(rect);
    const int middle = arrow.left() + arrow.width() / 2;
    const QPolygon shape({QPoint(middle, arrow.top()),
                          QPoint(arrow.right() + 1, arrow.bottom() + 1),
                          QPoint(arrow.left(), arrow.bottom() + 1)});
    painter->save();
    // Some styles leave the painter clipped to nothing once a section is
    // drawn; the arrow is clipped to its own section instead.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter->drawPolygon(shape);
    painter->restore();
}

} // namespace knihy::ui
