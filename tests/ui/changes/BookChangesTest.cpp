// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting, correcting and bringing back books from the window: the question
// before a delete, the list after each change, the correction page, the
// window of the removed books, and what the user is told when the file
// refuses a change. Each change is checked in the data file's bytes.

#include "BookShelf.h"
#include "UiTestSupport.h"
#include "exchange/ImportPreviewDialog.h"
#include "main/TMainForm.h"
#include "support/FileDialog.h"
#include "support/MessageBox.h"
#include "widgets/BookListView.h"
#include "widgets/MemoEdit.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cstdint>
#include <memory>
#include <vector>

using namespace knihy;
using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// How a command is given.
enum class Way
{
    Menu,
    Key,        // Delete, or Enter for a correction
    Shortcut,   // Ctrl+E
    DoubleClick // on the row
};

// The authors the list shows, top to bottom.
QStringList ListedAuthors(const TMainForm& form)
{
    const QAbstractItemModel* model = Named<BookListView>(form, "ListViewZoznam")->model();
    QStringList authors;
    for (int row = 0; row < model->rowCount(); ++row)
        authors << model->index(row, 0).data().toString();
    return authors;
}

// The status byte of the record at `offset`: 0 live, 1 deleted, 2 replaced.
int StatusAt(const QByteArray& bytes, std::uint32_t offset)
{
    // The cast keeps a byte of 0x80 or more from coming out negative where char is signed.
    return static_cast<unsigned char>(bytes.at(static_cast<qsizetype>(offset) + 4));
}

// Works on its own copy, so `before` stays usable. Comparing a whole file with the result proves
// that this byte changed and no other did.
QByteArray WithStatus(QByteArray bytes, std::uint32_t offset, int status)
{
    bytes[static_cast<qsizetype>(offset) + 4] = static_cast<char>(status);
    return bytes;
}

// The window of the removed books, once it is open.
QDialog* RemovedBooksWindow()
{
    // Visibility is checked too, so a window that was closed but not yet destroyed counts as gone.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("FormZmazane") && window->isVisible())
            return qobject_cast<QDialog*>(window);
    return nullptr;
}

// The row must exist, since topLevelItem() gives null past the end; callers compare the row count
// first.
QStringList RowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// More books than the list shows at once, each drawn unlike its neighbours.
std::vector<Book> ManyBooks()
{
    std::vector<Book> books;
    for (int i = 1; i <= 30; ++i) {
        // Two digits make the order of the texts that of the numbers: "02" sorts before "10",
        // where "2" would not.
        const QString number = QString::number(i).rightJustified(2, QLatin1Char('0'));
        books.push_back({QStringLiteral("Autor ") + number, QStringLiteral("Názov ") + number,
                         QStringLiteral("Vydavateľ ") + number, 1900 + i, 100 + i, 10 + i, 1,
                         static_cast<std::int8_t>(11 + i % 2), QStringLiteral("kľúč"),
                         QStringLiteral("Anotácia.")});
    }
    return books;
}

} // namespace

// Lets Way be the type of a data column and be read back with QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Way)

class BookChangesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test calls the slot ending in _data first, then the slot of the same name once for each
    // row it added, with init() and cleanup() around each of those calls.
    void deleteAsksThenMovesTheSelection_data();
    void deleteAsksThenMovesTheSelection();
    void safeAnswerIsTheDefault();
    void deleteKeyDoesNothingWhileFinding();
    void correctionOpensTheSelectedBook_data();
    void correctionOpensTheSelectedBook();
    void correctionLeftOrSavedUnchangedWritesNothing_data();
    void correctionLeftOrSavedUnchangedWritesNothing();
    void savedCorrectionReplacesTheBookInSortedPlace();
    void removedBooksAreListedAndBroughtBack();
    void noRemovedBooksIsSaid();
    void refusedChangeIsExplained_data();
    void refusedChangeIsExplained();
    void listIsRepaintedAfterEachChange_data();
    void listIsRepaintedAfterEachChange();

private:
    std::uint32_t OffsetAt(int row) const;
    void Select(int row);

    // Members are destroyed in reverse order, so the window goes before its folder even without
    // cleanup().
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
};

// Each test, and each data row, starts from a fresh file with the sample books and a window sorted
// by author. The window has to be active, because the tests ask which widget has the focus.
void BookChangesTest::init()
{
    directory_ = std::make_unique<CatalogueDirectory>();
    QVERIFY(directory_->Write(SampleBooks()));
    form_ = OpenMainForm();
    QVERIFY(form_->isActiveWindow());
    QCOMPARE(ListedAuthors(*form_), ByAutor);
}

void BookChangesTest::cleanup()
{
    // A failed check returns from the test at once and can leave this modal window open over the
    // form.
    if (QDialog* removed = RemovedBooksWindow())
        removed->close();
    // The window goes before the folder that holds its data file.
    form_.reset();
    directory_.reset();
}

