// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LendingActions.h"

#include "BookShelf.h"
#include "CalendarDay.h"
#include "LoansBackup.h"
#include "lending/ExtendDialog.h"
#include "lending/LendDialog.h"
#include "lending/LentIcon.h"
#include "lending/LoanFailureText.h"
#include "lending/LoanLine.h"
#include "lending/LoansWindow.h"
#include "lending/OverdueNotice.h"
#include "lending/ReadersWindow.h"
#include "main/BookListPage.h"
#include "support/FormBuilder.h"
#include "support/LongWork.h"
#include "support/MessageBox.h"
#include "support/ReadOnlyText.h"
#include "support/StoredText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace knihy::ui {
namespace {

using lending::CalendarDay;
using lending::LoanOpenStatus;
using lending::LoanStatus;

// Ties the loans file to the main window. After the window's first paint a thread reads the file
// into desk_ and sets read_; FinishOpening, retrying on the GUI thread, then joins it, reports
// problems, shows the loans in the list and sets announced_, without which the commands that
// change loans stay disabled. Lending, returning and extending go from the selected row through a
// question or dialog to commands_, and then refresh the list and the loans window. BookCorrected
// runs on another thread, so it waits on read_ instead of joining.
const char* const Caption = "Výpožičky";

// How long a start waits before it looks again whether the loans are read.
constexpr int RetryMilliseconds = 20;

QString CaptionText()
{
    return QString::fromUtf8(Caption);
}

// What a refused loan, return or extension is told under.
QString FailureCaption()
{
    return QString::fromUtf8(MessageBox::ErrorCaption);
}

} // namespace

// commands_ is built from desk_, so desk_ must stay declared before it in the class.
LendingActions::LendingActions(QWidget& window, index::BookShelf& books, BookListPage& list)
    : QObject(&window), window_(window), books_(books), list_(list), commands_(desk_, books_.File())
{}

LendingActions::~LendingActions()
{
    // Destroying a std::thread that is still joinable ends the program, and the reading also
    // writes to members of this object, so it must finish first.
    if (opener_.joinable())
        opener_.join();
}

void LendingActions::OpenAfterFirstPaint(const std::string& path)
{
    // Only remembers the path; the reading starts from the first paint, or earlier when something
    // calls Join.
    path_ = path;
    window_.installEventFilter(this);
}

bool LendingActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Paint) {
        // One paint is enough; left installed, the filter would queue another start with each
        // later paint.
        window_.removeEventFilter(this);
        // Once this paint is done.
        QTimer::singleShot(0, this, &LendingActions::StartReading);
    }
    return QObject::eventFilter(watched, event);
}

void LendingActions::StartReading()
{
    // Both the timer set by the first paint and Join come here, and whichever is second finds
    // started_ set. An empty path starts nothing.
    if (started_ || path_.empty())
        return;
    started_ = true;
    opener_ = std::thread([this] {
        // An exception must not leave this thread: it would end the program.
        // The desk turns its own into a status; anything else is a failure
        // to open, shown as one.
        try {
            openStatus_ = desk_.Open(path_);
        } catch (...) {
            openStatus_ = LoanOpenStatus::OpenFailed;
        }
        // Set last, after the desk and openStatus_ are written, and also after a failure. Whoever
        // sees it true may therefore read both.
        read_ = true;
    });
}

void LendingActions::Join()
{
    // A caller may need the loans before the window has painted; without this there would be no
    // thread to wait for.
    StartReading();
    // Not joinable once joined, so later calls return at once.
    if (opener_.joinable())
        opener_.join();
}

