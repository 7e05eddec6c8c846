// SPDX-License-Identifier: GPL-3.0-or-later
// The find dialog: its window, the text box's tint and the button's state,
// the field choice, find-next with its wrap-around and beep, and how opening
// and closing it moves the main window's menu items.

#include "find/TFormFind.h"

#include "UiTestSupport.h"
#include "main/TMainForm.h"
#include "support/SystemBeep.h"
#include "widgets/BookListView.h"

#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using knihy::index::SearchField;
using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// Ten books whose authors sort in this order; three of them (rows 0, 2 and 6)
// contain "ová". Each has its own page count, to tell the details apart.
std::vector<Book> TenBooks()
{
    const QStringList authors = {"Adamová, Eva", "Beňo, Ján",   "Cibulová, Anna",    "Dušek, Peter",
                                 "Eliáš, Marek", "Fedor, Igor", "Gregorová, Zuzana", "Horák, Juraj",
                                 "Ivanov, Oleg", "Jurko, Milan"};
    std::vector<Book> books;
    // The index i is also the row the book gets after the load, and each value below is built from
    // it, so a row can be told from its fields: row 4 holds "Eliáš, Marek", "Kniha 4", the year
    // 1994 and 104 pages.
    for (int i = authors.size() - 1; i >= 0; --i) { // written in reverse: the load sorts them
        Book book;
        book.autor = authors[i];
        book.nazov = QStringLiteral("Kniha %1").arg(i);
        book.vydavatel = QStringLiteral("Vydavateľ");
        book.rok = 1990 + i;
        book.strany = 100 + i;
        book.cena = 10;
        book.kluce = QStringLiteral("kľúč %1").arg(i);
        // The question mark matters: "Bez pokladu." also contains "poklad", so only the search
        // text "poklad?" singles out row 4. The line break before it makes the search look past an
        // annotation's first line.
        book.anotacia = i == 4 ? QStringLiteral("Prvý riadok\r\nKde je ukrytý poklad?")
                               : QStringLiteral("Bez pokladu.");
        books.push_back(book);
    }
    return books;
}

// The dialog's controls, found by name as a person's tools find them.
template <typename Control>
Control* Child(const QWidget& dialog, const char* name)
{
    auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr)
        qFatal("the find dialog has no %s", name);
    return control;
}

// The four helpers from here on look the control up again at each call and keep no pointer, so
// they serve both find_ and a dialog that a test makes for itself.
QLabel* Label(const QWidget& dialog)
{
    return Named<QLabel>(dialog, "Label");
}

QLineEdit* EditFind(const QWidget& dialog)
{
    return Named<QLineEdit>(dialog, "EditFind");
}

QGroupBox* RadioGroupFind(const QWidget& dialog)
{
    return Named<QGroupBox>(dialog, "RadioGroupFind");
}

QPushButton* ButtonFind(const QWidget& dialog)
{
    return Named<QPushButton>(dialog, "ButtonFind");
}

} // namespace

// Most slots begin with Open(), then OpenDialog(), and drive the dialog by keys and clicks while
// they read the result from the main window. Qt Test runs the slots in the order declared here and
// calls a slot once for each row of its _data() partner.
class TFormFindTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by its name after every test function and after each data row, also when
    // a check has failed, so no window or directory reaches the next run.
    void cleanup();

    void opensBesideTheMainWindowWithTheTextBoxFocused();
    void screenReadersGetTheTextBoxByItsCaption();
    void screenReadersGetADialogNamedByItsTitle();
    void tabGoesTextBoxChosenItemButtonWhicheverItemIsChosen_data();
    void tabGoesTextBoxChosenItemButtonWhicheverItemIsChosen();
    void buttonIsEnabledExactlyWhileThereIsText();
    void textBoxIsTintedWhileItHasTheFocus();
    void successiveFindsStepThroughMatchesAndWrap();
    void foundBookIsSelectedFocusedShownAndScrolledTo();
    void searchStartsAtTheTopWithNothingSelectedOrTheLastRowSelected();
    void noMatchBeepsAndChangesNothing();
    void emptyCatalogueOnlyBeeps();
    void searchesOnlyTheChosenField();
    void enterInTheTextBoxDoesNotSearch();
    void closingGivesTheMenuItemsBackAndKeepsTheDialogsState_data();
    void closingGivesTheMenuItemsBackAndKeepsTheDialogsState();
    void mainMenuShortcutsActInTheDialog();
    void dialogOnItsOwnOnlyAsksAndTells();
    void openingAndClosingLeaveTheListPageAsItIs();