// Where the book shown in `row` starts in the data file. The answer follows the current sort
// order, so tests read it before a change moves the rows. The row must hold a book, as the entry
// is dereferenced unchecked.
std::uint32_t BookChangesTest::OffsetAt(int row) const
{
    return form_->Books().Index().Entry(row)->Offset;
}

// Selects by a real click, sent to the viewport because that is the widget which receives an item
// view's mouse events. A failed check here leaves this helper and not the test that called it,
// though the test is still marked as failed.
void BookChangesTest::Select(int row)
{
    QTest::mouseClick(Named<BookListView>(*form_, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
                      RowPoint(*form_, row));
    QCOMPARE(SelectedRows(*form_), QList<int>{row});
}

// After a delete the selection stays on the same row number, which now holds the next book.
// Deleting the last of five, row 4, leaves no such row, so the selection moves up to 3.
void BookChangesTest::deleteAsksThenMovesTheSelection_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("menu, Nie") << Way::Menu << 2 << false << 2;
    QTest::newRow("Delete key, Nie") << Way::Key << 2 << false << 2;
    QTest::newRow("menu, Áno, middle book") << Way::Menu << 2 << true << 2;
    QTest::newRow("Delete key, Áno, first book") << Way::Key << 0 << true << 0;
    QTest::newRow("Delete key, Áno, last book") << Way::Key << 4 << true << 3;
}

void BookChangesTest::deleteAsksThenMovesTheSelection()
{
    QFETCH(Way, way);
    QFETCH(int, row);
    QFETCH(bool, yes);
    QFETCH(int, selectedAfter);
    TMainForm& form = *form_;
    // Sorted by title, so that the list's order is not the one a re-sort
    // by author would give.
    ClickHeader(form, 1);
    QCOMPARE(ListedAuthors(form), ByNazov);
    Select(row);
    // Both are read before the command: afterwards the row belongs to another book, and the offset
    // is needed to find the status byte that changed.
    const QByteArray before = directory_->Bytes();
    const std::uint32_t offset = OffsetAt(row);

    const int boxes = MessageBox::Count();
    // The answer is set first, because the question is asked and answered before the trigger or
    // the key click returns.
    MessageBox::SetNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    if (way == Way::Menu)
        Named<QAction>(form, "ZmazZaznam")->trigger();
    else
        QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_Delete);

    QCOMPARE(MessageBox::Count(), boxes + 1);
    const auto asked = MessageBox::LastMessage();
    QCOMPARE(asked->kind, MessageBox::Kind::Question);
    // The book is named: its author and its title.
    QVERIFY2(asked->text.contains(ByNazov.at(row)), qPrintable(asked->text));
    const QString title = Named<BookListView>(form, "ListViewZoznam")
                              ->model()
                              ->index(yes ? selectedAfter : row, 1)
                              .data()
                              .toString();
    // With row 2 removed, old rows 3 and 4 become 2 and 3, so the selection expected at 2 is on
    // the book that followed the deleted one.
    QStringList expected = ByNazov;
    if (yes) {
        expected.removeAt(row);
        // One byte changed: the record's status byte, now 1.
        QCOMPARE(directory_->Bytes(), WithStatus(before, offset, 1));
        QCOMPARE(form.Books().Count(), 4);
    } else {
        QVERIFY2(asked->text.contains(title), qPrintable(asked->text));
        QCOMPARE(directory_->Bytes(), before);
    }
    // The others keep their order, with no re-sort by author.
    QCOMPARE(ListedAuthors(form), expected);
    QCOMPARE(SelectedRows(form), QList<int>{selectedAfter});
    // Qt keeps the current index apart from the selection, and the arrow keys start from the
    // current index. If the two differed, the next key press would jump away from the marked row.
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->currentIndex().row(), selectedAfter);
    QCOMPARE(QApplication::focusWidget(), Named<BookListView>(form, "ListViewZoznam"));
    // A book is selected again, so another delete can follow at once.
    QVERIFY(Named<QAction>(form, "ZmazZaznam")->isEnabled());
}

