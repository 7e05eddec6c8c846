// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LoansWindow.h"

#include "CalendarDay.h"
#include "CatalogueFile.h"
#include "LendingLimits.h"
#include "LoanDesk.h"
#include "OpenLoanRows.h"
#include "OpenLoansCsv.h"
#include "OverduePage.h"
#include "ReportDate.h"
#include "ReportFile.h"
#include "TextBuffer.h"
#include "lending/DueDayDialog.h"
#include "lending/LoanCommands.h"
#include "lending/LoanFailureText.h"
#include "lending/OpenLoansModel.h"
#include "support/FileDialog.h"
#include "support/FormBuilder.h"
#include "support/HeldFileText.h"
#include "support/MessageBox.h"
#include "support/SlovakCount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace knihy::ui {

namespace {

using Box = FormBuilder::Box;

// The smallest inner size of the window; the constructor makes it larger when the style needs more
// room.
constexpr int ClientWidth = 760;
constexpr int ClientHeight = 540;

// Where the controls go, as laid out.
constexpr Box FiltrCaptionBox = {8, 10, 130, 13};
constexpr Box FiltrBox = {140, 6, 200, 21};
constexpr Box PoTermineBox = {356, 8, 150, 17};
constexpr Box PocetBox = {512, 10, 240, 13};
// Boxes read as left, top, width and height. The list runs from 8 to 752, leaving 8 on both sides
// of the 760 wide window, and ends at 284, 8 above the buttons at 292. A change of one height
// moves everything below it.
constexpr Box VypozickyBox = {8, 34, 744, 250};
constexpr Box VratitBox = {8, 292, 90, 23};
constexpr Box PredlzitBox = {104, 292, 90, 23};
constexpr Box VytlacitBox = {440, 292, 150, 23};
constexpr Box CsvBox = {596, 292, 156, 23};
constexpr Box HistoriaCaptionBox = {8, 328, 60, 13};
constexpr Box HistoriaComboBox = {70, 324, 180, 21};
constexpr Box HistoriaBox = {8, 350, 744, 148};
constexpr Box LehotaCaptionBox = {8, 512, 150, 13};
constexpr Box LehotaBox = {160, 508, 60, 21};
constexpr Box LehotaButtonBox = {226, 507, 90, 23};
constexpr Box ZavrietBox = {662, 507, 90, 23};

// The list's column widths; the last one takes what is left over.
constexpr int LoanWidths[] = {130, 160, 130, 50, 80, 80};

// The order of the columns is also the order of the texts in FillHistory; change both together.
// There is one width fewer than there are captions, as the last column has none of its own.
constexpr const char* HistoryCaptions[] = {"Požičaná", "Vrátiť do", "Vrátená", "Čitateľ",
                                           "Trieda",   "Autor",     "Názov"};
constexpr int HistoryWidths[] = {80, 80, 80, 140, 60, 130};

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QString Date(std::int32_t day)
{
    return Text(lending::CalendarDay::ToSlovakText(day));
}

} // namespace

