// SPDX-License-Identifier: GPL-3.0-or-later
// Lending in the main window, driven by keys as a librarian does it: the
// dialog "Požičať knihu" with its completion from the register, returning
// and extending, the lent book in the list and its line under the details,
// a lent book that is not deleted, the loan that follows a correction, the
// overdue notice and a refused loans file at start, a loans file or a
// catalogue that may only be read, and the backup of both files. Each change is checked in the
// loans file itself.

#include "lending/LendingActions.h"

#include "BookShelf.h"
#include "CalendarDay.h"
#include "Crc32.h"
#include "LoanDesk.h"
#include "LoansBackup.h"
#include "UiTestSupport.h"
#ifdef KNIHY_INJECTED_FAULTS
#include "InjectedFaults.h"
#endif
#include "lending/LoanFailureText.h"
#include "lending/LoanLine.h"
#include "main/TMainForm.h"
#include "support/FileDialog.h"
#include "support/MessageBox.h"
#include "widgets/BookListView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace knihy;
using namespace knihy::ui;
using namespace knihy::ui::test;
using lending::CalendarDay;

namespace {

// The day the tests take for today (KNIHY_TODAY).
const std::int32_t Today = CalendarDay::FromDate(2026, 9, 1);

// The loans file as another reader sees it now.
std::unique_ptr<lending::LoanDesk> ReadLoans()
{
    auto desk = std::make_unique<lending::LoanDesk>();
    if (desk->OpenReadOnly(lending::LoanFile::DefaultName) != lending::LoanOpenStatus::Ok)
        qWarning("the loans file could not be read");
    return desk;
}

// Runs `drive` on the next modal window once `trigger` opens it.
void WithModal(const std::function<void(QWidget*)>& drive, const std::function<void()>& trigger)
{
    bool driven = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        driven = true;
        // Shown and active first, as a user sees it before typing.
        const bool active = QTest::qWaitForWindowActive(modal);
        if (active)
            drive(modal);
        // A check that failed half-way leaves no window waiting.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible())
            dialog->reject();
        QVERIFY(active);
    });
    trigger();
    QVERIFY(driven);
}

// Types "nov" into the lend dialog's borrower field and takes the
// completion's first offer, which must be Ján Novák; returns the field.
QLineEdit* ChooseJanNovak(QWidget* dialog)
{
    auto* name = Named<QLineEdit>(*dialog, "EditCitatel");
    [&] { QTRY_VERIFY(name->hasFocus()); }();
    Type(name, QStringLiteral("nov"));
    QAbstractItemView* popup = name->completer()->popup();
    [&] { QTRY_VERIFY(popup->isVisible()); }();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    [&] { QTRY_COMPARE(name->text(), QString("Ján Novák")); }();
    return name;
}

QLabel* LoanText(const TMainForm& form)
{
    return Named<QLabel>(form, "StaticTextPozicana");
}

// Whether `changed` is `fresh`, pixel for pixel; when it is not, both are
// saved in the test's screenshots folder under the given names.
bool SamePicture(const QImage& changed, const QImage& fresh, const char* changedName,
                 const char* freshName)
{
    if (changed == fresh)
        return true;
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots/");
    QDir().mkpath(folder);
    changed.save(folder + QString::fromUtf8(changedName));
    fresh.save(folder + QString::fromUtf8(freshName));
    return false;
}

} // namespace

class LendingActionsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lendsByKeyboardToABorrowerCompletedFromTheRegister();
    void completesByAnyPartOfNameOrClassInSlovakOrder();
    void registersAnUnknownBorrowerOnlyWhenTheUserAgrees();
    void refusesALentBookAndABadDueDate();
    void returnsAfterAQuestionWhoseDefaultIsYes();
    void extendsTheDueDate();
    void refusesToDeleteALentBookNamingTheBorrower();
    void aCorrectedBookKeepsItsLoan();
    void showsTheOverdueNoticeOnlyWhenLoansAreOverdue();
    void tellsPlainlyWhyTheLoansFileIsNotUsed_data();
    void tellsPlainlyWhyTheLoansFileIsNotUsed();
    void backupCopiesBothFiles();
    void noSaveReplacesAFileTheProgramHolds_data();
    void noSaveReplacesAFileTheProgramHolds();
    void loanLineSaysTheDaysOverdueInSlovak();
    void menuCommandsAskForTheLoanWindows();
    void aReturnLeavesTheWindowAsAFreshStartShowsIt();
    void aLoanFromAnotherWindowIsPaintedOnItsRow();
#ifdef KNIHY_INJECTED_FAULTS
    void loansThatCannotBeWrittenAreShownForReadingOnly_data();
    void loansThatCannotBeWrittenAreShownForReadingOnly();
#endif

private:
    // The window on the sample books, with the given loans made first.
    void Open(const std::function<void(index::BookShelf&, lending::LoanDesk&)>& loans = {});
    // Selects the list's row of the book by `autor`; returns the row.
    int Select(const QString& autor);
    // Registers a borrower in a desk: its id.
    static std::uint32_t Register(lending::LoanDesk& desk, const char* name,
                                  const char* schoolClass);

    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
};

