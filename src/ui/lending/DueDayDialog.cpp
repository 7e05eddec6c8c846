// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/DueDayDialog.h"

#include "lending/LendingDate.h"
#include "support/FormBuilder.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace knihy::ui {

namespace {

using Box = FormBuilder::Box;

// Builds a modal dialog that offers a due day and lets the user pick another within limits. Days
// enter and leave as std::int32_t, converted by LendingDate at both ends, and the date field in
// between holds the only copy of the choice. The buttons merely accept or reject, so the caller
// checks the dialog's result and then reads Day().
constexpr int ClientWidth = 340;
constexpr int ClientHeight = 104;

constexpr Box KnihaBox = {8, 8, 324, 30};
constexpr Box DatumBox = {8, 48, 100, 13};
constexpr Box DateBox = {112, 44, 120, 21};
constexpr Box PredlzitBox = {172, 76, 76, 23};
constexpr Box ZrusitBox = {256, 76, 76, 23};

} // namespace

DueDayDialog::DueDayDialog(const QString& about, std::int32_t day, std::int32_t earliest,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormPredlzit"));
    setWindowTitle(QStringLiteral("Predĺžiť výpožičku"));
    setModal(true);

    LabelKniha = new QLabel(about, this);
    LabelKniha->setObjectName(QStringLiteral("LabelKniha"));
    LabelKniha->setWordWrap(true);
    FormBuilder::Place(LabelKniha, KnihaBox);

    LabelDatum = FormBuilder::NewCaption(this, "LabelDatum", "&Vrátiť do:");
    FormBuilder::Place(LabelDatum, DatumBox);
    DateEditVratitDo = new QDateEdit(this);
    DateEditVratitDo->setObjectName(QStringLiteral("DateEditVratitDo"));
    DateEditVratitDo->setCalendarPopup(true);
    DateEditVratitDo->setDisplayFormat(QStringLiteral("d. M. yyyy"));
    // The field keeps its date within these limits, ten years apart. An offered day before
    // `earliest` therefore shows as `earliest`, and one beyond the upper limit as that limit.
    DateEditVratitDo->setMinimumDate(LendingDate::ToDate(earliest));
    DateEditVratitDo->setMaximumDate(LendingDate::ToDate(earliest).addYears(10));
    DateEditVratitDo->setDate(LendingDate::ToDate(day));
    FormBuilder::Place(DateEditVratitDo, DateBox);
    FormBuilder::Label(LabelDatum, DateEditVratitDo);
    DateEditVratitDo->setAccessibleName(QStringLiteral("Vrátiť do"));

    ButtonPredlzit = new QPushButton(QStringLiteral("Predĺžiť"), this);
    ButtonPredlzit->setObjectName(QStringLiteral("ButtonPredlzit"));
    ButtonPredlzit->setAccessibleName(QStringLiteral("Predĺžiť"));
    FormBuilder::Place(ButtonPredlzit, PredlzitBox);
    ButtonZrusit = new QPushButton(QStringLiteral("Zrušiť"), this);
    ButtonZrusit->setObjectName(QStringLiteral("ButtonZrusit"));
    ButtonZrusit->setAccessibleName(QStringLiteral("Zrušiť"));
    FormBuilder::Place(ButtonZrusit, ZrusitBox);
    ButtonPredlzit->setDefault(true);
    // The dialog carries the label's text as its description too, for screen readers.
    setAccessibleDescription(about);

    connect(ButtonPredlzit, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonZrusit, &QPushButton::clicked, this, &QDialog::reject);
    // The style may enlarge the dialog, but it never gets smaller than 340 by 104.
    setFixedSize(FormBuilder::FitToStyle(this).expandedTo(QSize(ClientWidth, ClientHeight)));
    // The focus starts in the date field, so a day can be typed at once.
    DateEditVratitDo->setFocus(Qt::OtherFocusReason);
}

// Reads the field as it stands, whether the dialog was accepted or cancelled, so the value counts
// only after acceptance.
std::int32_t DueDayDialog::Day() const
{
    return LendingDate::FromDate(DateEditVratitDo->date());
}

} // namespace knihy::ui
