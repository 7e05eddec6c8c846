// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/TMainForm.h"

#include "ProgramVersion.h"
#include "UserCacheFolder.h"
#include "changes/BookChanges.h"
#include "changes/ChangeFailureText.h"
#include "exchange/BooksInOut.h"
#include "find/TFormFind.h"
#include "lending/LendingActions.h"
#include "main/BookListPage.h"
#include "main/NewBookPage.h"
#include "support/Application.h"
#include "support/FormBuilder.h"
#include "support/LoadWindow.h"
#include "support/MessageBox.h"
#include "support/NewBookInput.h"
#include "support/ReadOnlyText.h"
#include "support/StoredText.h"
#include "support/SystemBeep.h"
#include "widgets/PageControlWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include <cstdint>
#include <string>
#include <string_view>

namespace knihy::ui {

namespace {

using catalogue::AppendStatus;
using catalogue::OpenStatus;

using Box = FormBuilder::Box;

// The frame as laid out: the client area below the menu bar, the bevel under
// the menu and the page control with its two pages' tab captions.
struct FrameLayout
{
    int clientWidth;
    int clientHeight;
    const char* bevel;
    Box bevelBox;
    const char* pageControl;
    Box pageControlBox;
    const char* listTab;
    const char* newBookTab;
};

constexpr FrameLayout Layout = {
    569, 303, "Bevel", {2, 0, 564, 2}, "PageControl", {4, 8, 561, 291}, "Zoznam kníh", "Nová kniha",
};

} // namespace

constexpr QKeyCombination NoShortcut{Qt::Key_unknown};

const TMainForm::MenuRow TMainForm::Menu[] = {
    {false, "NovaKniha", "Nová kniha", Qt::CTRL | Qt::Key_N, Availability::Browsing, true,
     &TMainForm::NovaKnihaClick},
    {false, "ZmazZaznam", "Zmaž záznam", NoShortcut, Availability::BrowsingWithBook, true,
     &TMainForm::ZmazZaznamClick},
    {false, "OpravKnihu", "Opraviť knihu...", Qt::CTRL | Qt::Key_E, Availability::BrowsingWithBook,
     true, &TMainForm::OpravKnihuClick},
    // The window lists the removed books also when none can be brought back.
    {false, "ZmazaneKnihy", "Zmazané knihy...", NoShortcut, Availability::Browsing, false,
     &TMainForm::ZmazaneKnihyClick},
    {false, "Vyhladaj", "Vyhľadať...", Qt::CTRL | Qt::Key_F, Availability::Browsing, false,
     &TMainForm::VyhladajClick},
    {false, "Importovat", "Importovať...", NoShortcut, Availability::Browsing, true,
     &TMainForm::ImportovatClick},
    {false, "Exportovat", "Exportovať...", NoShortcut, Availability::Browsing, false,
     &TMainForm::ExportovatClick},
    {false, "Zalohovat", "Zálohovať...", NoShortcut, Availability::Browsing, false,
     &TMainForm::ZalohovatClick},
    {false, "N2", nullptr, NoShortcut, Availability::Always, false, nullptr},
    {false, "Koniec", "Koniec", Qt::ALT | Qt::Key_F4, Availability::Always, false,
     &TMainForm::KoniecClick},
    {true, "Oprograme", "O programe", NoShortcut, Availability::Always, false,
     &TMainForm::OprogrameClick},
};

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    CreateFrame();
    FitToStyle();
    // The window starts browsing, on the list page with its commands enabled.
    ShowPage(TabSheetZoznam);
    // The loans are read once the window is up, on a thread of their own.
    lending_->OpenAfterFirstPaint();
    LoadCatalogue();
}

TMainForm::~TMainForm()
{
    // The list's rows are read from the catalogue, which goes before the
    // window's children do: the list lets go of them first.
    TabSheetZoznam->ReleaseBooks();
    // Waits for the loans' reading, which must not outlive the window.
    delete lending_;
}

