// SPDX-License-Identifier: GPL-3.0-or-later
// The "Čitatelia" window on the offscreen platform, driven with real keys:
// the register in Slovak order, adding and changing, forgetting (only
// without open loans, the question's default "Nie"), a class list read from
// CSV after its preview, and the school year moving on.

#include "lending/ReadersWindow.h"

#include "LendingLimits.h"
#include "LendingUiSupport.h"
#include "LoanFile.h"
#include "UiTestSupport.h"
#include "support/FileDialog.h"
#include "support/MessageBox.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <memory>

namespace knihy::ui::test {

namespace {

// The window works on the fixture's desk, so borrowers and loans wanted at the start are
// registered before this call, and the fixture must outlive the window.
std::unique_ptr<ReadersWindow> Open(LoansFixture& fixture)
{
    auto window = std::make_unique<ReadersWindow>(fixture.desk);
    if (!ShowActive(*window))
        qWarning("the window did not become active");
    return window;
}

QStringList Names(const ReadersWindow& window)
{
    // Column 0 holds the name. The rows come in the order shown, which need not be the order of
    // registration.
    return ColumnOf(*Named<QTreeWidget>(window, "ListCitatelia"), 0);
}

// Answers the next question with `key` and keeps its default button's text.
void Answer(Qt::Key key, QString* defaultButton = nullptr, QString* text = nullptr)
{
    // Captures by value, because the lambda runs after Answer has returned and its parameters are
    // gone. The strings pointed to must live until the question is answered, and Answer must come
    // before the press that raises it.
    OnNextModal([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        if (defaultButton != nullptr)
            *defaultButton = box->defaultButton()->text();
        if (text != nullptr)
            *text = box->text();
        QTest::keyClick(box, key);
    });
}

void Write(const std::string& path, const QByteArray& bytes)
{
    // WriteOnly empties a file that exists, so a path can be written twice with nothing left of
    // the first text. The file is closed on return, before the window reads it.
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each test fills a fixture, opens the window on its desk and works it mostly by keys, then
// compares the list with the desk. Questions are real boxes answered through OnNextModal, while
// error boxes and file dialogs take an answer set beforehand.
class ReadersWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void ListsTheRegisterInSlovakOrderWithItsLoans()
    {
        LoansFixture fixture;
        const std::uint32_t hudec = fixture.Register("Hudec", "2.A", "okuliare");
        fixture.Register("Chalupka", "1.A");
        fixture.Register("Čierna", "3.B");
        fixture.Register("Cyril", "1.A");
        fixture.Lend(0, hudec, TestToday() - 5, TestToday() + 5);
        // Hudec has one book out and one returned. Column 3 counts the open loans, 1, and column 4
        // counts them together with the returned ones, 2.
        const auto returned = fixture.Lend(1, hudec, TestToday() - 5, TestToday() + 5);
        QVERIFY(fixture.desk.Return(returned, TestToday()).Ok());
        auto window = Open(fixture);
        QCOMPARE(window->windowTitle(), QStringLiteral("Čitatelia"));
        // In Slovak "Č" follows "C", and "Ch" is a letter of its own after "H". So Chalupka comes
        // last, after Hudec, where a plain comparison of letters would put it first.
        QCOMPARE(Names(*window), (QStringList{"Cyril", "Čierna", "Hudec", "Chalupka"}));
        // Row 2 counted from 0 is Hudec, the third in that order.
        QTreeWidgetItem* row = Named<QTreeWidget>(*window, "ListCitatelia")->topLevelItem(2);
        QCOMPARE(row->text(1), QStringLiteral("2.A"));
        QCOMPARE(row->text(2), QStringLiteral("okuliare"));
        QCOMPARE(row->text(3), QStringLiteral("1"));
        QCOMPARE(row->text(4), QStringLiteral("2"));
        QCOMPARE(Named<QLabel>(*window, "LabelPocet")->text(), QStringLiteral("4 čitatelia"));
        QCOMPARE(Unnamed(*window), QStringList{});
        // A picture of the window for a person to look at, beside the test.
        QDir().mkpath(QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots"));
        window->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots/Citatelia.png"));
    }

    void AddsAndChangesABorrowerByKeyboard()
    {
        LoansFixture fixture;
        fixture.Register("Adam", "1.A");
        auto window = Open(fixture);
        QSignalSpy changed(window.get(), &ReadersWindow::RegisterChanged);

        auto* meno = Named<QLineEdit>(*window, "EditMeno");
        meno->setFocus();
        // Selected so that the typing replaces whatever the field already holds.
        meno->selectAll();
        Type(meno, QStringLiteral("Žofia Ďurišová"));
        QTest::keyClick(meno, Qt::Key_Tab);
        auto* trieda = Named<QLineEdit>(*window, "EditTrieda");
        // Tab must lead from the name straight to the class, and the typing that follows relies on
        // it.
        QCOMPARE(QApplication::focusWidget(), trieda);
        trieda->selectAll();
        QTest::keyClicks(trieda, "4.C");
        Press(*window, "ButtonPridat");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Names(*window), (QStringList{"Adam", "Žofia Ďurišová"}));
        // The register keeps the order of registration, so back() is the borrower just added,
        // whatever the list's sorting.
        QCOMPARE(fixture.desk.Borrowers().back().personal.schoolClass, std::string("4.C"));
        // The new borrower is chosen: a change goes to her.
        trieda->selectAll();
        QTest::keyClicks(trieda, "5.C");
        Press(*window, "ButtonZmenit");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(fixture.desk.Borrowers().back().personal.schoolClass, std::string("5.C"));
        // The class changed from 4.C to 5.C while the count stayed at 2, so the existing entry was
        // altered and no second one added.
        QCOMPARE(fixture.desk.Borrowers().size(), std::size_t{2});

        // The same name and class again asks first, "Nie" by default.
        QString defaultButton;
        // The fields still hold Žofia with 5.C, the very entry in the register. Return takes the
        // default answer, so the doubtful duplicate is not added.
        Answer(Qt::Key_Return, &defaultButton);
        Press(*window, "ButtonPridat");
        QCOMPARE(defaultButton, QStringLiteral("Nie"));
        QCOMPARE(fixture.desk.Borrowers().size(), std::size_t{2});

        // No name, no borrower.
        meno->clear();
        // The refusal comes in an error box, whose answer has to be ready before the button is
        // pressed.
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        Press(*window, "ButtonPridat");
        QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
        QCOMPARE(fixture.desk.Borrowers().size(), std::size_t{2});
    }

    void ForgetsOnlyABorrowerWithoutOpenLoansAndOnlyWhenTold()
    {
        LoansFixture fixture;
        const std::uint32_t lent = fixture.Register("Boris Požičal", "3.A");
        fixture.Register("Anna Zabudnutá", "3.A", "alergia");
        fixture.Lend(0, lent, TestToday(), TestToday() + 30);
        auto window = Open(fixture);
        QSignalSpy changed(window.get(), &ReadersWindow::RegisterChanged);
        auto* list = Named<QTreeWidget>(*window, "ListCitatelia");
        auto* forget = Named<QPushButton>(*window, "ButtonZabudnut");
        list->setFocus();
        // Sorted by name, Anna is first and Boris last, so End and Home reach them. With a loan
        // open Boris cannot be forgotten, and the button is off before any question arises.
        QTest::keyClick(list, Qt::Key_End); // Boris, with a book
        QVERIFY(!forget->isEnabled());
        QTest::keyClick(list, Qt::Key_Home); // Anna

        QString defaultButton;
        QString text;
        Answer(Qt::Key_Return, &defaultButton, &text);
        Press(*window, "ButtonZabudnut");
        QCOMPARE(defaultButton, QStringLiteral("Nie"));
        QVERIFY2(text.contains(QStringLiteral("Anna Zabudnutá (3.A)")), qPrintable(text));
        // A plain Enter on the question must leave both borrowers in place and send no signal.
        QCOMPARE(window->Count(), 2);
        QCOMPARE(changed.count(), 0);

        // Press moved the focus to the button, so the list needs it back before Home can choose
        // Anna again.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        OnNextModal([](QWidget* modal) {
            auto* yes = Named<QPushButton>(*modal, "ButtonAno");
            QTest::mouseClick(yes, Qt::LeftButton);
        });
        QTest::mouseClick(forget, Qt::LeftButton);
        QCOMPARE(window->Count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Names(*window), QStringList{"Boris Požičal"});
        // The raw file is read to prove that the name and the note are gone from the disk, not
        // just hidden from the list.
        QFile file(QString::fromStdString(fixture.File(lending::LoanFile::DefaultName)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The search stops before the accented last letter, so it holds in any encoding that keeps
        // ASCII letters as they are.
        QVERIFY(!bytes.contains("Zabudnut"));
        QVERIFY(!bytes.contains("alergia"));
    }

    void ReadsAClassListAfterAPreviewOfItsRows()
    {
        LoansFixture fixture;
        fixture.Register("Adam Prvý", "1.A");
        auto window = Open(fixture);
        QSignalSpy changed(window.get(), &ReadersWindow::RegisterChanged);
        const std::string csv = fixture.File("1A.csv");
        // Four rows under the header: Adam is in the register already, Beáta and Cecília are new,
        // and one has no name.
        Write(csv, "Meno;Trieda\nAdam Prvý;1.A\nBeáta Druhá;1.A\n;1.A\nCecília Tretia;1.A\n");

        // Cancelled: nothing is registered.
        QString summary;
        QStringList rejected;
        OnNextModal([&](QWidget* modal) {
            summary = Named<QLabel>(*modal, "LabelSuhrn")->text();
            // The texts are copied while the preview is open, and Escape then closes it without
            // importing.
            rejected = ColumnOf(*Named<QListWidget>(*modal, "ListVynechane"), 0);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        FileDialog::SetNextAnswer(QString::fromStdString(csv));
        Press(*window, "ButtonImport");
        QCOMPARE(summary, QStringLiteral("1A.csv: pridajú sa 2 čitatelia, 1 riadok je už v "
                                         "zozname, 1 riadok sa vynechá."));
        // The number is the line in the file with the header counted: header 1, Adam 2, Beáta 3,
        // the nameless row 4.
        QCOMPARE(rejected, QStringList{QStringLiteral("riadok 4: Meno je prázdne")});
        QCOMPARE(fixture.desk.Borrowers().size(), std::size_t{1});

        // Enter adds them all.
        OnNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
        // The answer is set again for the second dialog, though the file is the same.
        FileDialog::SetNextAnswer(QString::fromStdString(csv));
        Press(*window, "ButtonImport");
        QCOMPARE(Names(*window), (QStringList{"Adam Prvý", "Beáta Druhá", "Cecília Tretia"}));
        // The import of two borrowers sends one signal, and the cancelled attempt before it sent
        // none.
        QCOMPARE(changed.count(), 1);

        // A file that is no class list says why.
        Write(csv, "Autor,Názov\nJégé,Adam Šangala\n");
        // The header lacks the two needed columns, so the file is refused before any preview. The
        // error names the columns, and the register keeps its three borrowers.
        FileDialog::SetNextAnswer(QString::fromStdString(csv));
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        Press(*window, "ButtonImport");
        QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
        QVERIFY(MessageBox::LastMessage()->text.contains(QStringLiteral("Meno a Trieda")));
        QCOMPARE(window->Count(), 3);
    }

    void MovesTheSchoolUpAYearOnlyWhenTold()
    {
        LoansFixture fixture;
        fixture.Register("Prvák", "1.A");
        fixture.Register("Deviatak", "9.B");
        auto window = Open(fixture);
        QString defaultButton;
        // This changes the whole register at once, so Enter alone must not do it, and 1.A is still
        // 1.A afterwards.
        Answer(Qt::Key_Return, &defaultButton);
        Press(*window, "ButtonPostup");
        QCOMPARE(defaultButton, QStringLiteral("Nie"));
        QCOMPARE(fixture.desk.Borrowers()[0].personal.schoolClass, std::string("1.A"));

        OnNextModal([](QWidget* modal) {
            // Agreeing takes a deliberate click on "ButtonAno", as the default button declines.
            QTest::mouseClick(Named<QPushButton>(*modal, "ButtonAno"), Qt::LeftButton);
        });
        Press(*window, "ButtonPostup");
        QCOMPARE(fixture.desk.Borrowers()[0].personal.schoolClass, std::string("2.A"));
        // Deviatak from 9.B has no class to move on to. He stays in the register marked as having
        // left and is not removed.
        QVERIFY(fixture.desk.Borrowers()[1].left);
        // The list goes by name, so Deviatak stands above Prvák although he was registered second.
        // He keeps his old class with a note beside it, and Prvák shows the new one.
        QCOMPARE(ColumnOf(*Named<QTreeWidget>(*window, "ListCitatelia"), 1),
                 (QStringList{"9.B (odišiel)", "2.A"}));
    }
};

} // namespace knihy::ui::test

KNIHY_UI_TEST_MAIN(knihy::ui::test::ReadersWindowTest)
#include "ReadersWindowTest.moc"
