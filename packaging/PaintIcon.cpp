// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon as PNG files for the hicolor icon theme:
//
//     knihy-paint-icon <theme directory> <icon name> <size>...
//
// puts <theme directory>/<size>x<size>/apps/<icon name>.png for each size,
// painted by the same code that gives the program's windows their icon.
// Needs no display: run it with QT_QPA_PLATFORM=offscreen.
#include "support/BookIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: knihy-paint-icon <theme directory> <icon name> <size>...\n", stderr);
        return 2;
    }
    const QDir theme(arguments[1]);
    const QString& name = arguments[2];
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool isNumber = false;
        const int size = arguments[i].toInt(&isNumber);
        if (!isNumber || size < 1 || size > 1024) {
            std::fprintf(stderr, "knihy-paint-icon: not an icon size: %s\n",
                         qPrintable(arguments[i]));
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file =
            theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!theme.mkpath(folder) || !knihy::ui::BookIcon::Paint(size).save(file, "PNG")) {
            std::fprintf(stderr, "knihy-paint-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
