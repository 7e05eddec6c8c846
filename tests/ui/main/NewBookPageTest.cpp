// SPDX-License-Identifier: GPL-3.0-or-later
// The new-book page: opening it, the focus highlight and tab order, the
// completeness check behind "Pridať", the fields' limits and character set,
// adding a book and cancelling, and an append the store refuses.

#include "main/NewBookPage.h"

#include "Kniha.h"
#include "UiTestSupport.h"
#include "main/TMainForm.h"
#include "support/MessageBox.h"
#include "support/StoredText.h"
#include "widgets/BookListView.h"
#include "widgets/MemoEdit.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#ifndef _WIN32
#include <sys/resource.h>
#endif

using namespace knihy;
using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// What the page is filled with: the six texts as typed, the two item indexes
// and the memos' texts with "\n" for Enter.
struct Entry
{
    // The defaults together form a complete entry that the page accepts, so a test changes just
    // the fields it is about.
    QString autor = "Hronský, Jozef Cíger";
    QString nazov = "Jozef Mak";
    QString vydavatel = "Matica slovenská";
    // Year, pages and price are texts because they are typed, and the tests also need spellings
    // such as "$7D0" or " 200".
    QString rok = "1933";
    QString strany = "176";
    QString cena = "85";
    int oblast = 1;
    // A position in the drop-down list, not the code that is stored: item 9, for example, is
    // stored as 12.
    int podoblast = 8;
    QString kluce = "román";
    QString anotacia = "Príbeh obyčajného človeka.";
};

} // namespace

// Lets Entry be used as a column of test data. The macro specializes a Qt template, which must be
// done in the global namespace, so the unnamed namespace is closed before it and opened again
// after it.
Q_DECLARE_METATYPE(Entry)

namespace {

// The four bytes of a number as the data file holds them, lowest first and independent of the
// machine's own byte order. 1846 is 0x736 and gives 36 07 00 00.
QByteArray LE32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// Compares the control's background with the one the application gives to controls of its class.
// No particular colour is assumed, so the check works under different styles and themes.
bool Plain(const QWidget* control)
{
    return control->palette().color(QPalette::Base) ==
           QApplication::palette(control).color(QPalette::Base);
}

#ifndef _WIN32
// Sets the limit on the size the process may make a file, for the life of
// the object; a write past it then fails instead of ending the process.
class FileSizeLimit final
{
public:
    // The old limit and signal handler are saved first, and the signal is ignored before the limit
    // drops, so no write can meet the low limit while the signal still ends the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Lowers just the soft limit. The hard limit stays, because without special rights a
        // process could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the constructor in reverse: the limit is lifted before the old handler returns, so
    // there is no moment with the low limit and the default handler together.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of
    // another object's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False if the system refused the limit. A test has to check this, since without the limit the
    // append would succeed.
    bool Active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

#endif

} // namespace

// Unlike the tests of the list page, these start from the same five sample books, so init() opens
// the form before each test row and cleanup() closes it after. OpenPage() and Fill() then bring
// the new-book page to the state a test needs.
class NewBookPageTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openingEmptiesThePageAndFocusesAutor();
    void focusMovesInTabOrderWithHighlight();
    void inputsAndDetailsAreNamedAndLabelledByTheirCaptions();
    void completenessCheck_data();
    void completenessCheck();
    void lineFieldsStopAtTheirLimits_data();
    void lineFieldsStopAtTheirLimits();
    void memoCountsLineBreakAsTwo_data();
    void memoCountsLineBreakAsTwo();
    void charactersOutsideCodePageCannotGoIn_data();
    void charactersOutsideCodePageCannotGoIn();
    void addingAppendsRecordAndRebuildsList();
    void storedCodesAndNumbers_data();
    void storedCodesAndNumbers();
    void cancellingKeepsListAsItWas_data();
    void cancellingKeepsListAsItWas();
    void escapeInAnOpenDropDownOnlyClosesIt();
    void failedAppendKeepsPageOpen_data();
    void failedAppendKeepsPageOpen();
    void fileChangedByAnotherProgram_data();
    void fileChangedByAnotherProgram();

private:
    // QCOMPARE and its relatives leave the enclosing function with a plain return when they fail,
    // so this helper has to return void.
    void OpenPage();
    // Expects the page to be open already, and leaves the focus in the annotation memo.
    void Fill(const Entry& entry);

    // Declared before the form so that it is destroyed after it.
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
};

void NewBookPageTest::init()
{
    directory_ = std::make_unique<CatalogueDirectory>();
    // If a check in init() fails, Qt Test does not run the test function for that row.
    QVERIFY(directory_->Write(SampleBooks()));
    form_ = OpenMainForm();
    QVERIFY(form_->isActiveWindow());
}

void NewBookPageTest::cleanup()
{
    // The form closes its data file before the directory goes away.
    form_.reset();
    directory_.reset();
}

