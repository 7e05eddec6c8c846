// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on a loan that both the main window and "Výpožičky" call:
// each stores its change in the loans file, or tells why not in an error box
// under the caller's caption and leaves the loans as they were.

#include "lending/LoanCommands.h"

#include "LendingUiSupport.h"
#include "UiTestSupport.h"
#include "lending/BorrowerInput.h"
#include "lending/LoanFailureText.h"
#include "support/MessageBox.h"

#include <QMessageBox>
#include <QWidget>

namespace knihy::ui::test {

namespace {

// Whether the last box was an error under `caption` telling `status`, and
// the first one since `before`.
bool ToldError(int before, const QString& caption, lending::LoanStatus status)
{
    // `before` has to be read just ahead of the refused command. Exactly one more box must have
    // come since: none, or two for one refusal, both fail the check. `last` is tested before it is
    // dereferenced, as there may be no message yet.
    const auto last = MessageBox::LastMessage();
    return MessageBox::Count() == before + 1 && last && last->kind == MessageBox::Kind::Error &&
           last->caption == caption && last->text == LoanFailureText::Change(status);
}

} // namespace

// Each test of the commands works on its own fixture, calls LoanCommands with a bare widget as the
// boxes' parent, and then reads the desk to see what was really stored. Where a refusal is
// expected, the box's answer is set beforehand, and ToldError compares the count of boxes and the
// last text.
class LoanCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void LendsToARegisteredOrANewBorrower()
    {
        LoansFixture fixture;
        const LoanCommands commands(fixture.desk, fixture.shelf.File());
        QWidget window;
        const std::uint32_t eva = fixture.Register("Eva Čierna", "5.B");
        const std::int32_t today = TestToday();
        const int before = MessageBox::Count();

        // A borrower already in the register is given by id, and the fields of a new borrower stay
        // unfilled.
        LendDialog::Choice known;
        known.borrower = eva;
        known.lent = today;
        known.due = today + 30;
        QVERIFY(commands.Lend(&window, fixture.offsets[0], known, QStringLiteral("Chyba")));

        // Here the name and class are filled in and no id is given, so Lend has to register Ján
        // first and then lend under his new id. The check of the name below goes from the loan to
        // its borrower to prove that the two were joined.
        LendDialog::Choice fresh;
        fresh.newBorrower.name = "Ján Novák";
        fresh.newBorrower.schoolClass = "7.A";
        fresh.lent = today;
        fresh.due = today + 14;
        QVERIFY(commands.Lend(&window, fixture.offsets[1], fresh, QStringLiteral("Chyba")));
        // Successful commands stay silent. This also keeps `before` usable for the refusal further
        // down, where the count must be exactly one higher.
        QCOMPARE(MessageBox::Count(), before);

        const auto open = fixture.desk.OpenLoans();
        QCOMPARE(open.size(), std::size_t{2});
        QCOMPARE(fixture.desk.OpenLoanOf(fixture.offsets[0])->borrower, eva);
        const lending::Loan* jans = fixture.desk.OpenLoanOf(fixture.offsets[1]);
        QVERIFY(jans != nullptr);
        QCOMPARE(jans->due, today + 14);
        QCOMPARE(fixture.desk.FindBorrower(jans->borrower)->personal.name,
                 std::string("Ján Novák"));

        // A lent book is refused, and nobody is registered for it.
        const std::size_t borrowers = fixture.desk.Borrowers().size();
        fresh.newBorrower.name = "Cyril Hudec";
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        QVERIFY(!commands.Lend(&window, fixture.offsets[0], known, QStringLiteral("Chyba")));
        QVERIFY(ToldError(before, QStringLiteral("Chyba"), lending::LoanStatus::BookLent));
        QCOMPARE(fixture.desk.Borrowers().size(), borrowers);
    }

