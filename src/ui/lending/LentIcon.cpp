// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LentIcon.h"

#include "support/BookIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

namespace knihy::ui {

QIcon LentIcon::Create()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48})
        icon.addPixmap(Paint(size));
    return icon;
}

QPixmap LentIcon::Paint(int size)
{
    QPixmap pixmap = BookIcon::Paint(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);

    // The badge in the lower right corner, over the book.
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor(0x1f, 0x5f, 0xbf));
    painter.drawEllipse(QRectF(15.0, 15.0, 16.5, 16.5));

    // An arrow to the right: the book has gone out.
    QPainterPath arrow;
    arrow.moveTo(18.5, 21.5);
    arrow.lineTo(23.5, 21.5);
    arrow.lineTo(23.5, 18.0);
    arrow.lineTo(29.0, 23.25);
    arrow.lineTo(23.5, 28.5);
    arrow.lineTo(23.5, 25.0);
    arrow.lineTo(18.5, 25.0);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    return pixmap;
}

} // namespace knihy::ui