void NewBookPageTest::OpenPage()
{
    // The page is opened with Ctrl+N from the list. Page 1 has to be current at once, while the
    // focus is waited for, since it may arrive through the event loop.
    QTest::keyClick(Named<BookListView>(*form_, "ListViewZoznam"), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Named<PageControlWidget>(*form_, "PageControl")->currentIndex(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(*form_, "EditAutor"));
}

// Fills the page the way a user does: each field in turn, through the keyboard.
void NewBookPageTest::Fill(const Entry& entry)
{
    TMainForm& form = *form_;
    const std::pair<QWidget*, QString> texts[] = {
        {Named<QLineEdit>(form, "EditAutor"), entry.autor},
        {Named<QLineEdit>(form, "EditNazov"), entry.nazov},
        {Named<QLineEdit>(form, "EditVydavatel"), entry.vydavatel},
        {Named<QLineEdit>(form, "EditRok"), entry.rok},
        {Named<QLineEdit>(form, "EditStrany"), entry.strany},
        {Named<QLineEdit>(form, "EditCena"), entry.cena},
    };
    // The focus is moved before typing, with the reason Tab would give, so that whatever the page
    // does on entering and leaving a field takes place as it would for a user.
    for (const auto& [field, text] : texts) {
        field->setFocus(Qt::TabFocusReason);
        Type(field, text);
    }
    for (const auto& [list, item] :
         {std::pair{Named<QComboBox>(form, "ComboBoxOblast"), entry.oblast},
          std::pair{Named<QComboBox>(form, "ComboBoxPodoblast"), entry.podoblast}}) {
        list->setFocus(Qt::TabFocusReason);
        // Home goes to item 0 whatever was chosen before, and the Down keys then count from there:
        // item 8 takes eight of them, item 0 none.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < item; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    // The memos come last and the annotation is the second of them.
    // focusMovesInTabOrderWithHighlight relies on the focus being there when Fill() returns.
    for (const auto& [memo, text] :
         {std::pair{Named<MemoEdit>(form, "MemoKluce"), entry.kluce},
          std::pair{Named<MemoEdit>(form, "MemoAnotacia"), entry.anotacia}}) {
        memo->setFocus(Qt::TabFocusReason);
        // Return is pressed between lines, not after the last one. "jazyk\nspisovný" gives two
        // lines and one Return, "\n" gives two empty lines and one Return, and an empty text types
        // nothing.
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            Type(memo, lines.at(i));
        }
    }
}

void NewBookPageTest::inputsAndDetailsAreNamedAndLabelledByTheirCaptions()
{
    TMainForm& form = *form_;
    // Pairs a control with the caption beside it and the name expected for both. The name is a
    // plain C string so that it can also serve as the failure message.
    struct Captioned
    {
        QWidget* control;
        QLabel* caption;
        const char* name;
    };
    const Captioned inputs[] = {
        {Named<QLineEdit>(form, "EditAutor"), Named<QLabel>(form, "Label1"), "Autor"},
        {Named<QLineEdit>(form, "EditNazov"), Named<QLabel>(form, "Label2"), "Názov knihy"},
        {Named<QLineEdit>(form, "EditVydavatel"), Named<QLabel>(form, "Label3"), "Vydavateľstvo"},
        {Named<QLineEdit>(form, "EditRok"), Named<QLabel>(form, "Label4"), "Rok vydania"},
        {Named<QLineEdit>(form, "EditStrany"), Named<QLabel>(form, "Label5"), "Počet strán"},
        {Named<QLineEdit>(form, "EditCena"), Named<QLabel>(form, "Label15"), "Cena knihy"},
        {Named<QComboBox>(form, "ComboBoxOblast"), Named<QLabel>(form, "Label16"), "Oblasť"},
        {Named<QComboBox>(form, "ComboBoxPodoblast"), Named<QLabel>(form, "Label17"), "Podoblasť"},
        {Named<MemoEdit>(form, "MemoKluce"), Named<QLabel>(form, "Label7"), "Kľúčové slová"},
        {Named<MemoEdit>(form, "MemoAnotacia"), Named<QLabel>(form, "Label8"), "Anotácia"},
    };
    for (const Captioned& input : inputs) {
        const QString name = QString::fromUtf8(input.name);
        // The visible caption ends in a colon, while the accessible name is the same text without
        // it.
        QCOMPARE(input.caption->text(), name + ':');
        QCOMPARE(input.control->accessibleName(), name);
        QVERIFY2(LabelledBy(input.control, input.caption), input.name);
        // A drop-down list is read by its current item, the rest by their name.
        if (qobject_cast<QComboBox*>(input.control) == nullptr)
            QCOMPARE(QAccessible::queryAccessibleInterface(input.control)->text(QAccessible::Name),
                     name);
    }

    // The details under the list keep their value as the text read out, with
    // the caption as their label.
    BookListView* list = Named<BookListView>(form, "ListViewZoznam");
    // Selecting a book fills the details, which is needed for the check below that the labels are
    // not empty.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    const Captioned details[] = {
        {Named<QLabel>(form, "StaticTextStrany"), Named<QLabel>(form, "Label9"), "Počet strán"},
        {Named<QLabel>(form, "StaticTextCena"), Named<QLabel>(form, "Label10"), "Cena knihy"},
        {Named<QLabel>(form, "StaticTextOblast"), Named<QLabel>(form, "Label11"), "Oblasť"},
        {Named<QLabel>(form, "StaticTextPodoblast"), Named<QLabel>(form, "Label12"), "Podoblasť"},
        {Named<QLabel>(form, "StaticTextKluce"), Named<QLabel>(form, "Label13"), "Kľúčové slová"},
        {Named<QLabel>(form, "StaticTextAnotacia"), Named<QLabel>(form, "Label14"), "Anotácia"},
    };
    for (const Captioned& detail : details) {
        // The structure holds plain widgets, but the controls in this table are QLabels, so the
        // static cast is valid.
        auto* text = static_cast<QLabel*>(detail.control);
        QCOMPARE(detail.caption->text(), QString::fromUtf8(detail.name) + ':');
        QVERIFY2(LabelledBy(detail.control, detail.caption), detail.name);
        QVERIFY(!text->text().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name),
                 text->text());
        // An empty value is read as empty, not as the caption that labels it.
        text->clear();
        QCOMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name), QString());
    }
}

