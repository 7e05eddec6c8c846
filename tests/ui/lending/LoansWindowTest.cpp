// SPDX-License-Identifier: GPL-3.0-or-later
// The "Výpožičky" window on the offscreen platform, driven with real keys:
// the list's order and narrowing, returning (the question's default "Áno")
// and extending, the history, the period, and the page and CSV it saves.

#include "lending/LoansWindow.h"

#include "LendingUiSupport.h"
#include "LoanFile.h"
#include "UiTestSupport.h"
#include "lending/OpenLoansModel.h"
#include "support/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace knihy::ui::test {

namespace {

// Eva (5.B) has two books overdue 10 and 3 days, Cyril (5.B) one due in 5
// days, Ján (7.A) one overdue 1 day.
class Loans
{
public:
    Loans()
    {
        // The loans are made in the order overdue 10, overdue 3, due in 5 days, overdue 1. The
        // last two are out of step with the window's order, so a list that merely kept the order
        // of lending would fail the test.
        const std::int32_t today = TestToday();
        eva = fixture.Register("Eva Čierna", "5.B");
        cyril = fixture.Register("Cyril Hudec", "5.B");
        jan = fixture.Register("Ján Novák", "7.A");
        // Lent on 6 December and due on 5 January. Its id is kept because the tests extend this
        // loan or return it behind the window's back.
        evaFirst = fixture.Lend(0, eva, today - 40, today - 10);
        fixture.Lend(1, eva, today - 30, today - 3);
        fixture.Lend(2, cyril, today - 25, today + 5);
        fixture.Lend(3, jan, today - 20, today - 1);
    }

    // The opener set here captures `this`, so the Loans object must outlive the window. The tests
    // declare `loans` before `window`, and locals are destroyed in reverse order.
    std::unique_ptr<LoansWindow> Open()
    {
        auto window =
            std::make_unique<LoansWindow>(fixture.desk, fixture.shelf.File(), TestToday());
        if (!ShowActive(*window))
            qWarning("the window did not become active");
        // Records the path in place of opening the saved page, so a test can check what would have
        // been shown.
        window->SetPageOpener([this](const QString& path) { opened << path; });
        return window;
    }

    LoansFixture fixture;
    std::uint32_t eva = 0;
    std::uint32_t cyril = 0;
    std::uint32_t jan = 0;
    std::uint32_t evaFirst = 0;
    QStringList opened;
};

QStringList Titles(const LoansWindow& window)
{
    // Reads what the list shows from the top, so one comparison covers both the sorting and the
    // narrowing.
    return ColumnOf(*Named<QTreeView>(window, "ListVypozicky"), OpenLoansModel::Nazov);
}

} // namespace

