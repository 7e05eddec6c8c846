// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BookIcon.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

namespace knihy::ui {

QIcon BookIcon::Create()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Paint(size));
    return icon;
}

QPixmap BookIcon::Paint(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 32 x 32 grid and scaled to the size asked for.
    painter.scale(size / 32.0, size / 32.0);

    const QColor outline(0x3a, 0x1e, 0x12);

    // The pages: a pale block showing to the right of and below the cover.
    QPainterPath pages;
    pages.addRoundedRect(QRectF(7.5, 4.5, 21, 25), 1.5, 1.5);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(QColor(0xf6, 0xf1, 0xe1));
    painter.drawPath(pages);
    painter.setPen(QPen(QColor(0xc9, 0xbf, 0xa3), 0.8));
    for (const double y : {26.0, 27.5})
        painter.drawLine(QPointF(9.0, y), QPointF(27.5, y));

    // The cover.
    QLinearGradient leather(QPointF(4, 2), QPointF(26, 28));
    leather.setColorAt(0.0, QColor(0xb8, 0x3a, 0x2a));
    leather.setColorAt(1.0, QColor(0x7e, 0x1f, 0x16));
    QPainterPath cover;
    cover.addRoundedRect(QRectF(3.5, 2.5, 22, 24), 2, 2);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(leather);
    painter.drawPath(cover);

    // The spine, and a title plate with two gilt lines.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5e, 0x15, 0x0f));
    painter.drawRect(QRectF(4.0, 3.0, 3.5, 23));
    painter.setBrush(QColor(0xe8, 0xc5, 0x6a));
    painter.drawRoundedRect(QRectF(10.5, 8, 12, 7), 1, 1);
    painter.setPen(QPen(QColor(0x7e, 0x1f, 0x16), 1.0));
    painter.drawLine(QPointF(12.5, 10.5), QPointF(20.5, 10.5));
    painter.drawLine(QPointF(12.5, 12.8), QPointF(18.5, 12.8));
    return pixmap;
}

} // namespace knihy::ui
