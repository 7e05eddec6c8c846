// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TMainForm.h"

#include "CategoryNames.h"
#include "FieldLimits.h"
#include "WholePrice.h"
#include "accessibility/DetailTextAccessible.h"
#include "support/Application.h"
#include "support/FocusTint.h"
#include "support/FormBuilder.h"
#include "support/LongWork.h"
#include "support/NewBookInput.h"
#include "support/StoredText.h"
#include "support/SystemBeep.h"
#include "widgets/BookListModel.h"
#include "widgets/BookListView.h"
#include "widgets/MemoEdit.h"
#include "widgets/PageControlWidget.h"
#include "widgets/TabSheet.h"
#include "windows/LoadWindow.h"
#include "windows/MessageBox.h"
#include "windows/NewBookPage.h"
#include "windows/TFormFind.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#ifndef KNIHY_VERSION
#define KNIHY_VERSION "1.0.0"
#endif

namespace knihy::ui {

namespace {

using catalogue::AppendStatus;
using catalogue::CategoryNames;
using catalogue::FieldLimits;
using catalogue::OpenStatus;

using Box = FormBuilder::Box;

// The client area below the menu bar.
constexpr int ClientWidth = 569;
constexpr int ClientHeight = 303;
// The right edge of the detail texts under the list.
constexpr int DetailsRight = 550;
// Room between a detail's caption and its text.
constexpr int CaptionGap = 3;

const char* const ErrorCaption = "Chyba";

QString AppendFailureText(AppendStatus status)
{
    const QString file = QString::fromUtf8(catalogue::CatalogueFile::DefaultName);
    QString reason;
    bool tryAgain = false;
    switch (status) {
    case AppendStatus::DamagedTail:
        reason = QStringLiteral("súbor ") + file +
                 QStringLiteral(" je na konci poškodený a nová kniha by sa pri ďalšom spustení "
                                "programu stratila");
        break;
    case AppendStatus::TooLarge:
        reason = QStringLiteral("texty knihy sú spolu príliš dlhé");
        break;
    case AppendStatus::InvalidText:
        reason = QStringLiteral("text obsahuje znak, ktorý databáza nedokáže uložiť");
        break;
    case AppendStatus::FileTooLarge:
        reason =
            QStringLiteral("súbor ") + file + QStringLiteral(" dosiahol najväčšiu možnú veľkosť");
        break;
    case AppendStatus::NotOpen:
        reason = QStringLiteral("databáza nie je otvorená");
        break;
    case AppendStatus::FileChanged:
        reason = QStringLiteral("súbor ") + file +
                 QStringLiteral(" medzitým zmenil, nahradil alebo zmazal iný program. Aby ste "
                                "videli, čo súbor teraz obsahuje, ukončite program a spustite "
                                "ho znova");
        break;
    case AppendStatus::WriteFailed:
    case AppendStatus::SyncFailed:
    case AppendStatus::Ok:
        reason = QStringLiteral("zápis do súboru ") + file +
                 QStringLiteral(" zlyhal (napríklad je plný disk)");
        tryAgain = true;
        break;
    }
    QString text = QStringLiteral("Knihu sa nepodarilo uložiť do databázy: ") + reason +
                   QStringLiteral(".\n\nÚdaje zostali vo formulári.");
    if (tryAgain)
        text += QStringLiteral(" Skúste to znova.");
    return text;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    CreateFrame();
    FitToStyle();
    // The window starts browsing, on the list page with both commands enabled.
    ShowPage(TabSheetZoznam);
    LoadCatalogue();
}

TMainForm::~TMainForm()
{
    // The list's rows are read from the catalogue, which goes before the
    // window's children do: the list lets go of them first.
    ListViewZoznam->setModel(nullptr);
    delete ListModel;
    ListModel = nullptr;
}

void TMainForm::CreateFrame()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Databáza kníh"));
    // A fixed-size window that can be minimised but not maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    QMenuBar* mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("MainMenu"));
    Databaza = mainMenu->addMenu(QStringLiteral("Databáza"));
    Databaza->setObjectName(QStringLiteral("Databaza"));
    Databaza->menuAction()->setObjectName(QStringLiteral("DatabazaMenu"));
    NovaKniha = FormBuilder::NewCommand(Databaza, "NovaKniha", "Nová kniha",
                                        QKeySequence(Qt::CTRL | Qt::Key_N));
    ZmazZaznam = FormBuilder::NewCommand(Databaza, "ZmazZaznam", "Zmaž záznam");
    ZmazZaznam->setEnabled(false); // deleting books is not offered
    Vyhladaj = FormBuilder::NewCommand(Databaza, "Vyhladaj", "Vyhľadať...",
                                       QKeySequence(Qt::CTRL | Qt::Key_F));
    N2 = Databaza->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Koniec =
        FormBuilder::NewCommand(Databaza, "Koniec", "Koniec", QKeySequence(Qt::ALT | Qt::Key_F4));
    Oprograme = FormBuilder::NewCommand(mainMenu, "Oprograme", "O programe");

