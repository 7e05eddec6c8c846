// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's frame: the window itself, its menu, the three states
// with their menu items and page tabs, the shortcuts that act in every window
// of the program, "O programe" and the ways of ending the program.

#include "main/TMainForm.h"

#include "UiTestSupport.h"
#ifdef KNIHY_INJECTED_FAULTS
#include "InjectedFaults.h"
#endif
#include "support/MessageBox.h"
#include "widgets/BookListView.h"
#include "widgets/MemoEdit.h"
#include "widgets/TabSheet.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <cerrno>
#include <memory>

using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// Stands in for the find dialog: a separate window that, like the dialog,
// tells the main window when it is closed.
class FindWindow final : public QWidget
{
public:
    // Keeps a plain reference to the form, so this window has to be destroyed before the form is.
    // cleanup() and the read-only test both reset it first.
    explicit FindWindow(TMainForm& form) : form_(form)
    {
        setWindowTitle(QStringLiteral("Vyhľadať"));
        // Given this window as its parent, so Qt deletes the field with the window and the raw
        // pointer needs no delete.
        text = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
    }

    // Public because the tests send their key presses to this field, to show what happens to
    // shortcuts while the find window has the keyboard.
    QLineEdit* text = nullptr;

private:
    TMainForm& form_;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The form is told first, then the base class handles the event. This call is what takes
        // the form from Finding back to Browsing when a test calls close().
        form_.FindDialogClosed();
        QWidget::closeEvent(event);
    }
};

// The state a test expects the form to be in. CheckState() turns each value into a set of enabled
// menu items, one visible page and the find window's visibility.
enum class State
{
    Browsing,
    Finding,
    Adding
};

// One row of the window's state table.
void CheckState(const TMainForm& form, State state, const QWidget& findWindow)
{
    // Page 0 is the list and page 1 the form for a book. Finding shares page 0 with Browsing. With
    // Adding, page is 1 and 1 - page is 0, so the list's tab must be hidden; in the other two
    // states it is the other way round.
    const int page = state == State::Adding ? 1 : 0;
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), page);
    QVERIFY(Named<PageControlWidget>(form, "PageControl")->isTabVisible(page));
    QVERIFY(!Named<PageControlWidget>(form, "PageControl")->isTabVisible(1 - page));
    // Enabled in Browsing alone: while a book is being added or the find window is open, none of
    // these commands may start.
    QCOMPARE(Named<QAction>(form, "NovaKniha")->isEnabled(), state == State::Browsing);
    QCOMPARE(Named<QAction>(form, "Vyhladaj")->isEnabled(), state == State::Browsing);
    QCOMPARE(Named<QAction>(form, "ZmazaneKnihy")->isEnabled(), state == State::Browsing);
    // Books in and out follow the same rule.
    for (const char* item : {"Importovat", "Exportovat", "Zalohovat"})
        QCOMPARE(Named<QAction>(form, item)->isEnabled(), state == State::Browsing);
    // The commands on a book need one selected as well.
    const bool book = state == State::Browsing && !SelectedRows(form).isEmpty();
    // The expectation is worked out from the form's present selection, so callers needn't say
    // whether a row is selected. Browsing with no selected row gives false, and both items must
    // then be disabled.
    QCOMPARE(Named<QAction>(form, "ZmazZaznam")->isEnabled(), book);
    QCOMPARE(Named<QAction>(form, "OpravKnihu")->isEnabled(), book);
    // Ending the program and the about box stay available in all three states.
    QVERIFY(Named<QAction>(form, "Koniec")->isEnabled());
    QVERIFY(Named<QAction>(form, "Oprograme")->isEnabled());
    // Checked both ways: the find window must be visible in Finding and must not be in Browsing or
    // Adding.
    QCOMPARE(findWindow.isVisible(), state == State::Finding);
}

// A failed QCOMPARE or QVERIFY returns only from the function it stands in, here CheckState(). The
// macro looks for that failure and returns from the calling test as well, which would otherwise go
// on from a wrong state. The do/while makes it a single statement, and the bare return limits it
// to functions returning void.
#define CHECK_STATE(form, state, findWindow)                                                       \
    do {                                                                                           \
        CheckState(form, state, findWindow);                                                       \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// The ways a person or an assistive technology could try to bring the other
// page into view without its command.
enum class PageWay
{
    ArrowKeysOnTabs,
    CtrlTab,
    // Ctrl with Page Down and Page Up, sent to a control inside the page and not to the tab bar.
    CtrlPageKeys,
    WheelOnTabs,
    // Calls the actions that the tabs offer through Qt's accessibility interface, with no key or
    // mouse event involved.
    AccessiblePress,
    // Whatever else moves the tab bar (such as another accessibility bridge).
    TabBarMovedFromOutside
};

} // namespace

