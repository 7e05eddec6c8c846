// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/NewBookPage.h"

#include "CategoryNames.h"
#include "FieldLimits.h"
#include "FieldTable.h"
#include "support/FocusTint.h"
#include "support/FormBuilder.h"
#include "support/NewBookInput.h"
#include "widgets/MemoEdit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <iterator>

namespace knihy::ui {

namespace {

using catalogue::BookField;
using F = catalogue::BookField;
using catalogue::CategoryNames;
using catalogue::FieldLimits;

using Box = FormBuilder::Box;

// Room between a caption and its field.
constexpr int FieldCaptionGap = 4;
// Where the fields of the left column start as laid out.
constexpr int FieldsLeft = 88;

// The caption of a field on the page, with its colon.
constexpr const char* Caption(BookField field)
{
    // Evaluated while compiling, because the constexpr table Layout calls it for ten of its rows;
    // the field table's entries must stay usable in constant expressions.
    return catalogue::FieldTable::Of(field).pageCaption;
}

// Where a control of the page goes, as laid out, and the caption that names
// it.
struct Placing
{
    // The object name the constructor gives the control. The layout loop looks the control up by
    // this string, so the two spellings must stay equal, or the lookup yields null and there is
    // nothing to place.
    const char* control;
    Box box;
    const char* caption; // none: nullptr
    const char* captionText;
    // For the left column this fixes where the caption stands; for the memos its left edge moves
    // along with the field. The two buttons leave it empty, as they have no caption to place.
    Box captionBox;
    // In the left column, its caption on the same line left of it.
    bool leftColumn;
};

// The page, in the order its captions are made.
constexpr Placing Layout[] = {
    {"EditAutor", {FieldsLeft, 7, 201, 21}, "Label1", Caption(F::Autor), {10, 11, 28, 13}, true},
    {"EditNazov", {FieldsLeft, 39, 201, 21}, "Label2", Caption(F::Nazov), {10, 43, 62, 13}, true},
    {"EditVydavatel",
     {FieldsLeft, 71, 201, 21},
     "Label3",
     Caption(F::Vydavatel),
     {10, 75, 72, 13},
     true},
    {"EditRok", {FieldsLeft, 103, 201, 21}, "Label4", Caption(F::Rok), {10, 107, 63, 13}, true},
    {"EditStrany",
     {FieldsLeft, 135, 201, 21},
     "Label5",
     Caption(F::Strany),
     {10, 139, 57, 13},
     true},
    {"EditCena", {FieldsLeft, 167, 201, 21}, "Label15", Caption(F::Cena), {10, 171, 56, 13}, true},
    {"ComboBoxOblast",
     {FieldsLeft, 199, 201, 21},
     "Label16",
     Caption(F::Oblast),
     {10, 203, 34, 13},
     true},
    {"ComboBoxPodoblast",
     {FieldsLeft, 231, 201, 21},
     "Label17",
     Caption(F::Podoblast),
     {10, 235, 51, 13},
     true},
    {"MemoKluce", {320, 23, 225, 58}, "Label7", Caption(F::Kluce), {320, 7, 72, 13}, false},
    {"MemoAnotacia",
     {320, 110, 225, 118},
     "Label8",
     Caption(F::Anotacia),
     {320, 94, 45, 13},
     false},
    {"ButtonPridat", {488, 236, 58, 22}, nullptr, nullptr, {}, false},
    {"ButtonZrusit", {416, 236, 58, 22}, nullptr, nullptr, {}, false},
};

// The page's caption and its action button's text for each purpose.
struct PurposeTexts
{
    const char* caption;
    const char* action;
};
// Indexed by the value of Purpose, so the rows must keep the order of its enumerators: Adding is 0
// and Correcting is 1.
constexpr PurposeTexts Purposes[] = {
    {"Nová kniha", "Pridať"},
    {"Oprava knihy", "Uložiť"},
};

const PurposeTexts& TextsOf(NewBookPage::Purpose purpose)
{
    // The index is not checked: a new enumerator needs its own row in Purposes, or this reads past
    // the end of the array.
    return Purposes[static_cast<std::size_t>(purpose)];
}

} // namespace

// The steps build on one another: the controls must exist and be named before the layout loop can
// find them, and inputControls_ must be filled before the tab order and the connections run over
// it.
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
    MemoKluce = MemoEdit::New(page, "MemoKluce", FieldLimits::Kluce);
    MemoAnotacia = MemoEdit::New(page, "MemoAnotacia", FieldLimits::Anotacia);
    // purpose_ already holds Adding here from its initialiser in the class, so the button starts
    // with "Pridať".
    ButtonPridat = new QPushButton(QString::fromUtf8(TextsOf(purpose_).action), page);
    ButtonPridat->setObjectName(QStringLiteral("ButtonPridat"));
    ButtonZrusit = new QPushButton(QStringLiteral("Zrušiť"), page);
    ButtonZrusit->setObjectName(QStringLiteral("ButtonZrusit"));