void LendingActionsTest::initTestCase()
{
    qputenv("KNIHY_TODAY", "2026-09-01");
}

void LendingActionsTest::init()
{
    directory_ = std::make_unique<CatalogueDirectory>();
    QVERIFY(directory_->IsValid());
    QVERIFY(directory_->Write(SampleBooks()));
}

void LendingActionsTest::cleanup()
{
    form_.reset();
    directory_.reset();
    while (MessageBox::HasNextAnswer())
        (void)MessageBox::Question(nullptr, {}, {});
}

std::uint32_t LendingActionsTest::Register(lending::LoanDesk& desk, const char* name,
                                           const char* schoolClass)
{
    const auto result = desk.Register({name, schoolClass, {}});
    if (!result.Ok())
        qFatal("could not register %s", name);
    return result.id;
}

void LendingActionsTest::Open(
    const std::function<void(index::BookShelf&, lending::LoanDesk&)>& loans)
{
    if (loans) {
        index::BookShelf shelf;
        QCOMPARE(shelf.Load(), catalogue::OpenStatus::Ok);
        lending::LoanDesk desk;
        QCOMPARE(desk.Open(), lending::LoanOpenStatus::Ok);
        loans(shelf, desk);
    }
    form_ = OpenMainForm();
    // The loans are read beside the catalogue and shown after the first paint.
    QTRY_VERIFY(form_->Lending().LoansShown());
}

int LendingActionsTest::Select(const QString& autor)
{
    auto* list = Named<BookListView>(*form_, "ListViewZoznam");
    const int row = static_cast<int>(Column(*form_, 0).indexOf(autor));
    list->setFocus();
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    QTest::keyClick(list, Qt::Key_Shift); // the details follow a key, as they do for a user
    return row;
}