// Makes the enum usable as a QVariant value, which is how addColumn() and QFETCH carry it from a
// data row to its test. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(PageWay)

class TMainFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() by name around each test function, and around each data
    // row of a test that has rows, so no test sees the window or file of another.
    void init();
    void cleanup();

    void windowIsFixedCentredAndTitled();
    void captionsDoNotRunIntoTheirFields();
    void menuHoldsItsItemsAndShortcuts();
    void statesFollowCommandsAndShortcuts();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row the slot adds.
    void onlyTheShownPageCanBeReached_data();
    void onlyTheShownPageCanBeReached();
    void aboutBoxLeavesStateAsItWas();
    void programEnds_data();
    void programEnds();
#ifdef KNIHY_INJECTED_FAULTS
    void aCatalogueThatCannotBeWrittenIsShownForReadingOnly_data();
    void aCatalogueThatCannotBeWrittenIsShownForReadingOnly();
#endif

private:
    // The members are destroyed in reverse order, so the find window goes before the form it
    // refers to, and the directory goes last. cleanup() keeps the same order.
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<FindWindow> findWindow_;
};

// Builds the fixture in order of dependence: the data file has to be written before the form
// opens, since the form lists the books it finds there, and the find window needs an existing
// form.
void TMainFormTest::init()
{
    directory_ = std::make_unique<CatalogueDirectory>();
    QVERIFY(directory_->Write(SampleBooks()));
    form_ = OpenMainForm();
    findWindow_ = std::make_unique<FindWindow>(*form_);
    // The form gets a plain pointer and findWindow_ stays the owner, which is why the tests reset
    // it themselves.
    form_->SetFindDialog(findWindow_.get());
    // Shortcuts and keyboard focus work only with an active window. If this check fails, Qt Test
    // skips the test function, so the trouble shows here and not as a puzzling failure later on.
    QVERIFY(form_->isActiveWindow());
}

void TMainFormTest::cleanup()
{
    // The find window holds a reference to the form, and the form works on a file in the
    // directory, so the three are taken down in this order.
    findWindow_.reset();
    form_.reset();
    directory_.reset();
}

void TMainFormTest::windowIsFixedCentredAndTitled()
{
    TMainForm& form = *form_;
    QCOMPARE(form.windowTitle(), QString("Databáza kníh"));
    // The pixel sizes are those of the Linux runs' fonts; Windows (and Wine's
    // offscreen fonts) measure texts otherwise, and the window grows to fit.
#ifndef _WIN32
    QCOMPARE(form.centralWidget()->size(), QSize(569, 303));
#endif
    // QRect::bottom() is the last row inside the rectangle, so + 1 means that the content starts
    // right below the menu bar. A bar at y 0 with a height of 22 has bottom 21, and the content
    // must then begin at 22.
    QCOMPARE(form.centralWidget()->geometry().top(), form.menuBar()->geometry().bottom() + 1);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window; the next
    // check makes sure it really has that size.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.size(), form.minimumSize());

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));

    // availableGeometry() leaves out panels and taskbars, so the centre meant is that of the
    // usable part of the screen.
    const QRect desktop = form.screen()->availableGeometry();
    // The frame is measured with its title bar and borders. Halving whole pixels may shift a
    // centre slightly, so the horizontal and vertical offsets together may come to 2: (1, -1)
    // passes, (2, 1) adds up to 3 and fails.
    const QPoint offCentre = form.frameGeometry().center() - desktop.center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QString("off centre by %1, %2").arg(offCentre.x()).arg(offCentre.y())));

    // QFontInfo tells the size of the font really in use, whereas QFont would only repeat the size
    // that was asked for.
    QCOMPARE(QFontInfo(Named<QLabel>(form, "Label1")->font()).pixelSize(), 11);
    QCOMPARE(QFontInfo(Named<BookListView>(form, "ListViewZoznam")->font()).pixelSize(), 11);
    QVERIFY(!form.windowIcon().isNull());

#ifndef _WIN32
    QCOMPARE(Named<QFrame>(form, "Bevel")->geometry(), QRect(2, 0, 564, 2));
#endif
    QCOMPARE(Named<QFrame>(form, "Bevel")->frameShape(), QFrame::HLine);
    QCOMPARE(Named<QFrame>(form, "Bevel")->frameShadow(), QFrame::Sunken);
