// SPDX-License-Identifier: GPL-3.0-or-later
// The book list page: the list fill and when it rebuilds, the details of the
// focused book, header clicks, clicks and key releases, and that the list
// reads only the rows it shows.

#include "main/BookListPage.h"

#include "Kniha.h"
#include "UiTestSupport.h"
#include "main/TMainForm.h"
#include "support/StoredText.h"
#include "widgets/BookListView.h"
#include "widgets/TabSheet.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace knihy;
using namespace knihy::ui;
using namespace knihy::ui::test;
using knihy::index::SortColumn;

namespace {

// Gathers the texts of the six detail labels in the order pages, price, area, sub-area, keywords,
// annotation. DetailsOfRow builds its list in the same order, so the two can be compared directly,
// and empty details equal QStringList(6).
QStringList Details(const TMainForm& form)
{
    return {Named<QLabel>(form, "StaticTextStrany")->text(),
            Named<QLabel>(form, "StaticTextCena")->text(),
            Named<QLabel>(form, "StaticTextOblast")->text(),
            Named<QLabel>(form, "StaticTextPodoblast")->text(),
            Named<QLabel>(form, "StaticTextKluce")->text(),
            Named<QLabel>(form, "StaticTextAnotacia")->text()};
}

// The details the page must show for the book at ring position `row`, taken
// from the store by walking the ring.
QStringList DetailsOfRow(TMainForm& form, int row)
{
    catalogue::Kniha book;
    form.Books().ReadAt(book, row);
    // The price is formatted as a whole number with its currency, so 250 gives "250 Sk". Keywords
    // and annotation go through ForDisplay, which turns a stored CR LF into a single "\n".
    return {QString::number(book.GetStrany()),
            QString::number(static_cast<int>(book.GetCena())) + " Sk",
            BookListPage::AreaName(book.GetOblast()),
            BookListPage::SubAreaName(book.GetPodoblast()),
            StoredText::ForDisplay(book.GetKluce()),
            StoredText::ForDisplay(book.GetAnotacia())};
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data supplies the rows for
// the slot named without that ending, and cleanup() runs after each row. There is no init(): the
// tests build their own catalogue, mostly through Open(), because they need different books.
class BookListPageTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void firstShowSelectsFirstRowAndShowsItsDetails();
    void columnsHaveFixedWidthsAndAlignments();
    void clickOnAnotherColumnSortsAndRebuilds_data();
    void clickOnAnotherColumnSortsAndRebuilds();
    void clickOnCurrentColumnChangesNothing();
    void headerClickWithNoOrOneBook_data();
    void headerClickWithNoOrOneBook();
    void detailTexts_data();
    void detailTexts();
    void clicksRefreshDetails();
    void keyReleaseRefreshesDetails();
    void detailsShowFocusedRowNotSelectedOne();
    void fillRebuildsOnlyWhenAskedOrOutOfStep();
    void cutOffCellShowsItsTextAsTooltip();
    void listReadsOnlyTheRowsItShows();

private:
    // Writes the books and opens the main form on them. False means that the file could not be
    // written or that the window did not become active, so callers wrap it in QVERIFY.
    bool Open(const std::vector<Book>& books);

    // Members are destroyed in reverse order of declaration, so with directory_ first the form is
    // gone before the directory it works on. Keep this order, which cleanup() follows too.
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
};

bool BookListPageTest::Open(const std::vector<Book>& books)
{
    // The catalogue has to be on disk before the form is created, because the form loads it on
    // construction.
    directory_ = std::make_unique<CatalogueDirectory>();
    if (!directory_->Write(books))
        return false;
    form_ = OpenMainForm();
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // focus checks in the tests depend on this result.
    return form_->isActiveWindow();
}

void BookListPageTest::cleanup()
{
    // The form goes first because it holds the data file open. Removing the directory under an
    // open file fails on Windows.
    form_.reset();
    directory_.reset();
}

void BookListPageTest::firstShowSelectsFirstRowAndShowsItsDetails()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    // The list comes up in author order with no header click; the other tests start from this
    // state.
    QCOMPARE(Column(form, 0), ByAutor);
    QCOMPARE(SelectedRows(form), QList<int>{0});
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->currentIndex().row(), 0);
    QCOMPARE(QApplication::focusWidget(), Named<BookListView>(form, "ListViewZoznam"));
    // The expected texts are written out here instead of being taken from DetailsOfRow, which
    // calls the page's own AreaName and SubAreaName and so could not reveal a wrong name.
    QCOMPARE(Details(form), (QStringList{"320", "250 Sk", "Pre deti a mládež", "Dobrodružná",
                                         "rozprávky", "Výber rozprávok."}));
    // Column 3 is captioned "Oblasť" but shows the sub-area: its first cell is "Dobrodružná", the
    // fourth of the details above, not the area "Pre deti a mládež".
    QCOMPARE(Column(form, 3),
             (QStringList{"Dobrodružná", "Sci-fi", "Náučná", "Programovanie", "Próza"}));
    QCOMPARE(Column(form, 4), (QStringList{"1835", "1936", "1880", "1988", "1944"}));
}