void LendingActionsTest::lendsByKeyboardToABorrowerCompletedFromTheRegister()
{
    std::uint32_t jan = 0;
    Open([&](index::BookShelf&, lending::LoanDesk& desk) {
        jan = Register(desk, "Ján Novák", "3.B");
        Register(desk, "Eva Malá", "4.A");
    });
    TMainForm& form = *form_;
    const int row = Select(QStringLiteral("Čapek, Karel"));
    auto* list = Named<BookListView>(form, "ListViewZoznam");
    QVERIFY(list->model()->index(row, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(LoanText(form)->text().isEmpty());

    QString title;
    QString book;
    QDate lentOn;
    QDate dueOn;
    WithModal(
        [&](QWidget* dialog) {
            title = dialog->windowTitle();
            book = Named<QLabel>(*dialog, "LabelKniha")->text();
            lentOn = Named<QDateEdit>(*dialog, "DateEditPozicana")->date();
            dueOn = Named<QDateEdit>(*dialog, "DateEditVratit")->date();
            QLineEdit* name = ChooseJanNovak(dialog);
            QCOMPARE(Named<QLineEdit>(*dialog, "EditTrieda")->text(), QString("3.B"));
            QTest::keyClick(name, Qt::Key_Return);
        },
        [&] { QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier); });

    QCOMPARE(title, QString("Požičať knihu"));
    QCOMPARE(book, QString("Čapek, Karel: Válka s mloky"));
    QCOMPARE(lentOn, QDate(2026, 9, 1));
    QCOMPARE(dueOn, QDate(2026, 10, 1));

    const auto stored = ReadLoans();
    QCOMPARE(stored->OpenLoans().size(), std::size_t(1));
    const lending::Loan loan = stored->OpenLoans().front();
    QCOMPARE(loan.borrower, jan);
    QCOMPARE(loan.book, form.Books().OffsetAt(row));
    QCOMPARE(loan.lent, Today);
    QCOMPARE(loan.due, Today + 30);

    // The list shows it at once, in place, without a re-sort.
    QCOMPARE(Column(form, 0), ByAutor);
    QVERIFY(!list->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(list->model()->index(row + 1, 0).data(Qt::DecorationRole).isNull());
    QCOMPARE(list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString(),
             QString("Čapek, Karel, požičaná"));
    QCOMPARE(LoanText(form)->text(), QString("Požičaná: Ján Novák (3.B), vrátiť do 1. 10. 2026"));
    QCOMPARE(QAccessible::queryAccessibleInterface(LoanText(form))->text(QAccessible::Name),
             LoanText(form)->text());
    QVERIFY(!Named<QAction>(form, "PozicatKnihu")->isEnabled());
    QVERIFY(Named<QAction>(form, "VratitKnihu")->isEnabled());
    QVERIFY(Named<QAction>(form, "Predlzit")->isEnabled());

    // Another book: not lent, its details say nothing of a loan.
    Select(QStringLiteral("Andersen, Hans Christian"));
    QVERIFY(LoanText(form)->text().isEmpty());
    QVERIFY(Named<QAction>(form, "PozicatKnihu")->isEnabled());
    QVERIFY(!Named<QAction>(form, "VratitKnihu")->isEnabled());

    // After a restart the loan is there.
    form_.reset();
    Open();
    Select(QStringLiteral("Čapek, Karel"));
    QCOMPARE(LoanText(*form_)->text(), QString("Požičaná: Ján Novák (3.B), vrátiť do 1. 10. 2026"));
}

void LendingActionsTest::completesByAnyPartOfNameOrClassInSlovakOrder()
{
    Open([&](index::BookShelf&, lending::LoanDesk& desk) {
        // She has left the school (3 the top year then), her class kept.
        Register(desk, "Hana Stará", "3.B");
        QVERIFY(desk.AdvanceYear(3).Ok());
        Register(desk, "Zuzana Šimková", "3.B");
        Register(desk, "Čestmír Hrach", "3.B");
        Register(desk, "Cyril Baláž", "3.B");
        Register(desk, "Adam Horák", "4.A");
        Register(desk, "Helena Nová", "3.B");
    });
    Select(QStringLiteral("Tatarka, Dominik"));
    QStringList byClass;
    QStringList byName;
    WithModal(
        [&](QWidget* dialog) {
            auto* name = Named<QLineEdit>(*dialog, "EditCitatel");
            QCompleter* completer = name->completer();
            auto listed = [&] {
                QStringList texts;
                for (int i = 0; i < completer->completionCount(); ++i) {
                    completer->setCurrentRow(i);
                    texts << completer->currentCompletion();
                }
                return texts;
            };
            Type(name, QStringLiteral("3.b"));
            byClass = listed();
            name->clear();
            Type(name, QStringLiteral("ŠIM"));
            byName = listed();
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        [&] { Named<QAction>(*form_, "PozicatKnihu")->trigger(); });
    // C before Č before H (ch after h in Slovak), the pupils who left not offered.
    QCOMPARE(byClass, QStringList({"Cyril Baláž (3.B)", "Čestmír Hrach (3.B)", "Helena Nová (3.B)",
                                   "Zuzana Šimková (3.B)"}));
    QCOMPARE(byName, QStringList({"Zuzana Šimková (3.B)"}));
    QVERIFY(!QFile::exists(QString::fromUtf8(lending::LoanFile::DefaultName)) ||
            ReadLoans()->OpenLoans().empty());
}

void LendingActionsTest::registersAnUnknownBorrowerOnlyWhenTheUserAgrees()
{
    Open();
    Select(QStringLiteral("Tatarka, Dominik"));
    int questions = 0;
    WithModal(
        [&](QWidget* dialog) {
            Type(Named<QLineEdit>(*dialog, "EditCitatel"), QStringLiteral("Mária Veselá"));
            Type(Named<QLineEdit>(*dialog, "EditTrieda"), QStringLiteral("2.C"));
            // "Nie": the dialog stays with the input.
            MessageBox::SetNextAnswer(QMessageBox::No);
            QTest::keyClick(dialog, Qt::Key_Return);
            ++questions;
            QVERIFY(dialog->isVisible());
            QVERIFY(MessageBox::LastMessage()->text.contains("Mária Veselá (2.C)"));
            MessageBox::SetNextAnswer(QMessageBox::Yes);
            QTest::keyClick(dialog, Qt::Key_Return);
        },
        [&] { Named<QAction>(*form_, "PozicatKnihu")->trigger(); });
    QCOMPARE(questions, 1);
    const auto stored = ReadLoans();
    QCOMPARE(stored->Borrowers().size(), std::size_t(1));
    QCOMPARE(stored->Borrowers()[0].personal, (lending::PersonalTexts{"Mária Veselá", "2.C", {}}));
    QCOMPARE(stored->OpenLoans().size(), std::size_t(1));
    QCOMPARE(LoanText(*form_)->text(),
             QString("Požičaná: Mária Veselá (2.C), vrátiť do 1. 10. 2026"));
}

void LendingActionsTest::refusesALentBookAndABadDueDate()
{
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(0), eva, Today - 3, Today + 4).Ok());
    });
    TMainForm& form = *form_;
    // The shortcut on a lent book is refused, naming the borrower and the date.
    const int row = Select(Column(form, 0).at(0));
    (void)row;
    const int boxes = MessageBox::Count();
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    form_->Lending().LendSelected();
    QCOMPARE(MessageBox::Count(), boxes + 1);
    QVERIFY2(MessageBox::LastMessage()->text.contains("Eva Malá (4.A), vrátiť do 5. 9. 2026"),
             qPrintable(MessageBox::LastMessage()->text));

    // A due date before the loan date is not taken.
    Select(Column(form, 0).at(1));
    WithModal(
        [&](QWidget* dialog) {
            Type(Named<QLineEdit>(*dialog, "EditCitatel"), QStringLiteral("Eva Malá"));
            Type(Named<QLineEdit>(*dialog, "EditTrieda"), QStringLiteral("4.A"));
            Named<QDateEdit>(*dialog, "DateEditVratit")->setDate(QDate(2026, 8, 31));
            MessageBox::SetNextAnswer(QMessageBox::Ok);
            QTest::keyClick(dialog, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
            // Nor a borrower with no name.
            Named<QLineEdit>(*dialog, "EditCitatel")->clear();
            Named<QDateEdit>(*dialog, "DateEditVratit")->setDate(QDate(2026, 9, 30));
            MessageBox::SetNextAnswer(QMessageBox::Ok);
            QTest::keyClick(dialog, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        [&] { Named<QAction>(form, "PozicatKnihu")->trigger(); });
    QCOMPARE(ReadLoans()->OpenLoans().size(), std::size_t(1));
}

void LendingActionsTest::returnsAfterAQuestionWhoseDefaultIsYes()
{
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(2), eva, Today - 10, Today - 2).Ok());
    });
    TMainForm& form = *form_;
    const int row = Select(Column(form, 0).at(2));
    QCOMPARE(LoanText(form)->text(),
             QString("Požičaná: Eva Malá (4.A), vrátiť do 30. 8. 2026, 2 dni po termíne"));
    QString defaultButton;
    QString text;
    WithModal(
        [&](QWidget* box) {
            auto* question = qobject_cast<QMessageBox*>(box);
            QVERIFY(question != nullptr);
            text = question->text();
            defaultButton = question->defaultButton()->text();
            QTest::keyClick(question, Qt::Key_Return);
        },
        [&] {
            QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_R,
                            Qt::ControlModifier);
        });
    QCOMPARE(defaultButton, QString("Áno"));
    QVERIFY2(text.contains("Eva Malá (4.A)"), qPrintable(text));
    const auto stored = ReadLoans();
    QVERIFY(stored->OpenLoans().empty());
    QCOMPARE(stored->Loans().at(0).returned, Today);
    QVERIFY(LoanText(form)->text().isEmpty());
    QVERIFY(Named<BookListView>(form, "ListViewZoznam")
                ->model()
                ->index(row, 0)
                .data(Qt::DecorationRole)
                .isNull());
    QVERIFY(Named<QAction>(form, "PozicatKnihu")->isEnabled());
}

