// SPDX-License-Identifier: GPL-3.0-or-later
// The book list as assistive technology sees it: a table of the model's rows
// and five columns under their headers, cells whose texts are the list's and
// whose states follow the selection and the focused row, where the cells are
// on the screen, what the list tells of focus, selection and rebuilds, and
// that it makes an interface only for a cell someone asks about.
//
// Qt hands accessibility events to an update handler only while
// accessibility is active, which it never is on the offscreen platform; the
// tests of events run when this program runs on an AT-SPI bus (see
// CMakeLists.txt) and are skipped otherwise.

#include "accessibility/BookListAccessible.h"

#include "UiTestSupport.h"
#include "accessibility/BookListCellAccessible.h"
#include "lending/LendingActions.h"
#include "main/TMainForm.h"
#include "widgets/BookListView.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// Opens a real main window on a temporary catalogue and compares the list's accessible table with
// the view and model behind it. Each test goes through Open or OpenMany, which wait until the
// window has settled and then empty the event log, so that the log holds only what the test itself
// causes. Record is a plain function called by Qt, which is why the log and the watched list are
// shared variables that init clears. UserSteps feeds one set of steps to both the state test and
// the event test, and Do carries each step out.
const QStringList Captions = {"Autor", "Názov", "Vydavateľstvo", "Oblasť", "Rok vydania"};
constexpr int Columns = 5;

// The events the list sends, as text: "Focus 10" for the focus on child 10,
// "ModelReset" for a rebuild. An event sent before its change took place (a
// focus event for a cell not yet focused, say) is marked "too early".
QStringList recorded;
// Null until Open or OpenMany has built the window, and Record drops what it hears while it is
// null. Events sent during construction are therefore not logged.
const QObject* recordedList = nullptr;

// Runs while the event is being delivered and asks the cell for its state at that very moment.
// That is how an event sent ahead of its change is caught.
void Record(QAccessibleEvent* event)
{
    if (recordedList == nullptr || event->object() != recordedList)
        return;
    // Handled apart from the rest because the detail lies in the event's subclass, which this type
    // guarantees; the static_cast depends on that.
    if (event->type() == QAccessible::TableModelChanged) {
        const auto change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        recorded << (change->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset
                         ? QStringLiteral("ModelReset")
                         : QStringLiteral("TableModelChanged"));
        return;
    }
    QString text;
    bool changed = true;
    // A negative child means the event is about the list itself, so there is no cell whose state
    // could be checked.
    const QAccessibleInterface* cell = event->child() >= 0 ? event->accessibleInterface() : nullptr;
    switch (event->type()) {
    case QAccessible::Focus:
        text = QStringLiteral("Focus");
        // Focus on the list as a whole has no cell and counts as on time.
        changed = cell == nullptr || cell->state().focused;
        break;
    case QAccessible::SelectionAdd:
        text = QStringLiteral("SelectionAdd");
        // Unlike focus, a selection event must lead to a cell; one that does not is marked as
        // well.
        changed = cell != nullptr && cell->state().selected;
        break;
    case QAccessible::SelectionRemove:
        text = QStringLiteral("SelectionRemove");
        changed = cell != nullptr && !cell->state().selected;
        break;
    // No expected log contains this kind or the next one. They are recorded so that sending one
    // makes the comparison fail.
    case QAccessible::Selection:
        text = QStringLiteral("Selection");
        break;
    case QAccessible::SelectionWithin:
        text = QStringLiteral("SelectionWithin");
        break;
    // Other kinds of event are left out of the log and cannot upset a comparison.
    default:
        return;
    }
    if (event->child() >= 0)
        text += QLatin1Char(' ') + QString::number(event->child());
    if (!changed)
        text += QStringLiteral(" too early");
    recorded << text;
}

int Child(int row, int column)
{
    // The headers take children 0 to 4, as if they were a row above the first book. Row 1, column
    // 0 is therefore (1 + 1) * 5 + 0 = 10.
    return (row + 1) * Columns + column;
}

QString FocusOn(int row, int column)
{
    return QStringLiteral("Focus %1").arg(Child(row, column));
}

// One event for each cell of `row`.
QStringList RowEvents(const char* type, int row)
{
    // Columns run left to right, and the logs are compared in order, so the list must send its
    // cell events in that order too.
    QStringList events;
    for (int column = 0; column < Columns; ++column)
        events << QStringLiteral("%1 %2").arg(QLatin1String(type)).arg(Child(row, column));
    return events;
}