#ifndef _WIN32
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->geometry(), QRect(4, 8, 561, 291));
#endif
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->count(), 2);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->tabText(0), QString("Zoznam kníh"));
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->tabText(1), QString("Nová kniha"));
    // Ties the tab positions to the pages themselves. CheckState() depends on this order, as it
    // knows the pages only by the indexes 0 and 1.
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->widget(0),
             Named<TabSheet>(form, "TabSheetZoznam"));
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->widget(1),
             Named<TabSheet>(form, "TabSheetNova"));

    // Every control lies inside its page.
    for (QWidget* page : {static_cast<QWidget*>(Named<TabSheet>(form, "TabSheetZoznam")),
                          static_cast<QWidget*>(Named<TabSheet>(form, "TabSheetNova"))}) {
        // Direct children only, because their geometry is in the page's own coordinates and can be
        // compared with page->rect(). A deeper widget's geometry is relative to its own parent.
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(page->rect().contains(control->geometry()),
                     qPrintable(control->objectName() + " sticks out of its page"));
    }
}

// Captions are sized to their text in whatever sans-serif face is installed;
// none may reach into the field it names or be cut short.
void TMainFormTest::captionsDoNotRunIntoTheirFields()
{
    TMainForm& form = *form_;
    // Each pair is a caption and the field to its right. The fields are held as QWidget pointers
    // so that labels, line edits and combo boxes fit in one table; a new captioned field has to be
    // added here to be checked.
    const std::pair<QLabel*, QWidget*> sideBySide[] = {
        {Named<QLabel>(form, "Label9"), Named<QLabel>(form, "StaticTextStrany")},
        {Named<QLabel>(form, "Label10"), Named<QLabel>(form, "StaticTextCena")},
        {Named<QLabel>(form, "Label11"), Named<QLabel>(form, "StaticTextOblast")},
        {Named<QLabel>(form, "Label12"), Named<QLabel>(form, "StaticTextPodoblast")},
        {Named<QLabel>(form, "Label1"), Named<QLineEdit>(form, "EditAutor")},
        {Named<QLabel>(form, "Label2"), Named<QLineEdit>(form, "EditNazov")},
        {Named<QLabel>(form, "Label3"), Named<QLineEdit>(form, "EditVydavatel")},
        {Named<QLabel>(form, "Label4"), Named<QLineEdit>(form, "EditRok")},
        {Named<QLabel>(form, "Label5"), Named<QLineEdit>(form, "EditStrany")},
        {Named<QLabel>(form, "Label15"), Named<QLineEdit>(form, "EditCena")},
        {Named<QLabel>(form, "Label16"), Named<QComboBox>(form, "ComboBoxOblast")},
        {Named<QLabel>(form, "Label17"), Named<QComboBox>(form, "ComboBoxPodoblast")},
    };
    for (const auto& [caption, field] : sideBySide) {
        // right() is the last column inside the caption, so the strict comparison allows the two
        // to touch but not to overlap. A caption at x 10 with a width of 50 has right 59: a field
        // starting at 60 passes, one starting at 59 fails.
        QVERIFY2(caption->geometry().right() < field->geometry().left(),
                 qPrintable(caption->objectName() + " runs into " + field->objectName()));
        // sizeHint() is the width the whole text needs in the font in use. A narrower label would
        // avoid the field only by cutting its text off.
        QVERIFY2(caption->width() >= caption->sizeHint().width(),
                 qPrintable(caption->objectName() + " is cut short"));
        // On the field's line.
        QVERIFY(qAbs(caption->geometry().center().y() - field->geometry().center().y()) <= 2);
    }
    // Here the caption stands over its field, so the vertical edges are compared and the two must
    // begin at the same x.
    const std::pair<QLabel*, QWidget*> above[] = {
        {Named<QLabel>(form, "Label13"), Named<QLabel>(form, "StaticTextKluce")},
        {Named<QLabel>(form, "Label14"), Named<QLabel>(form, "StaticTextAnotacia")},
        {Named<QLabel>(form, "Label7"), Named<MemoEdit>(form, "MemoKluce")},
        {Named<QLabel>(form, "Label8"), Named<MemoEdit>(form, "MemoAnotacia")},
    };
    for (const auto& [caption, field] : above) {
        QVERIFY2(caption->geometry().bottom() < field->geometry().top(),
                 qPrintable(caption->objectName() + " runs into " + field->objectName()));
        QCOMPARE(caption->x(), field->x());
    }
    // The fields of the left column line up.
    for (QWidget* field : std::initializer_list<QWidget*>{
             Named<QLineEdit>(form, "EditNazov"), Named<QLineEdit>(form, "EditVydavatel"),
             Named<QLineEdit>(form, "EditRok"), Named<QLineEdit>(form, "EditStrany"),
             Named<QLineEdit>(form, "EditCena"), Named<QComboBox>(form, "ComboBoxOblast"),
             Named<QComboBox>(form, "ComboBoxPodoblast")})
        QCOMPARE(field->x(), Named<QLineEdit>(form, "EditAutor")->x());
    // The left column has to end before the column with the memos begins; EditAutor is measured
    // for the left one.
    QVERIFY(Named<QLineEdit>(form, "EditAutor")->geometry().right() <
            Named<MemoEdit>(form, "MemoKluce")->x());
}