void LendingActionsTest::extendsTheDueDate()
{
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(1), eva, Today - 10, Today + 5).Ok());
    });
    Select(Column(*form_, 0).at(1));
    QDate offered;
    WithModal(
        [&](QWidget* dialog) {
            auto* due = Named<QDateEdit>(*dialog, "DateEditVratit");
            offered = due->date();
            due->setDate(QDate(2026, 10, 20));
            QTest::keyClick(dialog, Qt::Key_Return);
        },
        [&] { Named<QAction>(*form_, "Predlzit")->trigger(); });
    // A period after the present due date.
    QCOMPARE(offered, QDate(2026, 10, 6));
    QCOMPARE(ReadLoans()->OpenLoans().at(0).due, CalendarDay::FromDate(2026, 10, 20));
    QCOMPARE(LoanText(*form_)->text(), QString("Požičaná: Eva Malá (4.A), vrátiť do 20. 10. 2026"));
}

void LendingActionsTest::refusesToDeleteALentBookNamingTheBorrower()
{
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(0), eva, Today).Ok());
    });
    TMainForm& form = *form_;
    Select(Column(form, 0).at(0));
    const QByteArray before = directory_->Bytes();
    const int boxes = MessageBox::Count();
    // No question is asked: the refusal comes first.
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_Delete);
    QCOMPARE(MessageBox::Count(), boxes + 1);
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
    QVERIFY2(MessageBox::LastMessage()->text.contains("Eva Malá (4.A)") &&
                 MessageBox::LastMessage()->text.contains("nevráti"),
             qPrintable(MessageBox::LastMessage()->text));
    QCOMPARE(directory_->Bytes(), before);
    QCOMPARE(Column(form, 0), ByAutor);

    // A book not lent is deleted as before, after its question.
    Select(Column(form, 0).at(1));
    MessageBox::SetNextAnswer(QMessageBox::Yes);
    Named<QAction>(form, "ZmazZaznam")->trigger();
    QCOMPARE(Column(form, 0).size(), ByAutor.size() - 1);
}

void LendingActionsTest::aCorrectedBookKeepsItsLoan()
{
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        const int row = static_cast<int>(ByAutor.indexOf("Čapek, Karel"));
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(row), eva, Today).Ok());
    });
    TMainForm& form = *form_;
    Select(QStringLiteral("Čapek, Karel"));
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Adding);
    auto* autor = Named<QLineEdit>(form, "EditAutor");
    autor->selectAll();
    Type(autor, QStringLiteral("Zeman, Karel"));
    Named<QPushButton>(form, "ButtonPridat")->click();
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Browsing);

    const int row = static_cast<int>(Column(form, 0).indexOf("Zeman, Karel"));
    QVERIFY(row >= 0);
    QVERIFY(!Column(form, 0).contains("Čapek, Karel"));
    const auto stored = ReadLoans();
    QCOMPARE(stored->OpenLoans().size(), std::size_t(1));
    QCOMPARE(stored->BookOf(stored->OpenLoans().front()), form.Books().OffsetAt(row));
    QCOMPARE(LoanText(form)->text(), QString("Požičaná: Eva Malá (4.A), vrátiť do 1. 10. 2026"));
}