// Keeps references to the desk and the catalogue, which must outlive the window. The order of the
// calls matters: the controls are created in tab order, connected once they all exist, and filled
// last, since Refill reads the field and the switch and updates the buttons, the history and the
// count.
LoansWindow::LoansWindow(lending::LoanDesk& desk, const catalogue::CatalogueFile& catalogue,
                         std::int32_t today, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      desk_(desk), catalogue_(catalogue), commands_(desk, catalogue), today_(today),
      openPage_([](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    setObjectName(QStringLiteral("FormVypozicky"));
    setWindowTitle(QStringLiteral("Výpožičky"));

    CreateNarrowing();
    CreateLoanList();
    CreateLoanButtons();
    CreateHistory();
    CreatePeriodAndClose();
    ConnectControls();

    // Takes the larger value of each dimension: a style that asks for 800 by 500 gives a window of
    // 800 by 540.
    setFixedSize(FormBuilder::FitToStyle(this).expandedTo(QSize(ClientWidth, ClientHeight)));
    // Needs the range set in CreatePeriodAndClose; with a spin box's own range of 0 to 99, a
    // longer period would be cut to 99.
    SpinBoxLehota->setValue(desk_.DefaultPeriod());
    Refill();
    ListVypozicky->setFocus(Qt::OtherFocusReason);
}

LoansWindow::~LoansWindow() = default;

void LoansWindow::CreateNarrowing()
{
    LabelFiltr = FormBuilder::NewCaption(this, "LabelFiltr", "Čitateľ alebo t&rieda:");
    FormBuilder::Place(LabelFiltr, FiltrCaptionBox);
    EditFiltr = new QLineEdit(this);
    EditFiltr->setObjectName(QStringLiteral("EditFiltr"));
    EditFiltr->setClearButtonEnabled(true);
    EditFiltr->setAccessibleDescription(
        QStringLiteral("Zúži zoznam na triedu alebo na čitateľov, ktorých meno obsahuje text"));
    FormBuilder::Place(EditFiltr, FiltrBox);
    FormBuilder::Label(LabelFiltr, EditFiltr);
    // Screen readers get the name without the & that marks the shortcut letter in the caption.
    EditFiltr->setAccessibleName(QStringLiteral("Čitateľ alebo trieda"));

    CheckBoxPoTermine = new QCheckBox(QStringLiteral("Iba &po termíne"), this);
    CheckBoxPoTermine->setObjectName(QStringLiteral("CheckBoxPoTermine"));
    CheckBoxPoTermine->setAccessibleName(QStringLiteral("Iba po termíne"));
    FormBuilder::Place(CheckBoxPoTermine, PoTermineBox);

    LabelPocet = new QLabel(this);
    LabelPocet->setObjectName(QStringLiteral("LabelPocet"));
    LabelPocet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FormBuilder::Place(LabelPocet, PocetBox);
}

void LoansWindow::CreateLoanList()
{
    loans_ = new OpenLoansModel(this);
    ListVypozicky = new QTreeView(this);
    // Setting the model gives the view its selection model, to which ConnectControls connects. A
    // model set later would bring a new selection model without that connection.
    ListVypozicky->setModel(loans_);
    FormBuilder::ShowAsTable(ListVypozicky, "ListVypozicky", "Požičané knihy", LoanWidths);
    FormBuilder::Place(ListVypozicky, VypozickyBox);
}

void LoansWindow::CreateLoanButtons()
{
    ButtonVratit = FormBuilder::NewButton(this, "ButtonVratit", "&Vrátiť", "Vrátiť", VratitBox);
    ButtonVratit->setAccessibleDescription(QStringLiteral("Vráti knihu vybranej výpožičky dnes"));
    ButtonPredlzit =
        FormBuilder::NewButton(this, "ButtonPredlzit", "Pre&dĺžiť...", "Predĺžiť", PredlzitBox);
    ButtonVytlacit = FormBuilder::NewButton(this, "ButtonVytlacit", "Vytlačiť po &termíne...",
                                            "Vytlačiť knihy po termíne", VytlacitBox);
    ButtonVytlacit->setAccessibleDescription(
        QStringLiteral("Uloží knihy po termíne ako stránku na tlač a otvorí ju"));
    ButtonCsv =
        FormBuilder::NewButton(this, "ButtonCsv", "Uložiť ako &CSV...", "Uložiť ako CSV", CsvBox);
    ButtonCsv->setAccessibleDescription(QStringLiteral("Uloží zobrazené výpožičky ako CSV"));
}

void LoansWindow::CreateHistory()
{
    LabelHistoria = FormBuilder::NewCaption(this, "LabelHistoria", "&História:");
    FormBuilder::Place(LabelHistoria, HistoriaCaptionBox);
    ComboBoxHistoria = new QComboBox(this);
    ComboBoxHistoria->setObjectName(QStringLiteral("ComboBoxHistoria"));
    // FillHistory goes by the position: the first item means the book, the other one the borrower.
    ComboBoxHistoria->addItems(
        {QStringLiteral("vybranej knihy"), QStringLiteral("vybraného čitateľa")});
    FormBuilder::Place(ComboBoxHistoria, HistoriaComboBox);
    FormBuilder::Label(LabelHistoria, ComboBoxHistoria);
    ComboBoxHistoria->setAccessibleName(QStringLiteral("História"));

    ListHistoria = FormBuilder::NewTable(this, "ListHistoria", "História výpožičiek",
                                         HistoryCaptions, HistoryWidths);
    FormBuilder::Place(ListHistoria, HistoriaBox);
}

void LoansWindow::CreatePeriodAndClose()
{
    LabelLehota = FormBuilder::NewCaption(this, "LabelLehota", "Výpožičná &lehota (dní):");
    FormBuilder::Place(LabelLehota, LehotaCaptionBox);
    SpinBoxLehota = new QSpinBox(this);
    SpinBoxLehota->setObjectName(QStringLiteral("SpinBoxLehota"));
    // At least one day, so a loan proposed with the period always falls due after the day it is
    // counted from.
    SpinBoxLehota->setRange(1, lending::LendingLimits::MaxPeriod);
    FormBuilder::Place(SpinBoxLehota, LehotaBox);
    FormBuilder::Label(LabelLehota, SpinBoxLehota);
    SpinBoxLehota->setAccessibleName(QStringLiteral("Výpožičná lehota v dňoch"));
    ButtonLehota = FormBuilder::NewButton(this, "ButtonLehota", "&Nastaviť", "Nastaviť lehotu",
                                          LehotaButtonBox);
    ButtonZavriet = FormBuilder::NewButton(this, "ButtonZavriet", "Zavrieť", "Zavrieť", ZavrietBox);
}

void LoansWindow::ConnectControls()
{
    connect(EditFiltr, &QLineEdit::textChanged, this, &LoansWindow::Narrow);
    connect(CheckBoxPoTermine, &QCheckBox::toggled, this, &LoansWindow::Narrow);
    // Follows the current row, so moving by keyboard and by mouse both update the buttons and the
    // history.
    connect(ListVypozicky->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &LoansWindow::ChosenChanged);
    connect(ListVypozicky, &QTreeView::activated, this, &LoansWindow::ButtonVratitClick);
    connect(ComboBoxHistoria, &QComboBox::currentIndexChanged, this, &LoansWindow::FillHistory);
    connect(ButtonVratit, &QPushButton::clicked, this, &LoansWindow::ButtonVratitClick);
    connect(ButtonPredlzit, &QPushButton::clicked, this, &LoansWindow::ButtonPredlzitClick);
    connect(ButtonVytlacit, &QPushButton::clicked, this, &LoansWindow::ButtonVytlacitClick);
    connect(ButtonCsv, &QPushButton::clicked, this, &LoansWindow::ButtonCsvClick);
    connect(ButtonLehota, &QPushButton::clicked, this, &LoansWindow::ButtonLehotaClick);
    connect(ButtonZavriet, &QPushButton::clicked, this, &QDialog::close);
}

// An empty function is allowed: the page is then saved but not opened.
void LoansWindow::SetPageOpener(PageOpener open)
{
    openPage_ = std::move(open);
}

// The days overdue are worked out when the rows are built, so a new day needs the rows built
// again.
void LoansWindow::SetToday(std::int32_t today)
{
    today_ = today;
    Refill();
}

int LoansWindow::ShownCount() const
{
    return loans_->rowCount();
}

// The row must be both current and selected, as a view can keep a current row with nothing
// selected. Gives -1 when no loan is chosen; the callers hand that straight to the model's At and
// check for null.
int LoansWindow::ChosenRow() const
{
    const QModelIndex current = ListVypozicky->currentIndex();
    if (!current.isValid() || !ListVypozicky->selectionModel()->isRowSelected(current.row()))
        return -1;
    return current.row();
}

// Remembers the chosen loan by its id, as its row can move and the pointer into the model must not
// be used once SetLoans has replaced the rows. An id of 0 means that no loan was chosen.
void LoansWindow::Refill()
{
    const int row = ChosenRow();
    const lending::OpenLoanRow* chosen = loans_->At(row);
    const std::uint32_t loan = chosen == nullptr ? 0 : chosen->loan;
    loans_->SetLoans(lending::OpenLoanRows::Of(desk_, catalogue_, today_));
    // The new rows have to be narrowed again by what the field and the switch say now, before
    // Choose looks for the loan among them.
    loans_->Narrow(EditFiltr->text().toStdString(), CheckBoxPoTermine->isChecked());
    Choose(loan, std::max(row, 0));
}

void LoansWindow::Narrow()
{
    const lending::OpenLoanRow* chosen = loans_->At(ChosenRow());
    const std::uint32_t loan = chosen == nullptr ? 0 : chosen->loan;
    loans_->Narrow(EditFiltr->text().toStdString(), CheckBoxPoTermine->isChecked());
    // Falls back to the first row and not to the old position, which means nothing in a list
    // narrowed differently.
    Choose(loan, 0);
}

void LoansWindow::ShowOverdueOnly()
{
    EditFiltr->clear();
    CheckBoxPoTermine->setChecked(true);
    // Clearing the field and setting the switch narrow the list through their signals only when
    // they change something; this call covers the case where both were already so.
    Narrow();
    ListVypozicky->setFocus(Qt::OtherFocusReason);
}

void LoansWindow::Choose(std::uint32_t loan, int row)
{
    const int count = loans_->rowCount();
    int target = loan != 0 ? loans_->RowOf(loan) : -1;
    // When the loan is gone, its old place is used, held within the list: after the last of 5
    // loans (row 4) is returned, 4 remain and row 3 is chosen. An empty list is left out, as clamp
    // needs an upper bound not below the lower one.
    if (target < 0 && count > 0)
        target = std::clamp(row, 0, count - 1);
    if (target >= 0) {
        const QModelIndex index = loans_->index(target, 0);
        // Selects the whole row as well as making it current, because ChosenRow asks for both.
        ListVypozicky->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ListVypozicky->scrollTo(index);
    }
    // Called directly, since the selection model gives no signal when the current row stays the
    // same or the list is empty, while the loan behind the row may have changed.
    ChosenChanged();
}

// Brings everything that depends on the chosen loan or the shown rows up to date. The two buttons
// need a chosen loan and a window that may make changes; the history and the count do not depend
// on the latter.
void LoansWindow::ChosenChanged()
{
    const bool chosen = loans_->At(ChosenRow()) != nullptr;
    ButtonVratit->setEnabled(chosen && changeable_);
    ButtonPredlzit->setEnabled(chosen && changeable_);
    FillHistory();
    UpdateCount();
}

void LoansWindow::UpdateCount()
{
    const int shown = loans_->rowCount();
    int overdue = 0;
    // Counts only the rows shown, so the numbers follow the narrowing.
    for (int i = 0; i < shown; ++i)
        overdue += loans_->At(i)->overdue > 0 ? 1 : 0;
    QString text = SlovakCount::Of(static_cast<std::uint64_t>(shown), "%1 výpožička",
                                   "%1 výpožičky", "%1 výpožičiek");
    if (overdue > 0)
        text += QStringLiteral(", %1 po termíne").arg(overdue);
    LabelPocet->setText(text);
    LabelPocet->setAccessibleName(text);
    // The CSV holds the shown rows, so an empty list leaves nothing to save. Reading only does not
    // matter here.
    ButtonCsv->setEnabled(shown > 0);
}

void LoansWindow::FillHistory()
{
    // Cleared before the checks, so that without a chosen loan the table stays empty and does not
    // show the history of the previous one.
    ListHistoria->clear();
    const lending::OpenLoanRow* chosen = loans_->At(ChosenRow());
    if (chosen == nullptr)
        return;
    // The row is made for display; the desk's own loan gives the book and the borrower's id that
    // the history is looked up by.
    const lending::Loan* loan = desk_.FindLoan(chosen->loan);
    if (loan == nullptr)
        return;
    std::vector<lending::Loan> history = ComboBoxHistoria->currentIndex() == 0
                                             ? desk_.HistoryOfBook(desk_.BookOf(*loan))
                                             : desk_.HistoryOfBorrower(loan->borrower);
    // Newest loan day first; loans of the same day go by the higher id, so of loans 7 and 9 lent
    // on one day, 9 comes first. The ids keep the order the same at every refill.
    std::sort(history.begin(), history.end(), [](const lending::Loan& a, const lending::Loan& b) {
        if (a.lent != b.lent)
            return a.lent > b.lent;
        return a.id > b.id;
    });
    QList<QTreeWidgetItem*> items;
    for (const lending::Loan& past : history) {
        const lending::OpenLoanRow row =
            lending::OpenLoanRows::RowOf(desk_, catalogue_, past, today_);
        // The texts follow the order of HistoryCaptions. An open loan has no return day, so a word
        // stands in its place.
        items << new QTreeWidgetItem(
            QStringList{Date(row.lent), Date(row.due),
                        past.Open() ? QStringLiteral("požičaná") : Date(past.returned),
                        Text(row.name), Text(row.schoolClass), Text(row.autor), Text(row.nazov)});
    }
    // The tree takes ownership of the items, and the clear above deletes them.
    ListHistoria->addTopLevelItems(items);
}

// Describes the loan for the question and the dialog, as in „Autor: Názov“, požičaná: Ján Novák
// (3.B), vrátiť do 15. 1. 2027. The author and the class are left out when empty; a row without a
// loan gives an empty text.
QString LoansWindow::About(int row) const
{
    const lending::OpenLoanRow* loan = loans_->At(row);
    if (loan == nullptr)
        return {};
    QString who = Text(loan->name);
    if (!loan->schoolClass.empty())
        who += QStringLiteral(" (%1)").arg(Text(loan->schoolClass));
    QString book = Text(loan->nazov);
    if (!loan->autor.empty())
        book = Text(loan->autor) + QStringLiteral(": ") + book;
    // One arg call with all three texts puts them in at once, so a "%2" inside a title is not
    // taken for a place to fill.
    return QStringLiteral("„%1“, požičaná: %2, vrátiť do %3").arg(book, who, Date(loan->due));
}

void LoansWindow::SetChangeable(bool changeable)
{
    changeable_ = changeable;
    SpinBoxLehota->setEnabled(changeable);
    ButtonLehota->setEnabled(changeable);
    // The buttons for returning and extending also depend on the chosen loan, so they are set
    // there and not here.
    ChosenChanged();
}

void LoansWindow::ButtonVratitClick()
{
    const int row = ChosenRow();
    const lending::OpenLoanRow* loan = loans_->At(row);
    // Also the list's Enter and double click, which return the chosen loan.
    if (loan == nullptr || !changeable_)
        return;
    // Copied before the question: events still run while the box is open, and a Refill then would
    // replace the rows behind the pointer.
    const std::uint32_t id = loan->loan;
    if (!LoanCommands::AskReturn(this, QStringLiteral("Vrátiť knihu %1?").arg(About(row))))
        return;
    const bool returned = commands_.Return(this, id, today_, QStringLiteral("Vrátiť knihu"));
    // Also after a failed return, so that the list shows what the desk holds now; the signal is
    // sent only for a stored change.
    Refill();
    if (returned)
        emit LoansChanged();
}

void LoansWindow::ButtonPredlzitClick()
{
    const int row = ChosenRow();
    const lending::OpenLoanRow* loan = loans_->At(row);
    if (loan == nullptr)
        return;
    const std::uint32_t id = loan->loan;
    // Proposes the default period counted from the later of the due day and today. With a period
    // of 30 and today 110, a loan due on 100 gets 140 and one due on 120 gets 150. The row's
    // pointer is not used after the dialog has run.
    DueDayDialog dialog(About(row), std::max(loan->due, today_) + desk_.DefaultPeriod(), loan->lent,
                        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool extended =
        commands_.Extend(this, id, dialog.Day(), QStringLiteral("Predĺžiť výpožičku"));
    Refill();
    if (extended)
        emit LoansChanged();
}

void LoansWindow::ButtonVytlacitClick()
{
    const QString caption = QStringLiteral("Vytlačiť knihy po termíne");
    const auto answer = FileDialog::Save(
        this, caption,
        QStringLiteral("Po-termine-%1.html").arg(Text(lending::ReportDate::Iso(today_))),
        {QStringLiteral("Stránka HTML (*.html *.htm)")});
    if (!answer)
        return;
    exchange::TextBuffer page;
    // The overdue loans come from the desk and not from the list, so the narrowing does not
    // shorten the page. The name passed along is that of the folder holding the catalogue, such as
    // Kniznica for Kniznica/knihy.dat.
    lending::OverduePage::Write(
        page, lending::OpenLoanRows::Overdue(desk_, catalogue_, today_),
        {QFileInfo(Text(catalogue_.Path())).absoluteDir().dirName().toStdString(), today_});
    const std::error_code error = lending::ReportFile::Write(
        QDir::toNativeSeparators(answer->path).toStdString(), page.View());
    // Checked before the general error, as this refusal has a text of its own; the return keeps a
    // page that was not saved from being opened.
    if (HeldFileText::Refused(error)) {
        MessageBox::Error(this, caption, HeldFileText::Of(answer->path, catalogue_.Path()));
        return;
    }
    if (error) {
        MessageBox::Error(this, caption,
                          QStringLiteral("Stránku sa nepodarilo uložiť do %1: %2")
                              .arg(answer->path, Text(error.message())));
        return;
    }
    if (openPage_)
        openPage_(answer->path);
}

void LoansWindow::ButtonCsvClick()
{
    const QString caption = QStringLiteral("Uložiť výpožičky ako CSV");
    const auto answer = FileDialog::Save(
        this, caption,
        QStringLiteral("Vypozicky-%1.csv").arg(Text(lending::ReportDate::Iso(today_))),
        {QStringLiteral("CSV (*.csv)")});
    if (!answer)
        return;
    // Takes the rows as the list shows them, narrowed and in the same order, unlike the page to
    // print.
    std::vector<lending::OpenLoanRow> shown;
    for (int i = 0; i < loans_->rowCount(); ++i)
        shown.push_back(*loans_->At(i));
    exchange::TextBuffer csv;
    lending::OpenLoansCsv::Write(csv, shown);
    const std::error_code error = lending::ReportFile::Write(
        QDir::toNativeSeparators(answer->path).toStdString(), csv.View());
    if (HeldFileText::Refused(error))
        MessageBox::Error(this, caption, HeldFileText::Of(answer->path, catalogue_.Path()));
    else if (error)
        MessageBox::Error(this, caption,
                          QStringLiteral("Súbor sa nepodarilo uložiť do %1: %2")
                              .arg(answer->path, Text(error.message())));
}

// Stores the period through the desk. Loans already listed are not refilled; the next extension
// reads the new value from the desk.
void LoansWindow::ButtonLehotaClick()
{
    const lending::LoanResult result = desk_.SetDefaultPeriod(SpinBoxLehota->value());
    if (!result.Ok()) {
        MessageBox::Error(this, QStringLiteral("Výpožičná lehota"),
                          LoanFailureText::Change(result.status));
        // Puts back the period still in force, so the field does not show one that was refused.
        SpinBoxLehota->setValue(desk_.DefaultPeriod());
    }
}

} // namespace knihy::ui