void LendingActions::FinishOpening()
{
    if (announced_)
        return;
    // Never while the catalogue is being changed on another thread or a
    // dialog waits for an answer: the list must not be read then.
    if (!read_ || LongWork::Running() || QApplication::activeModalWidget() != nullptr) {
        // Goes back to the event loop between tries, so the window keeps responding while it
        // waits.
        QTimer::singleShot(RetryMilliseconds, this, &LendingActions::FinishOpening);
        return;
    }
    // The reading has set read_ by now, so this waits only for the thread to end.
    Join();
    // Must come before UpdateCommands below, which keeps the loan commands disabled while this is
    // false.
    announced_ = true;

    // The stored path may be relative, so it is completed from the current directory for the user
    // to find the file.
    const QString shownPath =
        QDir::toNativeSeparators(QDir::current().absoluteFilePath(QString::fromStdString(path_)));
    if (openStatus_ != LoanOpenStatus::Ok) {
        MessageBox::Error(&window_, CaptionText(), LoanFailureText::Open(openStatus_, shownPath));
    } else if (desk_.File().Refusal() != platform::WriteRefusal::None &&
               books_.File().Refusal() == platform::WriteRefusal::None) {
        // A catalogue open for reading only has said so for both files.
        MessageBox::Information(&window_, CaptionText(),
                                ReadOnlyText::Loans(desk_.File().Refusal(), shownPath));
    }
    // Separate from the messages above: a file can be both read-only and damaged, and then both
    // are told.
    if (openStatus_ == LoanOpenStatus::Ok &&
        (desk_.File().Found().runs > 0 || desk_.File().Found().header)) {
        MessageBox::Information(
            &window_, CaptionText(),
            QStringLiteral("Súbor výpožičiek „") + shownPath +
                QStringLiteral("“ je na niektorých miestach poškodený. Výpožičky, ktoré sa "
                               "dali prečítať, program používa; poškodené miesta preskočil.\n\n"
                               "Ak máte zálohu výpožičiek, porovnajte s ňou zoznam výpožičiek."));
    }

    // The list gets functions instead of a copy of the loans; each call asks the desk anew, so
    // later changes need only a refresh of the rows.
    list_.ShowLoans([this](int row) { return LoanAt(row) != nullptr; },
                    [this](int row) { return LoanLineAt(row); }, LentIcon::Create());
    list_.ShowLoanLine(!desk_.Loans().empty());
    // Repeats the last state told by the frame, as the commands could not be enabled before the
    // loans were known.
    UpdateCommands(browsing_);

    const std::size_t overdue = desk_.Overdue(CalendarDay::Today()).size();
    if (overdue == 0)
        return;
    auto* notice = new OverdueNotice(&window_, overdue);
    connect(notice, &OverdueNotice::ShowRequested, this, [this] { OpenLoansWindow(true); });
    notice->show();
}

void LendingActions::CreateMenu(QMenuBar* menuBar, QAction* after)
{
    auto* menu = new QMenu(CaptionText(), menuBar);
    menu->setObjectName(QStringLiteral("Vypozicky"));
    menu->menuAction()->setObjectName(QStringLiteral("VypozickyMenu"));
    const QList<QAction*> bar = menuBar->actions();
    const qsizetype at = bar.indexOf(after);
    // A menu can only be inserted before an action, so the one following `after` is sought. In a
    // bar of four, `after` at 1 gives bar[2]; at 3, or not found (-1), it gives null and the menu
    // goes to the end.
    QAction* before = at >= 0 && at + 1 < bar.size() ? bar[at + 1] : nullptr;
    menuBar->insertMenu(before, menu);

    PozicatKnihu = FormBuilder::NewCommand(menu, "PozicatKnihu", "Požičať knihu...",
                                           QKeySequence(Qt::CTRL | Qt::Key_L));
    VratitKnihu = FormBuilder::NewCommand(menu, "VratitKnihu", "Vrátiť knihu",
                                          QKeySequence(Qt::CTRL | Qt::Key_R));
    Predlzit = FormBuilder::NewCommand(menu, "Predlzit", "Predĺžiť...");
    menu->addSeparator();
    Vypozicky = FormBuilder::NewCommand(menu, "VypozickyOkno", "Výpožičky...");
    Citatelia = FormBuilder::NewCommand(menu, "Citatelia", "Čitatelia...");
    connect(PozicatKnihu, &QAction::triggered, this, &LendingActions::PozicatKnihuClick);
    connect(VratitKnihu, &QAction::triggered, this, &LendingActions::VratitKnihuClick);
    connect(Predlzit, &QAction::triggered, this, &LendingActions::PredlzitClick);
    connect(Vypozicky, &QAction::triggered, this, &LendingActions::VypozickyOknoClick);
    connect(Citatelia, &QAction::triggered, this, &LendingActions::CitateliaClick);
    // The same action object serves the menu and the list, so enabling it in UpdateCommands covers
    // both.
    list_.AddListCommand(PozicatKnihu);
}

void LendingActions::UpdateCommands(bool browsing)
{
    // Kept even before the menu exists, for the calls here that repeat the last state.
    browsing_ = browsing;
    if (PozicatKnihu == nullptr)
        return;
    // With -1 no book counts as selected, which disables lending, returning and extending
    // together.
    const int row = browsing ? list_.SelectedRow() : -1;
    // Until the loans are read, a book's loan is not known.
    const bool known = announced_ && openStatus_ == LoanOpenStatus::Ok;
    const bool lent = known && row >= 0 && LoanAt(row) != nullptr;
    const bool changeable = Changeable();
    // A selected book that is not lent offers lending only; a lent one offers returning and
    // extending only.
    PozicatKnihu->setEnabled(changeable && row >= 0 && !lent);
    VratitKnihu->setEnabled(changeable && lent);
    Predlzit->setEnabled(changeable && lent);
    // Not tied to the state of the loans file: opening a window waits for the reading and tells
    // the user when it failed.
    Vypozicky->setEnabled(browsing);
    Citatelia->setEnabled(browsing);
}

