// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TMainForm.h"

#include "support/Application.h"
#include "support/FormBuilder.h"
#include "support/NewBookInput.h"
#include "support/StoredText.h"
#include "support/SystemBeep.h"
#include "widgets/PageControlWidget.h"
#include "windows/BookListPage.h"
#include "windows/LoadWindow.h"
#include "windows/MessageBox.h"
#include "windows/NewBookPage.h"
#include "windows/TFormFind.h"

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

#include <cstdint>
#include <string>

#ifndef KNIHY_VERSION
#define KNIHY_VERSION "1.0.0"
#endif

namespace knihy::ui {

namespace {

using catalogue::AppendStatus;
using catalogue::OpenStatus;

// The client area below the menu bar.
constexpr int ClientWidth = 569;
constexpr int ClientHeight = 303;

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
    TabSheetZoznam->ReleaseBooks();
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
    QMenu* Databaza = mainMenu->addMenu(QStringLiteral("Databáza"));
    Databaza->setObjectName(QStringLiteral("Databaza"));
    Databaza->menuAction()->setObjectName(QStringLiteral("DatabazaMenu"));
    NovaKniha = FormBuilder::NewCommand(Databaza, "NovaKniha", "Nová kniha",
                                        QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* ZmazZaznam = FormBuilder::NewCommand(Databaza, "ZmazZaznam", "Zmaž záznam");
    ZmazZaznam->setEnabled(false); // deleting books is not offered
    Vyhladaj = FormBuilder::NewCommand(Databaza, "Vyhladaj", "Vyhľadať...",
                                       QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* N2 = Databaza->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    QAction* Koniec =
        FormBuilder::NewCommand(Databaza, "Koniec", "Koniec", QKeySequence(Qt::ALT | Qt::Key_F4));
    QAction* Oprograme = FormBuilder::NewCommand(mainMenu, "Oprograme", "O programe");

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
    TabSheetZoznam = new BookListPage(books_);
    PageControl->addTab(TabSheetZoznam, QStringLiteral("Zoznam kníh"));
    // Made after the list page, so that its fields follow the list in the
    // window's focus chain.
    TabSheetNova = new NewBookPage;
    PageControl->addTab(TabSheetNova, QStringLiteral("Nová kniha"));
    connect(TabSheetNova, &NewBookPage::AddRequested, this, &TMainForm::AddNewBook);
    connect(TabSheetNova, &NewBookPage::CancelRequested, this, [this] { SetMode(Mode::Browsing); });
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
    TabSheetZoznam->RunOnCatalogue([this, &book, &result] { result = books_.Add(book); });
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
        ShowPage(mode == Mode::Adding ? static_cast<TabSheet*>(TabSheetNova) : TabSheetZoznam);
    if (commands) {
        NovaKniha->setEnabled(true);
        Vyhladaj->setEnabled(true);
    }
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