// Enter on the question, as a user who did not read it presses: "Nie".
void BookChangesTest::safeAnswerIsTheDefault()
{
    TMainForm& form = *form_;
    Select(1);
    const QByteArray before = directory_->Bytes();
    QString defaultButton;
    QString escapeButton;
    QString text;
    // The trigger below does not return until the box is answered, so this must be queued before
    // it; it then runs inside the box's own event loop. No answer is set in advance, so a real
    // QMessageBox opens.
    QTimer::singleShot(0, &form, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The texts then stay empty and the comparisons after the trigger fail. A check placed in
        // here would leave only the lambda.
        if (box == nullptr)
            return;
        // Copied out now, since the box may be gone once the key has been handled.
        text = box->text();
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
        escapeButton = box->escapeButton() != nullptr ? box->escapeButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    Named<QAction>(form, "ZmazZaznam")->trigger();

    QCOMPARE(defaultButton, QString("Nie"));
    QCOMPARE(escapeButton, QString("Nie"));
    QVERIFY2(text.contains(ByAutor.at(1)) && text.contains("Válka s mloky"), qPrintable(text));
    QCOMPARE(directory_->Bytes(), before);
    QCOMPARE(ListedAuthors(form), ByAutor);
}

// While finding, neither Delete, Enter nor Ctrl+E may act on the list: no question appears, the
// mode stays as it is and the file keeps its bytes.
void BookChangesTest::deleteKeyDoesNothingWhileFinding()
{
    TMainForm& form = *form_;
    // A plain widget takes the place of the find dialog, which is enough to put the form into the
    // Finding mode.
    QWidget finder;
    form.SetFindDialog(&finder);
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Finding);
    const QByteArray before = directory_->Bytes();
    const int boxes = MessageBox::Count();

    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Return}) {
        // The focus is set again for each key, so that the second one reaches the list whatever
        // the first one did.
        Named<BookListView>(form, "ListViewZoznam")->setFocus();
        QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), key);
    }
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_E, Qt::ControlModifier);

    QCOMPARE(MessageBox::Count(), boxes);
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Finding);
    QCOMPARE(directory_->Bytes(), before);
    // `finder` dies at the end of this function while the form lives on until cleanup(), so the
    // form must let go of the pointer first.
    form.SetFindDialog(nullptr);
}

void BookChangesTest::correctionOpensTheSelectedBook_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("menu") << Way::Menu;
    QTest::newRow("Ctrl+E") << Way::Shortcut;
    QTest::newRow("Enter in the list") << Way::Key;
    QTest::newRow("double click on the row") << Way::DoubleClick;
}

// Each way of asking must lead to the same page with the same book. The page is the one used for a
// new book, so the test also follows it through a cancel and back to its first purpose.
void BookChangesTest::correctionOpensTheSelectedBook()
{
    QFETCH(Way, way);
    TMainForm& form = *form_;
    auto* pages = Named<PageControlWidget>(form, "PageControl");
    auto* list = Named<BookListView>(form, "ListViewZoznam");
    Select(1);
    switch (way) {
    case Way::Menu:
        Named<QAction>(form, "OpravKnihu")->trigger();
        break;
    case Way::Shortcut:
        // Keys go to the list itself, while the double click below goes to its viewport.
        QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
        break;
    case Way::Key:
        QTest::keyClick(list, Qt::Key_Return);
        break;
    case Way::DoubleClick:
        // The point lies in row 1, the row already selected, so all four ways open the same book.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowPoint(form, 1));
        break;
    }

    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(pages->tabText(1), QString("Oprava knihy"));
    QVERIFY(!pages->isTabVisible(0));
    // The focus may arrive only once pending events are handled, so this waits for it instead of
    // checking once.
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));
    // A correction runs in the same mode as adding a new book, which is why both commands are
    // disabled below.
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Adding);
    QVERIFY(!Named<QAction>(form, "NovaKniha")->isEnabled());
    QVERIFY(!Named<QAction>(form, "OpravKnihu")->isEnabled());

    // Čapek's book, every field as stored.
    QCOMPARE(Named<QLineEdit>(form, "EditAutor")->text(), QString("Čapek, Karel"));
    QCOMPARE(Named<QLineEdit>(form, "EditNazov")->text(), QString("Válka s mloky"));
    QCOMPARE(Named<QLineEdit>(form, "EditVydavatel")->text(), QString("Fragment"));
    QCOMPARE(Named<QLineEdit>(form, "EditRok")->text(), QString("1936"));
    QCOMPARE(Named<QLineEdit>(form, "EditStrany")->text(), QString("280"));
    QCOMPARE(Named<QLineEdit>(form, "EditCena")->text(), QString("199"));
    QCOMPARE(Named<QComboBox>(form, "ComboBoxOblast")->currentIndex(), 1);
    QCOMPARE(Named<QComboBox>(form, "ComboBoxPodoblast")->currentText(), QString("Sci-fi"));
    // The two keywords are separate lines, joined by a carriage return and a line feed.
    QCOMPARE(Named<MemoEdit>(form, "MemoKluce")->Text(), QString("mloky\r\nsatira"));
    QCOMPARE(Named<MemoEdit>(form, "MemoAnotacia")->Text(), QString("Román o mlokoch."));

    // What the page is for, on its button, and for a screen reader.
    auto* save = Named<QPushButton>(form, "ButtonPridat");
    QCOMPARE(save->text(), QString("Uložiť"));
    QVERIFY(save->isEnabled());
    // The button changes its text between "Pridať" and "Uložiť", so the longer need must fit: the
    // width of the text plus 4 pixels.
    QVERIFY2(save->width() >= save->fontMetrics().horizontalAdvance(save->text()) + 4,
             "Uložiť does not fit its button");
    // Asked through the accessibility interface, as a screen reader would, because the sheet's
    // name has to change along with the tab's text.
    QCOMPARE(QAccessible::queryAccessibleInterface(Named<TabSheet>(form, "TabSheetNova"))
                 ->text(QAccessible::Name),
             QString("Oprava knihy"));
    // The same completeness check as for a new book.
    Named<QLineEdit>(form, "EditRok")->clear();
    // One emptied field is enough to disable saving.
    QVERIFY(!save->isEnabled());

    // Cancelled, the page is the new-book page again the next time.
    QTest::keyClick(Named<QLineEdit>(form, "EditRok"), Qt::Key_Escape);
    // Escape inside a field leaves the page just as the cancel button does.
    QCOMPARE(pages->currentIndex(), 0);
    // Opening the page for a new book must undo all that the correction set: the tab's text, the
    // button's text and the fields.
    Named<QAction>(form, "NovaKniha")->trigger();
    QCOMPARE(pages->tabText(1), QString("Nová kniha"));
    QCOMPARE(save->text(), QString("Pridať"));
    QVERIFY(Named<QLineEdit>(form, "EditAutor")->text().isEmpty());
}

