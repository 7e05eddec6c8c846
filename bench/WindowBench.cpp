// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowBench.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

bool WindowBench::Parse(int argc, char* argv[], const char* program, int rounds)
{
    rounds_ = rounds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--catalogue" && i + 1 < argc)
            catalogue_ = argv[++i];
        else if (argument == "--rounds" && i + 1 < argc)
            rounds_ = std::max(1, std::atoi(argv[++i]));
    }
    if (catalogue_.empty()) {
        std::fprintf(stderr, "usage: %s --catalogue FILE [--rounds N]\n", program);
        return false;
    }
    return true;
}

bool WindowBench::Enter()
{
    if (!folder_.isValid() || !QFile::copy(QString::fromStdString(catalogue_),
                                           folder_.filePath(QStringLiteral("Knihy.dtb"))))
        return false;
    QDir::setCurrent(folder_.path());
    qputenv("XDG_CACHE_HOME", folder_.filePath(QStringLiteral("cache")).toUtf8());
    return true;
}
