// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/BookListPage.h"

#include "BookShelf.h"
#include "CategoryNames.h"
#include "WholePrice.h"
#include "accessibility/DetailTextAccessible.h"
#include "support/FormBuilder.h"
#include "support/LongWork.h"
#include "support/StoredText.h"
#include "widgets/BookListModel.h"
#include "widgets/BookListView.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace knihy::ui {

namespace {

using catalogue::CategoryNames;

using Box = FormBuilder::Box;

// The right edge of the detail texts under the list.
constexpr int DetailsRight = 550;
// Room between a detail's caption and its text.
constexpr int CaptionGap = 3;

// Where the list goes, as laid out.
constexpr Box ListBox = {0, 8, 553, 137};

// A detail of the focused book under the list: its text and its caption, as
// laid out.
struct Detail
{
    const char* text;
    Box textBox;
    // Wrapped over several lines below its caption; otherwise one line,
    // centred, right of its caption.
    bool lines;
    const char* caption;
    const char* captionText;
    Box captionBox;
};

// The details, in the order they are made.
constexpr Detail Details[] = {
    {"StaticTextStrany", {62, 154, 41, 17}, false, "Label9", "Počet strán:", {2, 155, 57, 13}},
    {"StaticTextCena", {174, 154, 57, 17}, false, "Label10", "Cena knihy:", {115, 155, 56, 13}},
    {"StaticTextOblast", {280, 154, 97, 17}, false, "Label11", "Oblasť:", {243, 155, 38, 13}},
    {"StaticTextPodoblast",
     {445, 154, 105, 17},
     false,
     "Label12",
     "Podoblasť:",
     {391, 155, 51, 13}},
    {"StaticTextKluce", {2, 191, 193, 69}, true, "Label13", "Kľúčové slová:", {2, 175, 72, 13}},
    {"StaticTextAnotacia", {208, 191, 342, 69}, true, "Label14", "Anotácia:", {208, 175, 45, 13}},
};

// The line under the details that says to whom the focused book is lent,
// in the lower part of the two memos' room while it is shown.
constexpr Box LoanBox = {2, 243, 548, 17};
constexpr int LoanLineRoom = 19;

} // namespace

BookListPage::BookListPage(index::BookShelf& books, QWidget* parent)
    : TabSheet(parent), books_(books)
{
    setObjectName(QStringLiteral("TabSheetZoznam"));
    QWidget* page = this;

    ListViewZoznam = new BookListView(page);
    ListViewZoznam->setObjectName(QStringLiteral("ListViewZoznam"));
    FormBuilder::Place(ListViewZoznam, ListBox);
    ListModel = new BookListModel(books_, this);
    ListViewZoznam->setModel(ListModel);
    QHeaderView* columns = ListViewZoznam->header();
    columns->setMinimumSectionSize(1);
    for (int column = 0; column < BookListModel::ColumnCount; ++column)
        columns->resizeSection(column,
                               BookListModel::Columns[static_cast<std::size_t>(column)].width);

    connect(ListViewZoznam, &BookListView::Clicked, this, &BookListPage::ListViewZoznamClick);
    connect(ListViewZoznam, &BookListView::KeyReleased, this, &BookListPage::ListViewZoznamKeyUp);
    connect(ListViewZoznam, &BookListView::ColumnChosen, this,
            &BookListPage::ListViewZoznamColumnClick);
    connect(ListViewZoznam, &BookListView::RowChosen, this, &BookListPage::CorrectRequested);
    connect(ListViewZoznam, &BookListView::DeletePressed, this, &BookListPage::DeleteRequested);
    connect(ListViewZoznam->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BookListPage::SelectionChanged);
    connect(ListModel, &QAbstractItemModel::modelReset, this, &BookListPage::SelectionChanged);
    connect(ListModel, &QAbstractItemModel::rowsRemoved, this, &BookListPage::SelectionChanged);

    std::array<QLabel*, std::size(Details)> captions{};
    std::array<QLabel*, std::size(Details)> texts{};
    for (std::size_t i = 0; i < std::size(Details); ++i) {
        const Detail& detail = Details[i];
        captions[i] = FormBuilder::NewCaption(page, detail.caption, detail.captionText);
        texts[i] = FormBuilder::NewStaticText(
            page, detail.text, detail.lines ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter,
            detail.lines);
    }
    StaticTextStrany = texts[0];
    StaticTextCena = texts[1];
    StaticTextOblast = texts[2];
    StaticTextPodoblast = texts[3];
    StaticTextKluce = texts[4];
    StaticTextAnotacia = texts[5];

    // The short details share one line. Each text keeps its laid-out place
    // unless its caption needs the room, in which case the rest of the line
    // moves right and the last text gives up width at the end. The long ones
    // stand below, each under its caption.
    int right = 0;
    for (std::size_t i = 0; i < std::size(Details); ++i) {
        const Detail& detail = Details[i];
        if (detail.lines) {
            FormBuilder::PlaceCaption(captions[i], detail.captionBox, 0);
            FormBuilder::Place(texts[i], detail.textBox);
        } else {
            const int captionRight =
                FormBuilder::PlaceCaption(captions[i], detail.captionBox, right + 8);
            const int left = std::max(detail.textBox.left, captionRight + CaptionGap);
            const int width = std::min(detail.textBox.width, DetailsRight - left);
            FormBuilder::Place(texts[i], {left, detail.textBox.top, width, detail.textBox.height});
            right = left + width;
            besideCaptions_.emplace_back(captions[i], texts[i]);
        }
        // A screen reader reads a detail as its caption and its value: the
        // caption labels it, and its name stays the value it shows.
        DetailTextAccessible::Attach(captions[i], texts[i]);
    }

    // Its accessible name is the text it shows, as a screen reader says it.
    StaticTextPozicana = FormBuilder::NewStaticText(page, "StaticTextPozicana",
                                                    Qt::AlignLeft | Qt::AlignVCenter, false);
    FormBuilder::Place(StaticTextPozicana, LoanBox);
    StaticTextPozicana->setFrameShape(QFrame::NoFrame);
    StaticTextPozicana->hide();

    connect(this, &TabSheet::Shown, this, &BookListPage::TabSheetZoznamShow);
}