// The text picks the branch in the test. The last two rows share the one that presses "Uložiť";
// "changed back" first types and deletes a letter.
void BookChangesTest::correctionLeftOrSavedUnchangedWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Zrušiť") << "Zrušiť";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Uložiť without a change") << "Uložiť";
    QTest::newRow("Uložiť, changed back") << "changed back";
}

void BookChangesTest::correctionLeftOrSavedUnchangedWritesNothing()
{
    QFETCH(QString, how);
    TMainForm& form = *form_;
    // Sorted by another column than the first, with a row further down selected, so that a return
    // to the author order or to the top row would be noticed.
    ClickHeader(form, 2);
    Select(3);
    const QStringList listed = ListedAuthors(form);
    // This label shows the page count of the selected book, so it tells whether the details still
    // belong to that book.
    const QString strany = Named<QLabel>(form, "StaticTextStrany")->text();
    const QByteArray before = directory_->Bytes();
    const int boxes = MessageBox::Count();
    Named<QAction>(form, "OpravKnihu")->trigger();
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));

    if (how == "Zrušiť") {
        // A real change is typed before leaving, so the test shows that it is thrown away and not
        // merely that there was nothing to save.
        Type(Named<QLineEdit>(form, "EditAutor"), "x");
        QTest::mouseClick(Named<QPushButton>(form, "ButtonZrusit"), Qt::LeftButton);
    } else if (how == "Escape") {
        Type(Named<QLineEdit>(form, "EditNazov"), "x");
        QTest::keyClick(Named<QLineEdit>(form, "EditNazov"), Qt::Key_Escape);
    } else {
        if (how == "changed back") {
            Type(Named<QLineEdit>(form, "EditAutor"), "x");
            // The field has been edited but holds its old text again. Saving has to compare the
            // values, since a mere "was touched" mark would write a needless record.
            QTest::keyClick(Named<QLineEdit>(form, "EditAutor"), Qt::Key_Backspace);
        }
        QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);
    }

    // The bytes are compared and not just the list: a record replaced by an equal one would look
    // the same on screen, yet the file would have grown.
    QCOMPARE(directory_->Bytes(), before);
    // Leaving with a change typed in asks nothing either.
    QCOMPARE(MessageBox::Count(), boxes);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);
    QCOMPARE(ListedAuthors(form), listed);
    QCOMPARE(SelectedRows(form), QList<int>{3});
    QCOMPARE(Named<QLabel>(form, "StaticTextStrany")->text(), strany);
    QVERIFY(Named<QAction>(form, "OpravKnihu")->isEnabled());
}