void LendingActionsTest::showsTheOverdueNoticeOnlyWhenLoansAreOverdue()
{
    // Due today: not overdue yet.
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(0), eva, Today - 30, Today).Ok());
    });
    QTest::qWait(100);
    QVERIFY(form_->findChild<QDialog*>("OverdueNotice") == nullptr);
    form_.reset();

    // The clock moves on a day: one loan overdue, and the window still works.
    qputenv("KNIHY_TODAY", "2026-09-02");
    Open();
    QDialog* notice = nullptr;
    QTRY_VERIFY((notice = form_->findChild<QDialog*>("OverdueNotice")) != nullptr);
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(!notice->isModal());
    QCOMPARE(Named<QLabel>(*notice, "LabelPoTermine")->text(),
             QString("1 výpožička je po termíne vrátenia."));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    Named<QPushButton>(*notice, "ButtonZobrazit")->click();
    // "Zobraziť" opens "Výpožičky", once, with only the overdue loans.
    QDialog* loans = nullptr;
    QTRY_VERIFY((loans = form_->findChild<QDialog*>("FormVypozicky")) != nullptr);
    QCOMPARE(form_->findChildren<QDialog*>("FormVypozicky").size(), 1);
    QVERIFY(loans->isVisible());
    QVERIFY(Named<QCheckBox>(*loans, "CheckBoxPoTermine")->isChecked());
    QTRY_VERIFY(form_->findChild<QDialog*>("OverdueNotice") == nullptr ||
                !form_->findChild<QDialog*>("OverdueNotice")->isVisible());
    qputenv("KNIHY_TODAY", "2026-09-01");
}

void LendingActionsTest::tellsPlainlyWhyTheLoansFileIsNotUsed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("heldByAnother");
    QTest::addColumn<QString>("said");
    // The size the file is grown to with a hole, when not 0.
    QTest::addColumn<qint64>("sparse");
    QTest::newRow("another copy of the program holds it")
        << QByteArray() << true << QString("nepodarilo otvoriť") << qint64{0};
    QTest::newRow("not a loans file") << QByteArray("Toto nie je súbor výpožičiek, ale text.")
                                      << false << QString("nie je súbor výpožičiek") << qint64{0};
    // A whole header of a later version, its check right.
    QByteArray later("VYPOZICK\x02\x00\x00\x00", 12);
    const std::uint32_t check = lending::Crc32::Of(later.constData(), 12);
    for (int i = 0; i < 4; ++i)
        later.append(static_cast<char>((check >> (8 * i)) & 0xFF));
    QTest::newRow("a later version") << later << false << QString("novšia verzia") << qint64{0};
    // A terabyte, sparse: refused before it is read, nothing thrown on the
    // reading's thread. Windows makes no hole of a grown file.
#ifndef _WIN32
    QTest::newRow("a huge file") << QByteArray(16, '\0') << false << QString("príliš veľký")
                                 << (qint64{1} << 40);
#endif
}

void LendingActionsTest::tellsPlainlyWhyTheLoansFileIsNotUsed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, heldByAnother);
    QFETCH(QString, said);
    QFETCH(qint64, sparse);
    lending::LoanDesk other;
    if (heldByAnother) {
        QCOMPARE(other.Open(), lending::LoanOpenStatus::Ok);
        Register(other, "Eva Malá", "4.A");
    } else {
        QFile file(QString::fromUtf8(lending::LoanFile::DefaultName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (sparse != 0)
            QVERIFY(file.resize(sparse));
    }
    const int boxes = MessageBox::Count();
    // The message is recorded, not shown: nobody is at the screen to close it.
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    form_ = OpenMainForm();
    QTRY_COMPARE(MessageBox::Count(), boxes + 1);
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
    QVERIFY2(MessageBox::LastMessage()->text.contains(said),
             qPrintable(MessageBox::LastMessage()->text));
    QVERIFY(MessageBox::LastMessage()->text.contains("Vypozicky.dtb"));
    // The books stay usable; lending is not offered.
    Select(Column(*form_, 0).at(0));
    QVERIFY(Named<QAction>(*form_, "NovaKniha")->isEnabled());
    QVERIFY(!Named<QAction>(*form_, "PozicatKnihu")->isEnabled());
    if (!heldByAnother) {
        QFile file(QString::fromUtf8(lending::LoanFile::DefaultName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), sparse != 0 ? sparse : bytes.size());
        QCOMPARE(file.read(1 << 20), sparse != 0 ? QByteArray(1 << 20, '\0') : bytes);
    }
}

void LendingActionsTest::backupCopiesBothFiles()
{
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(0), eva, Today).Ok());
    });
    const QString backup = QDir::current().absoluteFilePath("zaloha/Knihy-zaloha.dtb");
    QVERIFY(QDir::current().mkpath("zaloha"));
    FileDialog::SetNextAnswer(backup, 0);
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(*form_, "Zalohovat")->trigger();
    const QString paired =
        QString::fromStdString(lending::LoansBackup::PairedName(backup.toStdString()));
    QVERIFY(QFile::exists(backup));
    QVERIFY(QFile::exists(paired));
    QFile copy(paired);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QFile loans(QString::fromUtf8(lending::LoanFile::DefaultName));
    QVERIFY(loans.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), loans.readAll());
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Information);
    QVERIFY2(MessageBox::LastMessage()->text.contains(QDir::toNativeSeparators(paired)) &&
                 MessageBox::LastMessage()->text.contains("osobné"),
             qPrintable(MessageBox::LastMessage()->text));
}