void TMainFormTest::menuHoldsItsItemsAndShortcuts()
{
    TMainForm& form = *form_;
    const QList<QAction*> bar = form.menuBar()->actions();
    // "Výpožičky" (ui.Lending holds its items) comes between.
    QCOMPARE(bar.size(), 3);
    // A menu stands in the bar as its menuAction(), so comparing that pointer checks both the
    // position and which menu it is.
    QCOMPARE(bar.at(0), Named<QMenu>(form, "Databaza")->menuAction());
    QCOMPARE(Named<QMenu>(form, "Databaza")->title(), QString("Databáza"));
    QCOMPARE(bar.at(1), Named<QMenu>(form, "Vypozicky")->menuAction());
    QCOMPARE(bar.at(2), Named<QAction>(form, "Oprograme"));
    QCOMPARE(Named<QAction>(form, "Oprograme")->text(), QString("O programe"));
    // With no menu of its own, the entry acts at once when clicked. aboutBoxLeavesStateAsItWas()
    // depends on that, as it clicks the entry just once.
    QVERIFY(Named<QAction>(form, "Oprograme")->menu() == nullptr);

    const QList<QAction*> items = Named<QMenu>(form, "Databaza")->actions();
    // The whole lists are compared, separator included, so an extra, missing or moved item fails
    // here even if each item is right in itself.
    QCOMPARE(items, (QList<QAction*>{
                        Named<QAction>(form, "NovaKniha"), Named<QAction>(form, "ZmazZaznam"),
                        Named<QAction>(form, "OpravKnihu"), Named<QAction>(form, "ZmazaneKnihy"),
                        Named<QAction>(form, "Vyhladaj"), Named<QAction>(form, "Importovat"),
                        Named<QAction>(form, "Exportovat"), Named<QAction>(form, "Zalohovat"),
                        Named<QAction>(form, "N2"), Named<QAction>(form, "Koniec")}));
    QCOMPARE(Named<QAction>(form, "NovaKniha")->text(), QString("Nová kniha"));
    QCOMPARE(Named<QAction>(form, "ZmazZaznam")->text(), QString("Zmaž záznam"));
    QCOMPARE(Named<QAction>(form, "OpravKnihu")->text(), QString("Opraviť knihu..."));
    QCOMPARE(Named<QAction>(form, "ZmazaneKnihy")->text(), QString("Zmazané knihy..."));
    QCOMPARE(Named<QAction>(form, "Vyhladaj")->text(), QString("Vyhľadať..."));
    QCOMPARE(Named<QAction>(form, "Importovat")->text(), QString("Importovať..."));
    QCOMPARE(Named<QAction>(form, "Exportovat")->text(), QString("Exportovať..."));
    QCOMPARE(Named<QAction>(form, "Zalohovat")->text(), QString("Zálohovať..."));
    QVERIFY(Named<QAction>(form, "N2")->isSeparator());
    QCOMPARE(Named<QAction>(form, "Koniec")->text(), QString("Koniec"));

    // The other tests press these same keys, so a changed shortcut has to be changed there too.
    QCOMPARE(Named<QAction>(form, "NovaKniha")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(Named<QAction>(form, "Vyhladaj")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(Named<QAction>(form, "Koniec")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    QVERIFY(Named<QAction>(form, "ZmazZaznam")->shortcut().isEmpty());
    QCOMPARE(Named<QAction>(form, "OpravKnihu")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(Named<QAction>(form, "ZmazaneKnihy")->shortcut().isEmpty());
    for (QAction* item : {Named<QAction>(form, "NovaKniha"), Named<QAction>(form, "OpravKnihu"),
                          Named<QAction>(form, "Vyhladaj"), Named<QAction>(form, "Koniec")})
        QCOMPARE(item->shortcutContext(), Qt::ApplicationShortcut);
}

// One long run through the states in which each step starts from what the last one left, selection
// included. Moving or dropping a step changes what the later ones test.
void TMainFormTest::statesFollowCommandsAndShortcuts()
{
    TMainForm& form = *form_;
    FindWindow& find = *findWindow_;
    CHECK_STATE(form, State::Browsing, find);

    // "Zmaž záznam" answered "Nie" changes nothing.
    const QByteArray bytes = directory_->Bytes();
    // Queues the reply that the next message box gets, so no box waits for a person.
    // HasNextAnswer() being false afterwards proves that the question was asked and took the
    // answer.
    MessageBox::SetNextAnswer(QMessageBox::No);
    Named<QAction>(form, "ZmazZaznam")->trigger();
    QVERIFY(!MessageBox::HasNextAnswer());
    CHECK_STATE(form, State::Browsing, find);
    QCOMPARE(directory_->Bytes(), bytes);

    // The commands on a book go with the selection, and come back with it.
    QTest::mouseClick(Named<BookListView>(form, "ListViewZoznam")->viewport(), Qt::LeftButton,
                      Qt::ControlModifier, RowPoint(form, SelectedRows(form).value(0)));
    // Ctrl+click takes a selected row out of the selection. This counts on one row being selected
    // when the window opens: with none, value(0) would give 0, the click would select row 0 and
    // this check would fail.
    QVERIFY(SelectedRows(form).isEmpty());
    // Still Browsing, but CheckState() now finds no selected row and so expects the two commands
    // on a book to be disabled.
    CHECK_STATE(form, State::Browsing, find);
    // The shortcut belongs to a disabled command now, so the page must not change.
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_E, Qt::ControlModifier);
    CHECK_STATE(form, State::Browsing, find);
    QTest::mouseClick(Named<BookListView>(form, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
                      RowPoint(form, 2));
    // Row 2 must be the only selected one. That enables the commands on a book again, and the next
    // Ctrl+E needs it.
    QCOMPARE(SelectedRows(form), QList<int>{2});
    CHECK_STATE(form, State::Browsing, find);

    // "Opraviť knihu..." opens the same page as "Nová kniha", with the same rule.
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_E, Qt::ControlModifier);
    CHECK_STATE(form, State::Adding, find);
    // Escape pressed in a field leaves the page; further down, the button ButtonZrusit is shown to
    // do the same.
    QTest::keyClick(Named<QLineEdit>(form, "EditAutor"), Qt::Key_Escape);
    CHECK_STATE(form, State::Browsing, find);

    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_N, Qt::ControlModifier);
    CHECK_STATE(form, State::Adding, find);
    // The focus may arrive only once events have been processed, so this waits for it. The keys
    // that follow are sent to this field.
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));

    // While adding, neither command works, by shortcut or from the menu.
    QTest::keyClick(Named<QLineEdit>(form, "EditAutor"), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(Named<QLineEdit>(form, "EditAutor"), Qt::Key_N, Qt::ControlModifier);
    // trigger() does nothing on a disabled action, so these two lines cover the menu as the key
    // presses above cover the shortcuts.
    Named<QAction>(form, "Vyhladaj")->trigger();
    Named<QAction>(form, "NovaKniha")->trigger();
    CHECK_STATE(form, State::Adding, find);

    QTest::mouseClick(Named<QPushButton>(form, "ButtonZrusit"), Qt::LeftButton);
    CHECK_STATE(form, State::Browsing, find);

    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_F, Qt::ControlModifier);
    CHECK_STATE(form, State::Finding, find);
    // Opening a window takes a while to make it active, and the shortcuts pressed next are meant
    // to come from an active find window.
    QVERIFY(QTest::qWaitForWindowActive(&find));

    // Keys pressed in the find window go to the main menu: with both items
    // disabled they are swallowed, and the list page stays in view.
    QTest::keyClick(find.text, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(find.text, Qt::Key_F, Qt::ControlModifier);
    CHECK_STATE(form, State::Finding, find);
    // An empty field shows that neither key press left a character behind in the find window.
    QVERIFY(find.text->text().isEmpty());

    // The list page's own actions still work while finding.
    QTest::mouseClick(
        Named<BookListView>(form, "ListViewZoznam")->header()->viewport(), Qt::LeftButton, {},
        QPoint(Named<BookListView>(form, "ListViewZoznam")->header()->sectionViewportPosition(1) +
                   10,
               5));
    // The click landed 10 pixels inside header section 1, the column that sorts by Nazov, so the
    // list did react while the find window was open.
    QCOMPARE(form.Books().SortedBy(), knihy::index::SortColumn::Nazov);
    CHECK_STATE(form, State::Finding, find);

    // close() runs FindWindow::closeEvent(), which calls FindDialogClosed(); the form has to be
    // back in Browsing by the time the call returns.
    find.close();
    CHECK_STATE(form, State::Browsing, find);
    // The form has to be the active window again before its shortcut is pressed.
    QVERIFY(ShowActive(form));
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_N, Qt::ControlModifier);
    CHECK_STATE(form, State::Adding, find);
}