QAccessibleInterface* ListInterface(const TMainForm& form)
{
    return QAccessible::queryAccessibleInterface(Named<BookListView>(form, "ListViewZoznam"));
}

QAccessibleTableInterface* Table(const TMainForm& form)
{
    QAccessibleInterface* list = ListInterface(form);
    return list != nullptr ? list->tableInterface() : nullptr;
}

QRect OnScreen(const QWidget* widget, const QRect& rect)
{
    // Mapping to the screen only shifts a rectangle, so the corner is mapped and the size kept.
    return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

// Each value has a row in UserSteps and a case in Do. A new one needs both: the switch has no
// default, so a missing case would do nothing.
enum class Step
{
    None,
    KeyDown,
    ClickRow3,
    CtrlSpace,
    ClickBelowRows,
    FocusToTabs,
    FocusBackToList,
    MoveWithoutFocus,
    TableSelectsRow4,
    TableUnselectsRow0,
    TableRefuses,
    HeaderNazov,
    HeaderAutor,
};

} // namespace

// The test table carries Step in a QVariant, which needs this declaration, and it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class BookListAccessibleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listIsATableOfTheRows_data();
    void listIsATableOfTheRows();
    void cellsShowTheListsTexts();
    void cellsAreWhereTheViewShowsThem();
    void cellsOutOfViewAreOffscreen();
    // The same rows serve the next test too, so a step added to UserSteps is checked for its
    // states and for its events.
    void statesFollowTheUser_data() { UserSteps(); }
    void statesFollowTheUser();
    void eventsFollowTheUser_data() { UserSteps(); }
    void eventsFollowTheUser();
    void rebuildForgetsTheCells_data();
    void rebuildForgetsTheCells();
    void onlyTheCellsAskedForAreMade();
    void cellsHandedOutKeepAnswering();

private:
    // What the user, or a screen reader through the table, does to the list
    // of SampleBooks() just after the window opened, and what follows.
    static void UserSteps();
    bool Open(const std::vector<Book>& books);
    // A catalogue of `count` copies of one book.
    bool OpenMany(int count);
    void Do(Step step);

    // Declared before form_ so that it is destroyed after it: the window works on the files in
    // this directory.
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
    // The update handler belongs to the whole process, so the one found by init is kept here and
    // put back by cleanup.
    QAccessible::UpdateHandler previousHandler_ = nullptr;
};

// Waits up to 30 seconds, so that a bus slow to answer does not get the event tests skipped. A
// timeout fails this function, and QTest then runs none of the tests.
void BookListAccessibleTest::initTestCase()
{
    // Run on an AT-SPI bus, accessibility comes on once Qt found the bus.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30000);
}

// Record goes in before any window exists, but stays deaf until a list is named.
void BookListAccessibleTest::init()
{
    recorded.clear();
    recordedList = nullptr;
    previousHandler_ = QAccessible::installUpdateHandler(&Record);
}

// QTest calls this after a failed test too, when the pointers may still be null; resetting those
// does nothing. The handler goes back first, so closing the window is not recorded, and the window
// goes before the directory it uses.
void BookListAccessibleTest::cleanup()
{
    QAccessible::installUpdateHandler(previousHandler_);
    recordedList = nullptr;
    form_.reset();
    directory_.reset();
    // Every cell's interface goes with its list.
    QCOMPARE(BookListCellAccessible::Alive(), 0);
}

// Reports failure by its result, because a QVERIFY in a helper would leave only the helper.
// Callers wrap the call in QVERIFY to stop the test itself.
bool BookListAccessibleTest::Open(const std::vector<Book>& books)
{
    directory_ = std::make_unique<CatalogueDirectory>();
    if (!directory_->Write(books))
        return false;
    form_ = OpenMainForm();
    recordedList = Named<BookListView>(*form_, "ListViewZoznam");
    // The loans are read after the first paint and shown in the list when
    // they arrive: their events belong to no step.
    if (!QTest::qWaitFor([this] { return form_->Lending().LoansShown(); }))
        return false;
    // Events may still be queued when the loans are shown. They are handled before the log is
    // emptied, or they would turn up in the first step's events.
    QCoreApplication::processEvents();
    recorded.clear();
    // OpenMainForm only warns about an inactive window, but the focus checks cannot hold in one.
    return form_->isActiveWindow();
}

