// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/ReadersWindow.h"

#include "ClassList.h"
#include "ClassListReader.h"
#include "LendingLimits.h"
#include "LoanDesk.h"
#include "NameOrder.h"
#include "lending/BorrowerInput.h"
#include "lending/ClassListPreviewDialog.h"
#include "lending/LoanFailureText.h"
#include "support/FileDialog.h"
#include "support/FormBuilder.h"
#include "support/MessageBox.h"
#include "support/SlovakCount.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace knihy::ui {

namespace {

using Box = FormBuilder::Box;

// Lists the desk's borrowers in a table and turns the fields and buttons below it into calls on
// the desk, which holds the data. Each row carries its borrower's id; ChosenId reads it back, and
// the handlers use it to name the borrower to the desk. A handler checks its input or asks first,
// calls the desk, reports a failure, and on success goes through Changed, which fills the list
// again and then tells other windows. Fill ends in ChosenChanged, which copies the chosen borrower
// into the fields and sets the buttons that depend on the choice.
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 440;

// Boxes are left, top, width and height. The right edges meet at 632, as in 8 + 624, 488 + 144 and
// 552 + 80, which leaves a margin of 8 in the width of 640.
constexpr Box CitateliaBox = {8, 8, 624, 270};
constexpr Box MenoCaptionBox = {8, 290, 68, 13};
constexpr Box MenoBox = {80, 286, 250, 21};
constexpr Box TriedaCaptionBox = {340, 290, 52, 13};
constexpr Box TriedaBox = {396, 286, 80, 21};
constexpr Box PoznamkaCaptionBox = {8, 318, 68, 13};
constexpr Box PoznamkaBox = {80, 314, 396, 21};
constexpr Box PridatBox = {488, 285, 144, 23};
constexpr Box ZmenitBox = {488, 313, 144, 23};
constexpr Box ZabudnutBox = {8, 350, 160, 23};
constexpr Box ImportBox = {174, 350, 180, 23};
constexpr Box PostupBox = {360, 350, 190, 23};
constexpr Box PocetBox = {8, 412, 400, 13};
constexpr Box ZavrietBox = {552, 408, 80, 23};

constexpr const char* Captions[] = {"Meno", "Trieda", "Poznámka", "Má požičané", "Spolu"};
constexpr int Widths[] = {200, 60, 170, 80};

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The parent owns the field. The limit holds for typed text and for text set by the program alike.
QLineEdit* NewField(QWidget* parent, const char* name, std::size_t limit, const Box& box)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(static_cast<int>(limit));
    FormBuilder::Place(edit, box);
    return edit;
}

// Gives the name with the class in brackets, as in "Meno (1.A)", or the name alone when the class
// is empty, so that no empty brackets appear.
QString Who(const lending::Borrower& borrower)
{
    QString who = Text(borrower.personal.name);
    if (!borrower.personal.schoolClass.empty())
        who += QStringLiteral(" (%1)").arg(Text(borrower.personal.schoolClass));
    return who;
}

} // namespace