void TMainFormTest::onlyTheShownPageCanBeReached_data()
{
    // Six ways in two states make twelve rows, each with a fresh window from init(). Finding has
    // no rows here.
    QTest::addColumn<State>("state");
    QTest::addColumn<PageWay>("way");
    const std::pair<const char*, PageWay> ways[] = {
        {"arrow keys on the tabs", PageWay::ArrowKeysOnTabs},
        {"Ctrl+Tab", PageWay::CtrlTab},
        {"Ctrl+Page Down and Up", PageWay::CtrlPageKeys},
        {"mouse wheel on the tabs", PageWay::WheelOnTabs},
        {"accessibility actions on the tabs", PageWay::AccessiblePress},
        {"tab bar moved from outside", PageWay::TabBarMovedFromOutside},
    };
    for (const auto& [name, way] : ways) {
        // addRow() formats the name as printf does, giving for example "browsing, Ctrl+Tab", so a
        // failure names both the state and the way.
        QTest::addRow("browsing, %s", name) << State::Browsing << way;
        QTest::addRow("adding, %s", name) << State::Adding << way;
    }
}

void TMainFormTest::onlyTheShownPageCanBeReached()
{
    QFETCH(State, state);
    QFETCH(PageWay, way);
    TMainForm& form = *form_;
    FindWindow& find = *findWindow_;
    // init() leaves the form in Browsing, so only Adding needs a step. Waiting for the focus makes
    // sure that the change of page is over before anything is tried.
    if (state == State::Adding) {
        Named<QAction>(form, "NovaKniha")->trigger();
        QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));
    }
    const QByteArray bytes = directory_->Bytes();
    // The page that must stay out of view: the list while adding, the book form while browsing.
    // inPage below is the matching control on the page that shows.
    QWidget* hidden = state == State::Adding
                          ? static_cast<QWidget*>(Named<TabSheet>(form, "TabSheetZoznam"))
                          : static_cast<QWidget*>(Named<TabSheet>(form, "TabSheetNova"));
    QTabBar* tabs = Named<PageControlWidget>(form, "PageControl")->tabBar();
    QWidget* inPage = state == State::Adding
                          ? static_cast<QWidget*>(Named<QLineEdit>(form, "EditAutor"))
                          : static_cast<QWidget*>(Named<BookListView>(form, "ListViewZoznam"));

    // Each attempt alone, so that one cannot undo what another did.
    const auto attempt = [&](auto&& action) {
        // The action runs first, then waiting events are handled, so that a page change made
        // through the event queue would be seen too. A failed check leaves only CheckState() or
        // this lambda, so the test looks for failures again after the switch.
        action();
        QCoreApplication::processEvents();
        CheckState(form, state, find);
        QVERIFY(!hidden->isVisible());
    };
    switch (way) {
    case PageWay::ArrowKeysOnTabs:
        for (Qt::Key key :
             {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End}) {
            attempt([&] {
                // The focus is set anew for each key, since the key before may have moved it.
                tabs->setFocus(Qt::TabFocusReason);
                QTest::keyClick(tabs, key);
            });
        }
        break;
    case PageWay::CtrlTab:
        // Both directions are needed: the hidden page lies forward of page 0 but back from page 1.
        for (bool back : {false, true}) {
            attempt([&] {
                inPage->setFocus(Qt::TabFocusReason);
                // Qt reports Shift+Tab as Key_Backtab, with the Shift modifier still set, so going
                // back needs a key of its own.
                if (back)
                    QTest::keyClick(inPage, Qt::Key_Backtab,
                                    Qt::ControlModifier | Qt::ShiftModifier);
                else
                    QTest::keyClick(inPage, Qt::Key_Tab, Qt::ControlModifier);
            });
        }
        break;
    case PageWay::CtrlPageKeys:
        for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            attempt([&] {
                inPage->setFocus(Qt::TabFocusReason);
                QTest::keyClick(inPage, key, Qt::ControlModifier);
            });
        }
        break;
    case PageWay::WheelOnTabs:
        // One wheel notch is 120 units, as Qt counts in eighths of a degree and a notch is 15
        // degrees. Both signs are tried because the hidden page may lie on either side.
        for (int delta : {-120, 120}) {
            attempt([&] {
                // The position is given twice, local and global, and both must name the same spot.
                // The empty QPoint means no pixel delta; the notch goes in as the angle delta.
                QWheelEvent wheel(QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), QPoint(),
                                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QApplication::sendEvent(tabs, &wheel);
            });
        }
        break;
    case PageWay::AccessiblePress: {
        // A screen reader finds the one tab that shows, and no action on
        // any tab of the bar leads elsewhere.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs);
        QVERIFY(bar != nullptr);
        // The hidden tab must be missing altogether, not just disabled. That makes child(0) the
        // tab of the page in view, which the next checks rely on.
        QCOMPARE(bar->childCount(), 1);
        QCOMPARE(bar->child(0)->text(QAccessible::Name),
                 state == State::Adding ? QString("Nová kniha") : QString("Zoznam kníh"));
        QVERIFY(bar->child(0)->state().selected);
        for (int index = 0; index < bar->childCount(); ++index) {
            QAccessibleActionInterface* actions = bar->child(index)->actionInterface();
            // An accessible object need not offer actions, and the pointer is then null.
            if (actions == nullptr)
                continue;
            // Takes whatever names Qt offers for the tab, so the test holds no list of actions
            // that could grow stale.
            for (const QString& action : actions->actionNames())
                attempt([&] { actions->doAction(action); });
        }
        break;
    }
    case PageWay::TabBarMovedFromOutside:
        // Moves the tab bar itself and not the PageControl around it. While browsing,
        // indexOf(hidden) is 1, while adding it is 0; either way CheckState() must find the old
        // page in view once the events are handled.
        attempt([&] {
            tabs->setCurrentIndex(Named<PageControlWidget>(form, "PageControl")->indexOf(hidden));
        });
        break;
    }
    // The failures inside attempt() ended only the lambda or CheckState(), so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;

    CHECK_STATE(form, state, find);
    QVERIFY(!hidden->isVisible());
    // Nothing reached the file either way.
    if (state == State::Browsing) {
        // Return on the list while browsing must not write either. The bytes were taken after the
        // state was set up, so only the attempts and this key could have changed them.
        QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_Return);
        QCOMPARE(directory_->Bytes(), bytes);
    }
}