void NewBookPageTest::openingEmptiesThePageAndFocusesAutor()
{
    TMainForm& form = *form_;
    OpenPage();
    // Filling the page and cancelling leaves something behind for the second opening to clear. On
    // a page not used before, the checks for empty fields would prove nothing.
    Fill(Entry{});
    QVERIFY(Named<QPushButton>(form, "ButtonPridat")->isEnabled());
    QTest::mouseClick(Named<QPushButton>(form, "ButtonZrusit"), Qt::LeftButton);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);

    OpenPage();
    for (QLineEdit* edit :
         {Named<QLineEdit>(form, "EditAutor"), Named<QLineEdit>(form, "EditNazov"),
          Named<QLineEdit>(form, "EditVydavatel"), Named<QLineEdit>(form, "EditRok"),
          Named<QLineEdit>(form, "EditStrany"), Named<QLineEdit>(form, "EditCena")})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QCOMPARE(Named<QComboBox>(form, "ComboBoxOblast")->currentIndex(), 0);
    QCOMPARE(Named<QComboBox>(form, "ComboBoxPodoblast")->currentIndex(), 0);
    QCOMPARE(Named<MemoEdit>(form, "MemoKluce")->Text(), QString());
    QCOMPARE(Named<MemoEdit>(form, "MemoAnotacia")->Text(), QString());
    // An empty page is not complete, so the button has to be disabled again, though it was enabled
    // before the cancel.
    QVERIFY(!Named<QPushButton>(form, "ButtonPridat")->isEnabled());
    QVERIFY(Tinted(Named<QLineEdit>(form, "EditAutor")));
    // Only the focused field is tinted.
    for (QWidget* field : std::initializer_list<QWidget*>{
             Named<QLineEdit>(form, "EditNazov"), Named<QComboBox>(form, "ComboBoxOblast"),
             Named<MemoEdit>(form, "MemoKluce"), Named<MemoEdit>(form, "MemoAnotacia")})
        QVERIFY(Plain(field));
}

void NewBookPageTest::focusMovesInTabOrderWithHighlight()
{
    TMainForm& form = *form_;
    OpenPage();
    const QList<QWidget*> inputs = {
        Named<QLineEdit>(form, "EditAutor"),      Named<QLineEdit>(form, "EditNazov"),
        Named<QLineEdit>(form, "EditVydavatel"),  Named<QLineEdit>(form, "EditRok"),
        Named<QLineEdit>(form, "EditStrany"),     Named<QLineEdit>(form, "EditCena"),
        Named<QComboBox>(form, "ComboBoxOblast"), Named<QComboBox>(form, "ComboBoxPodoblast"),
        Named<MemoEdit>(form, "MemoKluce"),       Named<MemoEdit>(form, "MemoAnotacia")};
    // Starts at 1 because OpenPage() has already put the focus on the first input. After each Tab
    // the new field has to be tinted and the one just left has to be plain again.
    for (int i = 1; i < inputs.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), inputs.at(i));
        QVERIFY2(Tinted(inputs.at(i)), qPrintable(inputs.at(i)->objectName()));
        QVERIFY2(Plain(inputs.at(i - 1)), qPrintable(inputs.at(i - 1)->objectName()));
    }
    // Tab leaves a memo instead of going into it; "Pridať" is disabled here
    // and so skipped.
    QTest::keyClick(Named<MemoEdit>(form, "MemoAnotacia"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "ButtonZrusit"));
    QVERIFY(Plain(Named<MemoEdit>(form, "MemoAnotacia")));
    // An empty text shows that the Tab key moved the focus and put no tab character into the memo.
    QCOMPARE(Named<MemoEdit>(form, "MemoAnotacia")->Text(), QString());
    QCOMPARE(Named<MemoEdit>(form, "MemoKluce")->Text(), QString());

    // "Zrušiť" comes after "Pridať", though it stands to its left.
    Fill(Entry{});
    QCOMPARE(QApplication::focusWidget(), Named<MemoEdit>(form, "MemoAnotacia"));
    QTest::keyClick(Named<MemoEdit>(form, "MemoAnotacia"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "ButtonPridat"));
    QTest::keyClick(Named<QPushButton>(form, "ButtonPridat"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "ButtonZrusit"));
    QVERIFY(Named<QPushButton>(form, "ButtonZrusit")->x() <
            Named<QPushButton>(form, "ButtonPridat")->x());
}