void BookChangesTest::savedCorrectionReplacesTheBookInSortedPlace()
{
    TMainForm& form = *form_;
    // Andersen, first by author; corrected to come after Kernighan.
    Select(0);
    // Read while Andersen is still in row 0; after the save that row belongs to Čapek.
    const std::uint32_t old = OffsetAt(0);
    const QByteArray before = directory_->Bytes();
    Named<QAction>(form, "OpravKnihu")->trigger();
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));
    QLineEdit* autor = Named<QLineEdit>(form, "EditAutor");
    // With the whole text selected, typing replaces it instead of adding to it.
    autor->selectAll();
    Type(autor, QStringLiteral("Lukáč, Emil Boleslav"));
    QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);

    // The corrected book appended, then the old record marked replaced.
    const QByteArray after = directory_->Bytes();
    QVERIFY(after.size() > before.size());
    // The old part of the file is untouched but for one status byte, now 2, so the earlier version
    // of the book can still be brought back.
    QCOMPARE(after.left(before.size()), WithStatus(before, old, 2));
    // The file holds text in Windows-1250, where "á" is E1 and "č" is E8.
    QVERIFY(after.mid(before.size()).contains("Luk\xE1\xE8, Emil Boleslav"));
    // The new record starts where the file used to end, so the old size is its offset.
    QCOMPARE(StatusAt(after, static_cast<std::uint32_t>(before.size())), 0);

    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);
    // Without Andersen the other books move up by one, and the corrected book falls between
    // Kernighan and Tatarka, in row 3. The selection must follow it there from row 0.
    QCOMPARE(ListedAuthors(form),
             (QStringList{"Čapek, Karel", "Dobšinský, Pavol", "Kernighan, Brian W.",
                          "Lukáč, Emil Boleslav", "Tatarka, Dominik"}));
    QCOMPARE(SelectedRows(form), QList<int>{3});
    QCOMPARE(QApplication::focusWidget(), Named<BookListView>(form, "ListViewZoznam"));
    // The details are those of the corrected book, whose page count was left alone.
    QCOMPARE(Named<QLabel>(form, "StaticTextStrany")->text(), QString("320"));
}

void BookChangesTest::removedBooksAreListedAndBroughtBack()
{
    TMainForm& form = *form_;
    // Kernighan deleted, Andersen corrected into a later place.
    Select(3);
    // Both offsets are taken just before their book leaves the list, as they cannot be found by
    // row afterwards. They stay valid, since records are marked in place and new ones go to the
    // end.
    const std::uint32_t kernighan = OffsetAt(3);
    MessageBox::SetNextAnswer(QMessageBox::Yes);
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_Delete);
    Select(0);
    const std::uint32_t andersen = OffsetAt(0);
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));
    Named<QLineEdit>(form, "EditAutor")->selectAll();
    Type(Named<QLineEdit>(form, "EditAutor"), QStringLiteral("Zweig, Stefan"));
    QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);
    // Five less the deleted one. The correction takes one record out of the list and puts another
    // in, so it does not alter the count.
    QCOMPARE(form.Books().Count(), 4);
    const QByteArray before = directory_->Bytes();
    QCOMPARE(StatusAt(before, kernighan), 1);
    QCOMPARE(StatusAt(before, andersen), 2);

    Named<QAction>(form, "ZmazaneKnihy")->trigger();
    // The window is modal, yet the trigger returns while it is open, so the test can work with it
    // directly and needs no timer.
    QDialog* removed = RemovedBooksWindow();
    QVERIFY(removed != nullptr);
    QVERIFY(removed->isModal());
    QCOMPARE(removed->windowTitle(), QString("Zmazané knihy"));
    auto* rows = Named<QTreeWidget>(*removed, "ListZmazane");
    QVERIFY(!rows->accessibleName().isEmpty());
    QVERIFY(!Named<QLabel>(*removed, "LabelZiadne")->isVisible());
    // Sorted as the list is, by author.
    QCOMPARE(rows->topLevelItemCount(), 2);
    QCOMPARE(RowTexts(rows, 0), (QStringList{"Andersen, Hans Christian", "Rozprávky", "Mladé letá",
                                             "1835", "nahradená"}));
    QCOMPARE(RowTexts(rows, 1), (QStringList{"Kernighan, Brian W.", "The C Programming Language",
                                             "Prentice Hall", "1988", "zmazaná"}));
    // Key presses and focus checks below need the window to be the active one.
    QVERIFY(QTest::qWaitForWindowActive(removed));
    QTRY_COMPARE(QApplication::focusWidget(), rows);
    // Every column shows whole, without a scroll bar.
    QCOMPARE(rows->horizontalScrollBar()->maximum(), 0);
    // The last column tells how a book was removed, and "nahradená" is the longer of its two
    // words.
    QVERIFY(rows->header()->sectionSize(4) >
            rows->fontMetrics().horizontalAdvance(QStringLiteral("nahradená")));

    // The main window's commands wait while the window is open.
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_E, Qt::Key_F})
        QTest::keyClick(rows, key, Qt::ControlModifier);
    // None of the shortcuts got through: Ctrl+N and Ctrl+E would have opened the other page, and
    // Ctrl+F would have changed the mode.
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Browsing);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), rows);

    // By keyboard alone: down to Kernighan, Tab to "Obnoviť", Space.
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(*removed, "ButtonObnovit"));
    QTest::keyClick(Named<QPushButton>(*removed, "ButtonObnovit"), Qt::Key_Space);

    // Bringing a deleted book back sets its status byte from 1 to 0 in place; nothing is appended.
    QCOMPARE(directory_->Bytes(), WithStatus(before, kernighan, 0));
    QCOMPARE(form.Books().Count(), 5);
    // Kernighan returns to the sorted place, row 2, and is selected there, while Andersen is still
    // present only as the correction under "Zweig, Stefan".
    QCOMPARE(ListedAuthors(form),
             (QStringList{"Čapek, Karel", "Dobšinský, Pavol", "Kernighan, Brian W.",
                          "Tatarka, Dominik", "Zweig, Stefan"}));
    QCOMPARE(SelectedRows(form), QList<int>{2});
    // The window stays, listing what is left.
    QCOMPARE(rows->topLevelItemCount(), 1);
    QCOMPARE(rows->topLevelItem(0)->text(0), QString("Andersen, Hans Christian"));

    // The replaced book comes back beside its correction; Enter in the list
    // is "Obnoviť", the window's default button. The list kept the focus.
    QCOMPARE(QApplication::focusWidget(), rows);
    // The remaining row has become the current one by itself, so the next Enter has a book to act
    // on.
    QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
    QTest::keyClick(rows, Qt::Key_Return);
    // Only the second status byte changes now, from 2 to 0. The correction keeps its own record,
    // so the file holds both versions as live books.
    QCOMPARE(directory_->Bytes(), WithStatus(WithStatus(before, kernighan, 0), andersen, 0));
    QCOMPARE(ListedAuthors(form).first(), QString("Andersen, Hans Christian"));
    QCOMPARE(SelectedRows(form), QList<int>{0});
    // The list ran empty while the window was open, so it must switch to the same message as when
    // it opens with nothing to show.
    QVERIFY(Named<QLabel>(*removed, "LabelZiadne")->isVisible());
    QVERIFY(!Named<QPushButton>(*removed, "ButtonObnovit")->isEnabled());

    QTest::keyClick(removed, Qt::Key_Escape);
    // Closing may take effect only after pending events, hence the wait.
    QTRY_VERIFY(RemovedBooksWindow() == nullptr);
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Browsing);
}

