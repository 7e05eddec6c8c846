// SPDX-License-Identifier: GPL-3.0-or-later
// A click on each column header, and adding, correcting, deleting and
// restoring one book, in the real main window on a large catalogue, on Qt's
// offscreen platform: each command's whole handler (the sort or the change
// stored and synced, the list and the details shown again) timed in wall and
// CPU time, from the click that gives it to the last event it caused.
//
//     knihy-bench-window-changes --catalogue Knihy.dtb [--rounds 5]
//
// The catalogue is copied into a temporary folder first; the kept start-up
// order goes to a cache folder there.
#include "BookShelf.h"
#include "CommandFigures.h"
#include "WindowBench.h"
#include "lending/LendingActions.h"
#include "main/NewBookPage.h"
#include "main/TMainForm.h"
#include "support/MessageBox.h"
#include "support/NewBookInput.h"
#include "widgets/BookListHeader.h"
#include "widgets/BookListView.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace knihy::ui;

namespace {

// A press and a release of the left button at `at` in `widget`.
void Click(QWidget* widget, QPoint at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

QAction* Command(TMainForm& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char* argv[])
{
    WindowBench bench;
    if (const int failed = bench.Start(argc, argv, "knihy-bench-window-changes", 5))
        return failed;
    const int rounds = bench.Rounds();
    TMainForm& form = bench.Form();
    auto* list = form.findChild<BookListView*>(QStringLiteral("ListViewZoznam"));
    BookListHeader* header = list->header();
    QAbstractItemModel* rows = list->model();
    const auto select = [&](int row) {
        list->setFocus();
        list->selectionModel()->setCurrentIndex(
            rows->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    };
    const int books = rows->rowCount();

    // Each column from the one before, and the author's again at the end.
    std::vector<CommandFigures> sorts(5);
    for (int round = 0; round < rounds; ++round) {
        for (const int column : {1, 2, 3, 4, 0}) {
            const QPoint at(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
            sorts[static_cast<std::size_t>(column)].Time([&] { Click(header->viewport(), at); });
        }
    }

    auto* page = form.findChild<NewBookPage*>(QStringLiteral("TabSheetNova"));
    auto* save = form.findChild<QPushButton*>(QStringLiteral("ButtonPridat"));
    CommandFigures added;
    CommandFigures corrected;
    CommandFigures deleted;
    CommandFigures restored;
    for (int round = 0; round < rounds; ++round) {
        // A new book, filled in at once, then "Pridať".
        Command(form, "NovaKniha")->trigger();
        NewBookInput input;
        input.autor = QStringLiteral("Nováková, Žofia %1").arg(round);
        input.nazov = QStringLiteral("Čas ďalekohľadov");
        input.vydavatel = QStringLiteral("Ikar");
        input.rok = QStringLiteral("2024");
        input.strany = QStringLiteral("212");
        input.cena = QStringLiteral("15");
        input.oblastItem = 1;
        input.podoblastItem = 2;
        input.kluce = QStringLiteral("román");
        input.anotacia = QStringLiteral("Kniha na skúšku.");
        page->Fill(input);
        added.Time([save] { save->click(); });

        // A book far down the list, its title corrected, then "Uložiť".
        select(static_cast<int>((static_cast<long long>(round) * 7919 * 101 + 17) % books));
        Command(form, "OpravKnihu")->trigger();
        auto* title = form.findChild<QLineEdit*>(QStringLiteral("EditNazov"));
        title->setText(title->text() + QStringLiteral(" (opravené)"));
        corrected.Time([save] { save->click(); });

        // Another one deleted, yes to the question.
        select(static_cast<int>((static_cast<long long>(round) * 104729 + 5) % books));
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        deleted.Time([&form] { Command(form, "ZmazZaznam")->trigger(); });

        // The book replaced by the correction, restored from the removed books.
        Command(form, "ZmazaneKnihy")->trigger();
        QApplication::processEvents();
        auto* removed = form.findChild<QDialog*>(QStringLiteral("FormZmazane"));
        if (removed == nullptr) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QStringLiteral("FormZmazane"))
                    removed = qobject_cast<QDialog*>(window);
            }
        }
        if (removed == nullptr) {
            std::fprintf(stderr, "the removed books' window did not open\n");
            return 1;
        }
        auto* removedList = removed->findChild<QTreeWidget*>(QStringLiteral("ListZmazane"));
        removedList->setCurrentItem(removedList->topLevelItem(0));
        auto* restore = removed->findChild<QPushButton*>(QStringLiteral("ButtonObnovit"));
        restored.Time([restore] { restore->click(); });
        removed->findChild<QPushButton*>(QStringLiteral("ButtonZavriet"))->click();
        QApplication::processEvents();
    }

    std::printf("%d books listed at the start, %d now\n", books, rows->rowCount());
    const char* names[] = {"sort by author (header click)", "sort by title", "sort by publisher",
                           "sort by sub-area", "sort by year"};
    for (std::size_t column = 0; column < sorts.size(); ++column)
        sorts[column].Print(names[column]);
    added.Print("add a book");
    corrected.Print("correct a book");
    deleted.Print("delete a book");
    restored.Print("restore a book");
    return 0;
}