// Builds the large file from bytes instead of appending each book: one book is written through the
// store, then its part of the file is repeated.
bool BookListAccessibleTest::OpenMany(int count)
{
    directory_ = std::make_unique<CatalogueDirectory>();
    if (!directory_->Write({SampleBooks().front()}))
        return false;
    const QByteArray file = directory_->Bytes();
    // The first 5 bytes are kept once and what follows them is taken as the one record. For a
    // count of 3 the result is 5 + 3 * (size - 5) bytes long.
    QByteArray many = file.left(5);
    many.reserve(5 + count * (file.size() - 5));
    for (int i = 0; i < count; ++i)
        many += file.mid(5);
    directory_->WriteBytes(many);
    form_ = OpenMainForm();
    recordedList = Named<BookListView>(*form_, "ListViewZoznam");
    // The loans are read after the first paint and shown in the list when
    // they arrive: their events belong to no step.
    if (!QTest::qWaitFor([this] { return form_->Lending().LoansShown(); }))
        return false;
    QCoreApplication::processEvents();
    recorded.clear();
    // The row count shows that the program read the assembled file as that many books.
    return form_->isActiveWindow() &&
           Named<BookListView>(*form_, "ListViewZoznam")->model()->rowCount() == count;
}

void BookListAccessibleTest::listIsATableOfTheRows_data()
{
    QTest::addColumn<int>("books");
    // The test cuts the five samples down to this number. More than five would add blank books,
    // since resize() fills up with empty ones.
    QTest::newRow("five books") << 5;
    QTest::newRow("one book") << 1;
    QTest::newRow("no book") << 0;
}

void BookListAccessibleTest::listIsATableOfTheRows()
{
    QFETCH(int, books);
    std::vector<Book> catalogue = SampleBooks();
    catalogue.resize(static_cast<std::size_t>(books));
    QVERIFY(Open(catalogue));
    TMainForm& form = *form_;
    BookListView* view = Named<BookListView>(form, "ListViewZoznam");

    QAccessibleInterface* list = ListInterface(form);
    QVERIFY(list != nullptr);
    // Asking again must give the same interface, not a second one for the same view.
    QCOMPARE(QAccessible::queryAccessibleInterface(view), list);
    QCOMPARE(list->object(), view);
    QCOMPARE(list->role(), QAccessible::Table);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Zoznam kníh"));
    QVERIFY(!list->text(QAccessible::Description).isEmpty());
    QVERIFY(list->parent() != nullptr);
    QCOMPARE(list->parent()->object(), view->parentWidget());
    QVERIFY(list->state().focusable);
    QCOMPARE(list->rect(), OnScreen(view, view->rect()));

    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), books);
    QCOMPARE(table->columnCount(), Columns);
    // The header row counts as well: five books give (5 + 1) * 5 = 30 children, and an empty list
    // still has 5.
    QCOMPARE(list->childCount(), (books + 1) * Columns);
    QCOMPARE(table->caption(), nullptr);
    QCOMPARE(table->summary(), nullptr);
    // A window that has just opened selects its first row, if there is one.
    QCOMPARE(table->selectedRows(), books > 0 ? QList<int>{0} : QList<int>{});

    // The first five children are the column headers.
    for (int column = 0; column < Columns; ++column) {
        QAccessibleInterface* header = list->child(column);
        QVERIFY(header != nullptr);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), Captions.at(column));
        QCOMPARE(table->columnDescription(column), Captions.at(column));
        // It says what the arrow and the tooltip show: the column the rows
        // are sorted by, and the shortcut that sorts by it.
        const QString description = header->text(QAccessible::Description);
        // The list opens sorted by author, so only the first header may speak of an order.
        QCOMPARE(description.startsWith(QStringLiteral("Zoradené vzostupne. ")), column == 0);
        QVERIFY2(description.endsWith(QStringLiteral("(Ctrl+%1)").arg(column + 1)),
                 qPrintable(description));
        QCOMPARE(header->parent(), list);
        QCOMPARE(list->indexOfChild(header), column);
        QCOMPARE(header->tableCellInterface(), nullptr);
        QVERIFY(!header->state().focusable);
        QVERIFY(!header->state().invisible);
    }

    // Nothing past the edges.
    QCOMPARE(list->child(-1), nullptr);
    // Valid children end at childCount() - 1, so this is the first index past them.
    QCOMPARE(list->child(list->childCount()), nullptr);
    // Table rows count books only. Row 0 is already past the end in an empty list, and row -1 does
    // not lead to the headers.
    QCOMPARE(table->cellAt(books, 0), nullptr);
    QCOMPARE(table->cellAt(-1, 0), nullptr);
    QCOMPARE(table->cellAt(0, Columns), nullptr);
    QCOMPARE(table->cellAt(0, -1), nullptr);
    QCOMPARE(table->columnDescription(Columns), QString());
    QCOMPARE(table->rowDescription(0), QString());
    QCOMPARE(list->indexOfChild(list), -1);
    // The header widget itself is no child of the table; its sections stand in its place as
    // children 0 to 4.
    QCOMPARE(list->indexOfChild(QAccessible::queryAccessibleInterface(view->header())), -1);
}