void BookListPageTest::columnsHaveFixedWidthsAndAlignments()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    BookListHeader* header = Named<BookListView>(form, "ListViewZoznam")->header();
    const QStringList captions = {"Autor", "Názov", "Vydavateľstvo", "Oblasť", "Rok vydania"};
    // The widths add up to 533, which leaves 20 of the list's 553 pixels for its frame and the
    // vertical scroll bar.
    const int widths[] = {100, 180, 81, 100, 72};
    const QAbstractItemModel* rows = Named<BookListView>(form, "ListViewZoznam")->model();
    for (int column = 0; column < 5; ++column) {
        QCOMPARE(rows->headerData(column, Qt::Horizontal).toString(), captions.at(column));
        // A column is as wide as laid out unless the style needs more to
        // show its caption whole.
        QCOMPARE(header->sectionSize(column),
                 std::max(widths[column], header->sectionSizeHint(column)));
        QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
        // The role yields alignment flags as an int. Masking keeps the horizontal part, so a
        // vertical flag set beside it does not disturb the comparison. The year, column 4, is the
        // one column aligned right.
        const auto alignment =
            Qt::Alignment(rows->index(0, column).data(Qt::TextAlignmentRole).toInt());
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask,
                 column == 4 ? Qt::AlignRight : Qt::AlignLeft);
    }
    // The rows are sorted by author, and the header says so.
    QCOMPARE(header->SortedSection(), 0);
    QVERIFY(!header->sectionsMovable());
    // The list is as wide as laid out unless the columns need more room.
    BookListView* list = Named<BookListView>(form, "ListViewZoznam");
    // The room needed for the columns, the frame on both sides and a vertical scroll bar. With
    // columns of 533, a frame of 1 and a bar of 17 that is 552, so 553 stands; a bar of 20 makes
    // it 555 and the list has to be that wide.
    const int needed =
        header->length() + 2 * list->frameWidth() +
        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    QCOMPARE(list->geometry(), QRect(0, 8, std::max(553, needed), 137));
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->selectionMode(),
             QAbstractItemView::SingleSelection);
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->editTriggers(),
             QAbstractItemView::NoEditTriggers);

    // Dragging a column's edge does not change its width.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, 5));
    QCOMPARE(header->sectionSize(0), 100);
}

void BookListPageTest::clickOnAnotherColumnSortsAndRebuilds_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<bool>("byKeyboard"); // Ctrl with the column's number instead of a click
    // Author, column 0, is missing because the list is already sorted by it;
    // clickOnCurrentColumnChangesNothing covers that case. The four columns here give eight rows,
    // one by mouse and one by keyboard for each.
    const std::tuple<const char*, int, QStringList> columns[] = {
        {"Názov", 1, ByNazov},
        {"Vydavateľstvo", 2, ByVydavatel},
        {"Oblasť, by sub-area", 3, ByPodoblast},
        {"Rok vydania", 4, ByRok},
    };
    for (const auto& [name, column, authors] : columns) {
        QTest::addRow("%s, header click", name) << column << authors << false;
        // The shortcuts count from one and the columns from zero, so column 1 is reached with
        // Ctrl+2.
        QTest::addRow("%s, Ctrl+%d", name, column + 1) << column << authors << true;
    }
}