void LendingActionsTest::noSaveReplacesAFileTheProgramHolds_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("why");
    const QString catalogue = QStringLiteral("je samotná databáza programu");
    const QString loans = QStringLiteral("program práve používa");
    // The menu's actions, and the buttons of the window "Výpožičky".
    for (const char* command : {"Exportovat", "Zalohovat", "ButtonCsv", "ButtonVytlacit"}) {
        QTest::addRow("%s over the catalogue", command) << command << "Knihy.dtb" << catalogue;
        QTest::addRow("%s over the loans", command)
            << command << QString::fromUtf8(lending::LoanFile::DefaultName) << loans;
    }
}

// Typed into a save dialog, the name of the catalogue or of the loans file
// (and the user's "yes" to replacing it) writes nothing: both files stay as
// they are and the window says why.
void LendingActionsTest::noSaveReplacesAFileTheProgramHolds()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, why);
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(0), eva, Today - 40).Ok());
    });
    const auto bytes = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    const QString loansFile = QString::fromUtf8(lending::LoanFile::DefaultName);
    const QByteArray catalogue = bytes(QStringLiteral("Knihy.dtb"));
    const QByteArray loans = bytes(loansFile);
    const QStringList files = QDir::current().entryList(QDir::Files);

    const QString path = QDir::current().absoluteFilePath(target);
    FileDialog::SetNextAnswer(path, 0);
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    if (command.startsWith(QStringLiteral("Button"))) {
        Named<QAction>(*form_, "VypozickyOkno")->trigger();
        QDialog* window = nullptr;
        QTRY_VERIFY((window = form_->findChild<QDialog*>("FormVypozicky")) != nullptr);
        Named<QPushButton>(*window, command.toUtf8().constData())->click();
    } else {
        Named<QAction>(*form_, command.toUtf8().constData())->trigger();
    }

    QVERIFY(!FileDialog::HasNextAnswer());
    QVERIFY(MessageBox::LastMessage().has_value());
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
    const QString text = MessageBox::LastMessage()->text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)) && text.contains(why), qPrintable(text));
    QCOMPARE(bytes(QStringLiteral("Knihy.dtb")), catalogue);
    QCOMPARE(bytes(loansFile), loans);
    QCOMPARE(QDir::current().entryList(QDir::Files), files);
}

void LendingActionsTest::loanLineSaysTheDaysOverdueInSlovak()
{
    lending::LoanDesk desk;
    QCOMPARE(desk.Open(), lending::LoanOpenStatus::Ok);
    const auto eva = Register(desk, "Eva Malá", "");
    lending::Loan loan;
    loan.borrower = eva;
    loan.due = Today;
    const struct
    {
        std::int32_t today;
        const char* end;
    } cases[] = {
        {Today, ""},
        {Today + 1, ", 1 deň po termíne"},
        {Today + 4, ", 4 dni po termíne"},
        {Today + 5, ", 5 dní po termíne"},
        {Today + 22, ", 22 dní po termíne"},
    };
    for (const auto& c : cases)
        QCOMPARE(LoanLine::Of(desk, loan, c.today),
                 QString("Požičaná: Eva Malá, vrátiť do 1. 9. 2026") + QString::fromUtf8(c.end));
    // A forgotten borrower, and one the register does not hold, stay anonymous.
    QVERIFY(desk.Forget(eva).Ok());
    QCOMPARE(LoanLine::Borrower(desk, eva), QString("anonymný čitateľ"));
    QCOMPARE(LoanLine::Borrower(desk, 999), QString("anonymný čitateľ"));
}

void LendingActionsTest::menuCommandsAskForTheLoanWindows()
{
    Open();
    TMainForm& form = *form_;
    // The second menu, after "Databáza".
    const QList<QAction*> bar = form.menuBar()->actions();
    QCOMPARE(bar.at(0)->text(), QString("Databáza"));
    QCOMPARE(bar.at(1)->text(), QString("Výpožičky"));
    QCOMPARE(Named<QAction>(form, "PozicatKnihu")->shortcut(), QKeySequence("Ctrl+L"));
    QCOMPARE(Named<QAction>(form, "VratitKnihu")->shortcut(), QKeySequence("Ctrl+R"));
    QVERIFY(Named<BookListView>(form, "ListViewZoznam")
                ->actions()
                .contains(Named<QAction>(form, "PozicatKnihu")));

    Named<QAction>(form, "VypozickyOkno")->trigger();
    Named<QAction>(form, "Citatelia")->trigger();
    // Each opens its window, once: asked again, the open one comes forward.
    for (const char* name : {"FormVypozicky", "FormCitatelia"}) {
        QTRY_COMPARE(form.findChildren<QDialog*>(name).size(), 1);
        QDialog* window = form.findChild<QDialog*>(name);
        QVERIFY2(window->isVisible(), name);
        QVERIFY2(!window->isModal(), name);
    }
    QVERIFY(!Named<QCheckBox>(*form.findChild<QDialog*>("FormVypozicky"), "CheckBoxPoTermine")
                 ->isChecked());
    Named<QAction>(form, "VypozickyOkno")->trigger();
    Named<QAction>(form, "Citatelia")->trigger();
    QCOMPARE(form.findChildren<QDialog*>("FormVypozicky").size(), 1);
    QCOMPARE(form.findChildren<QDialog*>("FormCitatelia").size(), 1);
    form.findChild<QDialog*>("FormVypozicky")->close();
    form.findChild<QDialog*>("FormCitatelia")->close();

    // While adding a book, none of them is offered.
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Adding);
    for (const char* name :
         {"PozicatKnihu", "VratitKnihu", "Predlzit", "VypozickyOkno", "Citatelia"})
        QVERIFY2(!Named<QAction>(form, name)->isEnabled(), name);
}

