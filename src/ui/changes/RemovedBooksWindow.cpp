// SPDX-License-Identifier: GPL-3.0-or-later
#include "changes/RemovedBooksWindow.h"

#include "BookShelf.h"
#include "FieldCaptions.h"
#include "support/FormBuilder.h"
#include "support/StoredText.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace knihy::ui {

namespace {

using Box = FormBuilder::Box;
using catalogue::FieldCaptions;

// Shows the removed books in a modal window of fixed size and passes the chosen one to the
// caller's restorer. Fill reads the catalogue afresh into records_, shown_ and the list, one entry
// of each for every book, so one row number serves all three. The constructor makes every control
// before its first Fill, which shows, enables and focuses them. A click on "Obnoviť" turns the
// current row into a record and its book, calls the restorer and then runs Fill again, so nothing
// kept from before the call is used after it.
constexpr int ClientWidth = 540;
constexpr int ClientHeight = 262;

// The list's columns: caption and width, together no wider than the list
// beside its vertical scroll bar; the last one takes what is left over.
constexpr std::pair<const char*, int> Columns[] = {
    {FieldCaptions::Autor, 115},
    {FieldCaptions::Nazov, 160},
    {FieldCaptions::Vydavatel, 90},
    {FieldCaptions::Rok, 70},
    {"Stav", 70},
};

// Where the controls go, as laid out.
constexpr Box ListBox = {8, 8, 524, 214};
// Starts at the list's own corner: Fill shows either the list or this text, so the two never
// appear together.
constexpr Box EmptyBox = {8, 8, 524, 13};
constexpr Box ObnovitBox = {380, 232, 72, 22};
constexpr Box ZavrietBox = {460, 232, 72, 22};

const char* const EmptyText = "V databáze nie sú žiadne zmazané ani nahradené knihy.";

} // namespace