void BookListPageTest::clickOnAnotherColumnSortsAndRebuilds()
{
    QFETCH(int, column);
    QFETCH(QStringList, authors);
    QFETCH(bool, byKeyboard);
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    // Row 3 is selected first, so that the jump back to row 0 after sorting can be seen. From row
    // 0 a selection that had not been reset would look the same.
    QTest::mouseClick(Named<BookListView>(form, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
                      RowPoint(form, 3));
    QCOMPARE(SelectedRows(form), QList<int>{3});

    // The spy starts after the click on the row, so it counts just the resets that the sorting
    // causes. It also requires the view to keep the same model object through a rebuild.
    QSignalSpy rebuilds(Named<BookListView>(form, "ListViewZoznam")->model(),
                        &QAbstractItemModel::modelReset);
    // The key codes of the digits are consecutive, so Key_1 + 1 is Key_2 for column 1.
    if (byKeyboard)
        QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"),
                        static_cast<Qt::Key>(Qt::Key_1 + column), Qt::ControlModifier);
    else
        ClickHeader(form, column);

    // The cast relies on SortColumn having its values in the order of the list's columns.
    QCOMPARE(form.Books().SortedBy(), static_cast<SortColumn>(column));
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->header()->SortedSection(), column);
    QCOMPARE(rebuilds.count(), 1);
    QCOMPARE(Column(form, 0), authors);
    // The selection goes to the first row of the new order and does not follow the book that was
    // selected before.
    QCOMPARE(SelectedRows(form), QList<int>{0});
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->currentIndex().row(), 0);
    QCOMPARE(QApplication::focusWidget(), Named<BookListView>(form, "ListViewZoznam"));
    QCOMPARE(Details(form), DetailsOfRow(form, 0));

    // Row i shows the book at ring position i, in every column.
    for (int row = 0; row < 5; ++row) {
        catalogue::Kniha book;
        form.Books().ReadAt(book, row);
        // One text per column, in column order. The fourth is the name of the sub-area, and the
        // year is compared as plain decimal digits.
        const QStringList expected = {
            StoredText::Decode(book.GetAutor()), StoredText::Decode(book.GetNazov()),
            StoredText::Decode(book.GetVydavatel()), BookListPage::SubAreaName(book.GetPodoblast()),
            QString::number(book.GetRok())};
        for (int cell = 0; cell < 5; ++cell)
            QCOMPARE(Column(form, cell).at(row), expected.at(cell));
    }
}

void BookListPageTest::clickOnCurrentColumnChangesNothing()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    // A rebuild would move the selection to row 0, so row 3 makes an unwanted one visible.
    QTest::mouseClick(Named<BookListView>(form, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
                      RowPoint(form, 3));
    const QStringList details = Details(form);
    QTabBar* tabs = Named<PageControlWidget>(form, "PageControl")->tabBar();
    // Sorting by another column puts the focus on the list. With the focus parked on the tab bar,
    // the checks below can tell that neither the shortcut nor the click on the current column
    // moves it.
    tabs->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), tabs);

    QSignalSpy rebuilds(Named<BookListView>(form, "ListViewZoznam")->model(),
                        &QAbstractItemModel::modelReset);
    // The column's shortcut does no more than its key releases do anywhere in
    // the list: refresh the details.
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), tabs);
    // The count is taken after the shortcut, whose key release refreshes the details and may read
    // a record. From here on the header click must not cause a single read.
    const std::uint64_t reads = form.Books().File().ReadCount();
    ClickHeader(form, 0);

    QCOMPARE(rebuilds.count(), 0);
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->header()->SortedSection(), 0);
    QCOMPARE(form.Books().File().ReadCount(), reads);
    QCOMPARE(form.Books().SortedBy(), SortColumn::Autor);
    QCOMPARE(SelectedRows(form), QList<int>{3});
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->currentIndex().row(), 3);
    QCOMPARE(Details(form), details);
    QCOMPARE(QApplication::focusWidget(), tabs);
}

void BookListPageTest::headerClickWithNoOrOneBook_data()
{
    QTest::addColumn<int>("books");
    QTest::newRow("empty catalogue") << 0;
    QTest::newRow("one book") << 1;
}

