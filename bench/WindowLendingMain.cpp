// SPDX-License-Identifier: GPL-3.0-or-later
// Lending and returning one book in the real main window on a large
// catalogue, on Qt's offscreen platform: the command's whole handler (the
// dialog made, answered at once and closed, the loan stored and synced, the
// row and the details shown again) timed in wall and CPU time, and the list
// checked not to be rebuilt or re-sorted by it; then every row's loan mark
// shown again, as after the start.
//
//     knihy-bench-window-lending --catalogue Knihy.dtb [--rounds 20]
//
// The catalogue is copied into a temporary folder, where the loans file is
// made by the first loan.
#include "BookShelf.h"
#include "CommandFigures.h"
#include "WindowBench.h"
#include "lending/LendingActions.h"
#include "main/TMainForm.h"
#include "support/MessageBox.h"
#include "widgets/BookListView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace knihy::ui;

namespace {

// Runs `command` and times it, the modal dialog it opens filled and accepted.
void Timed(CommandFigures& figures, const std::function<void()>& command)
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("EditCitatel")))
            name->setText(QStringLiteral("Ján Novák"));
        if (auto* schoolClass = dialog->findChild<QLineEdit*>(QStringLiteral("EditTrieda")))
            schoolClass->setText(QStringLiteral("3.B"));
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonPozicat"))->click();
    });
    figures.Time(command);
}

} // namespace

int main(int argc, char* argv[])
{
    WindowBench bench;
    if (const int failed = bench.Start(argc, argv, "knihy-bench-window-lending", 20))
        return failed;
    const int rounds = bench.Rounds();
    TMainForm& form = bench.Form();
    auto* list = form.findChild<BookListView*>(QStringLiteral("ListViewZoznam"));
    QAbstractItemModel* rows = list->model();
    int rebuilt = 0;
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&rebuilt] { ++rebuilt; });
    QObject::connect(rows, &QAbstractItemModel::layoutChanged, [&rebuilt] { ++rebuilt; });
    const auto sortedBy = form.Books().SortedBy();

    // The first loan registers the borrower too: it is not counted.
    CommandFigures lend;
    CommandFigures give;
    CommandFigures firstRound;
    const int count = rows->rowCount();
    for (int round = 0; round <= rounds; ++round) {
        const int row = static_cast<int>((static_cast<long long>(round) * 7919 * 101) % count);
        list->setFocus();
        list->selectionModel()->setCurrentIndex(
            rows->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The first loan's borrower is registered first: yes to the question.
        if (round == 0)
            MessageBox::SetNextAnswer(QMessageBox::Yes);
        Timed(round == 0 ? firstRound : lend, [&form] { form.Lending().LendSelected(); });
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Timed(round == 0 ? firstRound : give, [&form] { form.Lending().ReturnSelected(); });
    }
    // Every row's mark shown again, as when the loans are first shown after
    // the start and whenever another window changed them.
    CommandFigures refresh;
    for (int round = 0; round < rounds; ++round)
        refresh.Time([&form] { form.Lending().RefreshLoans(); });
    const std::size_t loans = form.Lending().Desk().Loans().size();
    std::printf("%d books listed, %d rounds: lend median %.1f ms (CPU %.1f ms), return median "
                "%.1f ms (CPU %.1f ms); loans made %zu, all returned %s; list rebuilt or "
                "re-sorted %d times, sort column %s\n",
                count, rounds, lend.MedianWall(), lend.MedianCpu(), give.MedianWall(),
                give.MedianCpu(), loans, form.Lending().Desk().OpenLoans().empty() ? "yes" : "no",
                rebuilt, form.Books().SortedBy() == sortedBy ? "unchanged" : "CHANGED");
    std::printf("every row's loan mark shown again: median %.1f ms (CPU %.1f ms)\n",
                refresh.MedianWall(), refresh.MedianCpu());
    return 0;
}