// A loan and its return change the lent book's row, its details and the
// commands; once it is back, the window must show, pixel for pixel, what a
// new start on the same two files shows: no icon, line or row left behind.
void LendingActionsTest::aReturnLeavesTheWindowAsAFreshStartShowsIt()
{
    Open([&](index::BookShelf&, lending::LoanDesk& desk) { Register(desk, "Ján Novák", "3.B"); });
    auto* list = Named<BookListView>(*form_, "ListViewZoznam");
    Select(QStringLiteral("Čapek, Karel"));
    WithModal([&](QWidget* dialog) { QTest::keyClick(ChooseJanNovak(dialog), Qt::Key_Return); },
              [&] { QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier); });
    QCOMPARE(ReadLoans()->OpenLoans().size(), std::size_t(1));
    QVERIFY(Named<QAction>(*form_, "VratitKnihu")->isEnabled());
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    WithModal([&](QWidget* question) { QTest::keyClick(question, Qt::Key_Return); },
              [&] { QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier); });
    QVERIFY(ReadLoans()->OpenLoans().empty());
    // Both pictures of an active window with the list in focus: a selected
    // row is painted otherwise in a window in the background.
    const auto picture = [this] {
        form_->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(form_.get())); }();
        auto* shown = Named<BookListView>(*form_, "ListViewZoznam");
        shown->setFocus();
        [&] { QTRY_VERIFY(shown->hasFocus()); }();
        return form_->grab().toImage();
    };
    const QImage returned = picture();

    form_.reset();
    Open();
    Select(QStringLiteral("Čapek, Karel"));
    const QImage fresh = picture();
    QVERIFY2(SamePicture(returned, fresh, "returned.png", "fresh-start.png"),
             "the window after the return differs from a fresh start's; see "
             "screenshots/returned.png and fresh-start.png");
}

// A loan made in another window (Výpožičky) reaches the list as a change of
// every row's mark: the lent book's row, not the selected one, is painted
// again with its mark, as a fresh start paints it.
void LendingActionsTest::aLoanFromAnotherWindowIsPaintedOnItsRow()
{
    std::uint32_t eva = 0;
    Open([&](index::BookShelf&, lending::LoanDesk& desk) { eva = Register(desk, "Eva", "4.A"); });
    Select(QStringLiteral("Čapek, Karel"));
    QVERIFY(ShowActive(*form_));
    Named<BookListView>(*form_, "ListViewZoznam")->setFocus();
    const QImage before = ShownList(*form_);
    const QStringList authors = Column(*form_, 0);
    const auto lent = static_cast<std::int32_t>(
        (authors.indexOf(QStringLiteral("Čapek, Karel")) + 2) % authors.size());
    QVERIFY(form_->Lending()
                .Desk()
                .Lend(form_->Books().File(), form_->Books().OffsetAt(lent), eva, Today)
                .Ok());
    form_->Lending().RefreshLoans();
    const QImage shown = ShownList(*form_);
    QVERIFY(shown != before);

    form_.reset();
    Open();
    Select(QStringLiteral("Čapek, Karel"));
    QVERIFY(ShowActive(*form_));
    Named<BookListView>(*form_, "ListViewZoznam")->setFocus();
    const QImage fresh = ShownList(*form_);
    QVERIFY2(SamePicture(shown, fresh, "lent-elsewhere.png", "lent-fresh-start.png"),
             "the list after a loan made elsewhere differs from a fresh start's; see "
             "screenshots/lent-elsewhere.png and lent-fresh-start.png");
}

#ifdef KNIHY_INJECTED_FAULTS
void LendingActionsTest::loansThatCannotBeWrittenAreShownForReadingOnly_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("catalogueToo");
    QTest::addColumn<QString>("said");
    QTest::newRow("a loans file the user may only read")
        << EACCES << false
        << QString("možno iba čítať: súbor je len na čítanie alebo doň nemáte právo zapisovať");
    QTest::newRow("a loans file on a CD")
        << EROFS << false << QString("možno iba čítať: je na médiu, na ktoré sa nedá zapisovať");
    // One message says it of both files.
    QTest::newRow("both files on a CD") << EROFS << true << QString("Databázu „");
}