void NewBookPageTest::completenessCheck_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("complete");

    // Starts from a complete entry and applies the row's change, so a row that is refused is
    // refused because of that change.
    const auto entry = [](auto change) {
        Entry e;
        change(e);
        return e;
    };
    QTest::newRow("everything filled in") << Entry{} << true;
    // A text counts as filled in as soon as it has a character, even if that is a blank.
    QTest::newRow("texts of blanks only")
        << entry([](Entry& e) { e.autor = e.nazov = e.vydavatel = e.kluce = e.anotacia = " "; })
        << true;
    QTest::newRow("memos of a line break only")
        << entry([](Entry& e) { e.kluce = e.anotacia = "\n"; }) << true;
    // Item 0 is a valid choice in both lists; the page does not insist on an area or a sub-area.
    QTest::newRow("empty area and sub-area items")
        << entry([](Entry& e) { e.oblast = e.podoblast = 0; }) << true;
    QTest::newRow("no author") << entry([](Entry& e) { e.autor.clear(); }) << false;
    QTest::newRow("no title") << entry([](Entry& e) { e.nazov.clear(); }) << false;
    QTest::newRow("no publisher") << entry([](Entry& e) { e.vydavatel.clear(); }) << false;
    QTest::newRow("no keywords") << entry([](Entry& e) { e.kluce.clear(); }) << false;
    QTest::newRow("no annotation") << entry([](Entry& e) { e.anotacia.clear(); }) << false;
    QTest::newRow("no year") << entry([](Entry& e) { e.rok.clear(); }) << false;
    QTest::newRow("year -1") << entry([](Entry& e) { e.rok = "-1"; }) << false;
    // The value is refused, not the spelling: "-01" is -1 as well. Other negative numbers pass, as
    // -2 does in the next row, and so does 0.
    QTest::newRow("year -01") << entry([](Entry& e) { e.rok = "-01"; }) << false;
    QTest::newRow("year -2") << entry([](Entry& e) { e.rok = "-2"; }) << true;
    QTest::newRow("year 0") << entry([](Entry& e) { e.rok = "0"; }) << true;
    QTest::newRow("year +5") << entry([](Entry& e) { e.rok = "+5"; }) << true;
    // The year takes four characters, so 200 is used to leave room for the blank. A blank before
    // the number is accepted, one after it is not.
    QTest::newRow("year with a leading blank") << entry([](Entry& e) { e.rok = " 200"; }) << true;
    QTest::newRow("year with a trailing blank") << entry([](Entry& e) { e.rok = "200 "; }) << false;
    // The hexadecimal spellings fit the four characters too: $7D0 is 2000 and 0x1f is 31. A minus
    // sign in front of the $ is refused.
    QTest::newRow("year in hex after $") << entry([](Entry& e) { e.rok = "$7D0"; }) << true;
    QTest::newRow("year in hex after 0x") << entry([](Entry& e) { e.rok = "0x1f"; }) << true;
    QTest::newRow("year in hex with a sign") << entry([](Entry& e) { e.rok = "-$10"; }) << false;
    QTest::newRow("year of letters") << entry([](Entry& e) { e.rok = "MCM"; }) << false;
    QTest::newRow("pages -1") << entry([](Entry& e) { e.strany = "-1"; }) << false;
    QTest::newRow("pages -2") << entry([](Entry& e) { e.strany = "-2"; }) << true;
    QTest::newRow("price -1") << entry([](Entry& e) { e.cena = "-1"; }) << false;
    QTest::newRow("price -2") << entry([](Entry& e) { e.cena = "-2"; }) << true;
    // Prices are whole numbers. The four characters fit into the field, so it is the decimal point
    // that makes the entry incomplete.
    QTest::newRow("price 1.50") << entry([](Entry& e) { e.cena = "1.50"; }) << false;
}

void NewBookPageTest::completenessCheck()
{
    QFETCH(Entry, entry);
    QFETCH(bool, complete);
    OpenPage();
    Fill(entry);
    // The page's own answer and the state of the button are checked separately, because the button
    // has to be brought up to date while the user types, before the last field is left.
    QCOMPARE(Named<NewBookPage>(*form_, "TabSheetNova")->IsNewBookValid(), complete);
    QCOMPARE(Named<QPushButton>(*form_, "ButtonPridat")->isEnabled(), complete);
    // Leaving the last field re-evaluates to the same.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(Named<QPushButton>(*form_, "ButtonPridat")->isEnabled(), complete);
}

void NewBookPageTest::lineFieldsStopAtTheirLimits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");
    QTest::newRow("author") << "EditAutor" << 40;
    QTest::newRow("title") << "EditNazov" << 60;
    QTest::newRow("publisher") << "EditVydavatel" << 40;
    QTest::newRow("year") << "EditRok" << 4;
    QTest::newRow("pages") << "EditStrany" << 4;
    QTest::newRow("price") << "EditCena" << 5;
}

void NewBookPageTest::lineFieldsStopAtTheirLimits()
{
    QFETCH(QString, field);
    QFETCH(int, limit);
    OpenPage();
    auto* edit = form_->findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    edit->setFocus(Qt::TabFocusReason);
    // Digits are used because the text fields and the number fields both take them. For the year
    // seven are typed and four remain.
    Type(edit, QString(limit + 3, QChar(u'9')));
    QCOMPARE(edit->text(), QString(limit, QChar(u'9')));

    edit->clear();
    // A different digit shows that the text came from the clipboard. A paste that is too long has
    // to be cut at the limit, not refused as a whole.
    QGuiApplication::clipboard()->setText(QString(limit + 10, QChar(u'8')));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString(limit, QChar(u'8')));
}

void NewBookPageTest::memoCountsLineBreakAsTwo_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("letters");
    QTest::addColumn<QString>("stored");

    const int keywords = 65;
    // 63 letters and a break counted as two make 65, so the memo is full and the "b" typed
    // afterwards is dropped.
    QTest::newRow("keywords: a break fits in the last two")
        << "MemoKluce" << keywords - 2 << QString(keywords - 2, 'a') + "\r\n";
    // After 64 letters one place is left. The break needs two and is refused, while the "b" still
    // fits and makes 65.
    QTest::newRow("keywords: no room for a break in the last one, but for a letter")
        << "MemoKluce" << keywords - 1 << QString(keywords - 1, 'a') + "b";
    // With 280 letters the annotation is full, so both the break and the "b" are refused.
    QTest::newRow("annotation: full") << "MemoAnotacia" << 280 << QString(280, 'a');
}