void TMainFormTest::aboutBoxLeavesStateAsItWas()
{
    TMainForm& form = *form_;
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));
    // Unsaved input, typed so that the end of the test can tell whether the box disturbed the page
    // behind it.
    Type(Named<QLineEdit>(form, "EditAutor"), QStringLiteral("Hronský"));

    // Kept so that the number of boxes can be judged by its growth, whatever it was before.
    const int boxes = MessageBox::Count();
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    QMenuBar* bar = form.menuBar();
    // Clicks the middle of the entry in the menu bar, so the path through the bar is tested and
    // not just the action.
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(Named<QAction>(form, "Oprograme")).center());

    QCOMPARE(MessageBox::Count(), boxes + 1);
    const auto shown = MessageBox::LastMessage();
    QVERIFY(shown.has_value());
    QCOMPARE(shown->kind, MessageBox::Kind::Information);
    QCOMPARE(shown->caption, QString("O programe..."));
    // Two line breaks or more, which means a text of at least three lines.
    QVERIFY(shown->text.count('\n') >= 2);
    // How deleting, correcting and restoring work, and that the file keeps everything.
    for (const char* told :
         {"Zmaž záznam", "Opraviť knihu...", "Zmazané knihy...", "Obnoviť", "nikdy nič nevymaže"})
        QVERIFY2(shown->text.contains(QString::fromUtf8(told)), told);
    // The data file's full path, for a user started from the desktop menu.
    QVERIFY2(shown->text.endsWith(QDir::toNativeSeparators(directory_->DataFile())),
             qPrintable(shown->text));
    CHECK_STATE(form, State::Adding, *findWindow_);
    QCOMPARE(Named<QLineEdit>(form, "EditAutor")->text(), QString("Hronský"));
}

