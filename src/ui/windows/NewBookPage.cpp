// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/NewBookPage.h"

#include "CategoryNames.h"
#include "FieldLimits.h"
#include "support/FocusTint.h"
#include "support/FormBuilder.h"
#include "support/NewBookInput.h"
#include "widgets/MemoEdit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace knihy::ui {

namespace {

using catalogue::CategoryNames;
using catalogue::FieldLimits;

using Box = FormBuilder::Box;

// Room between a caption and its field.
constexpr int FieldCaptionGap = 4;

} // namespace

// Builds the form in an order that matters: the controls, then the captions whose widths decide
// where the fields start, then inputControls_. That list drives the tab order, the focus handling,
// the change signals and Clear, so a field left out of it gets none of them.
NewBookPage::NewBookPage(QWidget* parent) : TabSheet(parent)
{
    setObjectName(QStringLiteral("TabSheetNova"));
    QWidget* page = this;

    EditAutor = FormBuilder::NewEdit(page, "EditAutor", FieldLimits::Autor);
    EditNazov = FormBuilder::NewEdit(page, "EditNazov", FieldLimits::Nazov);
    EditVydavatel = FormBuilder::NewEdit(page, "EditVydavatel", FieldLimits::Vydavatel);
    EditRok = FormBuilder::NewEdit(page, "EditRok", FieldLimits::Rok);
    EditStrany = FormBuilder::NewEdit(page, "EditStrany", FieldLimits::Strany);
    EditCena = FormBuilder::NewEdit(page, "EditCena", FieldLimits::Cena);
    ComboBoxOblast = FormBuilder::NewPickList(page, "ComboBoxOblast", CategoryNames::AreaItems);
    ComboBoxPodoblast =
        FormBuilder::NewPickList(page, "ComboBoxPodoblast", CategoryNames::SubAreaItems);
    MemoKluce = FormBuilder::NewMemo(page, "MemoKluce", FieldLimits::Kluce);
    MemoAnotacia = FormBuilder::NewMemo(page, "MemoAnotacia", FieldLimits::Anotacia);
    ButtonPridat = new QPushButton(QStringLiteral("Pridať"), page);
    ButtonPridat->setObjectName(QStringLiteral("ButtonPridat"));
    ButtonZrusit = new QPushButton(QStringLiteral("Zrušiť"), page);
    ButtonZrusit->setObjectName(QStringLiteral("ButtonZrusit"));

    // The fields of the left column line up after the widest of their
    // captions, at the laid-out place unless a caption needs more room.
    struct Field
    {
        QWidget* control;
        Box box;
        QLabel* caption;
        Box captionBox;
    };
    // Boxes are left, top, width and height. Rows are 32 apart, and each caption starts 4 below
    // the top of its field.
    const Field column[] = {
        {EditAutor,
         {88, 7, 201, 21},
         FormBuilder::NewCaption(page, "Label1", "Autor:"),
         {10, 11, 28, 13}},
        {EditNazov,
         {88, 39, 201, 21},
         FormBuilder::NewCaption(page, "Label2", "Názov knihy:"),
         {10, 43, 62, 13}},
        {EditVydavatel,
         {88, 71, 201, 21},
         FormBuilder::NewCaption(page, "Label3", "Vydavateľstvo:"),
         {10, 75, 72, 13}},
        {EditRok,
         {88, 103, 201, 21},
         FormBuilder::NewCaption(page, "Label4", "Rok vydania:"),
         {10, 107, 63, 13}},
        {EditStrany,
         {88, 135, 201, 21},
         FormBuilder::NewCaption(page, "Label5", "Počet strán:"),
         {10, 139, 57, 13}},
        {EditCena,
         {88, 167, 201, 21},
         FormBuilder::NewCaption(page, "Label15", "Cena knihy:"),
         {10, 171, 56, 13}},
        {ComboBoxOblast,
         {88, 199, 201, 21},
         FormBuilder::NewCaption(page, "Label16", "Oblasť:"),
         {10, 203, 34, 13}},
        {ComboBoxPodoblast,
         {88, 231, 201, 21},
         FormBuilder::NewCaption(page, "Label17", "Podoblasť:"),
         {10, 235, 51, 13}},
    };
    int fieldsLeft = 0;
    for (const Field& field : column)
        fieldsLeft = std::max(fieldsLeft, field.box.left);
    // Every caption is placed before any field, since one wide caption moves the whole column. A
    // result of 82 from PlaceCaption gives 86, so the fields stay at 88; a result of 95 gives 99,
    // and all of them start there.
    for (const Field& field : column)
        fieldsLeft =
            std::max(fieldsLeft, FormBuilder::PlaceCaption(field.caption, field.captionBox, 0) +
                                     FieldCaptionGap);
    for (const Field& field : column) {
        FormBuilder::Place(field.control,
                           {fieldsLeft, field.box.top, field.box.width, field.box.height});
        FormBuilder::Label(field.caption, field.control);
        besideCaptions_.emplace_back(field.caption, field.control);
    }

    // The rest of the page keeps its distance to the fields.
    const int shift = fieldsLeft - column[0].box.left;
    // With the fields moved from 88 to 99, shift is 11 and this column starts at 331 instead of
    // 320.
    QLabel* label7 = FormBuilder::NewCaption(page, "Label7", "Kľúčové slová:");
    FormBuilder::PlaceCaption(label7, {320 + shift, 7, 72, 13}, 0);
    FormBuilder::Place(MemoKluce, {320 + shift, 23, 225, 58});
    FormBuilder::Label(label7, MemoKluce);
    QLabel* label8 = FormBuilder::NewCaption(page, "Label8", "Anotácia:");
    FormBuilder::PlaceCaption(label8, {320 + shift, 94, 45, 13}, 0);
    FormBuilder::Place(MemoAnotacia, {320 + shift, 110, 225, 118});
    FormBuilder::Label(label8, MemoAnotacia);
    FormBuilder::Place(ButtonPridat, {488 + shift, 236, 58, 22});
    FormBuilder::Place(ButtonZrusit, {416 + shift, 236, 58, 22});
    // Enter on a focused button presses it, as in any form.
    ButtonPridat->setAutoDefault(true);
    ButtonZrusit->setAutoDefault(true);

    // The order here is the tab order: down the left column, then the two memos.
    inputControls_ = {EditAutor, EditNazov,      EditVydavatel,     EditRok,   EditStrany,
                      EditCena,  ComboBoxOblast, ComboBoxPodoblast, MemoKluce, MemoAnotacia};
    QWidget* previous = nullptr;
    for (QWidget* control : inputControls_) {
        if (previous != nullptr)
            setTabOrder(previous, control);
        previous = control;
    }
    // After the loop, previous is the last field, MemoAnotacia.
    setTabOrder(previous, ButtonPridat);
    // Tab reaches "Pridať" first, although "Zrušiť" stands to its left.
    setTabOrder(ButtonPridat, ButtonZrusit);

    // The three kinds of field signal a change differently, but each ends in EditNovaChange, which
    // needs none of the signals' arguments.
    for (QWidget* control : inputControls_) {
        control->installEventFilter(this);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            connect(edit, &QLineEdit::textChanged, this, &NewBookPage::EditNovaChange);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            connect(list, &QComboBox::currentIndexChanged, this, &NewBookPage::EditNovaChange);
        else if (auto* memo = qobject_cast<MemoEdit*>(control))
            connect(memo, &QPlainTextEdit::textChanged, this, &NewBookPage::EditNovaChange);
    }
    connect(ButtonPridat, &QPushButton::clicked, this, &NewBookPage::ButtonPridatClick);
    connect(ButtonZrusit, &QPushButton::clicked, this, &NewBookPage::ButtonZrusitClick);
    // Escape that no control of the page takes cancels, as "Zrušiť" does. A
    // key press goes no further than its window, so an open drop-down list
    // keeps Escape to itself and only closes.
    installEventFilter(this);
}