// With nothing removed the window still opens, but shows a sentence in place of the list, and
// leaves one useful button.
void BookChangesTest::noRemovedBooksIsSaid()
{
    TMainForm& form = *form_;
    const QByteArray before = directory_->Bytes();
    Named<QAction>(form, "ZmazaneKnihy")->trigger();
    QDialog* removed = RemovedBooksWindow();
    QVERIFY(removed != nullptr);
    QVERIFY(Named<QLabel>(*removed, "LabelZiadne")->isVisible());
    QCOMPARE(Named<QLabel>(*removed, "LabelZiadne")->text(),
             QString("V databáze nie sú žiadne zmazané ani nahradené knihy."));
    // The same sentence is the window's description, so a screen reader can read it out although
    // the label never takes the focus.
    QCOMPARE(removed->accessibleDescription(), Named<QLabel>(*removed, "LabelZiadne")->text());
    QVERIFY(!Named<QTreeWidget>(*removed, "ListZmazane")->isVisible());
    QVERIFY(!Named<QPushButton>(*removed, "ButtonObnovit")->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(removed));
    // The list is hidden and "Obnoviť" is disabled, so the focus must start on the button that
    // closes the window.
    QTRY_COMPARE(QApplication::focusWidget(), Named<QPushButton>(*removed, "ButtonZavriet"));
    QTest::keyClick(Named<QPushButton>(*removed, "ButtonZavriet"), Qt::Key_Space);
    QTRY_VERIFY(RemovedBooksWindow() == nullptr);
    QCOMPARE(directory_->Bytes(), before);
}

// `start` is how the message must begin, naming the change that failed. The reason that follows is
// common to all rows and is checked once at the end of the test.
void BookChangesTest::refusedChangeIsExplained_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("start");
    QTest::newRow("delete") << "delete"
                            << "Knihu sa nepodarilo zmazať: ";
    QTest::newRow("correct") << "correct"
                             << "Knihu sa nepodarilo opraviť: ";
    QTest::newRow("restore") << "restore"
                             << "Knihu sa nepodarilo obnoviť: ";
    // Cut short before the selected book: the correction page does not open.
    QTest::newRow("correct a book cut away") << "open"
                                             << "Knihu sa nepodarilo opraviť: ";
}