void TMainForm::CreateFrame()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Databáza kníh"));
    // A fixed-size window that can be minimised but not maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    CreateMenu();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(Layout.clientWidth, Layout.clientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Bevel = new QFrame(client);
    Bevel->setObjectName(QString::fromUtf8(Layout.bevel));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    FormBuilder::Place(Bevel, Layout.bevelBox);

    PageControl = new PageControlWidget(client);
    PageControl->setObjectName(QString::fromUtf8(Layout.pageControl));
    FormBuilder::Place(PageControl, Layout.pageControlBox);
    TabSheetZoznam = new BookListPage(books_);
    PageControl->addTab(TabSheetZoznam, QString::fromUtf8(Layout.listTab));
    // Made after the list page, so that its fields follow the list in the
    // window's focus chain.
    TabSheetNova = new NewBookPage;
    PageControl->addTab(TabSheetNova, QString::fromUtf8(Layout.newBookTab));
    connect(TabSheetNova, &NewBookPage::AddRequested, this, &TMainForm::ButtonPridatClick);
    connect(TabSheetNova, &NewBookPage::CancelRequested, this, [this] { SetMode(Mode::Browsing); });

    changes_ = std::make_unique<BookChanges>(books_, *TabSheetZoznam, *TabSheetNova, *this,
                                             [this] { SetMode(Mode::Browsing); });
    // The list's keys and double click are its commands' other ways in,
    // under the same rule.
    connect(TabSheetZoznam, &BookListPage::DeleteRequested, this, [this] {
        if (IsOffered("ZmazZaznam"))
            changes_->DeleteSelected();
    });
    connect(TabSheetZoznam, &BookListPage::CorrectRequested, this, [this] {
        if (IsOffered("OpravKnihu"))
            OpenSelectedForCorrecting();
    });
    connect(TabSheetZoznam, &BookListPage::SelectionChanged, this, [this] {
        if (!modeChanging_)
            UpdateCommands();
    });

    lending_ = new LendingActions(*this, books_, *TabSheetZoznam);
    lending_->CreateMenu(menuBar(), menuBar()->actions().value(0));
    changes_->SetDeleteCheck([this](int row) { return lending_->MayDelete(row); });
    changes_->SetCorrectionHook(
        [this](std::uint32_t from, std::uint32_t to) { return lending_->BookCorrected(from, to); });
    UpdateCommands();

    const BooksInOut::Frame frame{
        .holdList =
            [this](const std::function<void()>& call) { TabSheetZoznam->HoldRowsWhile(call); },
        .booksAdded = [this] { TabSheetZoznam->RefreshList(); },
        .backupLoans = [this](const std::string& backup) { return lending_->Backup(backup); }};
    booksInOut_ = std::make_unique<BooksInOut>(*this, books_, frame);
}

void TMainForm::CreateMenu()
{
    QMenuBar* mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* Databaza = mainMenu->addMenu(QStringLiteral("Databáza"));
    Databaza->setObjectName(QStringLiteral("Databaza"));
    Databaza->menuAction()->setObjectName(QStringLiteral("DatabazaMenu"));

    for (const MenuRow& row : Menu) {
        QWidget* owner = row.onMenuBar ? static_cast<QWidget*>(mainMenu) : Databaza;
        QAction* command = nullptr;
        if (row.caption == nullptr) {
            command = Databaza->addSeparator();
            command->setObjectName(QString::fromUtf8(row.name));
        } else {
            command = FormBuilder::NewCommand(owner, row.name, row.caption,
                                              row.shortcut.key() == Qt::Key_unknown
                                                  ? QKeySequence()
                                                  : QKeySequence(row.shortcut));
        }
        if (row.handler != nullptr)
            connect(command, &QAction::triggered, this, row.handler);
        commands_.push_back(command);
    }
    UpdateCommands();
}

bool TMainForm::IsAvailable(Availability availability) const
{
    switch (availability) {
    case Availability::Always:
        return true;
    case Availability::Browsing:
        return mode_ == Mode::Browsing;
    case Availability::BrowsingWithBook:
        // The list page holds a book selected only once its fill has run.
        return mode_ == Mode::Browsing && TabSheetZoznam != nullptr &&
               TabSheetZoznam->SelectedRow() >= 0;
    case Availability::Never:
        break;
    }
    return false;
}

bool TMainForm::IsOffered(const MenuRow& row) const
{
    return IsAvailable(row.availability) &&
           !(row.changesBooks && loadStatus_ == OpenStatus::ReadOnly);
}

bool TMainForm::IsOffered(std::string_view name) const
{
    for (const MenuRow& row : Menu) {
        if (name == row.name)
            return IsOffered(row);
    }
    return false;
}

void TMainForm::UpdateCommands()
{
    for (std::size_t i = 0; i < commands_.size(); ++i)
        commands_[i]->setEnabled(IsOffered(Menu[i]));
    if (lending_ != nullptr)
        lending_->UpdateCommands(mode_ == Mode::Browsing);
}

void TMainForm::FitToStyle()
{
    const QSize list = TabSheetZoznam->FitToStyle();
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
    client->setFixedSize(Layout.clientWidth + grown.width(), Layout.clientHeight + grown.height());
    Bevel->resize(Bevel->width() + grown.width(), Bevel->height());
}