// `books` is kept by reference and must outlive the window. `restore` must hold a callable: the
// click calls it untested, and an empty std::function would throw.
RemovedBooksWindow::RemovedBooksWindow(index::BookShelf& books, Restorer restore, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      books_(books), restore_(std::move(restore))
{
    setObjectName(QStringLiteral("FormZmazane"));
    setWindowTitle(QStringLiteral("Zmazané knihy"));
    setModal(true);

    ListZmazane = new QTreeWidget(this);
    ListZmazane->setObjectName(QStringLiteral("ListZmazane"));
    ListZmazane->setAccessibleName(QStringLiteral("Zmazané a nahradené knihy"));
    ListZmazane->setRootIsDecorated(false);
    ListZmazane->setUniformRowHeights(true);
    ListZmazane->setAllColumnsShowFocus(true);
    ListZmazane->setSelectionMode(QAbstractItemView::SingleSelection);
    ListZmazane->setColumnCount(static_cast<int>(std::size(Columns)));
    QStringList captions;
    for (const auto& column : Columns)
        captions << QString::fromUtf8(column.first);
    ListZmazane->setHeaderLabels(captions);
    ListZmazane->header()->setSectionsMovable(false);
    ListZmazane->header()->setSectionsClickable(false);
    ListZmazane->header()->setStretchLastSection(true);
    // With a minimum of 1 the style's own minimum cannot widen a column beyond what Columns asks
    // for.
    ListZmazane->header()->setMinimumSectionSize(1);
    // The widths add up to 115 + 160 + 90 + 70 + 70 = 505 of the list's 524 pixels, which leaves
    // 19 for the frame and the scroll bar.
    for (int i = 0; i < static_cast<int>(std::size(Columns)); ++i)
        ListZmazane->setColumnWidth(i, Columns[static_cast<std::size_t>(i)].second);
    FormBuilder::Place(ListZmazane, ListBox);

    LabelZiadne = FormBuilder::NewCaption(this, "LabelZiadne", EmptyText);
    FormBuilder::Place(LabelZiadne, EmptyBox);

    ButtonObnovit = new QPushButton(QStringLiteral("Obnoviť"), this);
    ButtonObnovit->setObjectName(QStringLiteral("ButtonObnovit"));
    ButtonObnovit->setAccessibleDescription(QStringLiteral("Vráti vybranú knihu do zoznamu kníh"));
    FormBuilder::Place(ButtonObnovit, ObnovitBox);
    ButtonZavriet = new QPushButton(QStringLiteral("Zavrieť"), this);
    ButtonZavriet->setObjectName(QStringLiteral("ButtonZavriet"));
    FormBuilder::Place(ButtonZavriet, ZavrietBox);
    // Enter presses the focused button, as in any dialog; in the list it
    // brings back the chosen book.
    ButtonObnovit->setAutoDefault(true);
    ButtonZavriet->setAutoDefault(true);
    ButtonObnovit->setDefault(true);

    connect(ButtonObnovit, &QPushButton::clicked, this, &RemovedBooksWindow::ButtonObnovitClick);
    connect(ButtonZavriet, &QPushButton::clicked, this, &QDialog::reject);

    // The laid-out size is the least in each direction: a fitted size of 560 by 250 would give a
    // window of 560 by 262.
    setFixedSize(FormBuilder::FitToStyle(this).expandedTo(QSize(ClientWidth, ClientHeight)));
    Fill(0);
}

void RemovedBooksWindow::Fill(int row)
{
    records_ = books_.ListRemoved();
    shown_.clear();
    ListZmazane->clear();
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // One book is added for each record, in the same order, so shown_[i] always belongs to
        // records_[i].
        catalogue::Kniha& book = *shown_.emplace_back(std::make_unique<catalogue::Kniha>());
        books_.ReadRemoved(book, records_[i]);
        // The cells follow the order of Columns. Any status other than Replaced reads as
        // "zmazaná".
        auto* item = new QTreeWidgetItem(QStringList{
            StoredText::Decode(book.GetAutor()), StoredText::Decode(book.GetNazov()),
            StoredText::Decode(book.GetVydavatel()), QString::number(book.GetRok()),
            records_[i].status == catalogue::RecordStatus::Replaced ? QStringLiteral("nahradená")
                                                                    : QStringLiteral("zmazaná")});
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    // The tree takes ownership of the items here, and the clear() of the next Fill deletes them.
    ListZmazane->addTopLevelItems(items);

    const bool none = records_.empty();
    ListZmazane->setVisible(!none);
    LabelZiadne->setVisible(none);
    // A catalogue open for reading only shows its removed books, but brings
    // none back.
    ButtonObnovit->setEnabled(!none && books_.File().Refusal() == platform::WriteRefusal::None);
    // Heard when the window opens, as its description.
    setAccessibleDescription(none ? QString::fromUtf8(EmptyText) : QString());
    // Without rows the upper bound below would be -1, which std::clamp does not allow, and the
    // hidden list could not take the focus.
    if (none) {
        ButtonZavriet->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The choice stays near where it was: if the last of five books (row 4) is brought back, four
    // remain and row 3 is chosen.
    QTreeWidgetItem* chosen = ListZmazane->topLevelItem(std::clamp(row, 0, Count() - 1));
    ListZmazane->setCurrentItem(chosen);
    ListZmazane->setFocus(Qt::OtherFocusReason);
}

void RemovedBooksWindow::ButtonObnovitClick()
{
    // With no current item the index is -1, and that test comes first, so the null item is never
    // asked whether it is selected. A current row can also be unselected, after a Ctrl+click for
    // instance, and then nothing is brought back.
    const int row = ListZmazane->indexOfTopLevelItem(ListZmazane->currentItem());
    if (row < 0 || row >= Count() || !ListZmazane->currentItem()->isSelected())
        return;
    const std::size_t index = static_cast<std::size_t>(row);
    // Both arguments refer into the vectors that Fill replaces, so Fill may run only after the
    // restorer has returned.
    restore_(records_[index], *shown_[index]);
    // The file is listed again: a failed restore may still have changed it.
    Fill(row);
}

} // namespace knihy::ui