// Another program grew the data file under the window: nothing is written,
// the box says why and what to do, and the list stays as the file holds it.
void BookChangesTest::refusedChangeIsExplained()
{
#ifdef _WIN32
    QSKIP("Windows lets no other program grow the open file");
#else
    QFETCH(QString, change);
    QFETCH(QString, start);
    TMainForm& form = *form_;
    // Row 4 is the last one, so deleting it leaves the book in row 1 where it was.
    if (change == "restore") {
        // A book deleted before the file changed.
        Select(4);
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Named<QAction>(form, "ZmazZaznam")->trigger();
    }
    Select(1);
    const QStringList listed = ListedAuthors(form);
    if (change == "open") {
        // The file now ends exactly where the selected book's record began, so nothing of that
        // book is left to read.
        QVERIFY(QFile::resize(directory_->DataFile(), OffsetAt(1)));
    } else {
        QFile file(directory_->DataFile());
        QVERIFY(file.open(QIODevice::Append));
        // Looks like one more record: 14 hex is 20, the number of zero bytes that follow. The
        // length 4 is passed because the literal would otherwise end at its first zero byte.
        // `file` is closed at the end of this block, before the bytes are read back.
        file.write(QByteArray("\x14\0\0\0", 4) + QByteArray(20, '\0'));
    }
    // Taken after the outside change, so the comparison at the end shows what the window itself
    // wrote: nothing.
    const QByteArray changed = directory_->Bytes();

    const int boxes = MessageBox::Count();
    if (change == "delete") {
        // Two boxes come one after the other, the question and then the error, and the answers are
        // set in that order.
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        Named<QAction>(form, "ZmazZaznam")->trigger();
        QCOMPARE(MessageBox::Count(), boxes + 2);
    } else if (change == "correct") {
        Named<QAction>(form, "OpravKnihu")->trigger();
        // The correction needs a real change, since saving an unchanged book writes nothing and so
        // could not be refused.
        Type(Named<QLineEdit>(form, "EditNazov"), "x");
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);
        QCOMPARE(MessageBox::Count(), boxes + 1);
        // The page keeps the input.
        QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 1);
        QCOMPARE(Named<QLineEdit>(form, "EditNazov")->text(), QString("Válka s mlokyx"));
        // Left only after the input was checked, as cancelling throws it away.
        QTest::mouseClick(Named<QPushButton>(form, "ButtonZrusit"), Qt::LeftButton);
    } else if (change == "open") {
        // Here the refusal comes when the page is asked for, before anything can be typed.
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        Named<QAction>(form, "OpravKnihu")->trigger();
        QCOMPARE(MessageBox::Count(), boxes + 1);
        // Still on the list, the book still selected.
        QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);
        QCOMPARE(form.CurrentMode(), TMainForm::Mode::Browsing);
        QCOMPARE(SelectedRows(form), QList<int>{1});
    } else {
        Named<QAction>(form, "ZmazaneKnihy")->trigger();
        QDialog* removed = RemovedBooksWindow();
        QVERIFY(removed != nullptr);
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(Named<QPushButton>(*removed, "ButtonObnovit"), Qt::LeftButton);
        QCOMPARE(MessageBox::Count(), boxes + 1);
        // The book could not be brought back, so it must still be on offer.
        QCOMPARE(Named<QTreeWidget>(*removed, "ListZmazane")->topLevelItemCount(), 1);
        removed->close();
    }

    // In the delete case this is the second box, the one that followed the question.
    const auto shown = MessageBox::LastMessage();
    QCOMPARE(shown->kind, MessageBox::Kind::Error);
    QCOMPARE(shown->caption, QString("Chyba"));
    QVERIFY2(shown->text.startsWith(start), qPrintable(shown->text));
    QVERIFY2(shown->text.contains("iný program") && shown->text.contains("spustite ho znova"),
             qPrintable(shown->text));
    QCOMPARE(directory_->Bytes(), changed);
    QCOMPARE(ListedAuthors(form), listed);
#endif
}

void BookChangesTest::listIsRepaintedAfterEachChange_data()
{
    QTest::addColumn<QString>("change");
    // Each word is both the name of the data row and the value that picks the branch in the test.
    for (const char* change : {"delete", "restore", "correct", "import", "sort"})
        QTest::newRow(change) << change;
}