bool LendingActions::Changeable() const
{
    // The order matters: announced_ comes first, so the desk is not asked for its file while the
    // thread may still be opening it.
    return announced_ && openStatus_ == LoanOpenStatus::Ok && desk_.File().Writable() &&
           books_.File().Refusal() == platform::WriteRefusal::None;
}

lending::LoanDesk& LendingActions::Desk()
{
    Join();
    return desk_;
}

bool LendingActions::Usable()
{
    // openStatus_ is Ok until the reading ends, so testing it without waiting would pass too
    // early.
    Join();
    if (openStatus_ == LoanOpenStatus::Ok)
        return true;
    MessageBox::Error(&window_, CaptionText(), LoanFailureText::Change(LoanStatus::NotOpen));
    return false;
}

const lending::Loan* LendingActions::LoanAt(int row) const
{
    // Keeps the GUI thread off the desk while the other thread fills it; until then a book counts
    // as not lent.
    if (!read_)
        return nullptr;
    const std::uint32_t offset = books_.OffsetAt(row);
    // An offset of 0 is taken as no book.
    return offset == 0 ? nullptr : desk_.OpenLoanOf(offset);
}

const lending::Loan* LendingActions::SelectedLoan(int& row)
{
    row = list_.SelectedRow();
    // The row is tested first, so that having nothing selected brings no message about the loans
    // file.
    if (row < 0 || !Usable())
        return nullptr;
    return LoanAt(row);
}

QString LendingActions::LoanLineAt(int row) const
{
    const lending::Loan* loan = LoanAt(row);
    return loan == nullptr ? QString() : LoanLine::Of(desk_, *loan, CalendarDay::Today());
}

QString LendingActions::BookAt(int row) const
{
    catalogue::Kniha book;
    books_.ReadAt(book, row);
    return StoredText::Decode(book.GetAutor()) + QStringLiteral(": ") +
           StoredText::Decode(book.GetNazov());
}

void LendingActions::ShowChangedLoans(int row)
{
    list_.RefreshRow(row);
    // The first loan of a catalogue makes room for the loan line.
    list_.ShowLoanLine(!desk_.Loans().empty());
    // The pointer turns null by itself once the window has been closed and deleted.
    if (loansWindow_ != nullptr)
        loansWindow_->Refill();
}

void LendingActions::RefreshLoans()
{
    // Before the announcement the list knows of no loans; FinishOpening will do all of this.
    if (!announced_)
        return;
    list_.ShowLoanLine(!desk_.Loans().empty());
    // All rows, unlike ShowChangedLoans: a renamed or forgotten borrower may have several books.
    list_.RefreshRows();
    UpdateCommands(browsing_);
}

void LendingActions::OpenLoansWindow(bool overdueOnly)
{
    if (!Usable())
        return;
    if (loansWindow_ == nullptr) {
        loansWindow_ = new LoansWindow(desk_, books_.File(), CalendarDay::Today(), &window_);
        // Closing deletes the window and clears the pointer, so the next opening builds a new one.
        loansWindow_->setAttribute(Qt::WA_DeleteOnClose);
        // A return or an extension there shows in the list; a loan made
        // here, or a borrower changed in "Čitatelia", shows there.
        connect(loansWindow_, &LoansWindow::LoansChanged, this, &LendingActions::RefreshLoans);
        // Whichever of the two windows opens second makes this connection, the other case being in
        // OpenReadersWindow, so a pair is connected once. Qt drops it when either closes, and
        // reopening that window makes it again.
        if (readersWindow_ != nullptr)
            connect(readersWindow_, &ReadersWindow::RegisterChanged, loansWindow_,
                    &LoansWindow::Refill);
    } else {
        // The program may have been running past midnight since the window was made.
        loansWindow_->SetToday(CalendarDay::Today());
        loansWindow_->Refill();
    }
    loansWindow_->SetChangeable(Changeable());
    if (overdueOnly)
        loansWindow_->ShowOverdueOnly();
    loansWindow_->show();
    loansWindow_->raise();
    loansWindow_->activateWindow();
}

