// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowBench.h"

#include "lending/LendingActions.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Prepares a run in an order that matters. The platform is set before the application is made,
// because Qt reads it then. The catalogue is copied before the current folder changes, so a
// relative path still resolves from where the program was started. The cache folder is set before
// the window is made, and events are then processed until the loans are shown. A rounds value
// below 1, or not a number, becomes 1.
int WindowBench::Start(int& argc, char* argv[], const char* program, int rounds)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
        return 2;
    }
    application_ = std::make_unique<knihy::ui::Application>(argc, argv);
    if (!folder_.isValid() || !QFile::copy(QString::fromStdString(catalogue_),
                                           folder_.filePath(QStringLiteral("Knihy.dtb"))))
        return 1;
    QDir::setCurrent(folder_.path());
    qputenv("XDG_CACHE_HOME", folder_.filePath(QStringLiteral("cache")).toUtf8());
    form_ = std::make_unique<knihy::ui::TMainForm>();
    form_->show();
    while (!form_->Lending().LoansShown())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return 0;
}