// Only the left column's pairs are passed on; Label7 and Label8 stand above their memos, not
// beside them.
QSize NewBookPage::FitToStyle()
{
    return FormBuilder::FitToStyle(this, besideCaptions_);
}

// Compares addresses only, so any watched object may be asked about, the page itself included. A
// true result is what makes the cast to QWidget in eventFilter valid.
bool NewBookPage::IsInputControl(const QObject* object) const
{
    return std::find(inputControls_.begin(), inputControls_.end(), object) != inputControls_.end();
}

// Serves two kinds of watched object. Focus events of the fields update the tint and the add
// button and then go on to the field as usual; a plain Escape that reaches the page is used up
// here.
bool NewBookPage::eventFilter(QObject* watched, QEvent* event)
{
    const bool focusIn = event->type() == QEvent::FocusIn;
    if ((focusIn || event->type() == QEvent::FocusOut) && IsInputControl(watched)) {
        // Switching to another window, or opening a drop-down or menu, does
        // not move the focus between the page's fields.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Both the leaving and the returning event are skipped, so a field keeps its tint while
        // its list is open.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* control = static_cast<QWidget*>(watched);
            if (focusIn)
                EditNovaEnter(control);
            else
                EditNovaExit(control);
        }
    }
    // Escape together with Shift, Ctrl or another modifier is not taken here.
    if (watched == this && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The handler is called directly, so cancelling does not depend on the state of the
        // button.
        ButtonZrusitClick();
        // Returning true ends the key press here, so the page and its parents do not see it.
        return true;
    }
    return TabSheet::eventFilter(watched, event);
}

