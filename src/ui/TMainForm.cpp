/*
 * Builds the main window at fixed pixel places and runs it: one page lists the books and shows the
 * focused one's details, the other takes a new book, and a single tab is visible at a time. Both
 * pages work through the same `books_` and its `CurrentBook`, which reading a row and adding a
 * book each overwrite. A new book is checked on every change, encoded, put into `CurrentBook` and
 * appended through RunOnCatalogue. Showing the list page then compares row counts and rebuilds the
 * list. Sorting keeps the count, so it marks the page's tag to force that rebuild.
 */
#include "TMainForm.h"

#include "Application.h"
#include "BookListModel.h"
#include "BookListView.h"
#include "Cp1250Validator.h"
#include "LoadWindow.h"
#include "LongWork.h"
#include "MemoEdit.h"
#include "MessageBox.h"
#include "StoredText.h"
#include "TabSheet.h"
#include "catalogue/BookCategories.h"
#include "catalogue/WholePrice.h"
#include "platform/StrToIntDef.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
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

#ifndef KNIHY_VERSION
// Has to be a string literal, as OprogrameClick joins it to the neighbouring literals at compile
// time.
#define KNIHY_VERSION "1.0.0"
#endif

namespace knihy::ui {

// Set at the start of the constructor and cleared by the destructor, so it is null while no main
// window exists.
TMainForm* MainForm = nullptr;

namespace {

using catalogue::AppendStatus;
using catalogue::BookCategories;
using catalogue::OpenStatus;

// A control's place in its parent, in pixels.
struct Box
{
    int left;
    int top;
    int width;
    int height;
};

void Place(QWidget* widget, const Box& box)
{
    widget->setGeometry(box.left, box.top, box.width, box.height);
}

// The client area below the menu bar.
constexpr int ClientWidth = 569;
// The tab control leaves 4 pixels free at the right and the bottom: 4 + 561 + 4 = 569 and 8 + 291
// + 4 = 303.
constexpr int ClientHeight = 303;
// The right edge of the detail texts under the list.
constexpr int DetailsRight = 550;
// Room between a caption and its field.
constexpr int CaptionGap = 3;
// Used on the new-book page, while `CaptionGap` serves the line of details under the list.
constexpr int FieldCaptionGap = 4;

const char* const ErrorCaption = "Chyba";

QLabel* NewCaption(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    // QLabel would otherwise guess the format and could take a text with tags for rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Puts a caption on the line it was laid out on: no narrower than laid out and
// wide enough for its text, centred on the laid-out height, and starting no
// further left than `minLeft`. Returns its right edge.
int PlaceCaption(QLabel* label, const Box& box, int minLeft)
{
    const QSize natural = label->sizeHint();
    const int width = std::max(box.width, natural.width());
    const int height = std::max(box.height, natural.height());
    const int left = std::max(box.left, minLeft);
    // The division may be negative, which moves a tall caption up: for top 155, height 13 and a
    // natural height of 17 it starts at 153 and stays centred on its line.
    label->setGeometry(left, box.top + (box.height - height) / 2, width, height);
    return left + width;
}

// A read-only detail text with a sunken border.
QLabel* NewStaticText(QWidget* parent, const char* name, Qt::Alignment alignment, bool lines)
{
    auto* text = new QLabel(parent);
    text->setObjectName(QString::fromUtf8(name));
    // These labels show texts from the catalogue, so a title or annotation that holds markup has
    // to appear as typed and not be rendered.
    text->setTextFormat(Qt::PlainText);
    text->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    text->setAlignment(alignment);
    text->setWordWrap(lines);
    text->setMargin(lines ? 2 : 0);
    text->setFocusPolicy(Qt::NoFocus);
    return text;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMaxLength(maxLength);
    // The edit is the validator's parent and deletes it, as setValidator does not take ownership.
    edit->setValidator(new Cp1250Validator(edit));
    return edit;
}

template <std::size_t N>
QComboBox* NewPickList(QWidget* parent, const char* name, const std::array<const char*, N>& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setEditable(false);
    // The first item added becomes the current one, so index 0 is chosen before the user touches
    // the list.
    for (const char* item : items)
        list->addItem(QString::fromUtf8(item));
    return list;
}

MemoEdit* NewMemo(QWidget* parent, const char* name, int maxLength)
{
    auto* memo = new MemoEdit(parent);
    memo->setObjectName(QString::fromUtf8(name));
    memo->SetMaxLength(maxLength);
    return memo;
}

QAction* NewCommand(QWidget* menu, const char* name, const char* caption,
                    const QKeySequence& shortcut = {})
{
    // The parent owns the action. It may be a drop-down menu or the menu bar itself, as both are
    // widgets that accept actions.
    auto* action = new QAction(QString::fromUtf8(caption), menu);
    action->setObjectName(QString::fromUtf8(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The shortcuts act in every window of the program: in the find dialog
        // Ctrl+N and Ctrl+F are swallowed by their disabled items, and Alt+F4
        // ends the program.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    menu->addAction(action);
    return action;
}

// A text of the new-book page holds a number when the conversion with the
// default -1 gives anything else, so "-1" itself counts as no number.
bool IsNumber(const QString& text)
{
    // The conversion works on the stored bytes, so the text is encoded first. A text that is empty
    // or cannot be encoded counts as no number.
    std::string bytes;
    if (text.isEmpty() || !StoredText::Encode(text, bytes))
        return false;
    return platform::StrToIntDef(bytes, -1) != -1;
}

// Puts the reason for a failed append into one sentence that ends by saying the input is still in
// the form. Only a failed write or sync adds the advice to try again, as the same input may
// succeed once there is room on the disk.
QString AppendFailureText(AppendStatus status)
{
    QString reason;
    bool tryAgain = false;
    // There is no default label, so a status added to the enum needs its own case here, or the
    // message goes out without a reason. `Ok` shares the last case just to complete the list: the
    // callers pass a status that is not a success.
    switch (status) {
    case AppendStatus::DamagedTail:
        reason = QStringLiteral("súbor Knihy.dtb je na konci poškodený a nová kniha by sa pri "
                                "ďalšom spustení programu stratila");
        break;
    case AppendStatus::TooLarge:
        reason = QStringLiteral("texty knihy sú spolu príliš dlhé");
        break;
    case AppendStatus::InvalidText:
        reason = QStringLiteral("text obsahuje znak, ktorý databáza nedokáže uložiť");
        break;
    case AppendStatus::FileTooLarge:
        reason = QStringLiteral("súbor Knihy.dtb dosiahol najväčšiu možnú veľkosť");
        break;
    case AppendStatus::NotOpen:
        reason = QStringLiteral("databáza nie je otvorená");
        break;
    case AppendStatus::WriteFailed:
    case AppendStatus::SyncFailed:
    case AppendStatus::Ok:
        reason = QStringLiteral("zápis do súboru Knihy.dtb zlyhal (napríklad je plný disk)");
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

// The order matters. The frame makes the two tab sheets that the pages are built on, and the list
// page's model asks for names from a drop-down list of the new-book page. So both pages exist
// before either is shown or the catalogue is loaded.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    MainForm = this;
    CreateFrame();
    CreateListPage();
    CreateNewBookPage();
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
    // Leaves the global alone if another window has taken it over in the meantime.
    if (MainForm == this)
        MainForm = nullptr;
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
    NovaKniha = NewCommand(Databaza, "NovaKniha", "Nová kniha", QKeySequence(Qt::CTRL | Qt::Key_N));
    ZmazZaznam = NewCommand(Databaza, "ZmazZaznam", "Zmaž záznam");
    ZmazZaznam->setEnabled(false); // deleting books is not offered
    Vyhladaj = NewCommand(Databaza, "Vyhladaj", "Vyhľadať...", QKeySequence(Qt::CTRL | Qt::Key_F));
    N2 = Databaza->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Koniec = NewCommand(Databaza, "Koniec", "Koniec", QKeySequence(Qt::ALT | Qt::Key_F4));
    // Added to the menu bar itself and not to the drop-down menu, so a click on it runs the
    // command directly.
    Oprograme = NewCommand(mainMenu, "Oprograme", "O programe");

    connect(NovaKniha, &QAction::triggered, this, &TMainForm::NovaKnihaClick);
    connect(Vyhladaj, &QAction::triggered, this, &TMainForm::VyhladajClick);
    connect(Koniec, &QAction::triggered, this, &TMainForm::KoniecClick);
    connect(Oprograme, &QAction::triggered, this, &TMainForm::OprogrameClick);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    // The fixed client size together with the layout's SetFixedSize constraint makes the window
    // exactly as large as the client area and the menu bar need, whatever height the style gives
    // the menu bar. The user cannot resize it.
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Bevel = new QFrame(client);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Place(Bevel, {2, 0, 564, 2});

    PageControl = new QTabWidget(client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Place(PageControl, {4, 8, 561, 291});
    // Made without a parent: addTab below puts both sheets into the tab control, which then owns
    // them.
    TabSheetZoznam = new TabSheet;
    TabSheetZoznam->setObjectName(QStringLiteral("TabSheetZoznam"));
    TabSheetNova = new TabSheet;
    TabSheetNova->setObjectName(QStringLiteral("TabSheetNova"));
    PageControl->addTab(TabSheetZoznam, QStringLiteral("Zoznam kníh"));
    PageControl->addTab(TabSheetNova, QStringLiteral("Nová kniha"));
    // The handler uses the list and its model, which CreateListPage makes later, so the sheet must
    // not be shown before that has run.
    connect(TabSheetZoznam, &TabSheet::Shown, this, &TMainForm::TabSheetZoznamShow);
}

void TMainForm::CreateListPage()
{
    QWidget* page = TabSheetZoznam;

    ListViewZoznam = new BookListView(page);
    ListViewZoznam->setObjectName(QStringLiteral("ListViewZoznam"));
    Place(ListViewZoznam, {0, 8, 553, 137});
    // The model calls back for the names of sub-areas, and SubAreaName reads them from
    // `ComboBoxPodoblast`. That list is made in CreateNewBookPage, so the model cannot be asked
    // for such a name earlier.
    ListModel = new BookListModel(
        books_, [this](std::int8_t code) { return SubAreaName(code); }, this);
    ListViewZoznam->setModel(ListModel);
    QHeaderView* columns = ListViewZoznam->header();
    // The style's own minimum width could otherwise widen a narrow column beyond what the table of
    // columns asks for.
    columns->setMinimumSectionSize(1);
    for (int column = 0; column < BookListModel::ColumnCount; ++column)
        columns->resizeSection(column,
                               BookListModel::Columns[static_cast<std::size_t>(column)].width);

    // Mouse and keyboard both lead to the same refresh of the details, so moving with the arrow
    // keys updates them when the key is released.
    connect(ListViewZoznam, &BookListView::Clicked, this, &TMainForm::ListViewZoznamClick);
    connect(ListViewZoznam, &BookListView::KeyReleased, this, &TMainForm::ListViewZoznamKeyUp);
    connect(columns, &QHeaderView::sectionClicked, this, &TMainForm::ListViewZoznamColumnClick);

    Label9 = NewCaption(page, "Label9", "Počet strán:");
    StaticTextStrany = NewStaticText(page, "StaticTextStrany", Qt::AlignCenter, false);
    Label10 = NewCaption(page, "Label10", "Cena knihy:");
    StaticTextCena = NewStaticText(page, "StaticTextCena", Qt::AlignCenter, false);
    Label11 = NewCaption(page, "Label11", "Oblasť:");
    StaticTextOblast = NewStaticText(page, "StaticTextOblast", Qt::AlignCenter, false);
    Label12 = NewCaption(page, "Label12", "Podoblasť:");
    StaticTextPodoblast = NewStaticText(page, "StaticTextPodoblast", Qt::AlignCenter, false);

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
    // Listed from left to right, as each entry is placed against the right edge of the one before
    // it.
    const Detail line[] = {
        {Label9, {2, 155, 57, 13}, StaticTextStrany, {62, 154, 41, 17}},
        {Label10, {115, 155, 56, 13}, StaticTextCena, {174, 154, 57, 17}},
        {Label11, {243, 155, 38, 13}, StaticTextOblast, {280, 154, 97, 17}},
        {Label12, {391, 155, 51, 13}, StaticTextPodoblast, {445, 154, 105, 17}},
    };
    int right = 0;
    for (const Detail& detail : line) {
        // Keeps at least 8 pixels between the previous text and this caption.
        const int captionRight = PlaceCaption(detail.caption, detail.captionBox, right + 8);
        const int left = std::max(detail.textBox.left, captionRight + CaptionGap);
        // A text moved right keeps its width until it would pass the common right edge. If the
        // last caption ends at 460, its text starts at 463 and gets min(105, 550 - 463) = 87
        // pixels.
        const int width = std::min(detail.textBox.width, DetailsRight - left);
        Place(detail.text, {left, detail.textBox.top, width, detail.textBox.height});
        right = left + width;
    }

    Label13 = NewCaption(page, "Label13", "Kľúčové slová:");
    PlaceCaption(Label13, {2, 175, 72, 13}, 0);
    StaticTextKluce = NewStaticText(page, "StaticTextKluce", Qt::AlignLeft | Qt::AlignTop, true);
    Place(StaticTextKluce, {2, 191, 193, 69});
    Label14 = NewCaption(page, "Label14", "Anotácia:");
    PlaceCaption(Label14, {208, 175, 45, 13}, 0);
    StaticTextAnotacia =
        NewStaticText(page, "StaticTextAnotacia", Qt::AlignLeft | Qt::AlignTop, true);
    Place(StaticTextAnotacia, {208, 191, 342, 69});
}

void TMainForm::CreateNewBookPage()
{
    QWidget* page = TabSheetNova;

    // The limits count characters, and the numeric fields rely on them too: four digits keep the
    // year and the pages at 9999 or less, and five keep the price at 99999 or less.
    EditAutor = NewEdit(page, "EditAutor", 40);
    EditNazov = NewEdit(page, "EditNazov", 60);
    EditVydavatel = NewEdit(page, "EditVydavatel", 40);
    EditRok = NewEdit(page, "EditRok", 4);
    EditStrany = NewEdit(page, "EditStrany", 4);
    EditCena = NewEdit(page, "EditCena", 5);
    // An item's position in this list is the area code that gets stored, so reordering the items
    // would change the meaning of saved books. Sub-areas go through a mapping in BookCategories
    // instead.
    ComboBoxOblast = NewPickList(page, "ComboBoxOblast", BookCategories::AreaItems);
    ComboBoxPodoblast = NewPickList(page, "ComboBoxPodoblast", BookCategories::SubAreaItems);
    MemoKluce = NewMemo(page, "MemoKluce", 65);
    MemoAnotacia = NewMemo(page, "MemoAnotacia", 280);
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
    Label1 = NewCaption(page, "Label1", "Autor:");
    Label2 = NewCaption(page, "Label2", "Názov knihy:");
    Label3 = NewCaption(page, "Label3", "Vydavateľstvo:");
    Label4 = NewCaption(page, "Label4", "Rok vydania:");
    Label5 = NewCaption(page, "Label5", "Počet strán:");
    Label15 = NewCaption(page, "Label15", "Cena knihy:");
    Label16 = NewCaption(page, "Label16", "Oblasť:");
    Label17 = NewCaption(page, "Label17", "Podoblasť:");
    const Field column[] = {
        {EditAutor, {88, 7, 201, 21}, Label1, {10, 11, 28, 13}},
        {EditNazov, {88, 39, 201, 21}, Label2, {10, 43, 62, 13}},
        {EditVydavatel, {88, 71, 201, 21}, Label3, {10, 75, 72, 13}},
        {EditRok, {88, 103, 201, 21}, Label4, {10, 107, 63, 13}},
        {EditStrany, {88, 135, 201, 21}, Label5, {10, 139, 57, 13}},
        {EditCena, {88, 167, 201, 21}, Label15, {10, 171, 56, 13}},
        {ComboBoxOblast, {88, 199, 201, 21}, Label16, {10, 203, 34, 13}},
        {ComboBoxPodoblast, {88, 231, 201, 21}, Label17, {10, 235, 51, 13}},
    };
    // As laid out the fields start at 88, since the widest caption ends at 10 + 72 = 82 and needs
    // 4 pixels more. If that caption grows to 90 pixels, all the fields start at 10 + 90 + 4 = 104
    // and end at 305, still left of the second column at 320.
    int fieldsLeft = 0;
    for (const Field& field : column)
        fieldsLeft = std::max(fieldsLeft, field.box.left);
    // This pass places the captions and finds the widest. The fields wait for the next loop,
    // because their common left edge is known only after the last caption.
    for (const Field& field : column)
        fieldsLeft = std::max(fieldsLeft,
                              PlaceCaption(field.caption, field.captionBox, 0) + FieldCaptionGap);
    for (const Field& field : column)
        Place(field.control, {fieldsLeft, field.box.top, field.box.width, field.box.height});

    Label7 = NewCaption(page, "Label7", "Kľúčové slová:");
    PlaceCaption(Label7, {320, 7, 72, 13}, 0);
    Place(MemoKluce, {320, 23, 225, 58});
    Label8 = NewCaption(page, "Label8", "Anotácia:");
    PlaceCaption(Label8, {320, 94, 45, 13}, 0);
    Place(MemoAnotacia, {320, 110, 225, 118});
    Place(ButtonPridat, {488, 236, 58, 22});
    Place(ButtonZrusit, {416, 236, 58, 22});
    // Enter on a focused button presses it, as in any form.
    ButtonPridat->setAutoDefault(true);
    // Outside a QDialog a push button is not auto-default by itself, so both are switched on here.
    ButtonZrusit->setAutoDefault(true);

    QWidget* const tabOrder[] = {EditAutor,  EditNazov,    EditVydavatel,  EditRok,
                                 EditStrany, EditCena,     ComboBoxOblast, ComboBoxPodoblast,
                                 MemoKluce,  MemoAnotacia, ButtonPridat,   ButtonZrusit};
    // Each call puts a control right after the one before it, so the pairs have to be linked from
    // the first to the last to form a single chain.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The filter on each input tells when it gains or loses the focus, and its change signal
    // rechecks the Add button. An input added to the page needs both, and an entry in
    // IsInputControl, or its focus events are ignored.
    for (QLineEdit* edit : {EditAutor, EditNazov, EditVydavatel, EditRok, EditStrany, EditCena}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &TMainForm::EditNovaChange);
    }
    for (QComboBox* list : {ComboBoxOblast, ComboBoxPodoblast}) {
        list->installEventFilter(this);
        // Connected after the lists were filled, so choosing the first item during filling does
        // not call the handler.
        connect(list, &QComboBox::currentIndexChanged, this, &TMainForm::EditNovaChange);
    }
    for (MemoEdit* memo : {MemoKluce, MemoAnotacia}) {
        memo->installEventFilter(this);
        connect(memo, &QPlainTextEdit::textChanged, this, &TMainForm::EditNovaChange);
    }
    connect(ButtonPridat, &QPushButton::clicked, this, &TMainForm::ButtonPridatClick);
    connect(ButtonZrusit, &QPushButton::clicked, this, &TMainForm::ButtonZrusitClick);
}

// Loads the catalogue while LoadWindow shows the progress, and keeps the outcome in `loadStatus_`.
// On failure it reports the error and asks the application to terminate, but still returns
// normally, so the constructor completes and the window object stays usable until then.
void TMainForm::LoadCatalogue()
{
    loadStatus_ = LoadWindow::Run([this](const index::LoadProgress& progress) {
        return books_.Load(catalogue::CatalogueFile::DefaultName, progress);
    });
    if (loadStatus_ == OpenStatus::Ok)
        return;
    // The message has no parent, as the main window is still under construction and not yet on the
    // screen.
    MessageBox::Error(nullptr, QString::fromUtf8(ErrorCaption),
                      loadStatus_ == OpenStatus::OpenFailed
                          ? QStringLiteral("Nepodarilo sa otvoriť databázu programu!")
                          : QStringLiteral("Chyba pri čítaní z databázy!"));
    if (Application* application = Application::Instance())
        application->Terminate();
}

// Runs work that changes the catalogue with the list held, for both adding and sorting. Work that
// reorders or appends books should go through here, or the list could read rows while they move.
void TMainForm::RunOnCatalogue(const std::function<void()>& work)
{
    // The list paints from the rows it read before while the work changes
    // the catalogue's order on other threads.
    ListModel->Hold(true);
    // The hold is released on an exception too, which then goes on to the caller. Otherwise the
    // list would go on painting the old rows.
    try {
        LongWork::Run(work);
    } catch (...) {
        ListModel->Hold(false);
        throw;
    }
    ListModel->Hold(false);
}

// Shows `page` so that exactly one tab is visible at any moment: its tab
// first, then the page itself, and only then is the other tab hidden (hiding
// the tab of the page in view would bring the other page into view).
void TMainForm::ShowPage(TabSheet* page)
{
    const int target = PageControl->indexOf(page);
    // Relies on there being exactly two tabs, at 0 and 1: showing 0 hides 1, and the other way
    // round.
    const int other = target == 0 ? 1 : 0;
    PageControl->setTabVisible(target, true);
    PageControl->setCurrentIndex(target);
    PageControl->setTabVisible(other, false);
}

// Compares by address with the ten inputs of the new-book page. The two buttons are left out, so
// they get no tint.
bool TMainForm::IsInputControl(const QObject* object) const
{
    const QObject* const controls[] = {EditAutor,  EditNazov,   EditVydavatel,  EditRok,
                                       EditStrany, EditCena,    ComboBoxOblast, ComboBoxPodoblast,
                                       MemoKluce,  MemoAnotacia};
    return std::find(std::begin(controls), std::end(controls), object) != std::end(controls);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool focusIn = event->type() == QEvent::FocusIn;
    // The type is tested before the cast further down, as only FocusIn and FocusOut carry a
    // QFocusEvent.
    if ((focusIn || event->type() == QEvent::FocusOut) && IsInputControl(watched)) {
        // Switching to another window, or opening a drop-down or menu, does
        // not move the focus between the page's fields.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // With these two reasons ignored, a field keeps its tint while its own drop-down is open
        // or another program is in front, and is not tinted a second time on return.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* control = static_cast<QWidget*>(watched);
            if (focusIn)
                EditNovaEnter(control);
            else
                EditNovaExit(control);
        }
    }
    // The event is passed on in every case: the filter only watches, and the control still needs
    // it to show its cursor or focus frame.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::Highlight(QWidget* control, bool focused)
{
    // An empty palette sets no colour of its own, so the control inherits again, including any
    // later change of the theme.
    if (!focused) {
        // Back to the colours of the window.
        control->setPalette(QPalette());
        return;
    }
    // Starts from the control's present palette so that its text and other colours stay, and
    // borrows the tooltip background as a tint that follows the user's theme.
    QPalette palette = control->palette();
    const QColor tint = palette.color(QPalette::ToolTipBase);
    palette.setColor(QPalette::Base, tint);
    // A pick-only list is drawn with the button colour.
    if (qobject_cast<QComboBox*>(control) != nullptr)
        palette.setColor(QPalette::Button, tint);
    control->setPalette(palette);
}

// The tint is limited to the three kinds of input, with a memo counted as a QPlainTextEdit. The
// Add button is checked again here as well as on changes, which gives it the right state when the
// page opens.
void TMainForm::EditNovaEnter(QWidget* sender)
{
    if (qobject_cast<QLineEdit*>(sender) != nullptr ||
        qobject_cast<QPlainTextEdit*>(sender) != nullptr ||
        qobject_cast<QComboBox*>(sender) != nullptr)
        Highlight(sender, true);
    ButtonPridat->setEnabled(IsNewBookValid());
}

void TMainForm::EditNovaExit(QWidget* sender)
{
    if (qobject_cast<QLineEdit*>(sender) != nullptr ||
        qobject_cast<QPlainTextEdit*>(sender) != nullptr ||
        qobject_cast<QComboBox*>(sender) != nullptr)
        Highlight(sender, false);
    // Leaving a field checks the whole form again, not just that field.
    ButtonPridat->setEnabled(IsNewBookValid());
}

void TMainForm::EditNovaChange()
{
    // One handler serves all the inputs, as the answer depends on them together. It runs on each
    // keystroke, so IsNewBookValid has to stay cheap.
    ButtonPridat->setEnabled(IsNewBookValid());
}

// Every text must hold at least one character (blanks and line breaks count,
// nothing is trimmed), the three numbers must be numbers, and each drop-down
// list must have an item chosen; the first test that fails decides.
bool TMainForm::IsNewBookValid() const
{
    // An index of -1 means that no item is chosen. Item 0 passes, so a book may be added with the
    // lists left as NovaKnihaClick set them.
    return !EditAutor->text().isEmpty() && !EditNazov->text().isEmpty() &&
           !EditVydavatel->text().isEmpty() && IsNumber(EditRok->text()) &&
           IsNumber(EditStrany->text()) && IsNumber(EditCena->text()) &&
           ComboBoxOblast->currentIndex() != -1 && ComboBoxPodoblast->currentIndex() != -1 &&
           MemoKluce->Length() > 0 && MemoAnotacia->Length() > 0;
}

// Adds the book in three steps: encode all the texts, copy them into the shared record, then
// append that record. A failure in the first or the last step shows a message and returns with the
// page open, so the user's input is not lost.
void TMainForm::ButtonPridatClick()
{
    // Everything is encoded into local strings first, so a text that cannot be stored leaves
    // `CurrentBook` untouched.
    std::string autor, nazov, vydavatel, rok, strany, cena, kluce, anotacia;
    // The fields take only what the code page holds, so this cannot fail
    // unless that guard has been bypassed; then nothing is stored.
    const bool encoded = StoredText::Encode(EditAutor->text(), autor) &&
                         StoredText::Encode(EditNazov->text(), nazov) &&
                         StoredText::Encode(EditVydavatel->text(), vydavatel) &&
                         StoredText::Encode(EditRok->text(), rok) &&
                         StoredText::Encode(EditStrany->text(), strany) &&
                         StoredText::Encode(EditCena->text(), cena) &&
                         StoredText::Encode(MemoKluce->Text(), kluce) &&
                         StoredText::Encode(MemoAnotacia->Text(), anotacia);
    if (!encoded) {
        MessageBox::Error(this, QString::fromUtf8(ErrorCaption),
                          AppendFailureText(AppendStatus::InvalidText));
        return;
    }

    // AddCurrentBook takes no argument and appends what this record holds, so every field has to
    // be set here. One left out would keep the value of the book last shown in the list.
    catalogue::Kniha& book = books_.CurrentBook;
    book.SetAutor(autor);
    book.SetNazov(nazov);
    book.SetVydavatel(vydavatel);
    // The button is enabled only while IsNumber accepts these texts, so the default 0 is a
    // fallback and not a way to enter an empty number.
    book.SetRok(platform::StrToIntDef(rok, 0));
    book.SetStrany(platform::StrToIntDef(strany, 0));
    // Five characters allow at most 99999, which a float holds exactly, as it does every whole
    // number up to 16777216.
    book.SetCena(static_cast<float>(platform::StrToIntDef(cena, 0)));
    // The item's index is the code itself, and AreaName reads it back the same way. The check
    // before the click has ruled out -1.
    book.SetOblast(static_cast<std::int8_t>(ComboBoxOblast->currentIndex()));
    // The position in the sub-area list is not the stored code, so it is converted here and turned
    // back in SubAreaName.
    book.SetPodoblast(BookCategories::SubAreaCodeOfItem(ComboBoxPodoblast->currentIndex()));
    book.SetKluce(kluce);
    book.SetAnotacia(anotacia);

    catalogue::AppendResult result;
    // The work fills `result` by reference and it is read on the next line, so RunOnCatalogue must
    // not return before the work has ended.
    RunOnCatalogue([this, &result] { result = books_.AddCurrentBook(); });
    if (!result.Ok()) {
        // Nothing was stored or listed: the page stays open with the input.
        MessageBox::Error(this, QString::fromUtf8(ErrorCaption), AppendFailureText(result.status));
        return;
    }
    // A stored book leaves the page the same way as a cancelled one. The catalogue now holds one
    // book more than the list has rows, and that difference makes TabSheetZoznamShow rebuild the
    // list.
    ButtonZrusitClick();
}

void TMainForm::NovaKnihaClick()
{
    // The form is emptied on opening and not on leaving, so whatever a cancelled or added book
    // left behind goes here.
    for (QLineEdit* edit : {EditAutor, EditNazov, EditVydavatel, EditRok, EditStrany, EditCena})
        edit->setText(QString());
    ComboBoxOblast->setCurrentIndex(0);
    ComboBoxPodoblast->setCurrentIndex(0);
    MemoKluce->SetText(QString());
    MemoAnotacia->SetText(QString());
    // Disabled actions ignore their shortcuts too. Otherwise Ctrl+N would run this method again
    // and wipe a half-written book.
    NovaKniha->setEnabled(false);
    Vyhladaj->setEnabled(false);
    ShowPage(TabSheetNova);
    // The focus arriving here leads to EditNovaEnter, which tints the field and disables the Add
    // button. On the first opening nothing else does that, as setting an already empty text sends
    // no change signal.
    EditAutor->setFocus(Qt::OtherFocusReason);
}

// Serves both Cancel and the end of a successful add. It discards nothing itself, as the inputs
// are cleared when the page is next opened.
void TMainForm::ButtonZrusitClick()
{
    // Bringing the list page into view runs its list fill at once.
    ShowPage(TabSheetZoznam);
    NovaKniha->setEnabled(true);
    Vyhladaj->setEnabled(true);
}

void TMainForm::KoniecClick()
{
    // Goes through closeEvent, which ends the program, so the menu and the window's close button
    // behave alike.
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
                       "Knihy ukladá do súboru Knihy.dtb v priečinku, z ktorého bol spustený."));
}

void TMainForm::VyhladajClick()
{
    // The find dialog is made after this window, so the command does nothing until it exists.
    if (FindDialog == nullptr)
        return;
    // Both commands stay off while the dialog is open, so the list page cannot be swapped for the
    // new-book page during a search. The dialog's FormClose turns them on again.
    NovaKniha->setEnabled(false);
    Vyhladaj->setEnabled(false);
    FindDialog->show();
    // Showing alone may leave the dialog behind other windows or without the keyboard, so it is
    // also raised and activated.
    FindDialog->raise();
    FindDialog->activateWindow();
}

bool TMainForm::ListHasSelection() const
{
    return ListViewZoznam->selectionModel()->hasSelection();
}

// Brings the list in step with the catalogue and refreshes the details. It runs when the page is
// shown and directly after a sort. With an empty catalogue it selects nothing, and the details are
// cleared.
void TMainForm::TabSheetZoznamShow()
{
    // The list is current when the counts agree and the tag is 0. After an add, 10 rows against 11
    // books differ; after a sort the counts agree, but the tag is 1. After a cancelled new book
    // both tests pass and the rows stay as they are.
    const bool matches = ListModel->rowCount() == books_.Count() && TabSheetZoznam->Tag() == 0;
    if (!matches) {
        // Cleared as part of the rebuild, so the next showing does not repeat it without need.
        TabSheetZoznam->SetTag(0);
        ListModel->Rebuild(books_.Count());
        if (books_.Count() > 0) {
            ListViewZoznam->setFocus(Qt::OtherFocusReason);
            // A selection that outlasts the rebuild is kept. Otherwise the first book is made
            // current and its whole row selected, so that there is something to show in the
            // details.
            if (!ListHasSelection()) {
                ListViewZoznam->selectionModel()->setCurrentIndex(
                    ListModel->index(0, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                ListViewZoznam->setFocus(Qt::OtherFocusReason);
            }
            ListViewZoznam->scrollToTop();
        }
    }
    // Runs even without a rebuild, since `CurrentBook` may hold the fields of a book from the
    // other page.
    ListViewZoznamClick();
}

void TMainForm::ListViewZoznamColumnClick(int column)
{
    // The column that orders the list already: nothing at all happens.
    bool sorted = false;
    // `sorted` is filled through the reference before RunOnCatalogue returns, and false ends the
    // method with list, selection and focus unchanged.
    RunOnCatalogue([this, column, &sorted] { sorted = books_.SortBy(column); });
    if (!sorted)
        return;
    // Sorting leaves the number of books as it was, so without this mark the next call would find
    // the counts equal and keep the old order on the screen.
    TabSheetZoznam->SetTag(1);
    TabSheetZoznamShow();
    ListViewZoznam->setFocus(Qt::OtherFocusReason);
}

void TMainForm::ListViewZoznamClick()
{
    const QModelIndex focused = ListViewZoznam->currentIndex();
    // Both tests are needed: a list can have a current row with nothing selected. In either case
    // the details are emptied, so they do not go on describing an earlier book.
    if (!ListHasSelection() || !focused.isValid()) {
        for (QLabel* text : {StaticTextStrany, StaticTextCena, StaticTextOblast,
                             StaticTextPodoblast, StaticTextKluce, StaticTextAnotacia})
            text->clear();
        return;
    }
    // The focused book, which need not be the selected one.
    catalogue::Kniha& book = books_.CurrentBook;
    // Fills the shared record from the catalogue by row number, so list rows and catalogue
    // positions have to agree. TabSheetZoznamShow sees to that before it calls this method.
    books_.ReadAt(book, focused.row());
    StaticTextStrany->setText(QString::number(book.GetStrany()));
    StaticTextCena->setText(QString::number(catalogue::WholePrice(book.GetCena())) +
                            QStringLiteral(" Sk"));
    StaticTextOblast->setText(AreaName(book.GetOblast()));
    StaticTextPodoblast->setText(SubAreaName(book.GetPodoblast()));
    // Stored texts are bytes in the database's code page and go through ForDisplay to become text
    // for the label.
    StaticTextKluce->setText(StoredText::ForDisplay(book.GetKluce()));
    StaticTextAnotacia->setText(StoredText::ForDisplay(book.GetAnotacia()));
}

void TMainForm::ListViewZoznamKeyUp()
{
    ListViewZoznamClick();
}

QString TMainForm::AreaName(std::int8_t code) const
{
    // Code 0 has its own wording, which replaces the text of the list's first item.
    if (code == 0)
        return QString::fromUtf8(BookCategories::Unspecified);
    // A code read from the file can lie outside the list. It gives an empty text, and itemText is
    // not asked for it.
    if (code < 0 || code >= ComboBoxOblast->count())
        return QString();
    return ComboBoxOblast->itemText(code);
}

QString TMainForm::SubAreaName(std::int8_t code) const
{
    // The stored code is first turned into a position in the list, and the tests below are on that
    // position. One outside the list gives an empty text, as in AreaName.
    const int item = BookCategories::SubAreaItemOfCode(code);
    if (item == 0)
        return QString::fromUtf8(BookCategories::Unspecified);
    if (item < 0 || item >= ComboBoxPodoblast->count())
        return QString();
    return ComboBoxPodoblast->itemText(item);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous event comes from the window system, for example when the window is restored.
    // Together with the flag this centres the window once, so a place the user has moved it to is
    // kept.
    if (centred_ || event->spontaneous())
        return;
    centred_ = true;
    // The available area leaves out taskbars and the like, so the window is centred in the part of
    // the screen that is free.
    if (const QScreen* desktop = screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        desktop->availableGeometry()));
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The base class comes first, as it may decide whether the event is accepted, and the test
    // below relies on the outcome.
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program, even while another of its
    // windows (the find dialog) is open.
    if (event->isAccepted())
        QCoreApplication::quit();
}

} // namespace knihy::ui