void BookListPageTest::headerClickWithNoOrOneBook()
{
    QFETCH(int, books);
    std::vector<Book> catalogue = SampleBooks();
    // Keeps the first `books` sample books: none for 0, one for 1.
    catalogue.resize(static_cast<std::size_t>(books));
    QVERIFY(Open(catalogue));
    TMainForm& form = *form_;
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->model()->rowCount(), books);
    // With no books nothing is selected, and with one book that row is, so in both cases the
    // number of selected rows equals the number of books.
    QCOMPARE(SelectedRows(form).size(), books);
    // Takes the focus off the list, so that finding it there after the click shows that the click
    // moved it.
    Named<PageControlWidget>(form, "PageControl")->tabBar()->setFocus(Qt::TabFocusReason);

    QSignalSpy rebuilds(Named<BookListView>(form, "ListViewZoznam")->model(),
                        &QAbstractItemModel::modelReset);
    ClickHeader(form, 2);

    QCOMPARE(form.Books().SortedBy(), SortColumn::Vydavatel);
    // The sort column changes even with nothing to reorder, so one reset is expected for an empty
    // list too.
    QCOMPARE(rebuilds.count(), 1);
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->model()->rowCount(), books);
    QCOMPARE(QApplication::focusWidget(), Named<BookListView>(form, "ListViewZoznam"));
    if (books == 0) {
        QVERIFY(!Named<BookListView>(form, "ListViewZoznam")->selectionModel()->hasSelection());
        // Six null strings, which compare equal to the empty texts of the labels.
        QCOMPARE(Details(form), QStringList(6));
    } else {
        QCOMPARE(SelectedRows(form), QList<int>{0});
        QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->currentIndex().row(), 0);
        QCOMPARE(Details(form), DetailsOfRow(form, 0));
    }
}

void BookListPageTest::detailTexts_data()
{
    QTest::addColumn<Book>("book");
    QTest::addColumn<QString>("shownIn"); // a detail text, or "column N" of the only row
    QTest::addColumn<QString>("text");

    // Builds an ordinary book and lets the row alter what it is about. The change works on a fresh
    // copy, so the rows cannot influence one another.
    const auto book = [](auto change) {
        Book b{"Autor", "Názov", "Vydavateľ", 2000, 100, 250, 1, 4, "kľúč", "anotácia"};
        change(b);
        return b;
    };
    QTest::newRow("price") << book([](Book& b) { b.cena = 120; }) << "StaticTextCena"
                           << "120 Sk";
    QTest::newRow("negative price") << book([](Book& b) { b.cena = -5; }) << "StaticTextCena"
                                    << "-5 Sk";
    QTest::newRow("no pages") << book([](Book& b) { b.strany = 0; }) << "StaticTextStrany"
                              << "0";
    QTest::newRow("area 0") << book([](Book& b) { b.oblast = 0; }) << "StaticTextOblast"
                            << "Nešpecifikovaná";
    QTest::newRow("area 3") << book([](Book& b) { b.oblast = 3; }) << "StaticTextOblast"
                            << "Pre deti a mládež";
    // No area has the code -1. The expected result is an empty text, not the name that belongs to
    // code 0.
    QTest::newRow("area without an item")
        << book([](Book& b) { b.oblast = -1; }) << "StaticTextOblast"
        << "";
    QTest::newRow("sub-area 0 in the details")
        << book([](Book& b) { b.podoblast = 0; }) << "StaticTextPodoblast"
        << "Nešpecifikovaná";
    QTest::newRow("sub-area 0 in the list") << book([](Book& b) { b.podoblast = 0; }) << "column 3"
                                            << "Nešpecifikovaná";
    // Sub-area codes differ from the item positions on the new-book page: code 4 is item 1 there
    // and code 12 is item 9, while 0 is the unspecified one in both.
    QTest::newRow("sub-area 4") << book([](Book& b) { b.podoblast = 4; }) << "column 3"
                                << "Cestopisná";
    QTest::newRow("sub-area 12") << book([](Book& b) { b.podoblast = 12; }) << "StaticTextPodoblast"
                                 << "Sci-fi";
    QTest::newRow("negative year") << book([](Book& b) { b.rok = -5; }) << "column 4"
                                   << "-5";
    QTest::newRow("keywords on lines")
        << book([](Book& b) { b.kluce = "prvý\r\ndruhý"; }) << "StaticTextKluce"
        << "prvý\ndruhý";
    // The leading blanks, the ampersand and the tags have to come through unchanged, which is also
    // why the label's text format is checked in detailTexts.
    QTest::newRow("annotation as stored")
        << book([](Book& b) { b.anotacia = "  <b>a & b</b>"; }) << "StaticTextAnotacia"
        << "  <b>a & b</b>";
}

