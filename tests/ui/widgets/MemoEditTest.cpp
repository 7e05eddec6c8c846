// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-line field's input-method path: what an input method commits
// (Slovak dead keys arrive this way, a pre-edit mark first and then the
// composed letter) obeys the same length limit, CR LF counting two, and the
// same code page as typed keys and pasted text.

#include "widgets/MemoEdit.h"

#include "UiTestSupport.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextCursor>
#include <QtTest>

using knihy::ui::MemoEdit;

namespace {

void Commit(MemoEdit& memo, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&memo, &event);
}

void Preedit(MemoEdit& memo, const QString& text)
{
    QInputMethodEvent event(text, {});
    QCoreApplication::sendEvent(&memo, &event);
}

} // namespace

class MemoEditTest : public QObject
{
    Q_OBJECT

private slots:
    void committedTextKeepsTheLimits_data();
    void committedTextKeepsTheLimits();
    void deadKeyComposesOneLetter();
};

void MemoEditTest::committedTextKeepsTheLimits_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selected"); // characters selected at the end
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("after");

    QTest::newRow("room for all") << "" << 0 << 10 << "ľšč"
                                  << "ľšč";
    QTest::newRow("cut at the limit") << "aaaa" << 0 << 5 << "ťž"
                                      << "aaaať";
    QTest::newRow("full: nothing goes in") << "aaaaa" << 0 << 5 << "ô"
                                           << "aaaaa";
    QTest::newRow("a break needs two") << "aaaa" << 0 << 5 << "\nb"
                                       << "aaaa";
    QTest::newRow("a break in the last two") << "aaaa" << 0 << 6 << "\nb"
                                             << "aaaa\r\n";
    QTest::newRow("the selection makes room") << "abcde" << 2 << 5 << "ľšť"
                                              << "abcľš";
    QTest::newRow("a selected break makes room for two") << "ab\r\n"
                                                         << 1 << 4 << "xyz"
                                                         << "abxy";
    QTest::newRow("outside the code page") << "" << 0 << 10 << "aΩ中b"
                                           << "ab";
}

void MemoEditTest::committedTextKeepsTheLimits()
{
    QFETCH(QString, before);
    QFETCH(int, selected);
    QFETCH(int, limit);
    QFETCH(QString, commit);
    QFETCH(QString, after);

    MemoEdit memo;
    memo.SetMaxLength(limit);
    memo.SetText(before);
    QVERIFY(knihy::ui::test::ShowActive(memo));
    memo.setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = memo.textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, selected);
    memo.setTextCursor(cursor);

    Commit(memo, commit);
    QCOMPARE(memo.Text(), after);
    QCOMPARE(memo.Length(), after.size());
    QVERIFY(memo.Length() <= limit);
}

// A caron, then the letter: the mark shows while composing and is no part of
// the text; the composed letter is one character, and none fits in a full field.
void MemoEditTest::deadKeyComposesOneLetter()
{
    MemoEdit memo;
    memo.SetMaxLength(3);
    QVERIFY(knihy::ui::test::ShowActive(memo));
    memo.setFocus(Qt::OtherFocusReason);

    Preedit(memo, QStringLiteral("ˇ"));
    QCOMPARE(memo.Text(), QString());
    QCOMPARE(memo.Length(), 0);
    Commit(memo, QStringLiteral("č"));
    QCOMPARE(memo.Text(), QString("č"));

    Commit(memo, QStringLiteral("ab"));
    QCOMPARE(memo.Text(), QString("čab"));
    Preedit(memo, QStringLiteral("ˇ"));
    Commit(memo, QStringLiteral("ž"));
    QCOMPARE(memo.Text(), QString("čab"));
    QCOMPARE(memo.Length(), 3);
}

KNIHY_UI_TEST_MAIN(MemoEditTest)
#include "MemoEditTest.moc"