    void ReturnsAndExtendsOrSaysWhyNot()
    {
        LoansFixture fixture;
        const LoanCommands commands(fixture.desk, fixture.shelf.File());
        QWidget window;
        const std::int32_t today = TestToday();
        const std::uint32_t eva = fixture.Register("Eva Čierna", "5.B");
        // Lent on 5 January and due on 14 January, so the loan is one day overdue on the tests'
        // today.
        const std::uint32_t loan = fixture.Lend(0, eva, today - 10, today - 1);
        const QString caption = QStringLiteral("Predĺžiť výpožičku");

        int before = MessageBox::Count();
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        // The new due day, today - 11, lies one day before the loan day, today - 10, and is
        // refused as InvalidDate. The due day read afterwards must still be the old one, which
        // shows that the refusal changed nothing.
        QVERIFY(!commands.Extend(&window, loan, today - 11, caption));
        QVERIFY(ToldError(before, caption, lending::LoanStatus::InvalidDate));
        QCOMPARE(fixture.desk.FindLoan(loan)->due, today - 1);
        QVERIFY(commands.Extend(&window, loan, today + 20, caption));
        QCOMPARE(fixture.desk.FindLoan(loan)->due, today + 20);

        // A clock set back before the loan day returns it on the loan day.
        QVERIFY(commands.Return(&window, loan, today - 20, QStringLiteral("Vrátiť knihu")));
        // The return was asked for on 26 December, ten days before the loan day of 5 January. The
        // stored day is the loan day, so a loan is not recorded as returned before it was lent.
        QCOMPARE(fixture.desk.FindLoan(loan)->returned, today - 10);
        // Counted afresh, because the refused extension above has already added a box.
        before = MessageBox::Count();
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        // The record is still found by FindLoan after its return, yet a second return answers
        // UnknownLoan: for this command a closed loan counts as unknown.
        QVERIFY(!commands.Return(&window, loan, today, QStringLiteral("Vrátiť knihu")));
        QVERIFY(
            ToldError(before, QStringLiteral("Vrátiť knihu"), lending::LoanStatus::UnknownLoan));
    }

    void AsksBeforeAReturnWithYesTheDefault()
    {
        QWidget window;
        // The answer is set anew in each round. Yes must give true and No must give false, while
        // the kind, caption and text of the question are the same for both.
        for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
            MessageBox::SetNextAnswer(answer);
            QCOMPARE(LoanCommands::AskReturn(&window, QStringLiteral("Vrátiť knihu X?")),
                     answer == QMessageBox::Yes);
            const auto last = MessageBox::LastMessage();
            QVERIFY(last.has_value());
            QCOMPARE(last->kind, MessageBox::Kind::QuestionYesDefault);
            QCOMPARE(last->caption, QStringLiteral("Vrátiť knihu"));
            QCOMPARE(last->text, QStringLiteral("Vrátiť knihu X?"));
        }
    }

    // The stored columns matter just for rows with `taken` true. The refused rows leave them
    // empty, because the test returns before it fetches them.
    void TrimsABorrowersTextsAndWantsAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("schoolClass");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedClass");
        QTest::addColumn<QString>("storedNote");
        QTest::newRow("as typed") << "Eva Čierna"
                                  << "5.B"
                                  << "" << true << "Eva Čierna"
                                  << "5.B"
                                  << "";
        QTest::newRow("spaces around") << "  Eva Čierna \t"
                                       << " 5.B "
                                       << " okuliare " << true << "Eva Čierna"
                                       << "5.B"
                                       << "okuliare";
        QTest::newRow("no name") << ""
                                 << "5.B"
                                 << "" << false << ""
                                 << ""
                                 << "";
        // Trimming has to come before the check for a name: " \t " is not empty as typed but is
        // empty once trimmed. A class and a note do not make up for the missing name.
        QTest::newRow("only spaces") << " \t "
                                     << "5.B"
                                     << "x" << false << ""
                                     << ""
                                     << "";
    }

    void TrimsABorrowersTextsAndWantsAName()
    {
        QFETCH(QString, name);
        QFETCH(QString, schoolClass);
        QFETCH(QString, note);
        QFETCH(bool, taken);
        const auto personal = BorrowerInput::Of(name, schoolClass, note);
        QCOMPARE(personal.has_value(), taken);
        // A refused input has no value, so going on would dereference an empty optional.
        if (!taken)
            return;
        QFETCH(QString, storedName);
        QFETCH(QString, storedClass);
        QFETCH(QString, storedNote);
        // The borrower's texts are std::string in UTF-8, which fromStdString decodes, so "Čierna"
        // is compared by letters and not by bytes.
        QCOMPARE(QString::fromStdString(personal->name), storedName);
        QCOMPARE(QString::fromStdString(personal->schoolClass), storedClass);
        QCOMPARE(QString::fromStdString(personal->note), storedNote);
    }
};

} // namespace knihy::ui::test

// The class with Q_OBJECT is defined in this source file, so its moc output is included at the
// end, after the definition it needs.
KNIHY_UI_TEST_MAIN(knihy::ui::test::LoanCommandsTest)
#include "LoanCommandsTest.moc"