// Each test builds its own Loans and window, finds the controls by object name and sends them
// keys. Results are read from the list, the LoansChanged signal, the desk or the saved files.
// Message boxes here are real windows, so their keys must be prepared with OnNextModal before the
// button is pressed.
class LoansWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void ListsOverdueFirstAndNarrowsAsTyped()
    {
        Loans loans;
        auto window = loans.Open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Výpožičky"));
        // The longest overdue comes first: 10, 3 and 1 days, then the loan still running, whose
        // overdue cell is empty rather than 0.
        QCOMPARE(Titles(*window),
                 (QStringList{"Rozprávky", "Adam Šangala", "Dom v stráni", "Hájnikova žena"}));
        auto* list = Named<QTreeView>(*window, "ListVypozicky");
        QCOMPARE(ColumnOf(*list, OpenLoansModel::PoTermine), (QStringList{"10", "3", "1", ""}));
        QCOMPARE(ColumnOf(*list, OpenLoansModel::VratitDo).front(), QStringLiteral("5. 1. 2027"));
        QCOMPARE(Named<QLabel>(*window, "LabelPocet")->text(),
                 QStringLiteral("4 výpožičky, 3 po termíne"));

        auto* filter = Named<QLineEdit>(*window, "EditFiltr");
        filter->setFocus();
        // The class matches whatever its case: "5.b" finds 5.B and keeps Eva's two loans and
        // Cyril's one.
        QTest::keyClicks(filter, "5.b");
        QCOMPARE(Titles(*window), (QStringList{"Rozprávky", "Adam Šangala", "Hájnikova žena"}));
        filter->clear();
        // Text with accents goes through Type, while the plain ASCII texts are sent with
        // QTest::keyClicks.
        Type(filter, QStringLiteral("novák"));
        QCOMPARE(Titles(*window), QStringList{"Dom v stráni"});
        filter->clear();
        QTest::keyClicks(filter, "nikto");
        QCOMPARE(window->ShownCount(), 0);
        // With no row shown there is no loan to return, so the button must be off.
        QVERIFY(!Named<QPushButton>(*window, "ButtonVratit")->isEnabled());

        filter->clear();
        auto* overdue = Named<QCheckBox>(*window, "CheckBoxPoTermine");
        overdue->setFocus();
        // The first press leaves out Cyril's loan, due in 5 days, so 4 becomes 3. The second press
        // brings it back.
        QTest::keyClick(overdue, Qt::Key_Space);
        QCOMPARE(window->ShownCount(), 3);
        QTest::keyClick(overdue, Qt::Key_Space);
        QCOMPARE(window->ShownCount(), 4);

        // The start-up notice's way in: the overdue loans, whatever was typed.
        QTest::keyClicks(filter, "5.B");
        window->ShowOverdueOnly();
        QVERIFY(filter->text().isEmpty());
        // The count proves that the typed filter was dropped: "5.B" together with the overdue box
        // would leave just Eva's 2 loans, while all three overdue ones are wanted.
        QCOMPARE(window->ShownCount(), 3);
        QVERIFY(overdue->isChecked());
    }

    void ReturnsTheChosenLoanAfterAQuestionWhoseDefaultIsYes()
    {
        Loans loans;
        auto window = loans.Open();
        QSignalSpy changed(window.get(), &LoansWindow::LoansChanged);
        auto* list = Named<QTreeView>(*window, "ListVypozicky");
        list->setFocus();
        // Moves from the top row, already current when the window opens, to row 1.
        QTest::keyClick(list, Qt::Key_Down); // "Adam Šangala"

        // Escape keeps the loan.
        QString escapeButton;
        // Runs inside the Press below, so the locals captured by reference are still alive. The
        // button's text is copied here, while the box exists. A failing QVERIFY leaves just this
        // lambda, and the test goes on to its own checks.
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            escapeButton = box->escapeButton()->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        Press(*window, "ButtonVratit");
        QCOMPARE(escapeButton, QStringLiteral("Nie"));
        QCOMPARE(window->ShownCount(), 4);
        // A declined question must not emit the signal, or listeners would refresh for nothing.
        QCOMPARE(changed.count(), 0);

        // Enter answers "Áno".
        QString text;
        bool plain = false;
        QString defaultButton;
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            text = box->text();
            // Names and titles come from the files: never read as markup.
            plain = box->textFormat() == Qt::PlainText;
            defaultButton = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Press(*window, "ButtonVratit");
        QCOMPARE(defaultButton, QStringLiteral("Áno"));
        QVERIFY(plain);
        // The question has to name both the book and the borrower with the class, so that the user
        // can see which loan is about to end.
        QVERIFY2(text.contains(QStringLiteral("Adam Šangala")) &&
                     text.contains(QStringLiteral("Eva Čierna (5.B)")),
                 qPrintable(text));
        QCOMPARE(Titles(*window), (QStringList{"Rozprávky", "Dom v stráni", "Hájnikova žena"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(loans.fixture.desk.OpenLoans().size(), std::size_t{3});
        // The next loan is chosen, in the same place.
        QCOMPARE(list->currentIndex().row(), 1);
    }

    void ExtendsTheChosenLoanByTheDefaultPeriodOrAPickedDay()
    {
        Loans loans;
        auto window = loans.Open();
        QSignalSpy changed(window.get(), &LoansWindow::LoansChanged);
        Named<QTreeView>(*window, "ListVypozicky")->setFocus();
        // From today (the loan is overdue), plus the 30 days: 14. 2. 2027;
        // one day up in the calendar field.
        QString offered;
        // No row is picked first: the top one, Eva's loan overdue by 10 days, is current from the
        // start. Key Up raises the day from 14 to 15 February, and Return accepts the dialog.
        OnNextModal([&](QWidget* modal) {
            auto* date = Named<QDateEdit>(*modal, "DateEditVratitDo");
            offered = date->text();
            QTest::keyClick(date, Qt::Key_Up);
            QTest::keyClick(date, Qt::Key_Return);
        });
        Press(*window, "ButtonPredlzit");
        QCOMPARE(offered, QStringLiteral("14. 2. 2027"));
        QCOMPARE(changed.count(), 1);
        const lending::Loan* loan = loans.fixture.desk.FindLoan(loans.evaFirst);
        QVERIFY(loan != nullptr);
        // 30 days of the default period and one from the key, counted from today and not from the
        // old due day of 5 January.
        QCOMPARE(loan->due, TestToday() + 31);
        // No longer overdue, it moves down the list.
        QCOMPARE(Titles(*window).back(), QStringLiteral("Rozprávky"));
    }

    void ShowsTheHistoryOfTheBookOrTheBorrowerNewestFirst()
    {
        Loans loans;
        // The first book was lent to Ján before, and returned.
        auto& desk = loans.fixture.desk;
        // Eva's loan has to be closed before the same book is lent to Cyril, since a lent book is
        // refused. Both happen before the window opens, so it starts with the finished history.
        QVERIFY(desk.Return(loans.evaFirst, TestToday()).Ok());
        loans.fixture.Lend(0, loans.cyril, TestToday(), TestToday() + 30);
        auto window = loans.Open();
        auto* history = Named<QTreeWidget>(*window, "ListHistoria");
        auto* list = Named<QTreeView>(*window, "ListVypozicky");
        // The row is looked up because the book's new loan, due in 30 days, no longer stands at
        // the top.
        const int row = Titles(*window).indexOf(QStringLiteral("Rozprávky"));
        QVERIFY(row >= 0);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(row, 0));
        QCOMPARE(history->topLevelItemCount(), 2);
        // Column 3 holds the borrower and column 2 the day of return, or "požičaná" while the book
        // is still out. Cyril's running loan comes above Eva's, which was returned today.
        QCOMPARE(history->topLevelItem(0)->text(3), QStringLiteral("Cyril Hudec"));
        QCOMPARE(history->topLevelItem(0)->text(2), QStringLiteral("požičaná"));
        QCOMPARE(history->topLevelItem(1)->text(3), QStringLiteral("Eva Čierna"));
        QCOMPARE(history->topLevelItem(1)->text(2), QStringLiteral("15. 1. 2027"));

        auto* which = Named<QComboBox>(*window, "ComboBoxHistoria");
        which->setFocus();
        // The second choice lists the loans of the borrower of the chosen loan, here Cyril: the
        // one made today, then the one made 25 days ago. Column 6 holds the title.
        QTest::keyClick(which, Qt::Key_Down);
        QCOMPARE(which->currentIndex(), 1);
        QCOMPARE(history->topLevelItemCount(), 2); // Cyril's two loans
        QCOMPARE(history->topLevelItem(0)->text(6), QStringLiteral("Rozprávky"));
        QCOMPARE(history->topLevelItem(1)->text(6), QStringLiteral("Hájnikova žena"));
    }

    void SetsTheDefaultPeriod()
    {
        Loans loans;
        auto window = loans.Open();
        auto* period = Named<QSpinBox>(*window, "SpinBoxLehota");
        QCOMPARE(period->value(), 30);
        period->setFocus();
        // Without the selection the typed digits would be added to the 30 already in the field
        // instead of replacing it.
        period->selectAll();
        QTest::keyClicks(period, "14");
        Press(*window, "ButtonLehota");
        // Read from the desk and not from the field, so the button must really have stored the
        // period.
        QCOMPARE(loans.fixture.desk.DefaultPeriod(), 14);
    }

    void SavesTheOverduePageToPrintAndTheShownLoansAsCsv()
    {
        Loans loans;
        auto window = loans.Open();
        const QString page = QString::fromStdString(loans.fixture.File("po-termine.html"));
        // Set before the press, because the dialog is asked for its answer while the button is
        // still being handled.
        FileDialog::SetNextAnswer(page);
        Press(*window, "ButtonVytlacit");
        // The suggested name carries the tests' day, taken from the day given to the window.
        QCOMPARE(FileDialog::LastRequest()->path, QStringLiteral("Po-termine-2027-01-15.html"));
        QCOMPARE(loans.opened, QStringList{page});
        QFile html(page);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(html.readAll());
        // The page groups the overdue loans by class, so each of the two classes with one gets its
        // own heading.
        QVERIFY(written.contains(QStringLiteral("<h2>Trieda 5.B</h2>")));
        QVERIFY(written.contains(QStringLiteral("<h2>Trieda 7.A</h2>")));
        QVERIFY2(!written.contains(QStringLiteral("Hájnikova žena")), "a loan not overdue");

        auto* filter = Named<QLineEdit>(*window, "EditFiltr");
        filter->setFocus();
        // The filter finds 7.A without its dot and in the other case, which leaves Ján's loan
        // alone for the CSV.
        QTest::keyClicks(filter, "7a");
        const QString csv = QString::fromStdString(loans.fixture.File("vypozicky.csv"));
        FileDialog::SetNextAnswer(csv);
        Press(*window, "ButtonCsv");
        QFile saved(csv);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The text ends with a line break, so splitting gives an empty third piece after the
        // header and the one loan.
        const QList<QByteArray> lines = saved.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // the header, Ján's loan, the end
        // The comparison is by bytes: the catalogue's Windows-1250 author and title must arrive as
        // UTF-8, like the borrower's name.
        QVERIFY(lines[1].startsWith("Kukučín,Dom v stráni,Ján Novák,7.A,"));

        // A cancelled dialog writes and opens nothing.
        FileDialog::SetNextAnswer(QString());
        Press(*window, "ButtonVytlacit");
        QCOMPARE(loans.opened.size(), 1);
    }

    void NamesEveryControlForScreenReaders()
    {
        Loans loans;
        auto window = loans.Open();
        QCOMPARE(Unnamed(*window), QStringList{});
        // A picture of the window for a person to look at, beside the test.
        QDir().mkpath(QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots"));
        // The folder is made first, since saving a picture does not create it. The result is not
        // checked, so a picture that cannot be written does not fail the test.
        window->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots/Vypozicky.png"));
        // An accessible name alone would satisfy Unnamed, so the link between the field and its
        // visible caption is checked separately.
        QVERIFY(LabelledBy(Named<QLineEdit>(*window, "EditFiltr"),
                           Named<QLabel>(*window, "LabelFiltr")));
        QVERIFY(LabelledBy(Named<QSpinBox>(*window, "SpinBoxLehota"),
                           Named<QLabel>(*window, "LabelLehota")));
    }
};

} // namespace knihy::ui::test

KNIHY_UI_TEST_MAIN(knihy::ui::test::LoansWindowTest)
#include "LoansWindowTest.moc"
