// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/TFormFind.h"

#include "FieldTable.h"
#include "support/FocusTint.h"
#include "support/FormBuilder.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <array>

namespace knihy::ui {

namespace {

constexpr int ClientWidth = 185;
constexpr int ClientHeight = 177;
// The text box has no limit of its own: the most a line edit takes.
constexpr int NoLimit = 32767;

// The radio items; an item's index is the field the search looks into.
constexpr const auto& FieldItems = catalogue::FieldTable::SearchFields;

} // namespace

TFormFind::TFormFind(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormFind"));
    setWindowTitle(QStringLiteral("Vyhľadať"));
    setFixedSize(ClientWidth, ClientHeight);
    move(200, 100);

    Label = FormBuilder::NewCaption(this, "Label", "Čo hľadať:");
    FormBuilder::Place(Label, {8, 11, 51, 13});

    EditFind = FormBuilder::NewEdit(this, "EditFind", NoLimit);
    FormBuilder::Place(EditFind, {64, 8, 113, 21});
    FormBuilder::Label(Label, EditFind);
    EditFind->installEventFilter(this);
    connect(EditFind, &QLineEdit::textChanged, this, &TFormFind::EditFindChange);

    RadioGroupFind = new QGroupBox(QStringLiteral("Kde hľadať"), this);
    RadioGroupFind->setObjectName(QStringLiteral("RadioGroupFind"));
    FormBuilder::Place(RadioGroupFind, {8, 40, 169, 105});
    radioButtons_ = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(FieldItems.size()); ++i) {
        auto* item = new QRadioButton(
            QString::fromUtf8(FieldItems[static_cast<std::size_t>(i)].caption), RadioGroupFind);
        item->setObjectName(QStringLiteral("RadioGroupFind%1").arg(i));
        FormBuilder::Place(item, {8, 16 + i * 17, 153, 17});
        radioButtons_->addButton(item, i);
    }
    radioButtons_->button(0)->setChecked(true);
    connect(radioButtons_, &QButtonGroup::idClicked, this, &TFormFind::RadioGroupFindClick);

    ButtonFind = new QPushButton(QStringLiteral("Nájdi"), this);
    ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
    FormBuilder::Place(ButtonFind, {104, 152, 75, 22});
    // Not a default button: Enter in the text box does not search.
    ButtonFind->setAutoDefault(false);
    ButtonFind->setDefault(false);
    connect(ButtonFind, &QPushButton::clicked, this, &TFormFind::ButtonFindClick);

    // As large as the style needs, and no smaller than laid out.
    setFixedSize(FormBuilder::FitToStyle(this).expandedTo(QSize(ClientWidth, ClientHeight)));

    // Tab passes over the items not chosen, so the chain holds them all in
    // turn: from the text box to the chosen item, whichever it is, and on to
    // the button.
    QWidget* previous = EditFind;
    for (QAbstractButton* item : radioButtons_->buttons()) {
        setTabOrder(previous, item);
        previous = item;
    }
    setTabOrder(previous, ButtonFind);
}

int TFormFind::ItemIndex() const
{
    return radioButtons_->checkedId();
}

void TFormFind::SetItemIndex(int index)
{
    if (QAbstractButton* item = radioButtons_->button(index))
        item->click();
}

void TFormFind::UpdateButton()
{
    ButtonFind->setEnabled(!EditFind->text().isEmpty());
}

void TFormFind::EditFindEnter()
{
    FocusTint::Apply(EditFind);
    UpdateButton();
}

void TFormFind::EditFindExit()
{
    FocusTint::Remove(EditFind);
    UpdateButton();
}

void TFormFind::EditFindChange()
{
    UpdateButton();
}

void TFormFind::RadioGroupFindClick(int index)
{
    emit FieldChosen(static_cast<index::SearchField>(index));
}

void TFormFind::ButtonFindClick()
{
    emit FindRequested(EditFind->text(), static_cast<index::SearchField>(ItemIndex()));
}

void TFormFind::FormShow()
{
    EditFind->setFocus(Qt::OtherFocusReason);
}

void TFormFind::FormClose()
{
    emit Closed();
}

bool TFormFind::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFind) {
        if (event->type() == QEvent::FocusIn)
            EditFindEnter();
        else if (event->type() == QEvent::FocusOut)
            EditFindExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormFind::reject()
{
    close();
}

void TFormFind::closeEvent(QCloseEvent* event)
{
    // Closing only hides the dialog; the text, the field and the button keep
    // their state for the next opening.
    FormClose();
    event->accept();
}

} // namespace knihy::ui