void LendingActionsTest::loansThatCannotBeWrittenAreShownForReadingOnly()
{
    QFETCH(int, error);
    QFETCH(bool, catalogueToo);
    QFETCH(QString, said);
    Open([&](index::BookShelf& shelf, lending::LoanDesk& desk) {
        const auto eva = Register(desk, "Eva Malá", "4.A");
        Register(desk, "Ján Novák", "3.B");
        QVERIFY(desk.Lend(shelf.File(), shelf.OffsetAt(0), eva, Today).Ok());
    });
    const QString lentAutor = Column(*form_, 0).at(0);
    form_.reset();
    QFile loans(QString::fromUtf8(lending::LoanFile::DefaultName));
    QVERIFY(loans.open(QIODevice::ReadOnly));
    const QByteArray bytes = loans.readAll();
    loans.close();
    // As root in CI, whom permission bits do not stop.
    knihy::test::InjectedFaults::RefuseWrites(lending::LoanFile::DefaultName, error);
    if (catalogueToo)
        knihy::test::InjectedFaults::RefuseWrites(catalogue::CatalogueFile::DefaultName, error);

    const int boxes = MessageBox::Count();
    // Recorded, not shown: nobody is at the screen to close them. A second
    // answer is left for a box that should not come.
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    form_ = OpenMainForm();
    TMainForm& form = *form_;
    QTRY_VERIFY(form.Lending().LoansShown());
    QTRY_COMPARE(MessageBox::Count(), boxes + 1);
    QTest::qWait(50);
    QCOMPARE(MessageBox::Count(), boxes + 1);
    const MessageBox::Message message = *MessageBox::LastMessage();
    QCOMPARE(message.kind, MessageBox::Kind::Information);
    QVERIFY2(message.text.contains(said), qPrintable(message.text));
    QVERIFY(message.text.contains(catalogueToo ? "Knihy.dtb" : "Vypozicky.dtb"));

    // The lent book is marked and its loan said; nothing that writes a loan
    // is offered, the books' own commands only with a catalogue to write.
    const int row = Select(lentAutor);
    QVERIFY(!Named<BookListView>(form, "ListViewZoznam")
                 ->model()
                 ->index(row, 0)
                 .data(Qt::DecorationRole)
                 .isNull());
    QVERIFY(LoanText(form)->text().contains("Eva Malá"));
    for (const char* name : {"PozicatKnihu", "VratitKnihu", "Predlzit"})
        QVERIFY2(!Named<QAction>(form, name)->isEnabled(), name);
    QCOMPARE(Named<QAction>(form, "NovaKniha")->isEnabled(), !catalogueToo);
    // Nor the shortcut, which would ask first.
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(MessageBox::Count(), boxes + 1);

    // The windows list the loans and the borrowers and only read them.
    Named<QAction>(form, "VypozickyOkno")->trigger();
    Named<QAction>(form, "Citatelia")->trigger();
    QTRY_VERIFY(form.findChild<QDialog*>("FormVypozicky") != nullptr);
    QTRY_VERIFY(form.findChild<QDialog*>("FormCitatelia") != nullptr);
    QDialog& loansWindow = *form.findChild<QDialog*>("FormVypozicky");
    auto* loanList = Named<QAbstractItemView>(loansWindow, "ListVypozicky");
    QCOMPARE(loanList->model()->rowCount(), 1);
    loanList->setCurrentIndex(loanList->model()->index(0, 0));
    for (const char* name : {"ButtonVratit", "ButtonPredlzit", "ButtonLehota"})
        QVERIFY2(!Named<QPushButton>(loansWindow, name)->isEnabled(), name);
    QVERIFY(!Named<QSpinBox>(loansWindow, "SpinBoxLehota")->isEnabled());
    for (const char* name : {"ButtonVytlacit", "ButtonCsv"})
        QVERIFY2(Named<QPushButton>(loansWindow, name)->isEnabled(), name);
    // Enter in the list, which returns the chosen loan, asks nothing.
    QTest::keyClick(loanList, Qt::Key_Return);
    QCOMPARE(MessageBox::Count(), boxes + 1);

    QDialog& readersWindow = *form.findChild<QDialog*>("FormCitatelia");
    auto* readers = Named<QTreeWidget>(readersWindow, "ListCitatelia");
    QCOMPARE(readers->topLevelItemCount(), 2);
    readers->setCurrentItem(readers->topLevelItem(1));
    QCOMPARE(Named<QLineEdit>(readersWindow, "EditMeno")->text(),
             readers->topLevelItem(1)->text(0));
    QVERIFY(Named<QLineEdit>(readersWindow, "EditMeno")->isReadOnly());
    for (const char* name :
         {"ButtonPridat", "ButtonZmenit", "ButtonZabudnut", "ButtonImport", "ButtonPostup"})
        QVERIFY2(!Named<QPushButton>(readersWindow, name)->isEnabled(), name);

    form_.reset();
    knihy::test::InjectedFaults::Clear();
    QVERIFY(loans.open(QIODevice::ReadOnly));
    QCOMPARE(loans.readAll(), bytes);
}
#endif

KNIHY_UI_TEST_MAIN(LendingActionsTest)

#include "LendingActionsTest.moc"