void NewBookPageTest::memoCountsLineBreakAsTwo()
{
    QFETCH(QString, field);
    QFETCH(int, letters);
    QFETCH(QString, stored);
    OpenPage();
    auto* memo = form_->findChild<MemoEdit*>(field);
    QVERIFY(memo != nullptr);
    memo->setFocus(Qt::TabFocusReason);
    Type(memo, QString(letters, 'a'));
    // The same two keystrokes follow in each row; the number of letters before them decides which
    // one is taken.
    QTest::keyClick(memo, Qt::Key_Return);
    Type(memo, "b");
    QCOMPARE(memo->Text(), stored);
    QCOMPARE(memo->Length(), stored.size());

    // Pasting stops at the limit too, a CR LF counting two.
    memo->SetText(QString());
    // 400 characters, more than either memo holds.
    QGuiApplication::clipboard()->setText(QString("ab\r\n").repeated(100));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(memo->Length() <= memo->MaxLength());
    // One place may stay free, because a break that does not fit is left out whole. With these
    // lines of four, 65 ends with sixteen of them and an "a", while 280 is exactly seventy.
    QVERIFY(memo->Length() >= memo->MaxLength() - 1);
    QVERIFY(memo->Text().startsWith("ab\r\nab\r\n"));
}

void NewBookPageTest::charactersOutsideCodePageCannotGoIn_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("kept");

    // The dash, the quotation marks and the euro sign belong to Windows-1250 as well, so the whole
    // text has to be kept.
    QTest::newRow("Slovak and Central European letters typed")
        << "EditAutor" << false << "Šťúr–Őry „ß€“"
        << "Šťúr–Őry „ß€“";
    // A character that cannot be stored is left out by itself; the letters around it stay and no
    // substitute appears.
    QTest::newRow("Greek letter typed") << "EditAutor" << false << "aΩb"
                                        << "ab";
    QTest::newRow("Chinese pasted") << "EditNazov" << true << "x中文y"
                                    << "xy";
    // In a single line both characters of the break are dropped, and the text on either side is
    // joined.
    QTest::newRow("line break pasted into a line") << "EditVydavatel" << true << "a\r\nb"
                                                   << "ab";
    // The emoji takes two QChars. Both have to go, since half of the pair left behind would be
    // neither visible nor storable.
    QTest::newRow("emoji typed into a memo") << "MemoKluce" << false << "a😀b"
                                             << "ab";
    // In a memo a lone "\n" becomes CR LF and an existing CR LF is not doubled. The tab is kept
    // and the Greek letter goes.
    QTest::newRow("lines and tab pasted into a memo")
        << "MemoAnotacia" << true << "prvý\r\ndruhý\ttretí\nΩštvrtý"
        << "prvý\r\ndruhý\ttretí\r\nštvrtý";
}

void NewBookPageTest::charactersOutsideCodePageCannotGoIn()
{
    QFETCH(QString, field);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, kept);
    OpenPage();
    // Looked up as a plain widget because the row may name a line edit or a memo. The cast at the
    // end tells them apart: it gives null for a memo.
    auto* control = form_->findChild<QWidget*>(field);
    QVERIFY(control != nullptr);
    control->setFocus(Qt::TabFocusReason);
    if (paste) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    } else {
        Type(control, input);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        QCOMPARE(edit->text(), kept);
    else
        QCOMPARE(qobject_cast<MemoEdit*>(control)->Text(), kept);
}