    // The captions, made in the order of the table, and the controls put
    // in place. The fields of the left column line up after the widest of
    // their captions, at the laid-out place unless a caption needs more room;
    // the rest of the page keeps its distance to them.
    std::array<QWidget*, std::size(Layout)> controls{};
    // Entries stay null for rows that have no caption, the two buttons; the placing loop tests for
    // that before it uses one.
    std::array<QLabel*, std::size(Layout)> captions{};
    int fieldsLeft = 0;
    for (std::size_t i = 0; i < std::size(Layout); ++i) {
        const Placing& placing = Layout[i];
        controls[i] =
            findChild<QWidget*>(QString::fromLatin1(placing.control), Qt::FindDirectChildrenOnly);
        if (placing.caption != nullptr)
            captions[i] = FormBuilder::NewCaption(page, placing.caption, placing.captionText);
        // This pass leaves fieldsLeft at the laid-out start, 88; the next one can only raise it.
        if (placing.leftColumn)
            fieldsLeft = std::max(fieldsLeft, placing.box.left);
    }
    // A pass of its own, since the fields' common left edge is known only after the last caption
    // of the column has been placed. If PlaceCaption returns 80 at most, 84 is below 88 and
    // nothing moves; if it returns 95, the fields start at 99.
    for (std::size_t i = 0; i < std::size(Layout); ++i) {
        if (Layout[i].leftColumn)
            fieldsLeft = std::max(fieldsLeft,
                                  FormBuilder::PlaceCaption(captions[i], Layout[i].captionBox, 0) +
                                      FieldCaptionGap);
    }
    // How far the column moved from its laid-out place. With fieldsLeft at 99 it is 11, so the
    // memos go from 320 to 331 and "Pridať" from 488 to 499.
    const int shift = fieldsLeft - FieldsLeft;
    for (std::size_t i = 0; i < std::size(Layout); ++i) {
        const Placing& placing = Layout[i];
        const Box& box = placing.box;
        if (placing.leftColumn) {
            FormBuilder::Place(controls[i], {fieldsLeft, box.top, box.width, box.height});
            // Remembered for FitToStyle(), which passes these pairs on so that the captions stay
            // level with their fields.
            besideCaptions_.emplace_back(captions[i], controls[i]);
        } else {
            if (captions[i] != nullptr)
                FormBuilder::PlaceCaption(captions[i],
                                          {placing.captionBox.left + shift, placing.captionBox.top,
                                           placing.captionBox.width, placing.captionBox.height},
                                          0);
            FormBuilder::Place(controls[i], {box.left + shift, box.top, box.width, box.height});
        }
        if (captions[i] != nullptr)
            FormBuilder::Label(captions[i], controls[i]);
    }
    // Enter on a focused button presses it, as in any form.
    ButtonPridat->setAutoDefault(true);
    ButtonZrusit->setAutoDefault(true);

    // The order here is the tab order. The same array also decides which controls report changes,
    // which get the focus handling and which Clear() empties, so a new field has to be added here
    // too.
    inputControls_ = {EditAutor, EditNazov,      EditVydavatel,     EditRok,   EditStrany,
                      EditCena,  ComboBoxOblast, ComboBoxPodoblast, MemoKluce, MemoAnotacia};
    // Links neighbours pairwise from the front, each call continuing from the control placed last.
    // After the loop previous is MemoAnotacia, from which Tab goes on to the buttons.
    QWidget* previous = nullptr;
    for (QWidget* control : inputControls_) {
        if (previous != nullptr)
            setTabOrder(previous, control);
        previous = control;
    }
    setTabOrder(previous, ButtonPridat);
    setTabOrder(ButtonPridat, ButtonZrusit);

    for (QWidget* control : inputControls_) {
        control->installEventFilter(this);
        // These signals also come when code changes a value, so Clear() and Fill() bring the
        // action button up to date without a call of their own.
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
    SetPurpose(Purpose::Adding);
}

QSize NewBookPage::FitToStyle()
{
    // The action button is measured holding the longest of its texts.
    const QFontMetrics metrics = ButtonPridat->fontMetrics();
    const QString shown = ButtonPridat->text();
    // Starts with the text now shown, so a text of equal width does not replace it.
    QString widest = shown;
    for (const PurposeTexts& texts : Purposes) {
        const QString action = QString::fromUtf8(texts.action);
        if (metrics.horizontalAdvance(action) > metrics.horizontalAdvance(widest))
            widest = action;
    }
    ButtonPridat->setText(widest);
    const QSize needed = FormBuilder::FitToStyle(this, besideCaptions_);
    // Put back before returning, so that the button again says what purpose_ calls for. The size
    // returned has room for both texts, so a later SetPurpose() needs no new fitting.
    ButtonPridat->setText(shown);
    return needed;
}

void NewBookPage::SetPurpose(Purpose purpose)
{
    // Set before Caption() is called below, which reads purpose_; the other way round the page
    // would announce its previous purpose.
    purpose_ = purpose;
    ButtonPridat->setText(QString::fromUtf8(TextsOf(purpose).action));
    // A screen reader entering the page hears what it is for.
    setAccessibleName(Caption());
}

QString NewBookPage::Caption() const
{
    return QString::fromUtf8(TextsOf(purpose_).caption);
}

// Compares addresses only. It is false for the page itself, which carries the same event filter
// for the sake of Escape.
bool NewBookPage::IsInputControl(const QObject* object) const
{
    return std::find(inputControls_.begin(), inputControls_.end(), object) != inputControls_.end();
}

bool NewBookPage::eventFilter(QObject* watched, QEvent* event)
{
    const bool focusIn = event->type() == QEvent::FocusIn;
    if ((focusIn || event->type() == QEvent::FocusOut) && IsInputControl(watched)) {
        // Switching to another window, or opening a drop-down or menu, does
        // not move the focus between the page's fields.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The cast holds because IsInputControl() has just matched the object to an entry of
            // inputControls_, and those are widgets.
            auto* control = static_cast<QWidget*>(watched);
            if (focusIn)
                EditNovaEnter(control);
            else
                EditNovaExit(control);
        }
    }
    // Qt hands a key press that a control ignores to its parent, which is how Escape in a field
    // reaches the page. Escape with a modifier held is left alone.
    if (watched == this && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        emit CancelRequested();
        // Ends the key press here, so it does not travel on to the window. Focus events are not
        // held back this way: the control still has to handle them itself.
        return true;
    }
    return TabSheet::eventFilter(watched, event);
}