void TMainFormTest::programEnds_data()
{
    // The numbers are matched by the switch in programEnds(), where 3 falls to the default branch.
    // A new row needs a case of its own, or it would just repeat the close box.
    QTest::addColumn<int>("way");
    QTest::newRow("Alt+F4 in the main window") << 0;
    QTest::newRow("Alt+F4 in the find window") << 1;
    QTest::newRow("Koniec from the menu") << 2;
    QTest::newRow("the window's close box") << 3;
}

void TMainFormTest::programEnds()
{
    QFETCH(int, way);
    TMainForm& form = *form_;
    switch (way) {
    case 0:
        QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_F4, Qt::AltModifier);
        break;
    case 1:
        // The find window has to be opened and active first. The row then shows that Alt+F4
        // pressed there ends the whole program and doesn't merely close that window.
        QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_F,
                        Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowActive(findWindow_.get()));
        QTest::keyClick(findWindow_->text, Qt::Key_F4, Qt::AltModifier);
        break;
    case 2:
        // popup() returns at once, unlike exec(), so the test can go on and click. The wait that
        // follows makes sure the menu is on screen before the place of its item is asked for.
        Named<QMenu>(form, "Databaza")->popup(form.mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(Named<QMenu>(form, "Databaza")));
        QTest::mouseClick(Named<QMenu>(form, "Databaza"), Qt::LeftButton, {},
                          Named<QMenu>(form, "Databaza")
                              ->actionGeometry(Named<QAction>(form, "Koniec"))
                              .center());
        break;
    default:
        form.close();
        break;
    }
    // Waits, because the window may be hidden only after further events have been handled.
    QTRY_VERIFY(!form.isVisible());
    // Nothing was asked and nothing was written.
    QCOMPARE(directory_->Files(), QStringList{QStringLiteral("Knihy.dtb")});
}

#ifdef KNIHY_INJECTED_FAULTS
void TMainFormTest::aCatalogueThatCannotBeWrittenIsShownForReadingOnly_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("why");
    // Each row pairs the error number that opening for writing is made to fail with and the reason
    // the user must then be told, so the two have to be kept in step.
    QTest::newRow("a file the user may only read")
        << EACCES << QString("súbor je len na čítanie alebo doň nemáte právo zapisovať");
    QTest::newRow("a CD") << EROFS << QString("na médiu, na ktoré sa nedá zapisovať");
}