void BookListPage::ShowLoans(std::function<bool(int row)> lent,
                             std::function<QString(int row)> line, const QIcon& icon)
{
    loanLine_ = std::move(line);
    ListModel->SetMark(std::move(lent), icon, QStringLiteral("požičaná"));
    ListViewZoznamClick();
}

void BookListPage::ShowLoanLine(bool shown)
{
    if (shown == loanLineShown_)
        return;
    loanLineShown_ = shown;
    for (QWidget* memo :
         {static_cast<QWidget*>(StaticTextKluce), static_cast<QWidget*>(StaticTextAnotacia)}) {
        QRect box = memo->geometry();
        box.setHeight(box.height() + (shown ? -LoanLineRoom : LoanLineRoom));
        memo->setGeometry(box);
    }
    StaticTextPozicana->setVisible(shown);
}

void BookListPage::RefreshRow(int row)
{
    ListModel->RowChanged(row);
    ListViewZoznamClick();
}

void BookListPage::RefreshRows()
{
    ListModel->RowsChanged();
    ListViewZoznamClick();
}

void BookListPage::AddListCommand(QAction* command)
{
    ListViewZoznam->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListViewZoznam->addAction(command);
}

void BookListPage::ReleaseBooks()
{
    ListViewZoznam->setModel(nullptr);
    delete ListModel;
    ListModel = nullptr;
}

QSize BookListPage::FitToStyle()
{
    ListViewZoznam->FitColumnsToStyle();
    // The details are measured holding the widest values the new-book page
    // lets them have: four and five digits, and the longest area names.
    QStringList areas;
    QStringList subAreas;
    for (int code = 0; code <= catalogue::BookCategories::LastSubAreaCode; ++code) {
        areas << AreaName(static_cast<std::int8_t>(code));
        subAreas << SubAreaName(static_cast<std::int8_t>(code));
    }
    const std::pair<QLabel*, QStringList> details[] = {
        {StaticTextStrany, {QStringLiteral("9999")}},
        {StaticTextCena, {QStringLiteral("99999 Sk")}},
        {StaticTextOblast, areas},
        {StaticTextPodoblast, subAreas},
    };
    for (const auto& [detail, values] : details) {
        const QFontMetrics metrics = detail->fontMetrics();
        detail->setText(*std::max_element(
            values.begin(), values.end(), [&metrics](const QString& a, const QString& b) {
                return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
            }));
    }
    const QSize needed = FormBuilder::FitToStyle(this, besideCaptions_);
    for (const auto& detail : details)
        detail.first->clear();
    return needed;
}