void BookListAccessibleTest::cellsShowTheListsTexts()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    const QAbstractItemModel* rows = Named<BookListView>(form, "ListViewZoznam")->model();
    QAccessibleInterface* list = ListInterface(form);
    QAccessibleTableInterface* table = list->tableInterface();

    QStringList authors;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < Columns; ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            QVERIFY(cell != nullptr);
            QVERIFY(cell->isValid());
            QCOMPARE(cell->role(), QAccessible::Cell);
            // The model is the reference here, so this holds for any sort order.
            QCOMPARE(cell->text(QAccessible::Name), rows->index(row, column).data().toString());
            QCOMPARE(cell->parent(), list);
            QCOMPARE(cell->childCount(), 0);
            // A cell has no QObject behind it, so window() must lead to the form by another way.
            QCOMPARE(cell->object(), nullptr);
            QCOMPARE(cell->window(), form.windowHandle());

            // The same interface however it is reached.
            QCOMPARE(list->indexOfChild(cell), Child(row, column));
            QCOMPARE(list->child(Child(row, column)), cell);
            QCOMPARE(table->cellAt(row, column), cell);

            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            QVERIFY(place != nullptr);
            QCOMPARE(place->rowIndex(), row);
            QCOMPARE(place->columnIndex(), column);
            QCOMPARE(place->rowExtent(), 1);
            QCOMPARE(place->columnExtent(), 1);
            QCOMPARE(place->table(), list);
            // The header cell is the very interface the list gives as its child, not a copy made
            // for the cell.
            QCOMPARE(place->columnHeaderCells(), QList<QAccessibleInterface*>{list->child(column)});
            QVERIFY(place->rowHeaderCells().isEmpty());
        }
        authors << table->cellAt(row, 0)->text(QAccessible::Name);
    }
    QCOMPARE(authors, ByAutor);
    // Row 0 is Andersen, first by author. Fixed texts are compared here because the loop above
    // would miss a mistake the model and the cells share.
    QCOMPARE(table->cellAt(0, 3)->text(QAccessible::Name), QStringLiteral("Dobrodružná"));
    QCOMPARE(table->cellAt(0, 4)->text(QAccessible::Name), QStringLiteral("1835"));
}

void BookListAccessibleTest::cellsAreWhereTheViewShowsThem()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    BookListView* view = Named<BookListView>(form, "ListViewZoznam");
    QHeaderView* header = view->header();
    QAccessibleInterface* list = ListInterface(form);
    QAccessibleTableInterface* table = list->tableInterface();

    for (int column = 0; column < Columns; ++column) {
        QAccessibleInterface* caption = list->child(column);
        // A section's position is relative to the header's viewport, so the same widget must do
        // the mapping to the screen.
        const QRect place(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                          header->viewport()->height());
        QCOMPARE(caption->rect(), OnScreen(header->viewport(), place));
        QCOMPARE(list->childAt(caption->rect().center().x(), caption->rect().center().y()),
                 caption);
        for (int row = 0; row < 5; ++row) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            const QRect shown = view->visualRect(view->model()->index(row, column));
            QCOMPARE(cell->rect(), OnScreen(view->viewport(), shown));
            // Looking up a point must undo rect(): the middle of a cell has to lead back to that
            // cell.
            const QPoint middle = cell->rect().center();
            QCOMPARE(list->childAt(middle.x(), middle.y()), cell);
            // A cell has no children, so even a point inside it finds nothing.
            QCOMPARE(cell->childAt(middle.x(), middle.y()), nullptr);
            QVERIFY(!cell->state().invisible);
            QVERIFY(!cell->state().offscreen);
        }
    }

    // Below the last row, and outside the list, there is no cell.
    const QPoint below = view->viewport()->mapToGlobal(QPoint(20, view->viewport()->height() - 2));
    // Makes sure the point really lies under the last row; were the rows to fill the view, the
    // next check would prove nothing.
    QVERIFY(!view->indexAt(view->viewport()->mapFromGlobal(below)).isValid());
    QCOMPARE(list->childAt(below.x(), below.y()), nullptr);
    const QPoint outside = view->mapToGlobal(QPoint(20, view->height() + 10));
    QCOMPARE(list->childAt(outside.x(), outside.y()), nullptr);
}