void TMainForm::LoadCatalogue()
{
    // Where the catalogue lives, for a user who started the program from a
    // menu and does not know its working directory.
    dataFilePath_ =
        QDir::current().absoluteFilePath(QString::fromUtf8(catalogue::CatalogueFile::DefaultName));
    // A start on the same unchanged catalogue as the last one takes that
    // start's order from the user's cache folder instead of sorting.
    books_.KeepStartOrderIn(platform::UserCacheFolder::Path());
    loadStatus_ = LoadWindow::Run([this](const index::LoadProgress& progress) {
        return books_.Load(catalogue::CatalogueFile::DefaultName, progress);
    });
    if (loadStatus_ == OpenStatus::Ok)
        return;
    if (loadStatus_ == OpenStatus::ReadOnly) {
        // The books are shown; nothing that would change them is offered.
        setWindowTitle(windowTitle() + QStringLiteral(" (iba na čítanie)"));
        UpdateCommands();
        // Said over the window once it is up.
        QTimer::singleShot(0, this, [this] {
            MessageBox::Information(
                this, windowTitle(),
                ReadOnlyText::Catalogue(books_.File().Refusal(),
                                        QDir::toNativeSeparators(dataFilePath_)));
        });
        return;
    }
    MessageBox::Error(nullptr, QString::fromUtf8(MessageBox::ErrorCaption),
                      loadStatus_ == OpenStatus::OpenFailed
                          ? QStringLiteral("Nepodarilo sa otvoriť databázu programu!")
                          : QStringLiteral("Chyba pri čítaní z databázy!"));
    if (Application* application = Application::Instance())
        application->Terminate();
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
        MessageBox::Error(this, QString::fromUtf8(MessageBox::ErrorCaption),
                          ChangeFailureText::Append(AppendStatus::InvalidText));
        return;
    }

    catalogue::AppendResult result;
    TabSheetZoznam->RunOnCatalogue([this, &book, &result] { result = books_.Add(book); });
    if (!result.Ok()) {
        // Nothing was stored or listed: the page stays open with the input.
        MessageBox::Error(this, QString::fromUtf8(MessageBox::ErrorCaption),
                          ChangeFailureText::Append(result));
        return;
    }
    SetMode(Mode::Browsing);
}

void TMainForm::ButtonPridatClick()
{
    if (TabSheetNova->CurrentPurpose() == NewBookPage::Purpose::Correcting)
        changes_->SaveCorrection();
    else
        AddNewBook();
}

void TMainForm::NovaKnihaClick()
{
    TabSheetNova->SetPurpose(NewBookPage::Purpose::Adding);
    TabSheetNova->Clear();
    SetMode(Mode::Adding);
    TabSheetNova->FocusFirstField();
}

void TMainForm::ZmazZaznamClick()
{
    changes_->DeleteSelected();
}

void TMainForm::OpravKnihuClick()
{
    OpenSelectedForCorrecting();
}

void TMainForm::OpenSelectedForCorrecting()
{
    if (!changes_->OpenSelected())
        return;
    SetMode(Mode::Adding);
    TabSheetNova->FocusFirstField();
}

void TMainForm::ZmazaneKnihyClick()
{
    changes_->ShowRemovedBooks();
}

void TMainForm::ImportovatClick()
{
    booksInOut_->Import();
}

void TMainForm::ExportovatClick()
{
    booksInOut_->Export();
}

void TMainForm::ZalohovatClick()
{
    booksInOut_->Backup();
}

void TMainForm::KoniecClick()
{
    close();
}

void TMainForm::OprogrameClick()
{
    MessageBox::Information(
        this, QStringLiteral("O programe..."),
        QStringLiteral("Databáza kníh, verzia ") +
            QString::fromUtf8(catalogue::ProgramVersion::Text()) +
            QStringLiteral("\n\n"
                           "Program vznikol ako jednoduchá evidencia domácej knižnice: "
                           "o každej knihe si pamätá autora, názov, vydavateľstvo, rok vydania, "
                           "počet strán, cenu, oblasť, kľúčové slová a anotáciu.\n\n"
                           "Vybranú knihu zmažete cez Databáza → Zmaž záznam (alebo klávesom "
                           "Delete) a opravíte cez Databáza → Opraviť knihu... (Ctrl+E, Enter "
                           "alebo dvojklik). Zo súboru sa však nikdy nič nevymaže: zmazaná kniha "
                           "v ňom ostane označená ako zmazaná a pri oprave sa uloží nová kniha, "
                           "pôvodná ostane označená ako nahradená. Každú takú knihu vráti do "
                           "zoznamu Databáza → Zmazané knihy... → Obnoviť.\n\n"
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
    const bool browsing = mode == Mode::Browsing;
    if (!browsing)
        UpdateCommands();
    // Bringing the list page into view runs its list fill at once; the
    // commands follow its selection only once it is done.
    if (pageChanges) {
        // The new-book page's tab says what it is open for.
        if (mode == Mode::Adding)
            PageControl->setTabText(PageControl->indexOf(TabSheetNova), TabSheetNova->Caption());
        modeChanging_ = true;
        ShowPage(mode == Mode::Adding ? static_cast<TabSheet*>(TabSheetNova) : TabSheetZoznam);
        modeChanging_ = false;
    }
    if (browsing)
        UpdateCommands();
}

void TMainForm::AttachFindDialog(TFormFind& dialog)
{
    SetFindDialog(&dialog);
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

    const int from = TabSheetZoznam->SelectedRow() + 1;

    const std::int32_t found = books_.FindFrom(searchField_, bytes, from);
    if (found < 0) {
        SystemBeep::Simple();
        return;
    }

    // This window comes forward with the list focused; the dialog stays open.
    raise();
    activateWindow();
    TabSheetZoznam->SelectRow(found);
}

void TMainForm::FindDialogClosed()
{
    // Only the find dialog's own closing ends finding.
    if (mode_ == Mode::Finding)
        SetMode(Mode::Browsing);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centred_ || event->spontaneous())
        return;
    centred_ = true;
    // The loans are shown once the window is: its first paint never waits
    // for them.
    QTimer::singleShot(0, lending_, &LendingActions::FinishOpening);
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