void NewBookPageTest::addingAppendsRecordAndRebuildsList()
{
    TMainForm& form = *form_;
    const QByteArray before = directory_->Bytes();
    OpenPage();
    Entry entry;
    entry.autor = "Štúr, Ľudovít";
    entry.nazov = "Reč";
    entry.vydavatel = "Tatran";
    entry.rok = "1846";
    // Hexadecimal for 60. Together with the blank before the price below, it checks that the
    // number is stored and not its spelling.
    entry.strany = "$3C";
    entry.cena = " 120";
    entry.oblast = 2;
    // Item 9 of the sub-areas is stored as code 12, the '\x0C' in the expected record. The area
    // has the same number in both places.
    entry.podoblast = 9;
    entry.kluce = "jazyk\nspisovný";
    entry.anotacia = "O slovenčine.";
    Fill(entry);
    QVERIFY(Named<QPushButton>(form, "ButtonPridat")->isEnabled());
    // Created before the click that adds the book, so that the rebuild it causes is counted.
    QSignalSpy rebuilds(Named<BookListView>(form, "ListViewZoznam")->model(),
                        &QAbstractItemModel::modelReset);
    QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);

    // Exactly one record more, at the end, in Windows-1250.
    const QByteArray payload = QByteArray("\0", 1) + "\x8At\xFAr, \xBCudov\xEDt" + '\0' + "Re\xE8" +
                               '\0' + "Tatran" + '\0' + LE32(1846) + LE32(60) + LE32(120) + '\x02' +
                               '\x0C' + "jazyk\r\nspisovn\xFD" + '\0' + "O sloven\xE8ine." + '\0';
    const QByteArray after = directory_->Bytes();
    // The old content has to be an untouched prefix of the new file. The length word in front of
    // the new record counts the payload without its own four bytes.
    QCOMPARE(after.left(before.size()), before);
    QCOMPARE(after.mid(before.size()), LE32(static_cast<std::uint32_t>(payload.size())) + payload);

    // Back on the list, rebuilt in author order with its first row selected.
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);
    // The tab of the new-book page is hidden again, and the two actions that are disabled while it
    // is open can be used.
    QVERIFY(!Named<PageControlWidget>(form, "PageControl")->isTabVisible(1));
    QVERIFY(Named<QAction>(form, "NovaKniha")->isEnabled());
    QVERIFY(Named<QAction>(form, "Vyhladaj")->isEnabled());
    QCOMPARE(rebuilds.count(), 1);
    QStringList authors;
    for (int row = 0; row < Named<BookListView>(form, "ListViewZoznam")->model()->rowCount(); ++row)
        authors << Named<BookListView>(form, "ListViewZoznam")
                       ->model()
                       ->index(row, 0)
                       .data()
                       .toString();
    // The names follow the Slovak alphabet: Č comes before D and Š before T. Comparing the stored
    // Windows-1250 bytes would put both after the unaccented letters.
    QCOMPARE(authors, (QStringList{"Andersen, Hans Christian", "Čapek, Karel", "Dobšinský, Pavol",
                                   "Kernighan, Brian W.", "Štúr, Ľudovít", "Tatarka, Dominik"}));
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->selectionModel()->selectedRows().size(),
             1);
    QCOMPARE(
        Named<BookListView>(form, "ListViewZoznam")->selectionModel()->selectedRows().at(0).row(),
        0);
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->currentIndex().row(), 0);
    QCOMPARE(QApplication::focusWidget(), Named<BookListView>(form, "ListViewZoznam"));
    // This is the sub-area of the book in the first row, Andersen's, not of the one just added,
    // whose sub-area is "Sci-fi".
    QCOMPARE(Named<QLabel>(form, "StaticTextPodoblast")->text(), QString("Dobrodružná"));

    // The new book's details, line break and all.
    QTest::mouseClick(
        Named<BookListView>(form, "ListViewZoznam")->viewport(), Qt::LeftButton, {},
        Named<BookListView>(form, "ListViewZoznam")
            ->visualRect(Named<BookListView>(form, "ListViewZoznam")->model()->index(4, 0))
            .center());
    // Row 4 is where the new author falls in the order. The break is stored as CR LF, but the
    // label receives a single "\n".
    QCOMPARE(Named<QLabel>(form, "StaticTextKluce")->text(), QString("jazyk\nspisovný"));
    QCOMPARE(Named<QLabel>(form, "StaticTextCena")->text(), QString("120 Sk"));
    QCOMPARE(Named<QLabel>(form, "StaticTextStrany")->text(), QString("60"));
    QCOMPARE(Named<QLabel>(form, "StaticTextOblast")->text(), QString("Odborná"));
    QCOMPARE(Named<QLabel>(form, "StaticTextPodoblast")->text(), QString("Sci-fi"));
}

void NewBookPageTest::storedCodesAndNumbers_data()
{
    QTest::addColumn<int>("areaItem");
    QTest::addColumn<int>("subAreaItem");
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("subArea");
    QTest::addColumn<int>("storedYear");

    QTest::newRow("empty items") << 0 << 0 << "1999" << 0 << 0 << 1999;
    // Area items and codes agree, while the sub-area code is three above its item, so item 1
    // becomes 4 and item 9 becomes 12. The empty item is the exception and stays 0.
    QTest::newRow("area item 3, sub-area item 1") << 3 << 1 << "1999" << 3 << 4 << 1999;
    QTest::newRow("sub-area item 9") << 1 << 9 << "1999" << 1 << 12 << 1999;
    QTest::newRow("year 0") << 1 << 5 << "0" << 1 << 8 << 0;
    // The sign has to survive storing and reading back.
    QTest::newRow("year -2") << 1 << 5 << "-2" << 1 << 8 << -2;
    // $7D0 is 7 × 256 + 13 × 16 = 2000.
    QTest::newRow("year in hex") << 1 << 5 << "$7D0" << 1 << 8 << 2000;
}

void NewBookPageTest::storedCodesAndNumbers()
{
    QFETCH(int, areaItem);
    QFETCH(int, subAreaItem);
    QFETCH(QString, year);
    QFETCH(int, area);
    QFETCH(int, subArea);
    QFETCH(int, storedYear);

    TMainForm& form = *form_;
    // The size of the file before the book is added is also the offset at which the new record
    // will begin.
    const auto end = static_cast<std::uint32_t>(directory_->Bytes().size());
    OpenPage();
    Entry entry;
    entry.oblast = areaItem;
    entry.podoblast = subAreaItem;
    entry.rok = year;
    Fill(entry);
    QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);
    // The five sample books and the new one.
    QCOMPARE(form.Books().Count(), 6);

    catalogue::Kniha stored;
    // Reads the new record straight from the file by its offset. The returned offset has to be the
    // same one, meaning that a record was found exactly there.
    QCOMPARE(form.Books().File().ReadRecord(stored, end), end);
    QCOMPARE(int(stored.GetOblast()), area);
    QCOMPARE(int(stored.GetPodoblast()), subArea);
    QCOMPARE(stored.GetRok(), storedYear);
    QCOMPARE(StoredText::Decode(stored.GetAutor()), entry.autor);
}