void BookListAccessibleTest::cellsOutOfViewAreOffscreen()
{
    constexpr int Books = 3000;
    QVERIFY(OpenMany(Books));
    BookListView* view = Named<BookListView>(*form_, "ListViewZoznam");
    QAccessibleTableInterface* table = Table(*form_);
    // Three rows further on, to keep clear of a row that is partly shown at the bottom edge.
    const int below = view->VisibleRows() + 3;

    // "shown", "hidden", or "mixed" for a cell only half hidden.
    const auto sight = [&](int row) {
        const QAccessible::State state = table->cellAt(row, 0)->state();
        // The two flags must agree. "mixed" equals neither expected word, so a cell with just one
        // of them set fails the comparison.
        if (state.invisible != state.offscreen)
            return QStringLiteral("mixed");
        return state.offscreen ? QStringLiteral("hidden") : QStringLiteral("shown");
    };
    QCOMPARE(sight(0), "shown");
    QCOMPARE(sight(below), "hidden");
    QCOMPARE(sight(Books - 1), "hidden");
    // Off screen, a cell is still somewhere: below the list.
    QVERIFY(table->cellAt(below, 0)->rect().top() > OnScreen(view, view->rect()).bottom());

    // End scrolls to the last row, so the first and last rows trade places. The states are fetched
    // anew and must follow without a rebuild.
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(sight(0), "hidden");
    QCOMPARE(sight(Books - 1), "shown");
    QVERIFY(table->cellAt(Books - 1, 0)->state().focused);

    // The last row is still scrolled into sight; hiding the view itself must be enough to hide its
    // cells.
    view->hide();
    QCOMPARE(sight(Books - 1), "hidden");
}

void BookListAccessibleTest::UserSteps()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QPoint>("focused"); // (column, row), or (-1, -1) when no cell has the focus
    QTest::addColumn<QStringList>("events");

    QTest::newRow("window opened") << Step::None << QList<int>{0} << QPoint(0, 0) << QStringList();
    // Row 0 is children 5 to 9 and row 1 is 10 to 14. The log reads SelectionRemove 5 to 9,
    // SelectionAdd 10 to 14, then Focus 10.
    QTest::newRow("Down") << Step::KeyDown << QList<int>{1} << QPoint(0, 1)
                          << (RowEvents("SelectionRemove", 0) + RowEvents("SelectionAdd", 1) +
                              QStringList{FocusOn(1, 0)});
    // With the mouse the focus comes before the selection, the reverse of the Down key. RowPoint
    // lies in column 1, so the focus goes to child (3 + 1) * 5 + 1 = 21.
    QTest::newRow("click on a row")
        << Step::ClickRow3 << QList<int>{3} << QPoint(1, 3)
        << (QStringList{FocusOn(3, 1)} + RowEvents("SelectionRemove", 0) +
            RowEvents("SelectionAdd", 3));
    // The selected row is toggled off while the focus stays on its cell, so there is no focus
    // event.
    QTest::newRow("Ctrl+Space") << Step::CtrlSpace << QList<int>{} << QPoint(0, 0)
                                << RowEvents("SelectionRemove", 0);
    QTest::newRow("click below the rows")
        << Step::ClickBelowRows << QList<int>{} << QPoint(0, 0) << RowEvents("SelectionRemove", 0);
    // The row stays selected when the focus leaves, and the list sends no event of its own.
    QTest::newRow("focus leaves the list")
        << Step::FocusToTabs << QList<int>{0} << QPoint(-1, -1) << QStringList();
    // Qt tells of the list itself first.
    QTest::newRow("focus comes back to the list")
        << Step::FocusBackToList << QList<int>{0} << QPoint(0, 0)
        << QStringList{"Focus", FocusOn(0, 0)};
    // The current row moves too, but without the focus in the list no cell may claim it: selection
    // events only.
    QTest::newRow("a row is selected while the list has no focus")
        << Step::MoveWithoutFocus << QList<int>{2} << QPoint(-1, -1)
        << (RowEvents("SelectionRemove", 0) + RowEvents("SelectionAdd", 2));
    // Selecting through the table leaves the focused cell where it was, unlike a click, so no
    // Focus event is expected.
    QTest::newRow("screen reader selects a row")
        << Step::TableSelectsRow4 << QList<int>{4} << QPoint(0, 0)
        << (RowEvents("SelectionRemove", 0) + RowEvents("SelectionAdd", 4));
    QTest::newRow("screen reader unselects the row")
        << Step::TableUnselectsRow0 << QList<int>{} << QPoint(0, 0)
        << RowEvents("SelectionRemove", 0);
    QTest::newRow("screen reader asks the impossible")
        << Step::TableRefuses << QList<int>{0} << QPoint(0, 0) << QStringList();
    // The reset makes the old cells void, so no SelectionRemove is sent for them. Row 0 is then
    // selected and focused afresh.
    QTest::newRow("click on the header of another column")
        << Step::HeaderNazov << QList<int>{0} << QPoint(0, 0)
        << (QStringList{"ModelReset"} + RowEvents("SelectionAdd", 0) + QStringList{FocusOn(0, 0)});
    // The rows are already in this order, so nothing is rebuilt and nothing is told.
    QTest::newRow("click on the header of the column in order")
        << Step::HeaderAutor << QList<int>{0} << QPoint(0, 0) << QStringList();
}