void BookListPageTest::detailTexts()
{
    QFETCH(Book, book);
    QFETCH(QString, shownIn);
    QFETCH(QString, text);
    QVERIFY(Open({book}));
    TMainForm& form = *form_;

    // "column " is seven characters long, so mid(7) of "column 3" leaves "3". The catalogue holds
    // a single book, hence row 0.
    if (shownIn.startsWith("column ")) {
        QCOMPARE(Column(form, shownIn.mid(7).toInt()).at(0), text);
        return;
    }
    auto* label = form.findChild<QLabel*>(shownIn);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), text);
    // text() returns the raw string even when the label would render it as rich text. The
    // comparison above would therefore pass for "<b>a & b</b>" shown in bold, and the format needs
    // its own check.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void BookListPageTest::clicksRefreshDetails()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    BookListView* list = Named<BookListView>(form, "ListViewZoznam");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(form, 2));
    QCOMPARE(SelectedRows(form), QList<int>{2});
    QCOMPARE(Details(form), DetailsOfRow(form, 2));

    // A click on the empty space below the rows leaves nothing selected,
    // though the row keeps the focus, and empties the details.
    const QPoint below(50, list->viewport()->height() - 3);
    QVERIFY(!list->indexAt(below).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QVERIFY(!list->selectionModel()->hasSelection());
    QCOMPARE(list->currentIndex().row(), 2);
    QCOMPARE(Details(form), QStringList(6));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(form, 4));
    QCOMPARE(SelectedRows(form), QList<int>{4});
    QCOMPARE(Details(form), DetailsOfRow(form, 4));
}

void BookListPageTest::keyReleaseRefreshesDetails()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    BookListView* list = Named<BookListView>(form, "ListViewZoznam");
    const QStringList first = DetailsOfRow(form, 0);

    // The details change when the key is released, not while it is down.
    QTest::keyPress(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(Details(form), first);
    QTest::keyRelease(list, Qt::Key_Down);
    QCOMPARE(Details(form), DetailsOfRow(form, 1));

    // A held key repeats; the repeats' releases do not refresh.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &repeatRelease);
    QCOMPARE(list->currentIndex().row(), 2);
    QCOMPARE(Details(form), DetailsOfRow(form, 1));
    QTest::keyRelease(list, Qt::Key_Down);
    QCOMPARE(Details(form), DetailsOfRow(form, 2));

    // Any key: Ctrl+Space takes the selection off the focused row.
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!list->selectionModel()->hasSelection());
    QCOMPARE(Details(form), QStringList(6));
}

// The details follow the focused row; the find dialog sets the selection and
// the focus separately.
void BookListPageTest::detailsShowFocusedRowNotSelectedOne()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    QItemSelectionModel* selection = Named<BookListView>(form, "ListViewZoznam")->selectionModel();
    // NoUpdate moves the current index to row 3 and leaves row 0 selected. The details need a
    // selection to show anything, as clicksRefreshDetails demonstrates, but the row they read is
    // the current one.
    selection->setCurrentIndex(Named<BookListView>(form, "ListViewZoznam")->model()->index(3, 0),
                               QItemSelectionModel::NoUpdate);
    QCOMPARE(SelectedRows(form), QList<int>{0});
    // The signal is emitted directly, because a real click would select the row under the mouse
    // and bring the two back together.
    emit Named<BookListView>(form, "ListViewZoznam")->Clicked();
    QCOMPARE(Details(form), DetailsOfRow(form, 3));
}