void NewBookPage::EditNovaEnter(QWidget* sender)
{
    if (qobject_cast<QLineEdit*>(sender) != nullptr ||
        qobject_cast<QPlainTextEdit*>(sender) != nullptr ||
        qobject_cast<QComboBox*>(sender) != nullptr)
        FocusTint::Apply(sender);
    // The whole page is checked, not just the field entered, so the button is right as soon as the
    // focus arrives, even if no change signal came before.
    ButtonPridat->setEnabled(IsNewBookValid());
}

// The counterpart of EditNovaEnter(). The filter skips the leaving caused by a window switch or a
// popup, so the field keeps its tint while its own drop-down list is open.
void NewBookPage::EditNovaExit(QWidget* sender)
{
    if (qobject_cast<QLineEdit*>(sender) != nullptr ||
        qobject_cast<QPlainTextEdit*>(sender) != nullptr ||
        qobject_cast<QComboBox*>(sender) != nullptr)
        FocusTint::Remove(sender);
    ButtonPridat->setEnabled(IsNewBookValid());
}

// Runs for one field at a time, so during Fill() the button may change state in between; the state
// after the last change is the one that counts.
void NewBookPage::EditNovaChange()
{
    ButtonPridat->setEnabled(IsNewBookValid());
}

NewBookInput NewBookPage::NewBook() const
{
    NewBookInput input;
    input.autor = EditAutor->text();
    input.nazov = EditNazov->text();
    input.vydavatel = EditVydavatel->text();
    input.rok = EditRok->text();
    input.strany = EditStrany->text();
    input.cena = EditCena->text();
    // The position in the list, not an area code; it is -1 when no item is chosen.
    input.oblastItem = ComboBoxOblast->currentIndex();
    input.podoblastItem = ComboBoxPodoblast->currentIndex();
    input.kluce = MemoKluce->Text();
    input.anotacia = MemoAnotacia->Text();
    return input;
}

bool NewBookPage::IsNewBookValid() const
{
    // Reads all ten controls afresh at each call, so there is no stored result that could fall out
    // of step with the fields.
    return NewBook().IsComplete();
}

// Leaves the purpose alone: the window sets that separately before it opens the page for a new
// book.
void NewBookPage::Clear()
{
    // In tab order.
    for (QWidget* control : inputControls_) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(QString());
        else if (auto* list = qobject_cast<QComboBox*>(control))
            list->setCurrentIndex(0);
        else if (auto* memo = qobject_cast<MemoEdit*>(control))
            memo->SetText(QString());
    }
}

// The mirror of NewBook(): a field added to one must be added to the other, or correcting a book
// would lose its value.
void NewBookPage::Fill(const NewBookInput& input)
{
    EditAutor->setText(input.autor);
    EditNazov->setText(input.nazov);
    EditVydavatel->setText(input.vydavatel);
    EditRok->setText(input.rok);
    EditStrany->setText(input.strany);
    EditCena->setText(input.cena);
    ComboBoxOblast->setCurrentIndex(input.oblastItem);
    ComboBoxPodoblast->setCurrentIndex(input.podoblastItem);
    MemoKluce->SetText(input.kluce);
    MemoAnotacia->SetText(input.anotacia);
}

void NewBookPage::FocusFirstField()
{
    // This reason is not among the two the event filter skips, so the field gets its tint and the
    // action button is checked again.
    EditAutor->setFocus(Qt::OtherFocusReason);
}

void NewBookPage::ButtonPridatClick()
{
    // The same signal serves both purposes; the window asks CurrentPurpose() whether to add a book
    // or save a correction.
    emit AddRequested();
}

void NewBookPage::ButtonZrusitClick()
{
    // The signal Escape sends too, so both ways out end alike. The fields keep their contents
    // here.
    emit CancelRequested();
}

} // namespace knihy::ui
