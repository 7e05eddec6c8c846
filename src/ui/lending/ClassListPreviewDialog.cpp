// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/ClassListPreviewDialog.h"

#include "ClassList.h"
#include "ClassListReader.h"
#include "support/FormBuilder.h"
#include "support/SlovakCount.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace knihy::ui {

namespace {

using Box = FormBuilder::Box;

// Builds a modal dialog from a class list: a summary sentence, the rows left out and two buttons.
// All of it happens in the constructor, which copies the texts into the controls and keeps no
// reference to the list. The number of rows to add decides which button is the default and has the
// focus, and the number of rejected rows whether their list is shown. The dialog registers nobody
// itself; it only ends accepted or rejected, and the caller acts on that.
constexpr int ClientWidth = 520;
constexpr int ClientHeight = 300;

constexpr Box SuhrnBox = {8, 8, 504, 44};
constexpr Box VynechaneCaptionBox = {8, 60, 504, 13};
constexpr Box VynechaneBox = {8, 78, 504, 182};
constexpr Box PridatBox = {340, 268, 84, 23};
constexpr Box ZrusitBox = {428, 268, 84, 23};

} // namespace

ClassListPreviewDialog::ClassListPreviewDialog(const lending::ClassList& list,
                                               const QString& fileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormNacitatTriedu"));
    setWindowTitle(QStringLiteral("Načítať triedu"));
    setModal(true);

    const auto adding = static_cast<std::uint64_t>(list.rows.size());
    QString summary = fileName + QStringLiteral(": ") +
                      SlovakCount::Of(adding, "pridá sa %1 čitateľ", "pridajú sa %1 čitatelia",
                                      "pridá sa %1 čitateľov");
    // Zero counts are left out of the sentence. Three rows to add, one duplicate and none rejected
    // give "pridajú sa 3 čitatelia, 1 riadok je už v zozname."
    if (list.duplicates > 0)
        summary += QStringLiteral(", ") +
                   SlovakCount::Of(list.duplicates, "%1 riadok je už v zozname",
                                   "%1 riadky sú už v zozname", "%1 riadkov je už v zozname");
    if (list.rejectedCount > 0)
        summary += QStringLiteral(", ") +
                   SlovakCount::Of(list.rejectedCount, "%1 riadok sa vynechá",
                                   "%1 riadky sa vynechajú", "%1 riadkov sa vynechá");
    summary += QLatin1Char('.');
    LabelSuhrn = new QLabel(summary, this);
    LabelSuhrn->setObjectName(QStringLiteral("LabelSuhrn"));
    LabelSuhrn->setWordWrap(true);
    FormBuilder::Place(LabelSuhrn, SuhrnBox);
    setAccessibleDescription(summary);

    LabelVynechane = FormBuilder::NewCaption(this, "LabelVynechane", "&Vynechané riadky:");
    FormBuilder::Place(LabelVynechane, VynechaneCaptionBox);
    ListVynechane = new QListWidget(this);
    ListVynechane->setObjectName(QStringLiteral("ListVynechane"));
    for (const exchange::SkippedRow& row : list.rejected)
        ListVynechane->addItem(QString::fromStdString(lending::ClassListReader::Describe(row)));
    // The list may hold fewer rows than were rejected. The closing item states the total and not
    // the remainder: 100 listed out of 130 gives "130 v celku".
    if (list.rejectedCount > list.rejected.size())
        ListVynechane->addItem(QStringLiteral("… a ďalšie (%1 v celku)").arg(list.rejectedCount));
    FormBuilder::Place(ListVynechane, VynechaneBox);
    FormBuilder::Label(LabelVynechane, ListVynechane);
    ListVynechane->setAccessibleName(QStringLiteral("Vynechané riadky"));
    // Without rejected rows the caption and list are hidden, but the dialog keeps at least its
    // full laid-out size.
    LabelVynechane->setVisible(list.rejectedCount > 0);
    ListVynechane->setVisible(list.rejectedCount > 0);

    ButtonPridat = new QPushButton(QStringLiteral("Pridať"), this);
    ButtonPridat->setObjectName(QStringLiteral("ButtonPridat"));
    ButtonPridat->setAccessibleName(QStringLiteral("Pridať čitateľov"));
    // With nobody to add, for instance when every row is a duplicate, this button is disabled, and
    // "Zrušiť" takes over as default and gets the focus.
    ButtonPridat->setEnabled(adding > 0);
    FormBuilder::Place(ButtonPridat, PridatBox);
    ButtonZrusit = new QPushButton(QStringLiteral("Zrušiť"), this);
    ButtonZrusit->setObjectName(QStringLiteral("ButtonZrusit"));
    ButtonZrusit->setAccessibleName(QStringLiteral("Zrušiť"));
    FormBuilder::Place(ButtonZrusit, ZrusitBox);
    (adding > 0 ? ButtonPridat : ButtonZrusit)->setDefault(true);

    connect(ButtonPridat, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonZrusit, &QPushButton::clicked, this, &QDialog::reject);
    // expandedTo takes the larger value for width and height separately: a fitted size of 540 by
    // 290 becomes 540 by 300.
    setFixedSize(FormBuilder::FitToStyle(this).expandedTo(QSize(ClientWidth, ClientHeight)));
    (adding > 0 ? ButtonPridat : ButtonZrusit)->setFocus(Qt::OtherFocusReason);
}

} // namespace knihy::ui