    connect(NovaKniha, &QAction::triggered, this, &TMainForm::NovaKnihaClick);
    connect(Vyhladaj, &QAction::triggered, this, &TMainForm::VyhladajClick);
    connect(Koniec, &QAction::triggered, this, &TMainForm::KoniecClick);
    connect(Oprograme, &QAction::triggered, this, &TMainForm::OprogrameClick);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Bevel = new QFrame(client);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    FormBuilder::Place(Bevel, {2, 0, 564, 2});

    PageControl = new PageControlWidget(client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    FormBuilder::Place(PageControl, {4, 8, 561, 291});
    TabSheetZoznam = new TabSheet;
    TabSheetZoznam->setObjectName(QStringLiteral("TabSheetZoznam"));
    PageControl->addTab(TabSheetZoznam, QStringLiteral("Zoznam kníh"));
    CreateListPage();
    // Made after the list page, so that its fields follow the list in the
    // window's focus chain.
    TabSheetNova = new NewBookPage;
    PageControl->addTab(TabSheetNova, QStringLiteral("Nová kniha"));
    connect(TabSheetZoznam, &TabSheet::Shown, this, &TMainForm::TabSheetZoznamShow);
    connect(TabSheetNova, &NewBookPage::AddRequested, this, &TMainForm::AddNewBook);
    connect(TabSheetNova, &NewBookPage::CancelRequested, this, [this] { SetMode(Mode::Browsing); });
}

void TMainForm::CreateListPage()
{
    QWidget* page = TabSheetZoznam;

    ListViewZoznam = new BookListView(page);
    ListViewZoznam->setObjectName(QStringLiteral("ListViewZoznam"));
    FormBuilder::Place(ListViewZoznam, {0, 8, 553, 137});
    ListModel = new BookListModel(books_, this);
    ListViewZoznam->setModel(ListModel);
    QHeaderView* columns = ListViewZoznam->header();
    columns->setMinimumSectionSize(1);
    for (int column = 0; column < BookListModel::ColumnCount; ++column)
        columns->resizeSection(column,
                               BookListModel::Columns[static_cast<std::size_t>(column)].width);

    connect(ListViewZoznam, &BookListView::Clicked, this, &TMainForm::ListViewZoznamClick);
    connect(ListViewZoznam, &BookListView::KeyReleased, this, &TMainForm::ListViewZoznamKeyUp);
    connect(ListViewZoznam, &BookListView::ColumnChosen, this,
            &TMainForm::ListViewZoznamColumnClick);

    Label9 = FormBuilder::NewCaption(page, "Label9", "Počet strán:");
    StaticTextStrany = FormBuilder::NewStaticText(page, "StaticTextStrany", Qt::AlignCenter, false);
    Label10 = FormBuilder::NewCaption(page, "Label10", "Cena knihy:");
    StaticTextCena = FormBuilder::NewStaticText(page, "StaticTextCena", Qt::AlignCenter, false);
    Label11 = FormBuilder::NewCaption(page, "Label11", "Oblasť:");
    StaticTextOblast = FormBuilder::NewStaticText(page, "StaticTextOblast", Qt::AlignCenter, false);
    Label12 = FormBuilder::NewCaption(page, "Label12", "Podoblasť:");
    StaticTextPodoblast =
        FormBuilder::NewStaticText(page, "StaticTextPodoblast", Qt::AlignCenter, false);

    // The four short details share one line. Each text keeps its laid-out
    // place unless its caption needs the room, in which case the rest of the
    // line moves right and the last text gives up width at the end.
    struct Detail
    {
        QLabel* caption;
        Box captionBox;
        QLabel* text;
        Box textBox;
    };
    const Detail line[] = {
        {Label9, {2, 155, 57, 13}, StaticTextStrany, {62, 154, 41, 17}},
        {Label10, {115, 155, 56, 13}, StaticTextCena, {174, 154, 57, 17}},
        {Label11, {243, 155, 38, 13}, StaticTextOblast, {280, 154, 97, 17}},
        {Label12, {391, 155, 51, 13}, StaticTextPodoblast, {445, 154, 105, 17}},
    };
    int right = 0;
    for (const Detail& detail : line) {
        const int captionRight =
            FormBuilder::PlaceCaption(detail.caption, detail.captionBox, right + 8);
        const int left = std::max(detail.textBox.left, captionRight + CaptionGap);
        const int width = std::min(detail.textBox.width, DetailsRight - left);
        FormBuilder::Place(detail.text, {left, detail.textBox.top, width, detail.textBox.height});
        right = left + width;
        // A screen reader reads a detail as its caption and its value: the
        // caption labels it, and its name stays the value it shows.
        DetailTextAccessible::Attach(detail.caption, detail.text);
        besideCaptions_.emplace_back(detail.caption, detail.text);
    }

    Label13 = FormBuilder::NewCaption(page, "Label13", "Kľúčové slová:");
    FormBuilder::PlaceCaption(Label13, {2, 175, 72, 13}, 0);
    StaticTextKluce =
        FormBuilder::NewStaticText(page, "StaticTextKluce", Qt::AlignLeft | Qt::AlignTop, true);
    FormBuilder::Place(StaticTextKluce, {2, 191, 193, 69});
    DetailTextAccessible::Attach(Label13, StaticTextKluce);
    Label14 = FormBuilder::NewCaption(page, "Label14", "Anotácia:");
    FormBuilder::PlaceCaption(Label14, {208, 175, 45, 13}, 0);
    StaticTextAnotacia =
        FormBuilder::NewStaticText(page, "StaticTextAnotacia", Qt::AlignLeft | Qt::AlignTop, true);
    FormBuilder::Place(StaticTextAnotacia, {208, 191, 342, 69});
    DetailTextAccessible::Attach(Label14, StaticTextAnotacia);
}

void TMainForm::FitToStyle()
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
    const QSize list = FormBuilder::FitToStyle(TabSheetZoznam, besideCaptions_);
    for (const auto& detail : details)
        detail.first->clear();
    const QSize nova = TabSheetNova->FitToStyle();
    TabSheetZoznam->setMinimumSize(list);
    TabSheetNova->setMinimumSize(nova);
    const QRect laid = PageControl->geometry();
    const QSize needed = laid.size().expandedTo(PageControl->minimumSizeHint());
    if (needed == laid.size())
        return;
    PageControl->resize(needed);
    // The page control keeps its margins to the client area's edges.
    const QSize grown = needed - laid.size();
    auto* client = centralWidget();
    client->setFixedSize(ClientWidth + grown.width(), ClientHeight + grown.height());
    Bevel->resize(Bevel->width() + grown.width(), Bevel->height());
}

void TMainForm::LoadCatalogue()
{
    // Where the catalogue lives, for a user who started the program from a
    // menu and does not know its working directory.
    dataFilePath_ =
        QDir::current().absoluteFilePath(QString::fromUtf8(catalogue::CatalogueFile::DefaultName));
    loadStatus_ = LoadWindow::Run([this](const index::LoadProgress& progress) {
        return books_.Load(catalogue::CatalogueFile::DefaultName, progress);
    });
    if (loadStatus_ == OpenStatus::Ok)
        return;
    MessageBox::Error(nullptr, QString::fromUtf8(ErrorCaption),
                      loadStatus_ == OpenStatus::OpenFailed
                          ? QStringLiteral("Nepodarilo sa otvoriť databázu programu!")
                          : QStringLiteral("Chyba pri čítaní z databázy!"));
    if (Application* application = Application::Instance())
        application->Terminate();
}

void TMainForm::RunOnCatalogue(const std::function<void()>& work)
{
    // The list paints from the rows it read before while the work changes
    // the catalogue's order on other threads.
    ListModel->Hold(true);
    try {
        LongWork::Run(work);
    } catch (...) {
        ListModel->Hold(false);
        throw;
    }
    ListModel->Hold(false);
}

// Shows `page` as the only page whose tab is visible; no other way leads to
// another page.
void TMainForm::ShowPage(TabSheet* page)
{
    PageControl->ShowPage(page);
}

void TMainForm::AddNewBook()
{
    // The fields take only what the code page holds, so this cannot fail
    // unless that guard has been bypassed; then nothing is stored.
    catalogue::Kniha book;
    if (!TabSheetNova->NewBook().CopyTo(book)) {
        MessageBox::Error(this, QString::fromUtf8(ErrorCaption),
                          AppendFailureText(AppendStatus::InvalidText));
        return;
    }

    catalogue::AppendResult result;
    RunOnCatalogue([this, &book, &result] { result = books_.Add(book); });
    if (!result.Ok()) {
        // Nothing was stored or listed: the page stays open with the input.
        MessageBox::Error(this, QString::fromUtf8(ErrorCaption), AppendFailureText(result.status));
        return;
    }
    SetMode(Mode::Browsing);
}

void TMainForm::NovaKnihaClick()
{
    TabSheetNova->Clear();
    SetMode(Mode::Adding);
    TabSheetNova->FocusFirstField();
}

void TMainForm::KoniecClick()
{
    close();
}

void TMainForm::OprogrameClick()
{
    MessageBox::Information(
        this, QStringLiteral("O programe..."),
        QStringLiteral("Databáza kníh, verzia " KNIHY_VERSION "\n\n"
                       "Program vznikol ako jednoduchá evidencia domácej knižnice: "
                       "o každej knihe si pamätá autora, názov, vydavateľstvo, rok vydania, "
                       "počet strán, cenu, oblasť, kľúčové slová a anotáciu.\n\n"
                       "Knihy ukladá do súboru:\n") +
            QDir::toNativeSeparators(dataFilePath_));
}

void TMainForm::VyhladajClick()
{
    if (FindDialog == nullptr)
        return;
    SetMode(Mode::Finding);
    FindDialog->show();
    FindDialog->raise();
    FindDialog->activateWindow();
}

void TMainForm::SetMode(Mode mode)
{
    // Finding and browsing share the list page, which then stays as it is.
    const bool pageChanges = (mode == Mode::Adding) != (mode_ == Mode::Adding);
    mode_ = mode;
    const bool commands = mode == Mode::Browsing;
    if (!commands) {
        NovaKniha->setEnabled(false);
        Vyhladaj->setEnabled(false);
    }
    // Bringing the list page into view runs its list fill at once.
    if (pageChanges)
        ShowPage(mode == Mode::Adding ? TabSheetNova : TabSheetZoznam);
    if (commands) {
        NovaKniha->setEnabled(true);
        Vyhladaj->setEnabled(true);
    }
}

void TMainForm::AttachFindDialog(TFormFind& dialog)
{
    FindDialog = &dialog;
    connect(&dialog, &TFormFind::FindRequested, this, &TMainForm::FindNext);
    connect(&dialog, &TFormFind::FieldChosen, this, &TMainForm::SearchFieldChosen);
    connect(&dialog, &TFormFind::Closed, this, &TMainForm::FindDialogClosed);
}

void TMainForm::SearchFieldChosen(index::SearchField field)
{
    searchField_ = field;
}

void TMainForm::FindNext(const QString& text, index::SearchField field)
{
    searchField_ = field;
    std::string bytes;
    StoredText::Encode(text, bytes);

    const QModelIndexList selected = ListViewZoznam->selectionModel()->selectedRows();
    const int from = (selected.isEmpty() ? -1 : selected.first().row()) + 1;

    const std::int32_t found = books_.FindFrom(searchField_, bytes, from);
    if (found < 0) {
        SystemBeep::Simple();
        return;
    }

    // This window comes forward with the list focused; the dialog stays open.
    raise();
    activateWindow();
    ListViewZoznam->setFocus(Qt::OtherFocusReason);
    const QModelIndex row = ListModel->index(found, 0);
    ListViewZoznam->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    ListViewZoznam->scrollTo(row);
    ListViewZoznamClick();
}

void TMainForm::FindDialogClosed()
{
    // Only the find dialog's own closing ends finding.
    if (mode_ == Mode::Finding)
        SetMode(Mode::Browsing);
}

bool TMainForm::ListHasSelection() const
{
    return ListViewZoznam->selectionModel()->hasSelection();
}

void TMainForm::TabSheetZoznamShow()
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
    ListViewZoznamClick();
}