private:
    // Returns false instead of checking for itself, because a failed QVERIFY only leaves the
    // function it stands in: QVERIFY(Open(...)) in the slot ends the test there.
    bool Open(const std::vector<Book>& books);
    void OpenDialog();
    void Find();
    void ClickItem(int index);

    // Members are destroyed from the last to the first, so the dialog goes before the form it is
    // attached to, and the directory goes last, as in cleanup().
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<TFormFind> find_;
};

// The books have to be written first, since OpenMainForm() is handed neither books nor a path.
bool TFormFindTest::Open(const std::vector<Book>& books)
{
    directory_ = std::make_unique<CatalogueDirectory>();
    if (!directory_->Write(books))
        return false;
    form_ = OpenMainForm();
    find_ = std::make_unique<TFormFind>();
    // Ties the two windows together: from here on the menu item opens find_, and a find asked for
    // in the dialog acts on the form's list. The dialog gets no parent, so find_ alone owns it.
    form_->AttachFindDialog(*find_);
    return form_->isVisible();
}

void TFormFindTest::cleanup()
{
    find_.reset();
    form_.reset();
    directory_.reset();
}

// Goes through the menu action, not show(), because the main window has its own part in the
// opening: it turns menu items off and enters its Finding mode.
void TFormFindTest::OpenDialog()
{
    Named<QAction>(*form_, "Vyhladaj")->trigger();
    // Activation and focus come from the window system some time after the action returns. Both
    // are waited for, so that the keys a test sends next meet a settled dialog.
    QVERIFY(QTest::qWaitForWindowActive(find_.get()));
    QTRY_VERIFY(EditFind(*find_)->hasFocus());
}