void NewBookPageTest::cancellingKeepsListAsItWas_data()
{
    // Where Escape is pressed; none: "Zrušiť" is clicked.
    QTest::addColumn<QString>("escapeFrom");
    // An empty name selects the click on the button instead of a key press.
    QTest::newRow("Zrušiť") << QString();
    // Line edits, a drop-down list, memos and buttons handle keys in their own ways, so Escape is
    // tried from each kind.
    for (const char* control : {"EditAutor", "EditCena", "ComboBoxOblast", "MemoKluce",
                                "MemoAnotacia", "ButtonPridat", "ButtonZrusit"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

void NewBookPageTest::cancellingKeepsListAsItWas()
{
    TMainForm& form = *form_;
    BookListView* list = Named<BookListView>(form, "ListViewZoznam");
    // Row 3 is selected because a rebuild would put the selection back to row 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(3, 0)).center());
    const QStringList details = {Named<QLabel>(form, "StaticTextStrany")->text(),
                                 Named<QLabel>(form, "StaticTextKluce")->text()};
    const QByteArray before = directory_->Bytes();
    QSignalSpy rebuilds(list->model(), &QAbstractItemModel::modelReset);

    OpenPage();
    // The page has to be complete for the "ButtonPridat" row, since a disabled button could not
    // take the focus.
    Fill(Entry{});
    QFETCH(QString, escapeFrom);
    if (escapeFrom.isEmpty()) {
        QTest::mouseClick(Named<QPushButton>(form, "ButtonZrusit"), Qt::LeftButton);
    } else {
        auto* control = form.findChild<QWidget*>(escapeFrom);
        QVERIFY(control != nullptr);
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Escape);
    }

    QCOMPARE(directory_->Bytes(), before);
    // With no rebuild the list keeps its selection, its current row and the details, which the
    // checks below confirm.
    QCOMPARE(rebuilds.count(), 0);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);
    QVERIFY(!Named<PageControlWidget>(form, "PageControl")->isTabVisible(1));
    QVERIFY(Named<QAction>(form, "NovaKniha")->isEnabled());
    QVERIFY(Named<QAction>(form, "Vyhladaj")->isEnabled());
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().at(0).row(), 3);
    QCOMPARE(list->currentIndex().row(), 3);
    QCOMPARE((QStringList{Named<QLabel>(form, "StaticTextStrany")->text(),
                          Named<QLabel>(form, "StaticTextKluce")->text()}),
             details);
}

void NewBookPageTest::escapeInAnOpenDropDownOnlyClosesIt()
{
    TMainForm& form = *form_;
    OpenPage();
    QTest::keyClicks(Named<QLineEdit>(form, "EditAutor"), "Autor");
    QComboBox* list = Named<QComboBox>(form, "ComboBoxOblast");
    list->setFocus(Qt::TabFocusReason);
    // Alt+Down opens the list of a combo box. The popup appears as a window of its own, so its
    // visibility is waited for.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(list->view()->isVisible());

    // Sent to the popup's view, which has the keyboard while the list is open.
    QTest::keyClick(list->view(), Qt::Key_Escape);
    QTRY_VERIFY(!list->view()->isVisible());
    // Gives an Escape passed on late to the page time to take effect, so that the check for the
    // open page is not made too early.
    QTest::qWait(50);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 1);
    QCOMPARE(Named<QLineEdit>(form, "EditAutor")->text(), QString("Autor"));

    // The next Escape is the page's.
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 0);
}

void NewBookPageTest::failedAppendKeepsPageOpen_data()
{
    QTest::addColumn<bool>("damagedTail");
    // The two rows reach the same message box by different ways: in one the store already knows
    // that it cannot append, in the other the write itself fails.
    QTest::newRow("file ends in a damaged record") << true;
    QTest::newRow("file may not grow") << false;
}

void NewBookPageTest::failedAppendKeepsPageOpen()
{
#ifdef _WIN32
    QSKIP("A file-size limit (RLIMIT_FSIZE) stands in for a full disk: Linux only");
#else
    QFETCH(bool, damagedTail);
    if (damagedTail) {
        // A last record whose length word no scan could get past.
        form_.reset();
        // The length word announces 2147483632 bytes and three follow. The form is closed before
        // the file is changed and opened again after, so that loading meets the damaged end.
        directory_->WriteBytes(directory_->Bytes() + LE32(0x7FFFFFF0) + QByteArray("\0ab", 3));
        form_ = OpenMainForm();
        QVERIFY(!form_->Books().File().AcceptsAppends());
    }
    // Taken after the block above, because that block may have replaced the form.
    TMainForm& form = *form_;
    const QByteArray before = directory_->Bytes();
    const int books = form.Books().Count();
    const int rows = Named<BookListView>(form, "ListViewZoznam")->model()->rowCount();
    OpenPage();
    Fill(Entry{});
    QVERIFY(Named<QPushButton>(form, "ButtonPridat")->isEnabled());

    const int boxes = MessageBox::Count();
    // Set before the click, because the box comes up while the click is still being handled.
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    {
        // The limit equals the present size, so the first byte beyond it fails. The block ends
        // right after the click, which keeps the limit away from later writes.
        FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        QVERIFY(limit.Active());
        QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);
    }

    QCOMPARE(MessageBox::Count(), boxes + 1);
    const auto shown = MessageBox::LastMessage();
    QVERIFY(shown.has_value());
    QCOMPARE(shown->kind, MessageBox::Kind::Error);
    QCOMPARE(shown->caption, QString("Chyba"));
    QVERIFY2(shown->text.startsWith("Knihu sa nepodarilo uložiť do databázy"),
             qPrintable(shown->text));
    // The text looked for is the beginning of a word, so it matches whichever ending the message
    // uses. Each cause has to be named in its own row and be absent from the other.
    QCOMPARE(shown->text.contains("poškoden"), damagedTail);
    // A file-size limit is named as one, not taken for a full disk.
    QCOMPARE(shown->text.contains("by prekročil najväčšiu veľkosť súboru"), !damagedTail);
    QVERIFY2(!shown->text.contains("plný disk"), qPrintable(shown->text));

    // Nothing stored, nothing listed; the page keeps what was typed.
    QCOMPARE(directory_->Bytes(), before);
    QCOMPARE(form.Books().Count(), books);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 1);
    // While the new-book page is open the list's tab is hidden and both actions are disabled. The
    // failure must not end that state.
    QVERIFY(!Named<PageControlWidget>(form, "PageControl")->isTabVisible(0));
    QVERIFY(!Named<QAction>(form, "NovaKniha")->isEnabled());
    QVERIFY(!Named<QAction>(form, "Vyhladaj")->isEnabled());
    // A fresh Entry holds the same values that Fill(Entry{}) typed, so it serves as the expected
    // input.
    const Entry entry;
    QCOMPARE(Named<QLineEdit>(form, "EditAutor")->text(), entry.autor);
    QCOMPARE(Named<QLineEdit>(form, "EditCena")->text(), entry.cena);
    QCOMPARE(Named<QComboBox>(form, "ComboBoxPodoblast")->currentIndex(), entry.podoblast);
    QCOMPARE(Named<MemoEdit>(form, "MemoAnotacia")->Text(), entry.anotacia);
    QVERIFY(Named<QPushButton>(form, "ButtonPridat")->isEnabled());

    QSignalSpy rebuilds(Named<BookListView>(form, "ListViewZoznam")->model(),
                        &QAbstractItemModel::modelReset);
    QTest::mouseClick(Named<QPushButton>(form, "ButtonZrusit"), Qt::LeftButton);
    // The catalogue did not change, so cancelling after the failure leaves the list as it was.
    QCOMPARE(rebuilds.count(), 0);
    QCOMPARE(Named<BookListView>(form, "ListViewZoznam")->model()->rowCount(), rows);