void BookListPage::RunOnCatalogue(const std::function<void()>& work)
{
    HoldRowsWhile([&work] { LongWork::Run(work); });
}

void BookListPage::HoldRowsWhile(const std::function<void()>& call)
{
    // The list paints from the rows it read before while the work changes
    // the catalogue's order on other threads.
    ListModel->Hold(true);
    try {
        call();
    } catch (...) {
        ListModel->Hold(false);
        throw;
    }
    ListModel->Hold(false);
}

bool BookListPage::ListHasSelection() const
{
    return ListViewZoznam->selectionModel()->hasSelection();
}

int BookListPage::SelectedRow() const
{
    const QModelIndexList selected = ListViewZoznam->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void BookListPage::SelectRow(int row)
{
    ListViewZoznam->setFocus(Qt::OtherFocusReason);
    const QModelIndex index = ListModel->index(row, 0);
    ListViewZoznam->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
    ListViewZoznam->scrollTo(index);
    ShowDetails();
}

void BookListPage::RemoveRow(int row, int next)
{
    ListModel->RemoveRow(row);
    if (next >= 0 && next < ListModel->rowCount())
        SelectRow(next);
    else
        ShowDetails();
}

void BookListPage::ShowRebuilt(int row)
{
    RequestListRebuild();
    RefreshList();
    if (row >= 0 && row < ListModel->rowCount())
        SelectRow(row);
}

void BookListPage::RefreshList()
{
    const bool matches = ListModel->rowCount() == books_.Count() && !listRebuildPending_;
    if (!matches) {
        listRebuildPending_ = false;
        ListModel->Rebuild(books_.Count());
        if (books_.Count() > 0) {
            ListViewZoznam->setFocus(Qt::OtherFocusReason);
            if (!ListHasSelection()) {
                ListViewZoznam->selectionModel()->setCurrentIndex(
                    ListModel->index(0, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                ListViewZoznam->setFocus(Qt::OtherFocusReason);
            }
            ListViewZoznam->scrollToTop();
        }
    }
    ShowDetails();
}

void BookListPage::ListViewZoznamColumnClick(int column)
{
    // The column that orders the list already: nothing at all happens.
    bool sorted = false;
    RunOnCatalogue([this, column, &sorted] {
        sorted = books_.SortBy(static_cast<index::SortColumn>(column));
    });
    if (!sorted)
        return;
    RequestListRebuild();
    RefreshList();
    ListViewZoznam->setFocus(Qt::OtherFocusReason);
}

void BookListPage::ShowDetails()
{
    const QModelIndex focused = ListViewZoznam->currentIndex();
    if (!ListHasSelection() || !focused.isValid()) {
        for (QLabel* text :
             {StaticTextStrany, StaticTextCena, StaticTextOblast, StaticTextPodoblast,
              StaticTextKluce, StaticTextAnotacia, StaticTextPozicana})
            text->clear();
        return;
    }
    StaticTextPozicana->setText(loanLine_ ? loanLine_(focused.row()) : QString());
    // The focused book, which need not be the selected one.
    catalogue::Kniha book;
    books_.ReadAt(book, focused.row());
    StaticTextStrany->setText(QString::number(book.GetStrany()));
    StaticTextCena->setText(QString::number(catalogue::WholePrice(book.GetCena())) +
                            QStringLiteral(" Sk"));
    StaticTextOblast->setText(AreaName(book.GetOblast()));
    StaticTextPodoblast->setText(SubAreaName(book.GetPodoblast()));
    StaticTextKluce->setText(StoredText::ForDisplay(book.GetKluce()));
    StaticTextAnotacia->setText(StoredText::ForDisplay(book.GetAnotacia()));
}

void BookListPage::TabSheetZoznamShow()
{
    RefreshList();
}

void BookListPage::ListViewZoznamClick()
{
    ShowDetails();
}

void BookListPage::ListViewZoznamKeyUp()
{
    ShowDetails();
}

QString BookListPage::AreaName(std::int8_t code)
{
    return QString::fromUtf8(CategoryNames::AreaName(code));
}

QString BookListPage::SubAreaName(std::int8_t code)
{
    return QString::fromUtf8(CategoryNames::SubAreaName(code));
}

} // namespace knihy::ui