// Qt::Window makes this a window of its own even with a parent, and the hints listed give it a
// title, a system menu and a close button but none to minimise or maximise. The desk is kept by
// reference and must outlive the window. Every widget has to exist before Fill runs at the end,
// because Fill reaches the list, the count label, the fields and the buttons.
ReadersWindow::ReadersWindow(lending::LoanDesk& desk, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      desk_(desk)
{
    setObjectName(QStringLiteral("FormCitatelia"));
    setWindowTitle(QStringLiteral("Čitatelia"));

    ListCitatelia = FormBuilder::NewTable(this, "ListCitatelia", "Čitatelia", Captions, Widths);
    // The order is fixed by Fill, so the headers do not invite a click.
    ListCitatelia->header()->setSectionsClickable(false);
    FormBuilder::Place(ListCitatelia, CitateliaBox);

    LabelMeno = FormBuilder::NewCaption(this, "LabelMeno", "&Meno:");
    FormBuilder::Place(LabelMeno, MenoCaptionBox);
    EditMeno = NewField(this, "EditMeno", lending::LendingLimits::Name, MenoBox);
    FormBuilder::Label(LabelMeno, EditMeno);
    LabelTrieda = FormBuilder::NewCaption(this, "LabelTrieda", "&Trieda:");
    FormBuilder::Place(LabelTrieda, TriedaCaptionBox);
    EditTrieda = NewField(this, "EditTrieda", lending::LendingLimits::SchoolClass, TriedaBox);
    FormBuilder::Label(LabelTrieda, EditTrieda);
    LabelPoznamka = FormBuilder::NewCaption(this, "LabelPoznamka", "&Poznámka:");
    FormBuilder::Place(LabelPoznamka, PoznamkaCaptionBox);
    EditPoznamka = NewField(this, "EditPoznamka", lending::LendingLimits::Note, PoznamkaBox);
    FormBuilder::Label(LabelPoznamka, EditPoznamka);
    EditMeno->setObjectName(QStringLiteral("EditMeno"));
    EditTrieda->setObjectName(QStringLiteral("EditTrieda"));
    EditPoznamka->setObjectName(QStringLiteral("EditPoznamka"));
    EditMeno->setAccessibleName(QStringLiteral("Meno"));
    EditTrieda->setAccessibleName(QStringLiteral("Trieda"));
    EditPoznamka->setAccessibleName(QStringLiteral("Poznámka"));

    ButtonPridat =
        FormBuilder::NewButton(this, "ButtonPridat", "Pri&dať", "Pridať čitateľa", PridatBox);
    ButtonPridat->setAccessibleDescription(
        QStringLiteral("Zapíše nového čitateľa s menom, triedou a poznámkou z polí"));
    ButtonZmenit =
        FormBuilder::NewButton(this, "ButtonZmenit", "&Zmeniť", "Zmeniť čitateľa", ZmenitBox);
    ButtonZmenit->setAccessibleDescription(
        QStringLiteral("Uloží meno, triedu a poznámku z polí vybranému čitateľovi"));
    ButtonZabudnut = FormBuilder::NewButton(this, "ButtonZabudnut", "Za&budnúť čitateľa...",
                                            "Zabudnúť čitateľa", ZabudnutBox);
    ButtonZabudnut->setAccessibleDescription(
        QStringLiteral("Vymaže meno, triedu a poznámku čitateľa, ktorý nemá požičanú knihu"));
    ButtonImport = FormBuilder::NewButton(this, "ButtonImport", "&Načítať triedu z CSV...",
                                          "Načítať triedu z CSV", ImportBox);
    ButtonPostup = FormBuilder::NewButton(this, "ButtonPostup", "Posunúť triedy o &rok...",
                                          "Posunúť triedy o rok", PostupBox);
    ButtonPostup->setAccessibleDescription(
        QStringLiteral("Nový školský rok: 1.A bude 2.A a žiaci najvyššieho ročníka odídu"));

    LabelPocet = new QLabel(this);
    LabelPocet->setObjectName(QStringLiteral("LabelPocet"));
    FormBuilder::Place(LabelPocet, PocetBox);
    ButtonZavriet = FormBuilder::NewButton(this, "ButtonZavriet", "Zavrieť", "Zavrieť", ZavrietBox);

    connect(ListCitatelia, &QTreeWidget::currentItemChanged, this, &ReadersWindow::ChosenChanged);
    connect(ButtonPridat, &QPushButton::clicked, this, &ReadersWindow::ButtonPridatClick);
    connect(ButtonZmenit, &QPushButton::clicked, this, &ReadersWindow::ButtonZmenitClick);
    connect(ButtonZabudnut, &QPushButton::clicked, this, &ReadersWindow::ButtonZabudnutClick);
    connect(ButtonImport, &QPushButton::clicked, this, &ReadersWindow::ButtonImportClick);
    connect(ButtonPostup, &QPushButton::clicked, this, &ReadersWindow::ButtonPostupClick);
    connect(ButtonZavriet, &QPushButton::clicked, this, &QDialog::close);

    // The size is fixed at 640 by 440, or larger in either direction when the style needs more
    // room. It is measured after all the widgets have been made.
    setFixedSize(FormBuilder::FitToStyle(this).expandedTo(QSize(ClientWidth, ClientHeight)));
    // 0 stands for no choice, as in ChosenId, so Fill takes the first row.
    Fill(0);
    ListCitatelia->setFocus(Qt::OtherFocusReason);
}

// Counts the rows, so forgotten borrowers, whom Fill leaves out, are not included.
int ReadersWindow::Count() const
{
    return ListCitatelia->topLevelItemCount();
}

// Returns the id that Fill stored in the row's first column, or 0. A row can be current without
// being selected, and then it does not count as chosen.
std::uint32_t ReadersWindow::ChosenId() const
{
    const QTreeWidgetItem* item = ListCitatelia->currentItem();
    if (item == nullptr || !item->isSelected())
        return 0;
    return item->data(0, Qt::UserRole).toUInt();
}

void ReadersWindow::Refill()
{
    // The id is read before Fill clears the list, since it lives in the old rows.
    Fill(ChosenId());
}

// The fields turn read-only instead of disabled, so their text can still be selected and copied.
// The buttons for changing and forgetting also depend on the choice, so they are left to
// ChosenChanged, which reads changeable_ and must run after it is set. That call also puts the
// chosen borrower's stored texts back into the fields, over anything typed there.
void ReadersWindow::SetChangeable(bool changeable)
{
    changeable_ = changeable;
    for (QPushButton* button : {ButtonPridat, ButtonImport, ButtonPostup})
        button->setEnabled(changeable);
    for (QLineEdit* edit : {EditMeno, EditTrieda, EditPoznamka})
        edit->setReadOnly(!changeable);
    ChosenChanged();
}

void ReadersWindow::Fill(std::uint32_t chosen)
{
    // The register in Slovak order of name, then class; the forgotten are
    // no longer anyone to list.
    const std::vector<lending::Borrower>& borrowers = desk_.Borrowers();
    std::vector<std::size_t> order;
    // One key for each borrower, the forgotten included, so the same index serves both vectors.
    // The keys of the forgotten stay empty and are never compared, because their indexes do not
    // enter order.
    std::vector<std::vector<unsigned char>> keys(borrowers.size());
    for (std::size_t i = 0; i < borrowers.size(); ++i) {
        if (borrowers[i].forgotten)
            continue;
        // Name and class go into one key, name first, so a single comparison of bytes orders by
        // both.
        lending::NameOrder::AppendKey(borrowers[i].personal.name, keys[i]);
        lending::NameOrder::AppendKey(borrowers[i].personal.schoolClass, keys[i]);
        order.push_back(i);
    }
    // Sorting indexes leaves the desk's register untouched. Borrowers with equal keys keep their
    // order in the register.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    // This deletes the old items, so no pointer to one may be used after it.
    ListCitatelia->clear();
    QList<QTreeWidgetItem*> items;
    QTreeWidgetItem* current = nullptr;
    for (const std::size_t i : order) {
        const lending::Borrower& borrower = borrowers[i];
        QString schoolClass = Text(borrower.personal.schoolClass);
        // The mark is added to the shown text only. ChosenChanged fills the class field from the
        // register, so the mark cannot be saved as part of a class.
        if (borrower.left)
            schoolClass += QStringLiteral(" (odišiel)");
        // The items are made without a parent and belong to the list once addTopLevelItems takes
        // them all in one step.
        auto* item = new QTreeWidgetItem(
            QStringList{Text(borrower.personal.name), schoolClass, Text(borrower.personal.note),
                        QString::number(borrower.openLoans), QString::number(borrower.totalLoans)});
        item->setData(0, Qt::UserRole, borrower.id);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        if (borrower.id == chosen)
            current = item;
        items << item;
    }
    ListCitatelia->addTopLevelItems(items);
    // The borrower asked for may no longer be listed, for example after being forgotten; the first
    // row is taken then. An empty list leaves nothing current.
    if (current == nullptr && !items.isEmpty())
        current = items.front();
    if (current != nullptr) {
        ListCitatelia->setCurrentItem(current);
        ListCitatelia->scrollToItem(current);
    }
    LabelPocet->setText(SlovakCount::Of(static_cast<std::uint64_t>(items.size()), "%1 čitateľ",
                                        "%1 čitatelia", "%1 čitateľov"));
    // Needed for an empty list too, where no row becomes current and the buttons for a chosen
    // borrower still have to be switched off.
    ChosenChanged();
}

// Brings the buttons and fields in line with the chosen borrower. Forgetting is offered only for a
// borrower without open loans, the same condition that ButtonZabudnutClick checks again.
void ReadersWindow::ChosenChanged()
{
    const lending::Borrower* borrower = desk_.FindBorrower(ChosenId());
    ButtonZmenit->setEnabled(changeable_ && borrower != nullptr);
    ButtonZabudnut->setEnabled(changeable_ && borrower != nullptr && borrower->openLoans == 0);
    // With nobody chosen the fields keep their text, so it can still be used to add a new
    // borrower.
    if (borrower == nullptr)
        return;
    EditMeno->setText(Text(borrower->personal.name));
    EditTrieda->setText(Text(borrower->personal.schoolClass));
    EditPoznamka->setText(Text(borrower->personal.note));
}

// Reads the fields into personal and returns true. When BorrowerInput gives nothing, it shows the
// message, moves the focus to the name and leaves personal as it was, so callers just return
// without a message of their own.
bool ReadersWindow::Input(lending::PersonalTexts& personal)
{
    const std::optional<lending::PersonalTexts> input =
        BorrowerInput::Of(EditMeno->text(), EditTrieda->text(), EditPoznamka->text());
    if (!input) {
        MessageBox::Error(this, QStringLiteral("Čitatelia"),
                          QStringLiteral("Meno čitateľa musí byť vyplnené."));
        EditMeno->setFocus(Qt::OtherFocusReason);
        return false;
    }
    personal = *input;
    return true;
}

// Called once the desk's data has changed. The list is filled first, so this window is already up
// to date when others react to the signal.
void ReadersWindow::Changed(std::uint32_t chosen)
{
    Fill(chosen);
    emit RegisterChanged();
}

void ReadersWindow::ButtonPridatClick()
{
    lending::PersonalTexts personal;
    if (!Input(personal))
        return;
    // The same name and class may occur twice in the register, so a match only leads to a
    // question, and any answer but yes stops here. Both texts go into one arg call, which fills
    // the places in a single pass; a name that itself contains "%2" is left as it is.
    if (!desk_.Duplicates(personal).empty() &&
        !(MessageBox::Question(this, QStringLiteral("Pridať čitateľa"),
                               QStringLiteral("Čitateľ %1 (%2) už v zozname je. Pridať ďalšieho "
                                              "s rovnakým menom a triedou?")
                                   .arg(Text(personal.name), Text(personal.schoolClass))) ==
          QMessageBox::Yes))
        return;
    const lending::LoanResult result = desk_.Register(personal);
    // Returning without Changed keeps the typed texts in the fields, which a refill would replace
    // with those of the chosen borrower.
    if (!result.Ok()) {
        MessageBox::Error(this, QStringLiteral("Pridať čitateľa"),
                          LoanFailureText::Change(result.status));
        return;
    }
    // The new borrower becomes the chosen row, wherever the Slovak order puts it.
    Changed(result.id);
    ListCitatelia->setFocus(Qt::OtherFocusReason);
}

void ReadersWindow::ButtonZmenitClick()
{
    const std::uint32_t id = ChosenId();
    lending::PersonalTexts personal;
    // The id is tested first, so nobody is told about an empty name when no borrower is chosen.
    if (id == 0 || !Input(personal))
        return;
    const lending::LoanResult result = desk_.Change(id, personal);
    if (!result.Ok()) {
        MessageBox::Error(this, QStringLiteral("Zmeniť čitateľa"),
                          LoanFailureText::Change(result.status));
        return;
    }
    // A new name can move the row; choosing by id follows the borrower to its new place.
    Changed(id);
}

void ReadersWindow::ButtonZabudnutClick()
{
    const lending::Borrower* borrower = desk_.FindBorrower(ChosenId());
    if (borrower == nullptr)
        return;
    const QString caption = QStringLiteral("Zabudnúť čitateľa");
    // The button is off in this case, but the check stands here as well and tells the reason.
    if (borrower->openLoans > 0) {
        MessageBox::Information(this, caption,
                                LoanFailureText::Change(lending::LoanStatus::HasOpenLoans));
        return;
    }
    // The id is copied before the question, so nothing after it has to go through the pointer into
    // the desk's data.
    const std::uint32_t id = borrower->id;
    if (!(MessageBox::Question(
              this, caption,
              QStringLiteral("Zabudnúť čitateľa %1? Jeho meno, trieda a poznámka sa zo súboru "
                             "výpožičiek vymažú natrvalo; jeho výpožičky zostanú v histórii ako "
                             "„%2“.")
                  .arg(Who(*borrower), QString::fromUtf8(lending::LendingLimits::AnonymousName))) ==
          QMessageBox::Yes))
        return;
    const lending::LoanResult result = desk_.Forget(id);
    if (!result.Ok())
        MessageBox::Error(this, caption, LoanFailureText::Change(result.status));
    // EraseFailed is reported as an error and still refreshes this window and the others, unlike
    // the other failures. 0 is passed because the borrower is no longer one to choose.
    if (result.Ok() || result.status == lending::LoanStatus::EraseFailed)
        Changed(0);
}

// Takes a class list from file to register in steps: choose, read, preview, register. Leaving at
// any of the first three returns before RegisterAll is called, so the list is not refilled and no
// signal goes out.
void ReadersWindow::ButtonImportClick()
{
    const QString caption = QStringLiteral("Načítať triedu z CSV");
    const auto answer = FileDialog::Open(
        this, caption, QDir::currentPath(),
        {QStringLiteral("CSV (*.csv *.txt)"), QStringLiteral("Všetky súbory (*)")});
    if (!answer)
        return;
    const lending::ClassList list =
        lending::ClassListReader::Read(QDir::toNativeSeparators(answer->path).toStdString(), desk_);
    const QString fileName = QFileInfo(answer->path).fileName();
    // One problem stops the whole file, and the message begins with the file's name.
    if (list.problem != lending::ClassList::Problem::None) {
        MessageBox::Error(this, caption,
                          fileName + QStringLiteral(": ") +
                              Text(lending::ClassListReader::Describe(list)));
        return;
    }
    ClassListPreviewDialog preview(list, fileName, this);
    if (preview.exec() != QDialog::Accepted)
        return;
    // Collects the personal texts in the order of the file's rows.
    std::vector<lending::PersonalTexts> everyone;
    everyone.reserve(list.rows.size());
    for (const lending::ClassList::Row& row : list.rows)
        everyone.push_back(row.personal);
    // The whole class goes to the desk in one call, with one result for all, and the message on
    // failure says that nobody was added.
    const lending::LoanResult result = desk_.RegisterAll(everyone);
    if (!result.Ok()) {
        MessageBox::Error(this, caption,
                          LoanFailureText::Change(result.status) +
                              QStringLiteral(" Nepridal sa nikto zo súboru."));
        return;
    }
    Changed(result.id);
}

void ReadersWindow::ButtonPostupClick()
{
    const QString caption = QStringLiteral("Posunúť triedy o rok");
    // This cannot be undone, so it needs a clear yes. The year named in the question comes from
    // TopYear, which keeps the text in step with the limit.
    if (!(MessageBox::Question(
              this, caption,
              QStringLiteral("Začína sa nový školský rok? Každá trieda sa posunie o rok (1.A bude "
                             "2.A) a žiaci %1. ročníka odídu zo školy. Vrátiť sa to nedá.")
                  .arg(lending::LendingLimits::TopYear)) == QMessageBox::Yes))
        return;
    const lending::LoanResult result = desk_.AdvanceYear();
    if (!result.Ok()) {
        MessageBox::Error(this, caption, LoanFailureText::Change(result.status));
        return;
    }
    // The old rows are still in the list here, so the choice can be read now and carried over the
    // refill.
    Changed(ChosenId());
}

} // namespace knihy::ui
