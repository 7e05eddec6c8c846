// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoanDesk.h"
#include "lending/LoanCommands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

class QAction;
class QMenuBar;
class QWidget;

namespace knihy::index {
class BookShelf;
}

namespace knihy::ui {

class BookListPage;
class LoansWindow;
class ReadersWindow;

// The main window's lending: the loans file beside the catalogue (read on
// a thread of its own once the window is up, locked for the program's
// life), the menu "Výpožičky" with lending, returning and
// extending the selected book, the lent books' icon and line in the list,
// the overdue notice at start, and the checks the catalogue's own commands
// ask of it (a lent book is not deleted, a corrected one keeps its loan,
// the backup takes the loans along). The frame creates it, wires its menu
// and tells it when the commands may change. The windows "Výpožičky" and
// "Čitatelia" open from its menu and the overdue notice. A loans
// file that may be read but not written is shown and said to be so, and
// nothing that writes a loan is offered, nor while the catalogue is open for
// reading only.
class LendingActions final : public QObject
{
    Q_OBJECT

public:
    LendingActions(QWidget& window, index::BookShelf& books, BookListPage& list);
    ~LendingActions() override;

    // Reads the loans file at `path` on a thread of its own, started once
    // the window has painted for the first time: the start-up never waits
    // for the loans, nor shares the processor with them before it is up.
    void OpenAfterFirstPaint(const std::string& path = lending::LoanFile::DefaultName);
    // Once the loans are read: tells the user when the file is refused or
    // damaged, shows the lent books in the list and, when loans are
    // overdue, the overdue notice. While the reading or other long work
    // still runs it tries again a little later, so the window is never
    // held up by it.
    void FinishOpening();
    // True once FinishOpening has shown the loans (or why there are none).
    bool LoansShown() const noexcept { return announced_; }
    // How the opening ended; Ok until it has.
    lending::LoanOpenStatus OpenStatus() const noexcept { return openStatus_; }

    // Adds the menu "Výpožičky" to `menuBar`, after `after`; the lending
    // command also to the list's context menu.
    void CreateMenu(QMenuBar* menuBar, QAction* after);
    // Enables the commands for the selected book; `browsing` when the
    // window is browsing.
    void UpdateCommands(bool browsing);

    // "Zmaž záznam" on the book at `row`: false, after telling to whom it
    // is lent, when it is lent.
    bool MayDelete(int row);
    // BookShelf::CorrectAt's hook: the loans of the book at `from` move to
    // the corrected book at `to`. Runs on the correction's thread.
    bool BookCorrected(std::uint32_t from, std::uint32_t to);
    // The loans' half of "Zálohovať...", beside the catalogue's backup.
    std::error_code Backup(const std::string& catalogueBackup);

    // The loans, read to the end (waits for the reading).
    lending::LoanDesk& Desk();
    // The line under the details for the book at `row`, empty when it is
    // not lent.
    QString LoanLineAt(int row) const;

    // Another window changed the loans: the list shows them again.
    void RefreshLoans();

    // Opens the window "Výpožičky" (only the overdue loans when
    // `overdueOnly`), or brings it forward when it is open already.
    void OpenLoansWindow(bool overdueOnly);
    // Opens the window "Čitatelia", or brings it forward.
    void OpenReadersWindow();

    // What the menu's commands do, on the book selected in the list:
    // "Požičať knihu..." asks for the borrower and the dates and lends it;
    // "Vrátiť knihu" asks and returns it today; "Predĺžiť..." asks for the
    // new due date.
    void LendSelected();
    void ReturnSelected();
    void ExtendSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu's handlers.
    void PozicatKnihuClick();
    void VratitKnihuClick();
    void PredlzitClick();
    void VypozickyOknoClick();
    void CitateliaClick();
    // Starts the reading's thread.
    void StartReading();
    // Waits for the reading, started now when it was not yet; on the GUI
    // thread only.
    void Join();
    // True once read and usable for changes; tells the user otherwise.
    bool Usable();
    // Whether loans and borrowers may be changed: the loans are read and
    // neither their file nor the catalogue is open for reading only.
    bool Changeable() const;
    const lending::Loan* LoanAt(int row) const;
    // The open loan of the book selected in the list, and its `row`; null
    // when none is selected, it is not lent, or the loans are not usable
    // (the user is told).
    const lending::Loan* SelectedLoan(int& row);
    // The book at `row` as a dialog names it: "Autor: Názov".
    QString BookAt(int row) const;
    // A loan of the book at `row` was made, returned or extended here: the
    // list and the window "Výpožičky" show it.
    void ShowChangedLoans(int row);

    QWidget& window_;
    index::BookShelf& books_;
    BookListPage& list_;
    lending::LoanDesk desk_;
    LoanCommands commands_;
    std::string path_;
    std::thread opener_;
    std::atomic<bool> read_{false};
    bool started_ = false;
    // Set on the GUI thread once the loans are read and shown.
    bool announced_ = false;
    bool browsing_ = true;
    lending::LoanOpenStatus openStatus_ = lending::LoanOpenStatus::Ok;
    // The two windows of the loans while they are open; each closes
    // (and deletes itself) on its own.
    QPointer<LoansWindow> loansWindow_;
    QPointer<ReadersWindow> readersWindow_;
    QAction* PozicatKnihu = nullptr;
    QAction* VratitKnihu = nullptr;
    QAction* Predlzit = nullptr;
    QAction* Vypozicky = nullptr;
    QAction* Citatelia = nullptr;
};

} // namespace knihy::ui