// A QVERIFY that fails in here leaves only this function, so callers must look at
// currentTestFailed() before they go on.
void BookListAccessibleTest::Do(Step step)
{
    TMainForm& form = *form_;
    BookListView* view = Named<BookListView>(form, "ListViewZoznam");
    QAccessibleTableInterface* table = Table(form);
    QTabBar* tabs = Named<PageControlWidget>(form, "PageControl")->tabBar();
    switch (step) {
    case Step::None:
        break;
    case Step::KeyDown:
        QTest::keyClick(view, Qt::Key_Down);
        break;
    case Step::ClickRow3:
        // Mouse input goes to the viewport, where the rows are drawn; keys go to the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(form, 3));
        break;
    case Step::CtrlSpace:
        QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
        break;
    case Step::ClickBelowRows:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(50, view->viewport()->height() - 3));
        break;
    case Step::FocusToTabs:
        tabs->setFocus(Qt::TabFocusReason);
        break;
    case Step::FocusBackToList:
        tabs->setFocus(Qt::TabFocusReason);
        // The events of leaving are handled and dropped first, so the log shows only the return.
        QCoreApplication::processEvents();
        recorded.clear();
        view->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        break;
    case Step::MoveWithoutFocus:
        tabs->setFocus(Qt::TabFocusReason);
        recorded.clear();
        // Sets the current cell and replaces the selection in one call, with the Rows flag
        // widening it to the whole row.
        view->selectionModel()->setCurrentIndex(view->model()->index(2, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        break;
    case Step::TableSelectsRow4:
        QVERIFY(table->selectRow(4));
        break;
    case Step::TableUnselectsRow0:
        QVERIFY(table->unselectRow(0));
        break;
    case Step::TableRefuses:
        // A refusal must also change nothing: this step expects row 0 still selected and an empty
        // log. Row 5 is the first past the five samples.
        QVERIFY(!table->selectRow(-1));
        QVERIFY(!table->selectRow(5));
        QVERIFY(!table->unselectRow(3)); // not selected
        QVERIFY(!table->unselectRow(5));
        QVERIFY(!table->selectColumn(0)); // whole rows only
        QVERIFY(!table->unselectColumn(0));
        break;
    case Step::HeaderNazov:
        ClickHeader(form, 1);
        break;
    case Step::HeaderAutor:
        ClickHeader(form, 0);
        break;
    }
}

void BookListAccessibleTest::statesFollowTheUser()
{
    QFETCH(Step, step);
    QFETCH(QList<int>, selected);
    QFETCH(QPoint, focused);
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    QAccessibleInterface* list = ListInterface(form);
    QAccessibleTableInterface* table = list->tableInterface();

    Do(step);
    // A failed check in Do has not stopped this function; the comparisons below would only add
    // misleading failures.
    if (QTest::currentTestFailed())
        return;

    // The expected point is (-1, -1) when the list has lost the focus, so the sign of x is enough
    // to tell.
    const bool listFocused = focused.x() >= 0;
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->hasFocus(), listFocused);
    QCOMPARE(list->state().focused, listFocused);
    QList<QAccessibleInterface*> selectedCells;
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(table->isRowSelected(row), selected.contains(row));
        for (int column = 0; column < Columns; ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            const QAccessible::State state = cell->state();
            // Names the cell in a failure message, since the checks below run for 25 cells.
            const QByteArray where =
                QStringLiteral("row %1, column %2").arg(row).arg(column).toUtf8();
            QVERIFY2(state.selectable && state.focusable, where);
            QVERIFY2(!state.multiSelectable && !state.extSelectable, where);
            QVERIFY2(state.selected == selected.contains(row), where);
            QVERIFY2(cell->tableCellInterface()->isSelected() == state.selected, where);
            // The point holds the column first and the row second.
            QVERIFY2(state.focused == (QPoint(column, row) == focused), where);
            if (state.selected)
                selectedCells << cell;
        }
    }
    QCOMPARE(table->selectedRows(), selected);
    QCOMPARE(table->selectedRowCount(), selected.size());
    QCOMPARE(table->selectedCellCount(), selected.size() * Columns);
    QList<QAccessibleInterface*> reported = table->selectedCells();
    // The order of the reported cells does not matter, so both lists are sorted by address and
    // compared as sets.
    std::sort(reported.begin(), reported.end());
    std::sort(selectedCells.begin(), selectedCells.end());
    QCOMPARE(reported, selectedCells);
    // Selection goes by whole rows, so no column ever counts as selected.
    QCOMPARE(table->selectedColumnCount(), 0);
    QVERIFY(table->selectedColumns().isEmpty());
    QVERIFY(!table->isColumnSelected(0));

    // Without the focus in the list this may be null or something other than a cell, but not a
    // cell.
    QAccessibleInterface* focusChild = list->focusChild();
    if (listFocused)
        QCOMPARE(focusChild, table->cellAt(focused.y(), focused.x()));
    else
        QVERIFY(focusChild == nullptr || focusChild->tableCellInterface() == nullptr);
}