#endif
}

void NewBookPageTest::fileChangedByAnotherProgram_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("replaced by a backup") << "replace";
    QTest::newRow("deleted") << "delete";
    QTest::newRow("appended to") << "grow";
    QTest::newRow("cut short") << "cut";
}

// Another program changed the data file while the page was being filled:
// the book is not written anywhere, the box says why and what to do, and
// the page keeps the input.
void NewBookPageTest::fileChangedByAnotherProgram()
{
#ifdef _WIN32
    QSKIP("Windows lets no other program replace, delete, grow or cut the open file");
#else
    QFETCH(QString, change);
    TMainForm& form = *form_;
    const int books = form.Books().Count();
    OpenPage();
    Fill(Entry{});
    QVERIFY(Named<QPushButton>(form, "ButtonPridat")->isEnabled());

    const QString path = directory_->DataFile();
    const QByteArray original = directory_->Bytes();
    if (change == "replace") {
        // The new file has the same bytes as the old one, so it can be told apart by its identity
        // but not by its size or content.
        QFile copy(path + ".new");
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(original);
        copy.close();
        // std::rename replaces an existing file on these systems, whereas QFile::rename refuses to
        // when the target exists.
        QVERIFY(std::rename(qPrintable(path + ".new"), qPrintable(path)) == 0);
    } else if (change == "delete") {
        // The program still has the deleted file open. A write would seem to succeed and go into a
        // file that no longer has a name.
        QVERIFY(QFile::remove(path));
    } else if (change == "grow") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // A length word of 20 and twenty bytes after it, so the file grows by 24 bytes and the
        // lengths still agree.
        file.write(LE32(20) + QByteArray(20, '\0'));
    } else {
        QVERIFY(QFile::resize(path, original.size() / 2));
    }
    const bool present = QFile::exists(path);
    // The state after the other program's change is the one that has to be kept, not the original.
    // For the deleted file there is nothing to read, and the failed append must not create it
    // again.
    const QByteArray changed = present ? directory_->Bytes() : QByteArray();

    const int boxes = MessageBox::Count();
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(Named<QPushButton>(form, "ButtonPridat"), Qt::LeftButton);

    QCOMPARE(MessageBox::Count(), boxes + 1);
    const auto shown = MessageBox::LastMessage();
    QVERIFY(shown.has_value());
    QCOMPARE(shown->kind, MessageBox::Kind::Error);
    QCOMPARE(shown->caption, QString("Chyba"));
    QVERIFY2(shown->text.startsWith("Knihu sa nepodarilo uložiť do databázy"),
             qPrintable(shown->text));
    // The message has to name another program as the cause and tell the user to start the
    // application again.
    QVERIFY2(shown->text.contains("iný program") && shown->text.contains("spustite ho znova"),
             qPrintable(shown->text));

    QCOMPARE(QFile::exists(path), present);
    if (present)
        QCOMPARE(directory_->Bytes(), changed);
    // The book must not be counted in memory either, or the catalogue would hold an entry without
    // a record.
    QCOMPARE(form.Books().Count(), books);
    QCOMPARE(Named<PageControlWidget>(form, "PageControl")->currentIndex(), 1);
    QCOMPARE(Named<QLineEdit>(form, "EditAutor")->text(), Entry{}.autor);
    QCOMPARE(Named<MemoEdit>(form, "MemoAnotacia")->Text(), Entry{}.anotacia);
    QVERIFY(Named<QPushButton>(form, "ButtonPridat")->isEnabled());
#endif
}

// As the class is defined in this source file, its moc output is included below it.
KNIHY_UI_TEST_MAIN(NewBookPageTest)
#include "NewBookPageTest.moc"