// After each change the list shows exactly what a window started afresh on
// the same file shows, with the same row selected and scrolled to: no row
// keeps the picture of the book that was there before.
void BookChangesTest::listIsRepaintedAfterEachChange()
{
    QFETCH(QString, change);
    // init() has already opened the five sample books; they are too few to scroll, so a longer
    // catalogue takes their place.
    form_.reset();
    // The sample's folder goes first: it puts back the current directory.
    directory_.reset();
    // The old folder has to be gone by now. Assigning over it would build the new one first, and
    // the old one's destructor would then switch the current directory away from it.
    directory_ = std::make_unique<CatalogueDirectory>();
    QVERIFY(directory_->Write(ManyBooks()));
    form_ = OpenMainForm();
    TMainForm& form = *form_;
    auto* list = Named<BookListView>(form, "ListViewZoznam");
    // The list must scroll, otherwise the position compared at the end would mean nothing.
    QVERIFY(list->model()->rowCount() > list->VisibleRows());
    // Every row on screen painted once before the change.
    ShownList(form);

    // "restore" needs a removed book, so it begins with the same delete and then brings that book
    // back.
    if (change == "delete" || change == "restore") {
        Select(0);
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        Named<QAction>(form, "ZmazZaznam")->trigger();
        QCOMPARE(Column(form, 0).first(), QString("Autor 02"));
    }
    if (change == "restore") {
        // Paints the list without the first book, so that the return of that book has an outdated
        // picture to replace.
        ShownList(form);
        Named<QAction>(form, "ZmazaneKnihy")->trigger();
        QDialog* removed = RemovedBooksWindow();
        QVERIFY(removed != nullptr);
        QTest::mouseClick(Named<QPushButton>(*removed, "ButtonObnovit"), Qt::LeftButton);
        QCOMPARE(form.Books().Count(), 30);
    } else if (change == "correct") {
        Select(1);
        Named<QAction>(form, "OpravKnihu")->trigger();
        QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));
        Named<QLineEdit>(form, "EditAutor")->selectAll();
        Type(Named<QLineEdit>(form, "EditAutor"), QStringLiteral("Autor 20a"));
        QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);
        // "Autor 02" has left row 1, so "Autor 03" to "Autor 20" move up to rows 1 to 18, and
        // "Autor 20a" follows in row 19.
        QCOMPARE(SelectedRows(form), QList<int>{19});
    } else if (change == "import") {
        QFile csv(QDir::current().absoluteFilePath("nove.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // The text is UTF-8, written byte by byte. The literal breaks after \x8D because a hex
        // escape takes in all the hex digits that follow it, and the "e" of "et" is one. "Autor
        // 00" sorts before every book and "Autor 10a" into the middle, so rows move at both
        // places.
        csv.write("Autor;N\xC3\xA1zov;Vydavate\xC4\xBEstvo;Rok vydania;Po\xC4\x8D"
                  "et str\xC3\xA1n;"
                  "Cena\r\nAutor 00;Prv\xC3\xA1;Tatran;1950;100;10\r\n"
                  "Autor 10a;Druh\xC3\xA1;Tatran;1951;200;20\r\n");
        // Closing flushes the text to disk before the import reads it.
        csv.close();
        FileDialog::SetNextAnswer(csv.fileName());
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        // The preview is a modal dialog that runs inside the trigger below. The timer looks for it
        // every 10 ms and presses its button once it is there.
        QTimer preview;
        QObject::connect(&preview, &QTimer::timeout, [&preview] {
            if (auto* dialog =
                    qobject_cast<ImportPreviewDialog*>(QApplication::activeModalWidget())) {
                // Stopped before the click: the click may itself run an event loop, in which
                // another tick would press the button again.
                preview.stop();
                QTest::mouseClick(Named<QPushButton>(*dialog, "ButtonImportovat"), Qt::LeftButton);
            }
        });
        preview.start(10);
        Named<QAction>(form, "Importovat")->trigger();
        // The 30 books and the two from the file.
        QCOMPARE(form.Books().Count(), 32);
    } else if (change == "sort") {
        ClickHeader(form, 4);
        QCOMPARE(form.Books().SortedBy(), index::SortColumn::Rok);
    }
    // After "restore" the modal window is still open and would keep the main window from becoming
    // active.
    if (QDialog* removed = RemovedBooksWindow())
        removed->close();
    // A selected row is commonly drawn differently in an inactive window or a list without the
    // focus, so both pictures are taken with both in place.
    QVERIFY(ShowActive(form));
    list->setFocus();
    const QImage shown = ShownList(form);
    // All that the fresh window has to copy is read here, before the old window and its widgets
    // are destroyed.
    const int selected = SelectedRows(form).value(0, -1);
    const int top = list->verticalScrollBar()->value();
    const int column = list->header()->SortedSection();
    const auto sortedBy = form.Books().SortedBy();
    form_.reset();

    form_ = OpenMainForm();
    TMainForm& fresh = *form_;
    auto* freshList = Named<BookListView>(fresh, "ListViewZoznam");
    // Clicked only if the order differs. The number of the sort column serves as the number of the
    // header section, as with section 4 and Rok above.
    if (fresh.Books().SortedBy() != sortedBy)
        ClickHeader(fresh, static_cast<int>(sortedBy));
    QCOMPARE(freshList->header()->SortedSection(), column);
    freshList->setFocus();
    // Sets the current index and selects the entire row in one step, as a click in the list does.
    freshList->selectionModel()->setCurrentIndex(freshList->model()->index(selected, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    // Comes after the selection, because making a row current can scroll the list to it.
    freshList->verticalScrollBar()->setValue(top);
    QVERIFY(ShowActive(fresh));
    // Compares the pictures pixel by pixel, so one row left unpainted after the change is enough
    // to fail.
    QCOMPARE(shown, ShownList(fresh));
}

// The .moc line that follows is needed because the class with Q_OBJECT is declared in a source
// file and not in a header.
KNIHY_UI_TEST_MAIN(BookChangesTest)
#include "BookChangesTest.moc"