void TMainFormTest::aCatalogueThatCannotBeWrittenIsShownForReadingOnly()
{
    QFETCH(int, error);
    QFETCH(QString, why);
    // A deleted book, for the window of the removed books.
    knihy::catalogue::Kniha deleted;
    // DeleteAt() takes the position and the book itself, so book 0 is read first. The deletion
    // must happen now, while the file can still be written.
    QVERIFY(form_->Books().ReadAt(deleted, 0));
    QVERIFY(form_->Books().DeleteAt(0, deleted).Ok());
    // The window from init() is closed so that a new one can meet the refusal as it opens.
    // findWindow_ stays empty from here on, so CHECK_STATE can't be used and the states are
    // checked one by one.
    findWindow_.reset();
    form_.reset();
    // Taken after the deletion, so the comparison at the end covers only what the read-only window
    // does.
    const QByteArray bytes = directory_->Bytes();
    // As root in CI, whom permission bits do not stop.
    knihy::test::InjectedFaults::RefuseWrites(directory_->DataFile().toStdString(), error);
    const int boxes = MessageBox::Count();
    // Recorded, not shown: nobody is at the screen to close it.
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    // The refusal is already in force at this point, which matters because the form settles on
    // read-only while it loads the file.
    form_ = OpenMainForm();
    TMainForm& form = *form_;
    // The message may come only after OpenMainForm() has returned, hence the wait. Exactly one box
    // is expected.
    QTRY_COMPARE(MessageBox::Count(), boxes + 1);
    const MessageBox::Message said = *MessageBox::LastMessage();
    QCOMPARE(said.kind, MessageBox::Kind::Information);
    QVERIFY2(said.text.startsWith(QStringLiteral("Databázu „") + directory_->DataFile()) &&
                 said.text.contains("možno iba čítať") && said.text.contains(why),
             qPrintable(said.text));
    QCOMPARE(form.windowTitle(), QString("Databáza kníh (iba na čítanie)"));
    QCOMPARE(form.LoadStatus(), knihy::catalogue::OpenStatus::ReadOnly);

    // The books are listed, and a book can be chosen.
    QCOMPARE(Column(form, 0).size(), qsizetype(SampleBooks().size() - 1));
    auto* list = Named<BookListView>(form, "ListViewZoznam");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(!SelectedRows(form).isEmpty());
    // A book is selected at this point, so the commands on a book are disabled because of the file
    // and not for want of a selection.
    for (const char* name : {"NovaKniha", "ZmazZaznam", "OpravKnihu", "Importovat"})
        QVERIFY2(!Named<QAction>(form, name)->isEnabled(), name);
    // These commands stay enabled because the catalogue can still be searched, exported, backed up
    // and looked through without being written.
    for (const char* name : {"Vyhladaj", "Exportovat", "Zalohovat", "ZmazaneKnihy"})
        QVERIFY2(Named<QAction>(form, name)->isEnabled(), name);

    // Nor do the shortcut and the list's keys, which would ask first.
    MessageBox::SetNextAnswer(QMessageBox::No);
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Return);
    // The answer is still waiting, so none of the three keys brought up a question. The call that
    // follows uses it up, as it would otherwise answer some later box.
    QVERIFY(MessageBox::HasNextAnswer());
    (void)MessageBox::Question(nullptr, {}, {});
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Browsing);
    QVERIFY(Named<TabSheet>(form, "TabSheetZoznam")->isVisible());

    // The removed books are listed, and none is brought back.
    Named<QAction>(form, "ZmazaneKnihy")->trigger();
    QTRY_VERIFY(form.findChild<QDialog*>("FormZmazane") != nullptr);
    QDialog& removed = *form.findChild<QDialog*>("FormZmazane");
    // One row, the book deleted at the start of the test; the button for bringing it back must be
    // disabled although there is something to restore.
    QCOMPARE(Named<QTreeWidget>(removed, "ListZmazane")->topLevelItemCount(), 1);
    QVERIFY(!Named<QPushButton>(removed, "ButtonObnovit")->isEnabled());
    removed.close();

    knihy::test::InjectedFaults::Clear();
    // The same bytes as right after the deletion, and no second file beside the data file: the
    // whole visit wrote nothing.
    QCOMPARE(directory_->Bytes(), bytes);
    QCOMPARE(directory_->Files(), QStringList{QStringLiteral("Knihy.dtb")});
}
#endif

// The test class is defined in this source file and not in a header, so the code moc makes for its
// Q_OBJECT is included below, after the class is complete.
KNIHY_UI_TEST_MAIN(TMainFormTest)
#include "TMainFormTest.moc"