// Clicks a radio item on its round button, where a person would.
void TFormFindTest::ClickItem(int index)
{
    auto* item = find_->findChild<QRadioButton*>(QStringLiteral("RadioGroupFind%1").arg(index));
    // With no position given, mouseClick takes the widget's centre, and a radio button wider than
    // its text does not react there. Six pixels from the left edge is on the round button.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}

// The dialog must hold some text before this, as a disabled button ignores the click. The event
// goes straight to the button, so it also works again after a hit has brought the main window to
// the front.
void TFormFindTest::Find()
{
    QTest::mouseClick(ButtonFind(*find_), Qt::LeftButton);
}

void TFormFindTest::opensBesideTheMainWindowWithTheTextBoxFocused()
{
    QVERIFY(Open(TenBooks()));
    QVERIFY(!find_->isVisible());
    OpenDialog();

    // An ordinary window of its own: not owned by the main window, fixed in size.
    QVERIFY(find_->isWindow());
    QCOMPARE(find_->parentWidget(), nullptr);
    QCOMPARE(find_->windowTitle(), QString("Vyhľadať"));
    QCOMPARE(find_->size(), QSize(185, 177));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(find_->minimumSize(), find_->maximumSize());
    QVERIFY(!(find_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(find_->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(Label(*find_)->text(), QString("Čo hľadať:"));
    QCOMPARE(RadioGroupFind(*find_)->title(), QString("Kde hľadať"));
    QStringList items;
    for (QRadioButton* item : RadioGroupFind(*find_)->findChildren<QRadioButton*>())
        items << item->text();
    // The children come in their order within the group, so this checks the order as well as the
    // texts. The same numbering, 0 for "Autor" to 4 for "Anotácia", is used by ItemIndex() and the
    // names RadioGroupFind0 to RadioGroupFind4.
    QCOMPARE(items, (QStringList{"Autor", "Názov", "Vydavateľstvo", "Kľučové slová", "Anotácia"}));
    QCOMPARE(ButtonFind(*find_)->text(), QString("Nájdi"));

    // First opening: the text box focused and tinted, "Autor" chosen, the button off.
    QVERIFY(Tinted(EditFind(*find_)));
    QCOMPARE(find_->ItemIndex(), 0);
    // Nothing has been clicked yet: the form and the dialog must agree on the field from the
    // start.
    QCOMPARE(form_->ChosenSearchField(), SearchField::Autor);
    QVERIFY(!ButtonFind(*find_)->isEnabled());
    QVERIFY(!Named<QAction>(*form_, "NovaKniha")->isEnabled());
    QVERIFY(!Named<QAction>(*form_, "Vyhladaj")->isEnabled());
    // The main window stays usable.
    QVERIFY(form_->isEnabled());
}

void TFormFindTest::screenReadersGetTheTextBoxByItsCaption()
{
    TFormFind dialog;
    QCOMPARE(Label(dialog)->text(), QString("Čo hľadať:"));
    // The accessible name is the caption without its colon, which belongs to the picture and not
    // to the name.
    QCOMPARE(QAccessible::queryAccessibleInterface(EditFind(dialog))->text(QAccessible::Name),
             QString("Čo hľadať"));
    QVERIFY(LabelledBy(EditFind(dialog), Label(dialog)));
}

void TFormFindTest::screenReadersGetADialogNamedByItsTitle()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(find_.get());
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QString("Vyhľadať"));
    // Still not modal: the main window takes input while it is open.
    QVERIFY(!find_->isModal());
    // isModal() speaks for this dialog only; the application is asked too, so that no other window
    // blocks the main one.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TFormFindTest::tabGoesTextBoxChosenItemButtonWhicheverItemIsChosen_data()
{
    QTest::addColumn<int>("item");
    for (int item = 0; item < 5; ++item)
        QTest::addRow("item %d", item) << item;
}

void TFormFindTest::tabGoesTextBoxChosenItemButtonWhicheverItemIsChosen()
{
    QFETCH(int, item);
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    QTest::keyClicks(EditFind(*find_), "a"); // the button takes focus only when enabled
    ClickItem(item);
    // The click on the radio item took the focus with it, and the round of Tabs below is counted
    // from the text box.
    EditFind(*find_)->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(EditFind(*find_)->hasFocus());

    QWidget* chosen = find_->findChild<QRadioButton*>(QStringLiteral("RadioGroupFind%1").arg(item));
    // Both lists end at the text box, so the forward round leaves the focus where the backward one
    // starts. With item 3 chosen, Tab goes to item 3, the button and the text box, and passes over
    // the other four items.
    const QList<QWidget*> forward = {chosen, ButtonFind(*find_), EditFind(*find_)};
    for (QWidget* next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<QWidget*> backward = {ButtonFind(*find_), chosen, EditFind(*find_)};
    for (QWidget* previous : backward) {
        // Qt reports Shift+Tab as the key Backtab with Shift held, so that is what is sent.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
    // Moving by Tab must not change the choice, unlike the arrow keys in a radio group.
    QCOMPARE(find_->ItemIndex(), item);
}

void TFormFindTest::buttonIsEnabledExactlyWhileThereIsText()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    QTest::keyClicks(EditFind(*find_), "a");
    QVERIFY(ButtonFind(*find_)->isEnabled());
    // Takes the only letter away again: the button has to follow each edit, not just the first
    // one.
    QTest::keyClick(EditFind(*find_), Qt::Key_Backspace);
    QVERIFY(!ButtonFind(*find_)->isEnabled());
    QTest::keyClicks(EditFind(*find_), " ");
    QVERIFY(ButtonFind(*find_)->isEnabled()); // a blank is text too
}

void TFormFindTest::textBoxIsTintedWhileItHasTheFocus()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    QVERIFY(Tinted(EditFind(*find_)));
    QTest::keyClick(find_.get(), Qt::Key_Tab); // to the radio group
    QTRY_VERIFY(!EditFind(*find_)->hasFocus());
    QVERIFY(!Tinted(EditFind(*find_)));
    // The key code alone means "back" to QWidget, so no Shift is needed. It is sent to the window,
    // which moves the focus within itself.
    QTest::keyClick(find_.get(), Qt::Key_Backtab);
    QTRY_VERIFY(EditFind(*find_)->hasFocus());
    QVERIFY(Tinted(EditFind(*find_)));
}

void TFormFindTest::successiveFindsStepThroughMatchesAndWrap()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    QCOMPARE(SelectedRows(*form_), QList<int>{0});
    // Capitals with a diacritic find the small letters.
    Type(EditFind(*find_), QStringLiteral("OVÁ"));
    // "ová" is in rows 0, 2 and 6 and row 0 is selected. The search starts after the selected row,
    // so the first find skips row 0 and gives 2, then 6; the third runs past row 9 and wraps to 0,
    // and the fourth gives 2 again.
    const QList<int> expected = {2, 6, 0, 2};
    for (const int row : expected) {
        Find();
        QCOMPARE(SelectedRows(*form_), QList<int>{row});
        QCOMPARE(Named<BookListView>(*form_, "ListViewZoznam")->currentIndex().row(), row);
    }
    // Wrapping is not a failed search, so none of the four finds beeps. The count is read as it
    // stands, not as a difference as in the tests below: no slot declared earlier presses the
    // button.
    QCOMPARE(SystemBeep::Count(), 0);
}

void TFormFindTest::foundBookIsSelectedFocusedShownAndScrolledTo()
{
    std::vector<Book> books;
    // Enough books that row 150 lies far below the first screenful, so the list has to scroll to
    // show it.
    for (int i = 0; i < 200; ++i) {
        Book book;
        // Padded to three digits, so that sorting by author keeps the books in the order of i.
        // Without the zeros "Autor 10" would come before "Autor 2" and the book with i = 150 would
        // not be in row 150.
        book.autor = QStringLiteral("Autor %1").arg(i, 3, 10, QChar('0'));
        book.nazov = i == 150 ? QStringLiteral("Hľadaný titul") : QStringLiteral("Titul");
        book.vydavatel = QStringLiteral("V");
        book.strany = 1000 + i;
        books.push_back(book);
    }
    QVERIFY(Open(books));
    OpenDialog();
    // Chosen by code, without a click: the find must still search the titles, as the word is in no
    // author's name.
    find_->SetItemIndex(1);
    Type(EditFind(*find_), QStringLiteral("HĽADANÝ"));
    Find();

    QCOMPARE(SelectedRows(*form_), QList<int>{150});
    QCOMPARE(Named<BookListView>(*form_, "ListViewZoznam")->currentIndex().row(), 150);
    QCOMPARE(Named<QLabel>(*form_, "StaticTextStrany")->text(), QString("1150"));
    // The main window comes forward with the list focused; the dialog stays open.
    QTRY_COMPARE(QApplication::activeWindow(), form_.get());
    QTRY_VERIFY(Named<BookListView>(*form_, "ListViewZoznam")->hasFocus());
    QVERIFY(find_->isVisible());
    // The row is in sight.
    const QModelIndex found = Named<BookListView>(*form_, "ListViewZoznam")->model()->index(150, 0);
    // visualRect() gives a place outside the viewport for a row scrolled out of sight. Only the
    // row's centre has to be inside, so a row cut at the edge still passes.
    QVERIFY(
        Named<BookListView>(*form_, "ListViewZoznam")
            ->viewport()
            ->rect()
            .contains(Named<BookListView>(*form_, "ListViewZoznam")->visualRect(found).center()));
}

void TFormFindTest::searchStartsAtTheTopWithNothingSelectedOrTheLastRowSelected()
{
    QVERIFY(Open(TenBooks()));
    // The last row selected: the search goes on from the first book.
    Named<BookListView>(*form_, "ListViewZoznam")
        ->selectionModel()
        ->setCurrentIndex(Named<BookListView>(*form_, "ListViewZoznam")->model()->index(9, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    OpenDialog();
    // Only row 0 has this author, and after row 9 no row is left, so the hit can come only from
    // going back to the top.
    Type(EditFind(*find_), QStringLiteral("adamová"));
    Find();
    QCOMPARE(SelectedRows(*form_), QList<int>{0});

    // Nothing selected: the first book itself is tried first.
    Named<BookListView>(*form_, "ListViewZoznam")->selectionModel()->clearSelection();
    // clearSelection() leaves the current index where it was, so the list has a current row here
    // but no selected one.
    Find();
    QCOMPARE(SelectedRows(*form_), QList<int>{0});
}

void TFormFindTest::noMatchBeepsAndChangesNothing()
{
    QVERIFY(Open(TenBooks()));
    QTest::mouseClick(Named<BookListView>(*form_, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
                      RowPoint(*form_, 3));
    // Kept from before the search, to show that a miss leaves the details of row 3 alone.
    const QString details = Named<QLabel>(*form_, "StaticTextStrany")->text();
    OpenDialog();
    QTest::keyClicks(EditFind(*find_), "nikto");
    // Read just before the find, so that only the beep of this find is counted.
    const int beeps = SystemBeep::Count();
    Find();
    QCOMPARE(SystemBeep::Count(), beeps + 1);
    QCOMPARE(SelectedRows(*form_), QList<int>{3});
    QCOMPARE(Named<BookListView>(*form_, "ListViewZoznam")->currentIndex().row(), 3);
    QCOMPARE(Named<QLabel>(*form_, "StaticTextStrany")->text(), details);
    // After a miss the dialog stays in front, ready for another text; only a hit brings the main
    // window forward.
    QCOMPARE(QApplication::activeWindow(), find_.get());
}

void TFormFindTest::emptyCatalogueOnlyBeeps()
{
    QVERIFY(Open({}));
    OpenDialog();
    // The button depends on the text and not on the books, so the search can be asked for even
    // with an empty list.
    QTest::keyClicks(EditFind(*find_), "a");
    const int beeps = SystemBeep::Count();
    Find();
    QCOMPARE(SystemBeep::Count(), beeps + 1);
    QVERIFY(SelectedRows(*form_).isEmpty());
}

void TFormFindTest::searchesOnlyTheChosenField()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    QTest::keyClicks(EditFind(*find_), "poklad?");
    // Only one annotation holds "poklad?", after a line break; no title does.
    ClickItem(4);
    QCOMPARE(find_->ItemIndex(), 4);
    // The click alone passes the field on to the main window, before any find.
    QCOMPARE(form_->ChosenSearchField(), SearchField::Anotacia);
    Find();
    QCOMPARE(SelectedRows(*form_), QList<int>{4});

    // The same text is now looked for in the titles, "Kniha 0" to "Kniha 9", so the search misses
    // and beeps.
    ClickItem(1);
    QCOMPARE(form_->ChosenSearchField(), SearchField::Nazov);
    const int beeps = SystemBeep::Count();
    Find();
    QCOMPARE(SystemBeep::Count(), beeps + 1);
}

void TFormFindTest::enterInTheTextBoxDoesNotSearch()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    Type(EditFind(*find_), QStringLiteral("ová"));
    const int beeps = SystemBeep::Count();
    // Return is the main key and Enter the one on the number pad; Qt gives them different codes,
    // so both are tried.
    QTest::keyClick(EditFind(*find_), Qt::Key_Return);
    QTest::keyClick(EditFind(*find_), Qt::Key_Enter);
    // A search for "ová" would have moved the selection from row 0 to row 2, and one that missed
    // would have beeped. Together the two checks show that none was run.
    QCOMPARE(SelectedRows(*form_), QList<int>{0});
    QCOMPARE(SystemBeep::Count(), beeps);
    QVERIFY(find_->isVisible());
}

void TFormFindTest::closingGivesTheMenuItemsBackAndKeepsTheDialogsState_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

void TFormFindTest::closingGivesTheMenuItemsBackAndKeepsTheDialogsState()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    QTest::keyClicks(EditFind(*find_), "peter");
    ClickItem(2);
    // Set up before the closing, as a spy records only what is emitted after it is made. Both ways
    // of closing must tell of it exactly once.
    QSignalSpy closes(find_.get(), &TFormFind::Closed);
    QFETCH(bool, escape);
    if (escape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        find_->close();
    QCOMPARE(closes.count(), 1);
    // Closing only hides the dialog; the object lives on, which is how the text and the chosen
    // item are still there at the next opening.
    QVERIFY(!find_->isVisible());
    QVERIFY(Named<QAction>(*form_, "NovaKniha")->isEnabled());
    QVERIFY(Named<QAction>(*form_, "Vyhladaj")->isEnabled());

    OpenDialog();
    QCOMPARE(EditFind(*find_)->text(), QString("peter"));
    QCOMPARE(find_->ItemIndex(), 2);
    QCOMPARE(form_->ChosenSearchField(), SearchField::Vydavatel);
    QVERIFY(ButtonFind(*find_)->isEnabled());
    // The radio item was clicked last before the closing, yet the reopened dialog puts the focus
    // back in the text box.
    QVERIFY(Tinted(EditFind(*find_)));
    QVERIFY(!Named<QAction>(*form_, "NovaKniha")->isEnabled());
}

void TFormFindTest::mainMenuShortcutsActInTheDialog()
{
    QVERIFY(Open(TenBooks()));
    OpenDialog();
    // Ctrl+N and Ctrl+F reach the main menu, whose items are off: nothing happens.
    QTest::keyClick(EditFind(*find_), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(EditFind(*find_), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(Named<PageControlWidget>(*form_, "PageControl")->currentIndex(), 0);
    QVERIFY(find_->isVisible());
    // The shortcuts must not leave an "n" or an "f" in the text box either.
    QCOMPARE(EditFind(*find_)->text(), QString());
    // Alt+F4 there is the main menu's "Koniec": the main window closes.
    QTest::keyClick(EditFind(*find_), Qt::Key_F4, Qt::AltModifier);
    QTRY_VERIFY(!form_->isVisible());
}

// Without a main window the dialog still works its controls, and all it does
// is ask for a find with the text and the field, and tell of the field chosen
// and of its closing.
void TFormFindTest::dialogOnItsOwnOnlyAsksAndTells()
{
    TFormFind dialog;
    QSignalSpy finds(&dialog, &TFormFind::FindRequested);
    QSignalSpy fields(&dialog, &TFormFind::FieldChosen);
    QSignalSpy closes(&dialog, &TFormFind::Closed);
    QVERIFY(ShowActive(dialog));
    QTRY_VERIFY(EditFind(dialog)->hasFocus());
    Type(EditFind(dialog), QStringLiteral("Kľúč"));

    auto* item = dialog.findChild<QRadioButton*>(QStringLiteral("RadioGroupFind3"));
    // The same click as in ClickItem(), which works only on find_.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    // One click switches two radio buttons, the old one off and the new one on, but the choice
    // must be told once.
    QCOMPARE(fields.count(), 1);
    QCOMPARE(qvariant_cast<SearchField>(fields.at(0).at(0)), SearchField::Kluce);

    const int beeps = SystemBeep::Count();
    QTest::mouseClick(ButtonFind(dialog), Qt::LeftButton);
    QTest::mouseClick(ButtonFind(dialog), Qt::LeftButton);
    QCOMPARE(finds.count(), 2);
    // The first argument is the text just as typed, capital letter included; the second is the
    // field.
    QCOMPARE(finds.at(1).at(0).toString(), QString("Kľúč"));
    QCOMPARE(qvariant_cast<SearchField>(finds.at(1).at(1)), SearchField::Kluce);
    // The beep for a miss belongs to the main window; the dialog by itself never learns how a find
    // ended.
    QCOMPARE(SystemBeep::Count(), beeps);
    QVERIFY(dialog.isVisible());

    QCOMPARE(closes.count(), 0);
    dialog.close();
    QCOMPARE(closes.count(), 1);
    QVERIFY(!dialog.isVisible());
}

// Finding shares the list page with browsing: opening and closing the dialog
// switch no page, rebuild nothing and keep the selection.
void TFormFindTest::openingAndClosingLeaveTheListPageAsItIs()
{
    QVERIFY(Open(TenBooks()));
    Named<BookListView>(*form_, "ListViewZoznam")
        ->selectionModel()
        ->setCurrentIndex(Named<BookListView>(*form_, "ListViewZoznam")->model()->index(3, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Both spies start after the selection is made, so they count only what opening and closing
    // cause. A model reset would also drop the selection of row 3.
    QSignalSpy rebuilds(Named<BookListView>(*form_, "ListViewZoznam")->model(),
                        &QAbstractItemModel::modelReset);
    QSignalSpy pages(Named<PageControlWidget>(*form_, "PageControl"), &QTabWidget::currentChanged);

    OpenDialog();
    QCOMPARE(form_->CurrentMode(), TMainForm::Mode::Finding);
    find_->close();
    QCOMPARE(form_->CurrentMode(), TMainForm::Mode::Browsing);
    QCOMPARE(rebuilds.count(), 0);
    QCOMPARE(pages.count(), 0);
    QCOMPARE(SelectedRows(*form_), QList<int>{3});
    QVERIFY(Named<QAction>(*form_, "NovaKniha")->isEnabled());
}

// Supplies the program's main(). The moc file is included after it because the Q_OBJECT class is
// declared in this source file and not in a header.
KNIHY_UI_TEST_MAIN(TFormFindTest)
#include "TFormFindTest.moc"
