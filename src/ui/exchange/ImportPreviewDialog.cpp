// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportPreviewDialog.h"

#include "CategoryNames.h"
#include "ExportFields.h"
#include "exchange/ImportReport.h"
#include "support/StoredText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace knihy::ui {
namespace {

// Shows what an import would add and skip, and lets the user agree or cancel. The constructor
// builds all of it once from the preview: the summary and notes, the skipped rows, then the table
// through FillBooks. Parts with nothing to show are hidden. The dialog itself adds no book; its
// only answer is the accepted or rejected result of exec(), on which the caller acts.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // A label would otherwise guess the format, and a file name or note containing something like
    // "<b>" could be shown as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A memo's text on one line of a table cell.
QString OneLine(const std::string& bytes)
{
    // Each line break becomes one space, so a keyword or annotation of several lines does not
    // break up its row.
    return StoredText::ForDisplay(bytes).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(const exchange::ImportPreview& preview,
                                         const QString& fileName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportPreviewDialog"));
    setWindowTitle(QStringLiteral("Náhľad importu"));
    setModal(true);

    LabelSubor = NewLabel(this, "LabelSubor", QStringLiteral("Súbor: ") + fileName);
    LabelSuhrn = NewLabel(this, "LabelSuhrn", ImportReport::Summary(preview));
    QFont bold = LabelSuhrn->font();
    bold.setBold(true);
    LabelSuhrn->setFont(bold);
    const QStringList notes = ImportReport::Notes(preview);
    LabelPoznamky = NewLabel(this, "LabelPoznamky", notes.join(QLatin1Char('\n')));
    // An empty label would still take up a line and its spacing; a hidden one takes no room in the
    // layout.
    LabelPoznamky->setVisible(!notes.isEmpty());

    LabelVynechane = NewLabel(this, "LabelVynechane", QStringLiteral("Vynechané riadky:"));
    MemoVynechane = new QPlainTextEdit(this);
    MemoVynechane->setObjectName(QStringLiteral("MemoVynechane"));
    MemoVynechane->setReadOnly(true);
    // Each skipped row keeps to one line however long its reason is, and the memo scrolls sideways
    // instead.
    MemoVynechane->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList skipped;
    for (const exchange::SkippedRow& row : preview.skipped)
        skipped << ImportReport::Skipped(row);
    MemoVynechane->setPlainText(skipped.join(QLatin1Char('\n')));
    LabelVynechane->setBuddy(MemoVynechane);
    LabelVynechane->setVisible(!skipped.isEmpty());
    MemoVynechane->setVisible(!skipped.isEmpty());

    LabelKnihy = NewLabel(this, "LabelKnihy");
    TableKnihy = new QTableWidget(this);
    TableKnihy->setObjectName(QStringLiteral("TableKnihy"));
    LabelKnihy->setBuddy(TableKnihy);
    // Needs LabelKnihy and TableKnihy to exist already, as it sets the text of the one, fills the
    // other and hides both when there are no books.
    FillBooks(preview);

    ButtonImportovat = new QPushButton(QStringLiteral("Importovať"), this);
    ButtonImportovat->setObjectName(QStringLiteral("ButtonImportovat"));
    // A preview can succeed and still hold no books, for example when every row was skipped; the
    // dialog then only informs and cannot be accepted by this button.
    ButtonImportovat->setEnabled(!preview.books.empty());
    ButtonZrusit = new QPushButton(QStringLiteral("Zrušiť"), this);
    ButtonZrusit->setObjectName(QStringLiteral("ButtonZrusit"));
    // Enter adds the books only when there are some; Escape always cancels.
    ButtonImportovat->setDefault(!preview.books.empty());
    ButtonZrusit->setDefault(preview.books.empty());
    connect(ButtonImportovat, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonZrusit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonImportovat);
    buttons->addWidget(ButtonZrusit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelSubor);
    layout->addWidget(LabelSuhrn);
    layout->addWidget(LabelPoznamky);
    layout->addWidget(LabelVynechane);
    // Spare height is shared 1 to 2 with the table below: of 300 spare pixels the memo gets about
    // 100 and the table 200. When one of them is hidden, the other takes it all.
    layout->addWidget(MemoVynechane, 1);
    layout->addWidget(LabelKnihy);
    layout->addWidget(TableKnihy, 2);
    layout->addLayout(buttons);
    resize(720, 480);
}

void ImportPreviewDialog::FillBooks(const exchange::ImportPreview& preview)
{
    // The smaller number is found in size_t and only then made an int, so a very large import
    // cannot overflow it. The limit affects the table alone; the books beyond it are still
    // imported.
    const int rows = static_cast<int>(
        std::min<std::size_t>(preview.books.size(), static_cast<std::size_t>(ShownBooks)));
    if (rows == 0) {
        LabelKnihy->setVisible(false);
        TableKnihy->setVisible(false);
        return;
    }
    // Says "Prvé knihy" only when some are left out: exactly ShownBooks books are all shown, one
    // more changes the caption.
    LabelKnihy->setText(static_cast<std::size_t>(rows) < preview.books.size()
                            ? QStringLiteral("Prvé knihy tak, ako sa uložia:")
                            : QStringLiteral("Knihy tak, ako sa uložia:"));

    QStringList captions;
    // The length is passed along with the data, so the caption does not have to end in a null
    // character.
    for (const auto& field : exchange::ExportFields::All)
        captions << QString::fromUtf8(field.caption.data(),
                                      static_cast<qsizetype>(field.caption.size()));
    // The columns and rows must be set before the cells are filled, since setItem stores an item
    // only at a place the table already has.
    TableKnihy->setColumnCount(static_cast<int>(captions.size()));
    TableKnihy->setHorizontalHeaderLabels(captions);
    TableKnihy->setRowCount(rows);
    TableKnihy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableKnihy->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableKnihy->verticalHeader()->setVisible(false);
    for (int row = 0; row < rows; ++row) {
        const exchange::ImportedBook& book = preview.books[static_cast<std::size_t>(row)];
        // The captions come from ExportFields::All and the values from this list, matched by
        // position alone. A field added or moved there needs the same change here, or values end
        // up under the wrong caption.
        const QString cells[] = {
            StoredText::Decode(book.autor),
            StoredText::Decode(book.nazov),
            StoredText::Decode(book.vydavatel),
            QString::number(book.rok),
            QString::number(book.strany),
            QString::number(book.cena),
            QString::fromUtf8(catalogue::CategoryNames::AreaName(book.oblast)),
            QString::fromUtf8(catalogue::CategoryNames::SubAreaName(book.podoblast)),
            OneLine(book.kluce),
            OneLine(book.anotacia),
        };
        // The table takes ownership of each item.
        for (int column = 0; column < static_cast<int>(std::size(cells)); ++column)
            TableKnihy->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Measured only now that the cells are filled, then limited to 200 pixels: a column of 350
    // shrinks to 200, one of 80 stays. Without the limit a long annotation would push the rest out
    // of view.
    TableKnihy->resizeColumnsToContents();
    for (int column = 0; column < TableKnihy->columnCount(); ++column)
        TableKnihy->setColumnWidth(column, std::min(TableKnihy->columnWidth(column), 200));
}

} // namespace knihy::ui