void LendingActions::OpenReadersWindow()
{
    if (!Usable())
        return;
    if (readersWindow_ == nullptr) {
        readersWindow_ = new ReadersWindow(desk_, &window_);
        readersWindow_->setAttribute(Qt::WA_DeleteOnClose);
        // Forgetting a borrower or moving the classes up changes the names
        // the list's line and the loans' window show.
        connect(readersWindow_, &ReadersWindow::RegisterChanged, this,
                &LendingActions::RefreshLoans);
        if (loansWindow_ != nullptr)
            connect(readersWindow_, &ReadersWindow::RegisterChanged, loansWindow_,
                    &LoansWindow::Refill);
    } else {
        readersWindow_->Refill();
    }
    readersWindow_->SetChangeable(Changeable());
    readersWindow_->show();
    readersWindow_->raise();
    readersWindow_->activateWindow();
}

void LendingActions::PozicatKnihuClick()
{
    LendSelected();
}

void LendingActions::VratitKnihuClick()
{
    ReturnSelected();
}

void LendingActions::PredlzitClick()
{
    ExtendSelected();
}

void LendingActions::VypozickyOknoClick()
{
    OpenLoansWindow(false);
}

void LendingActions::CitateliaClick()
{
    OpenReadersWindow();
}

void LendingActions::LendSelected()
{
    const int row = list_.SelectedRow();
    if (row < 0 || !Usable())
        return;
    const std::int32_t today = CalendarDay::Today();
    // The menu disables lending for a lent book, but this method can also be called directly, so
    // it checks again.
    if (const lending::Loan* loan = LoanAt(row)) {
        MessageBox::Error(&window_, QStringLiteral("Požičať knihu"),
                          QStringLiteral("Kniha ") + BookAt(row) +
                              QStringLiteral(" je už požičaná.\n\n") +
                              LoanLine::Of(desk_, *loan, today));
        return;
    }
    LendDialog dialog(&window_, BookAt(row), desk_, today);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!commands_.Lend(&window_, books_.OffsetAt(row), dialog.Chosen(), FailureCaption()))
        return;
    // The book has just become lent, so lending must go off and returning and extending come on.
    UpdateCommands(true);
    ShowChangedLoans(row);
}

void LendingActions::ReturnSelected()
{
    int row = -1;
    const lending::Loan* loan = SelectedLoan(row);
    if (loan == nullptr)
        return;
    const std::int32_t today = CalendarDay::Today();
    const QString question = QStringLiteral("Vrátiť knihu?\n\n") + BookAt(row) +
                             QStringLiteral("\n") + LoanLine::Of(desk_, *loan, today);
    // A declined question stops here, before the desk is touched. The loan pointer leads into the
    // desk's data and is not used again once the loan has been returned.
    if (!LoanCommands::AskReturn(&window_, question) ||
        !commands_.Return(&window_, loan->id, today, FailureCaption()))
        return;
    UpdateCommands(true);
    ShowChangedLoans(row);
}

void LendingActions::ExtendSelected()
{
    int row = -1;
    const lending::Loan* loan = SelectedLoan(row);
    if (loan == nullptr)
        return;
    const std::int32_t today = CalendarDay::Today();
    ExtendDialog dialog(&window_, BookAt(row), LoanLine::Of(desk_, *loan, today), loan->due, today,
                        desk_.DefaultPeriod());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!commands_.Extend(&window_, loan->id, dialog.ChosenDue(), FailureCaption()))
        return;
    // The book stays lent, so the enabled commands do not change.
    ShowChangedLoans(row);
}

bool LendingActions::MayDelete(int row)
{
    // Without the wait a lent book would look free while the loans are still being read, and could
    // be deleted.
    Join();
    const lending::Loan* loan = LoanAt(row);
    if (loan == nullptr)
        return true;
    MessageBox::Error(&window_, QStringLiteral("Zmaž záznam"),
                      QStringLiteral("Kniha ") + BookAt(row) +
                          QStringLiteral(" je požičaná a nedá sa zmazať, kým ju čitateľ "
                                         "nevráti.\n\n") +
                          LoanLine::Of(desk_, *loan, CalendarDay::Today()));
    return false;
}

bool LendingActions::BookCorrected(std::uint32_t from, std::uint32_t to)
{
    // On the correction's thread: the reading's thread object belongs to
    // the GUI thread, so this only waits until the loans are read.
    if (!started_)
        return true;
    // Ends after a failed opening too, since the reading sets read_ either way.
    while (!read_)
        std::this_thread::yield();
    // Without a usable loans file there is nothing to move: the catalogue
    // is not held back by it.
    if (openStatus_ != LoanOpenStatus::Ok)
        return true;
    // False tells the correction that the loans could not follow the book to its new offset.
    return desk_.BookCorrected(books_.File(), from, to).Ok();
}

std::error_code LendingActions::Backup(const std::string& catalogueBackup)
{
    // The file must not be copied while the reading thread is still opening it.
    Join();
    return lending::LoansBackup::Write(desk_.File(), catalogueBackup);
}

} // namespace knihy::ui