// The add button is checked again on entering as well as on leaving a field, so it matches the
// form even if no text has changed.
void NewBookPage::EditNovaEnter(QWidget* sender)
{
    // These kinds cover all of inputControls_; a MemoEdit counts as a QPlainTextEdit. EditNovaExit
    // tests the same ones, so each tint applied is also removed.
    if (qobject_cast<QLineEdit*>(sender) != nullptr ||
        qobject_cast<QPlainTextEdit*>(sender) != nullptr ||
        qobject_cast<QComboBox*>(sender) != nullptr)
        FocusTint::Apply(sender);
    ButtonPridat->setEnabled(IsNewBookValid());
}

void NewBookPage::EditNovaExit(QWidget* sender)
{
    if (qobject_cast<QLineEdit*>(sender) != nullptr ||
        qobject_cast<QPlainTextEdit*>(sender) != nullptr ||
        qobject_cast<QComboBox*>(sender) != nullptr)
        FocusTint::Remove(sender);
    ButtonPridat->setEnabled(IsNewBookValid());
}

// Runs on every edit, and also while Clear empties the fields one by one.
void NewBookPage::EditNovaChange()
{
    ButtonPridat->setEnabled(IsNewBookValid());
}

// Takes the fields as they stand, without checking them; IsComplete and CopyTo do that later.
NewBookInput NewBookPage::NewBook() const
{
    NewBookInput input;
    input.autor = EditAutor->text();
    input.nazov = EditNazov->text();
    input.vydavatel = EditVydavatel->text();
    input.rok = EditRok->text();
    input.strany = EditStrany->text();
    input.cena = EditCena->text();
    // The position in the list, counted from 0, or -1 when no item is chosen.
    input.oblastItem = ComboBoxOblast->currentIndex();
    input.podoblastItem = ComboBoxPodoblast->currentIndex();
    input.kluce = MemoKluce->Text();
    input.anotacia = MemoAnotacia->Text();
    return input;
}

// Reads the form afresh through NewBook, as the main window does when it stores the book, so both
// judge the same values.
bool NewBookPage::IsNewBookValid() const
{
    return NewBook().IsComplete();
}

// Each field that really changes emits its signal, so the add button is checked along the way and
// the last change leaves it matching the emptied form. The main window calls this before it brings
// the page into view.
void NewBookPage::Clear()
{
    // In tab order.
    for (QWidget* control : inputControls_) {
        // The drop-down lists go back to their first item, not to an empty choice.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(QString());
        else if (auto* list = qobject_cast<QComboBox*>(control))
            list->setCurrentIndex(0);
        else if (auto* memo = qobject_cast<MemoEdit*>(control))
            memo->SetText(QString());
    }
}

// The reason given is neither of the two that eventFilter skips, so the field is tinted as if the
// user had entered it.
void NewBookPage::FocusFirstField()
{
    EditAutor->setFocus(Qt::OtherFocusReason);
}

// Only asks. The main window reads NewBook(), and if storing fails it leaves this page open with
// the input untouched.
void NewBookPage::ButtonPridatClick()
{
    emit AddRequested();
}

// Reached from the button and from Escape. The fields keep their contents; they are emptied when
// "Nová kniha" is next chosen.
void NewBookPage::ButtonZrusitClick()
{
    emit CancelRequested();
}

} // namespace knihy::ui