void TMainForm::ListViewZoznamColumnClick(int column)
{
    // The column that orders the list already: nothing at all happens.
    bool sorted = false;
    RunOnCatalogue([this, column, &sorted] {
        sorted = books_.SortBy(static_cast<index::SortColumn>(column));
    });
    if (!sorted)
        return;
    RequestListRebuild();
    TabSheetZoznamShow();
    ListViewZoznam->setFocus(Qt::OtherFocusReason);
}

void TMainForm::ListViewZoznamClick()
{
    const QModelIndex focused = ListViewZoznam->currentIndex();
    if (!ListHasSelection() || !focused.isValid()) {
        for (QLabel* text : {StaticTextStrany, StaticTextCena, StaticTextOblast,
                             StaticTextPodoblast, StaticTextKluce, StaticTextAnotacia})
            text->clear();
        return;
    }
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

void TMainForm::ListViewZoznamKeyUp()
{
    ListViewZoznamClick();
}

QString TMainForm::AreaName(std::int8_t code) const
{
    return QString::fromUtf8(CategoryNames::AreaName(code));
}

QString TMainForm::SubAreaName(std::int8_t code) const
{
    return QString::fromUtf8(CategoryNames::SubAreaName(code));
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centred_ || event->spontaneous())
        return;
    centred_ = true;
    if (const QScreen* desktop = screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        desktop->availableGeometry()));
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program, even while another of its
    // windows (the find dialog) is open.
    if (event->isAccepted())
        QCoreApplication::quit();
}

} // namespace knihy::ui