void BookListPageTest::cutOffCellShowsItsTextAsTooltip()
{
    const QString longTitle =
        QStringLiteral("Rozprávky o všetkom, čo sa v našej dedine kedy stalo, aj o tom, čo nie");
    std::vector<Book> books = SampleBooks();
    books.front().nazov = longTitle;
    QVERIFY(Open(books));
    TMainForm& form = *form_;
    BookListView* view = Named<BookListView>(form, "ListViewZoznam");
    // The list is sorted by author, so the changed book need not be in the first row. Looking it
    // up gives -1 if the title is not shown unaltered.
    const int row = static_cast<int>(Column(form, 1).indexOf(longTitle));
    QVERIFY(row >= 0);

    const auto tooltipAt = [&](int column) {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        // Sending the help event to the viewport asks for the tooltip at once, without waiting for
        // the mouse to rest over the cell.
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &help);
    };
    tooltipAt(1);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), longTitle);
    // A text that fits its column needs no tooltip.
    tooltipAt(4);
    // A tooltip may take a moment to disappear, so the check is repeated until it holds or times
    // out.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void BookListPageTest::fillRebuildsOnlyWhenAskedOrOutOfStep()
{
    QVERIFY(Open(SampleBooks()));
    TMainForm& form = *form_;
    QTest::mouseClick(Named<BookListView>(form, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
                      RowPoint(form, 2));
    QSignalSpy rebuilds(Named<BookListView>(form, "ListViewZoznam")->model(),
                        &QAbstractItemModel::modelReset);

    // In step with the catalogue: only the details are refreshed.
    Named<QLabel>(form, "StaticTextCena")->clear();
    emit Named<BookListPage>(form, "TabSheetZoznam")->Shown();
    QCOMPARE(rebuilds.count(), 0);
    QCOMPARE(SelectedRows(form), QList<int>{2});
    QCOMPARE(Details(form), DetailsOfRow(form, 2));

    // A request asks for a rebuild, once.
    Named<BookListPage>(form, "TabSheetZoznam")->RequestListRebuild();
    emit Named<BookListPage>(form, "TabSheetZoznam")->Shown();
    QCOMPARE(rebuilds.count(), 1);
    // The rebuild clears the request, so the second Shown() below leaves the count at 1.
    QCOMPARE(Named<BookListPage>(form, "TabSheetZoznam")->ListRebuildPending(), false);
    QCOMPARE(SelectedRows(form), QList<int>{0});
    QCOMPARE(Details(form), DetailsOfRow(form, 0));
    emit Named<BookListPage>(form, "TabSheetZoznam")->Shown();
    QCOMPARE(rebuilds.count(), 1);
}

void BookListPageTest::listReadsOnlyTheRowsItShows()
{
    constexpr int Books = 3000;
    directory_ = std::make_unique<CatalogueDirectory>();
    // Writing one book yields a well-formed file to take the pieces from.
    QVERIFY(directory_->Write({SampleBooks().front()}));
    // The same record many times over.
    const QByteArray file = directory_->Bytes();
    // The first five bytes of the file are kept once, and everything after them, the single
    // record, is repeated 3000 times.
    QByteArray many = file.left(5);
    for (int i = 0; i < Books; ++i)
        many += file.mid(5);
    directory_->WriteBytes(many);

    // The form is built without showing it, which lets the reads made while loading be told apart
    // from those made by the first display.
    form_ = std::make_unique<TMainForm>();
    TMainForm& form = *form_;
    QCOMPARE(form.Books().Count(), Books);
    const std::uint64_t afterLoad = form.Books().File().ReadCount();
    QVERIFY(ShowActive(form));
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->model()->rowCount(), Books);
    // The limit of 60 reads leaves room for the visible rows and the details, yet is far below the
    // 3000 that filling the list from every record would take.
    QVERIFY2(form.Books().File().ReadCount() - afterLoad < 60,
             qPrintable(QString::number(form.Books().File().ReadCount() - afterLoad)));

    // To the last row: the rows on the way are not read.
    const std::uint64_t beforeEnd = form.Books().File().ReadCount();
    QTest::keyClick(Named<BookListView>(form, "ListViewZoznam"), Qt::Key_End);
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->currentIndex().row(), Books - 1);
    // The visible rows are read when they are painted. Handling the pending events and forcing a
    // repaint makes those reads happen before they are counted.
    QCoreApplication::processEvents();
    Named<BookListView>(form, "ListViewZoznam")->viewport()->repaint();
    QVERIFY2(form.Books().File().ReadCount() - beforeEnd < 60,
             qPrintable(QString::number(form.Books().File().ReadCount() - beforeEnd)));
    // Compared last, after the count has been checked, because DetailsOfRow walks the ring itself.
    QCOMPARE(Details(form), DetailsOfRow(form, Books - 1));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class is complete.
KNIHY_UI_TEST_MAIN(BookListPageTest)
#include "BookListPageTest.moc"