void BookListAccessibleTest::eventsFollowTheUser()
{
    QFETCH(Step, step);
    QFETCH(QStringList, events);
    // Comes before the window is opened, so a skipped row costs no time.
    if (!QAccessible::isActive())
        QSKIP("accessibility is not active: events reach no update handler");
    QVERIFY(Open(SampleBooks()));

    Do(step);
    if (QTest::currentTestFailed())
        return;
    // An exact comparison: a repeated event, another order or a "too early" mark fails it.
    QCOMPARE(recorded, events);
}

void BookListAccessibleTest::rebuildForgetsTheCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("authors");
    QTest::newRow("Názov") << 1 << ByNazov;
    QTest::newRow("Rok vydania") << 4 << ByRok;
    // The counterexample: without a rebuild the cells handed out before must stay.
    QTest::newRow("Autor, already in order") << 0 << ByAutor;
}

void BookListAccessibleTest::rebuildForgetsTheCells()
{
    QFETCH(int, column);
    QFETCH(QStringList, authors);
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    QAccessibleTableInterface* table = Table(form);
    // Moves selection and focus off row 0, where a rebuild puts them; otherwise a reset could not
    // be told from no change.
    QTest::mouseClick(Named<BookListView>(form, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
                      RowPoint(form, 3));
    // Ids are kept instead of pointers, because a pointer to a cell dropped by the rebuild would
    // dangle, while its id can still be looked up and gives null.
    QList<QAccessible::Id> ids;
    for (int row = 0; row < 5; ++row)
        ids << QAccessible::uniqueId(table->cellAt(row, 0));

    ClickHeader(form, column);

    // A rebuilt list has other books in its places: the cells asked for
    // before are gone.
    const bool rebuilt = column != 0;
    for (const QAccessible::Id id : std::as_const(ids))
        QCOMPARE(QAccessible::accessibleInterface(id) == nullptr, rebuilt);
    QCOMPARE(table->rowCount(), 5);
    QStringList shown;
    for (int row = 0; row < 5; ++row)
        shown << table->cellAt(row, 0)->text(QAccessible::Name);
    QCOMPARE(shown, authors);
    // A rebuild returns to row 0 and column 0. Otherwise both stay where the click put them, at
    // row 3 and column 1.
    QCOMPARE(table->selectedRows(), rebuilt ? QList<int>{0} : QList<int>{3});
    QVERIFY(table->cellAt(rebuilt ? 0 : 3, rebuilt ? 0 : 1)->state().focused);
}

void BookListAccessibleTest::onlyTheCellsAskedForAreMade()
{
    constexpr int Books = 100'000;
    QVERIFY(OpenMany(Books));
    const QAbstractItemModel* rows = Named<BookListView>(*form_, "ListViewZoznam")->model();
    // Opening the window may already have made some cells, so the counts below are measured from
    // here and not from zero.
    const int before = BookListCellAccessible::Alive();

    // The table's shape and selection come from the view, not from cells.
    QAccessibleInterface* list = ListInterface(*form_);
    QAccessibleTableInterface* table = list->tableInterface();
    QCOMPARE(table->rowCount(), Books);
    QCOMPARE(list->childCount(), (Books + 1) * Columns);
    QCOMPARE(table->selectedRows(), QList<int>{0});
    QVERIFY(!table->isRowSelected(Books - 1));
    // None of the questions above may make a cell, or a list this long would cost one for each row
    // or column touched.
    QCOMPARE(BookListCellAccessible::Alive(), before);

    QAccessibleInterface* cell = table->cellAt(54'321, 2);
    QVERIFY(cell != nullptr);
    // Exactly one more: neither the rest of the row nor the header cells come along.
    QCOMPARE(BookListCellAccessible::Alive(), before + 1);
    QCOMPARE(cell->text(QAccessible::Name), rows->index(54'321, 2).data().toString());
    // The index is worked out from the position: (54,321 + 1) * 5 + 2 = 271,612.
    QCOMPARE(list->indexOfChild(cell), Child(54'321, 2));
    QCOMPARE(table->cellAt(54'321, 2), cell);
    // Asking for the same place again, by index or by cell, must find the cell already made.
    QCOMPARE(BookListCellAccessible::Alive(), before + 1);

    // The last cell of the table, to show that reaching the far end does not make the cells before
    // it.
    QVERIFY(table->cellAt(Books - 1, Columns - 1) != nullptr);
    QCOMPARE(BookListCellAccessible::Alive(), before + 2);
}

void BookListAccessibleTest::cellsHandedOutKeepAnswering()
{
    constexpr int Books = 3000;
    QVERIFY(OpenMany(Books));
    BookListView* view = Named<BookListView>(*form_, "ListViewZoznam");
    QAccessibleTableInterface* table = Table(*form_);
    const QAbstractItemModel* rows = view->model();

    // A screen reader reading its way down far more of the list than is on
    // screen, cell by cell, and keeping what it was handed.
    QList<QPair<QAccessible::Id, QString>> handedOut;
    // 240 rows of five columns make 1,200 cells, so a store that dropped its oldest cells at a
    // smaller limit would fail the next loop.
    for (int row = 100; row < 340; ++row) {
        for (int column = 0; column < Columns; ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            QVERIFY(cell != nullptr);
            handedOut.append(
                {QAccessible::uniqueId(cell), rows->index(row, column).data().toString()});
        }
    }
    // Every cell still answers, with its text, however many came after it.
    for (const auto& [id, text] : std::as_const(handedOut)) {
        // Looked up by id, as a client would do it, and not asked of the table, which could
        // quietly make a new cell.
        QAccessibleInterface* cell = QAccessible::accessibleInterface(id);
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), text);
    }

    // A rebuild puts other books in the places: the cells go.
    ClickHeader(*form_, 1);
    // The books are copies of one another, so the texts are the same after sorting. Only the ids
    // that no longer lead anywhere show that the cells were dropped.
    for (const auto& entry : std::as_const(handedOut))
        QCOMPARE(QAccessible::accessibleInterface(entry.first), nullptr);
}

// Supplies main(). The .moc file is included after it because the Q_OBJECT class is declared in a
// source file and not in a header.
KNIHY_UI_TEST_MAIN(BookListAccessibleTest)
#include "BookListAccessibleTest.moc"
