// SPDX-License-Identifier: GPL-3.0-or-later
// Books in and out from the window: "Importovať..." with its preview,
// "Exportovať..." and "Zálohovať...", driven through the menu with the file
// dialogs answered in advance, and what the user is told, in Slovak.

#include "CategoryNames.h"
#include "Exporter.h"
#include "UiTestSupport.h"
#include "exchange/ImportPreviewDialog.h"
#include "exchange/ImportReport.h"
#include "main/TMainForm.h"
#include "support/FileDialog.h"
#include "support/MessageBox.h"

#include <QDate>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace knihy;
using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// What a spreadsheet under Slovak regional settings saves: a byte order
// mark, semicolons, the column captions as the user reads them.
const QByteArray SpreadsheetHeader = "\xEF\xBB\xBF"
                                     "Autor;Názov;Vydavateľstvo;Rok vydania;Počet strán;Cena;"
                                     "Oblasť;Podoblasť;Kľúčové slová;Anotácia\r\n";

// Three books, two rows the new-book page would not take (lines 4 and 6:
// the first book's annotation takes two)
// and one book the sample catalogue already holds.
QByteArray Spreadsheet()
{
    return SpreadsheetHeader +
           "Hviezdoslav, Pavol Országh;Hájnikova žena;Tatran;1886;120;35;Beletria;Poézia;les;"
           "\"Epos, \"\"lesný\"\"\r\nv dvoch riadkoch\"\r\n"
           "Kukučín, Martin;Dom v stráni;Tatran;19x0;300;80;Beletria;Próza;;\r\n"
           "Bednár, Alfonz;Hodiny a minúty;Smena;1956;250;45;;;;\r\n"
           "Jesenský, Janko;Demokrati;Tatran;1934;280;60;Beletria;Romantika;;\r\n"
           "Andersen, Hans Christian;Rozprávky;Mladé letá;1835;320;250;" +
           QByteArray(catalogue::CategoryNames::AreaName(3)) + ";" +
           QByteArray(catalogue::CategoryNames::SubAreaName(5)) +
           ";rozprávky;Výber rozprávok.\r\n"
           "Zúbek, Ľudo;Jar Adely Ostrolúckej;Mladé letá;1957;200;30;Pre deti a mládež;;;\r\n";
}

// Opened without text mode, so the bytes, including \r\n and invalid UTF-8, reach the disk
// unchanged. A failed write aborts the whole run, as a test on a half-written input would prove
// nothing.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A file that cannot be opened reads as an empty array, the same as an empty file, so callers that
// must tell the two apart need a check of their own.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the preview dialog showed.
struct Shown
{
    // Stays false until the timer has found the dialog, so a test can tell a preview that did not
    // open from one that opened empty.
    bool shown = false;
    QString summary;
    QString notes;
    QStringList skipped;
    QStringList firstRow;
    int rows = 0;
    bool importEnabled = false;
};

// Answers the import's preview dialog once it is up (it runs a loop of its
// own): notes what it shows, then presses `button`.
class PreviewAnswer final
{
public:
    // Must be constructed before the menu action is triggered, because trigger() does not return
    // while the modal dialog runs; the timer fires inside that dialog's loop. The lambda keeps
    // `this` and the bare `button` pointer, so the object must stay in place and the name must
    // outlive it.
    explicit PreviewAnswer(const char* button)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            auto* dialog = qobject_cast<ImportPreviewDialog*>(QApplication::activeModalWidget());
            // No modal window yet, or one of another type: the timer keeps running and looks again
            // 10 ms later.
            if (dialog == nullptr)
                return;
            // Stopped before the click, since the click may open a message box or another loop in
            // which a further tick would run this handler again.
            timer_.stop();
            // Read before the button is pressed, while the dialog and its widgets are certain to
            // be there.
            Note(*dialog);
            auto* pressed = Named<QPushButton>(*dialog, button);
            // A click on a disabled button does nothing and would leave the modal loop running, so
            // the dialog is rejected instead. Tests with nothing to import rely on this to get
            // back from trigger().
            if (pressed->isEnabled())
                QTest::mouseClick(pressed, Qt::LeftButton);
            else
                dialog->reject();
        });
        timer_.start(10);
    }

    Shown shown;

private:
    void Note(const ImportPreviewDialog& dialog)
    {
        shown.shown = true;
        shown.summary = Named<QLabel>(dialog, "LabelSuhrn")->text();
        shown.notes = Named<QLabel>(dialog, "LabelPoznamky")->text();
        const QString skipped = Named<QPlainTextEdit>(dialog, "MemoVynechane")->toPlainText();
        // Splitting an empty string gives a list with one empty entry, so no text is turned into
        // an empty list by hand.
        shown.skipped = skipped.isEmpty() ? QStringList() : skipped.split(QLatin1Char('\n'));
        const auto* table = Named<QTableWidget>(dialog, "TableKnihy");
        shown.rows = table->rowCount();
        // The row count is part of the condition because item(0, column) is null in an empty
        // table; firstRow then stays empty.
        for (int column = 0; shown.rows > 0 && column < table->columnCount(); ++column)
            shown.firstRow << table->item(0, column)->text();
        shown.importEnabled = Named<QPushButton>(dialog, "ButtonImportovat")->isEnabled();
    }

    QTimer timer_;
};

// Builds a preview that has sizes but no content: the books are default-made, which is enough for
// a summary that counts them.
exchange::ImportPreview Counted(std::size_t books, std::uint64_t skipped)
{
    exchange::ImportPreview preview;
    preview.books.resize(books);
    preview.skippedCount = skipped;
    return preview;
}

} // namespace

class BooksInOutTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init and cleanup around each test and around each row of its table, so a row
    // always starts from a fresh catalogue of five books.
    void init();
    void cleanup();

    void previewCountsAgreeInSlovak_data();
    void previewCountsAgreeInSlovak();
    void importShowsThePreviewThenAddsTheBooksSorted();
    void importKeepsUtf8DespiteAStrayByte();
    void importAddsNothingUnlessConfirmed_data();
    void importAddsNothingUnlessConfirmed();
    void importThatFailsSaysNothingWasAdded_data();
    void importThatFailsSaysNothingWasAdded();
    void importThatCannotBeWrittenAddsNothing();
    void exportWritesWhatTheCommandWrites_data();
    void exportWritesWhatTheCommandWrites();
    void exportThatFailsKeepsTheOldFile();
    void backupIsAnIdenticalCopy();

private:
    // Resolves against the current directory, the same one the catalogue stands in: the backup
    // test saves through Path and finds the file in directory_->Files().
    QString Path(const QString& name) const { return QDir::current().absoluteFilePath(name); }

    // Declared before form_, so that even without cleanup the window is destroyed before the
    // directory it works on.
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
};

void BooksInOutTest::init()
{
    // The order matters: the catalogue has to be on disk before the main window opens and reads
    // it.
    directory_ = std::make_unique<CatalogueDirectory>();
    QVERIFY(directory_->Write(SampleBooks()));
    form_ = OpenMainForm();
    // A prepared answer left by an earlier test would be taken by the first dialog of this one, so
    // leftovers fail here rather than as a puzzling result later.
    QVERIFY(!FileDialog::HasNextAnswer());
    QVERIFY(!MessageBox::HasNextAnswer());
}

void BooksInOutTest::cleanup()
{
    // The window goes first, while its catalogue is still there; the directory follows.
    form_.reset();
    directory_.reset();
}

void BooksInOutTest::previewCountsAgreeInSlovak_data()
{
    QTest::addColumn<int>("books");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("added");
    // The two counts agree separately, verb and noun each. One takes the singular, 2 to 4 the
    // plural, and zero or five and more the singular verb with the genitive plural. The rows mix
    // the groups: 4 and 5 give "Pridajú sa 4 knihy" beside "vynechá sa 5 riadkov".
    QTest::newRow("0, 0") << 0 << 0 << "Pridá sa 0 kníh, vynechá sa 0 riadkov."
                          << "Do databázy sa pridalo 0 kníh.";
    QTest::newRow("1, 1") << 1 << 1 << "Pridá sa 1 kniha, vynechá sa 1 riadok."
                          << "Do databázy sa pridala 1 kniha.";
    QTest::newRow("2, 3") << 2 << 3 << "Pridajú sa 2 knihy, vynechajú sa 3 riadky."
                          << "Do databázy sa pridali 2 knihy.";
    QTest::newRow("4, 5") << 4 << 5 << "Pridajú sa 4 knihy, vynechá sa 5 riadkov."
                          << "Do databázy sa pridali 4 knihy.";
    QTest::newRow("5, 4") << 5 << 4 << "Pridá sa 5 kníh, vynechajú sa 4 riadky."
                          << "Do databázy sa pridalo 5 kníh.";
    // Only 1 to 4 themselves take the short forms, not 11 or 22.
    QTest::newRow("11, 12") << 11 << 12 << "Pridá sa 11 kníh, vynechá sa 12 riadkov."
                            << "Do databázy sa pridalo 11 kníh.";
    QTest::newRow("21, 22") << 21 << 22 << "Pridá sa 21 kníh, vynechá sa 22 riadkov."
                            << "Do databázy sa pridalo 21 kníh.";
}

void BooksInOutTest::previewCountsAgreeInSlovak()
{
    QFETCH(int, books);
    QFETCH(int, skipped);
    QFETCH(QString, summary);
    QFETCH(QString, added);
    // The casts match the types of the real counters; the table uses int because it is easier to
    // write.
    const exchange::ImportPreview preview =
        Counted(static_cast<std::size_t>(books), static_cast<std::uint64_t>(skipped));
    QCOMPARE(ImportReport::Summary(preview), summary);
    QCOMPARE(ImportReport::Added(static_cast<std::uint64_t>(books)), added);
}

void BooksInOutTest::importShowsThePreviewThenAddsTheBooksSorted()
{
    TMainForm& form = *form_;
    WriteFile(Path("zoznam.csv"), Spreadsheet());
    // The file answer, the preview answer and the message answer are all in place before
    // trigger(), which runs the whole import and returns after the last dialog has closed.
    FileDialog::SetNextAnswer(Path("zoznam.csv"));
    PreviewAnswer answer("ButtonImportovat");
    // Taken before the import, so the count further down shows exactly how many message boxes it
    // raised.
    const int boxes = MessageBox::Count();
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(form, "Importovat")->trigger();

    const auto request = FileDialog::LastRequest();
    QVERIFY(request && !request->saving);
    QCOMPARE(request->filters,
             (QStringList{"CSV (*.csv *.txt)", "JSON (*.json)", "Všetky súbory (*)"}));
    QCOMPARE(QDir(request->path), QDir::current());

    QVERIFY(answer.shown.shown);
    // The file holds six records: three to add, two that cannot be read and one already known. The
    // known one is reported in the notes and is not counted among the skipped rows.
    QCOMPARE(answer.shown.summary, QString("Pridajú sa 3 knihy, vynechajú sa 2 riadky."));
    QCOMPARE(answer.shown.skipped,
             (QStringList{"riadok 4: pole „Rok vydania“ nie je celé číslo: „19x0“",
                          "riadok 6: pole „Podoblasť“ obsahuje názov, ktorý program nepozná: "
                          "„Romantika“"}));
    QVERIFY2(answer.shown.notes.contains("Preskočí sa 1 kniha, ktorá už v databáze je"),
             qPrintable(answer.shown.notes));
    QCOMPARE(answer.shown.rows, 3);
    // The annotation shows unquoted, with its doubled quotes made single and its line break turned
    // into a space.
    QCOMPARE(answer.shown.firstRow,
             (QStringList{"Hviezdoslav, Pavol Országh", "Hájnikova žena", "Tatran", "1886", "120",
                          "35", "Beletria", "Poézia", "les", "Epos, \"lesný\" v dvoch riadkoch"}));
    QVERIFY(answer.shown.importEnabled);

    // Added, stored and listed in the list's order.
    QCOMPARE(MessageBox::Count(), boxes + 1);
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Information);
    QCOMPARE(MessageBox::LastMessage()->text, QString("Do databázy sa pridali 3 knihy."));
    // Five sample books and the three added ones.
    QCOMPARE(form.Books().Count(), 8);
    // The order follows the alphabet rather than bytes: Čapek stands between Bednár and Dobšinský,
    // although the UTF-8 bytes of Č are greater than those of Z.
    QCOMPARE(Column(form, 0),
             (QStringList{"Andersen, Hans Christian", "Bednár, Alfonz", "Čapek, Karel",
                          "Dobšinský, Pavol", "Hviezdoslav, Pavol Országh", "Kernighan, Brian W.",
                          "Tatarka, Dominik", "Zúbek, Ľudo"}));
    QCOMPARE(form.CurrentMode(), TMainForm::Mode::Browsing);
    QVERIFY(Named<QAction>(form, "Importovat")->isEnabled());

    // The same file again adds nothing: all its books are there.
    FileDialog::SetNextAnswer(Path("zoznam.csv"));
    // No message answer is prepared this time. With nothing to add the import button is disabled,
    // so PreviewAnswer rejects the dialog and no closing message is due.
    PreviewAnswer again("ButtonImportovat");
    const QByteArray stored = directory_->Bytes();
    Named<QAction>(form, "Importovat")->trigger();
    QVERIFY(again.shown.shown);
    QCOMPARE(again.shown.summary, QString("Pridá sa 0 kníh, vynechajú sa 2 riadky."));
    QVERIFY(!again.shown.importEnabled);
    // Comparing the stored bytes is stricter than counting books: a rewrite with the same number
    // of books would still show.
    QCOMPARE(directory_->Bytes(), stored);
}

// A UTF-8 file without a byte order mark holding one byte that is not
// UTF-8: the file is still read as UTF-8, the preview says so, and only the
// row of that byte is left out.
void BooksInOutTest::importKeepsUtf8DespiteAStrayByte()
{
    TMainForm& form = *form_;
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: "\x8C" run together with "a" would become one longer number. The same holds for
    // \x9E before "ena" below.
    WriteFile(Path("zmes.csv"), "Autor;N\xC3\xA1zov\r\n"
                                "\xC4\x8C"
                                "a\xC4\x8D\xC3\xADk \xC4\xBDubo\xC5\xA1;Kniha\r\n"
                                "Zl\xE1;Kniha\r\n");
    FileDialog::SetNextAnswer(Path("zmes.csv"));
    PreviewAnswer answer("ButtonImportovat");
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(form, "Importovat")->trigger();

    QVERIFY(answer.shown.shown);
    // value(0) yields an empty string when no row was shown, so a missing row fails the comparison
    // instead of reaching past the end of the list.
    QCOMPARE(answer.shown.firstRow.value(0), QString("Čačík Ľuboš"));
    QCOMPARE(answer.shown.skipped,
             QStringList{"riadok 3: pole „Autor“ obsahuje neplatný znak UTF-8 (bajt 0xE1)"});
    QVERIFY2(answer.shown.notes.startsWith("Kódovanie: UTF-8."), qPrintable(answer.shown.notes));
    // The sample's five plus the one good row.
    QCOMPARE(form.Books().Count(), 6);
    QVERIFY(Column(form, 0).contains("Čačík Ľuboš"));

    // A Windows-1250 file is named as one, and a row pasted into it in
    // UTF-8 is left out rather than stored as "JĂˇn".
    WriteFile(Path("cp1250.csv"), "Autor;N\xE1zov\r\nHviezdoslav;H\xE1jnikova \x9E"
                                  "ena\r\nJ\xC3\xA1n;Kniha\r\n");
    FileDialog::SetNextAnswer(Path("cp1250.csv"));
    // Cancels, as the encoding and the skipped row can be read from the preview; hence no message
    // answer is prepared.
    PreviewAnswer again("ButtonZrusit");
    Named<QAction>(form, "Importovat")->trigger();
    QVERIFY2(again.shown.notes.startsWith("Kódovanie: Windows-1250."),
             qPrintable(again.shown.notes));
    // In Windows-1250 the byte 0xE1 is á and 0x9E is ž, so the title comes out right only if that
    // encoding was chosen.
    QCOMPARE(again.shown.firstRow.value(1), QString("Hájnikova žena"));
    QCOMPARE(again.shown.skipped,
             QStringList{"riadok 3: je v kódovaní UTF-8, ale súbor je vo Windows-1250"});
}

void BooksInOutTest::importAddsNothingUnlessConfirmed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("button");
    // An empty file name stands for a cancelled file dialog, and an empty button for a row in
    // which no preview may appear.
    QTest::newRow("the file dialog cancelled") << QString() << QByteArray() << QByteArray();
    QTest::newRow("the preview cancelled")
        << "zoznam.csv" << Spreadsheet() << QByteArray("ButtonZrusit");
    // The row has an author but no title, so the preview opens with nothing to add, and
    // PreviewAnswer closes it although it was told to press the import button.
    QTest::newRow("nothing to add")
        << "zle.csv" << SpreadsheetHeader + "Kukučín, Martin;;;;;;;;;\r\n"
        << QByteArray("ButtonImportovat");
}

void BooksInOutTest::importAddsNothingUnlessConfirmed()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, button);
    if (!file.isEmpty())
        WriteFile(Path(file), bytes);
    const QByteArray before = directory_->Bytes();
    const int boxes = MessageBox::Count();
    FileDialog::SetNextAnswer(file.isEmpty() ? QString() : Path(file));
    // Created only for rows that expect a preview. The pointer handed over belongs to `button`,
    // which is declared earlier and so outlives the answer.
    std::unique_ptr<PreviewAnswer> answer;
    if (!button.isEmpty())
        answer = std::make_unique<PreviewAnswer>(button.constData());
    Named<QAction>(*form_, "Importovat")->trigger();

    // Works both ways: a preview that should have opened and did not fails, and so does a dialog
    // expected where none was prepared.
    QCOMPARE(answer != nullptr && answer->shown.shown, !button.isEmpty());
    // An import the user gave up ends silently, without an error or a closing message.
    QCOMPARE(MessageBox::Count(), boxes);
    QCOMPARE(directory_->Bytes(), before);
    QCOMPARE(form_->Books().Count(), 5);
    QCOMPARE(Column(*form_, 0), ByAutor);
}

void BooksInOutTest::importThatFailsSaysNothingWasAdded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // A null QByteArray means the file is not written at all, which makes this file missing.
    QTest::newRow("missing") << "chyba.csv" << QByteArray()
                             << "sa nedá importovať: nedá sa otvoriť";
    // Empty but not null, so the file is created with no bytes. The test tells the two cases apart
    // with isNull(), not isEmpty().
    QTest::newRow("empty") << "prazdny.csv" << QByteArray("")
                           << "je prázdny, nemá ani riadok hlavičky";
    QTest::newRow("no header") << "bez.csv" << QByteArray("Hviezdoslav;Hájnikova žena\r\n")
                               << "nie je hlavička, ktorá pomenúva stĺpce Autor a Názov";
    // "Title" counts as another caption for the same field as "Názov", so the header names one
    // field twice without repeating a word.
    QTest::newRow("a column twice") << "dva.csv" << QByteArray("Autor;Názov;Title\r\nA;B;C\r\n")
                                    << "hlavička uvádza pole „Názov“ dvakrát";
    QTest::newRow("not JSON") << "knihy.json" << QByteArray("[\n{\"autor\": \"A\",\n")
                              << "nie je to zoznam kníh vo formáte JSON (chyba na riadku";
    // Null bytes again, here so that the test leaves the real catalogue in place instead of
    // overwriting it.
    QTest::newRow("the catalogue itself")
        << "Knihy.dtb" << QByteArray() << "je samotná databáza programu";
}

void BooksInOutTest::importThatFailsSaysNothingWasAdded()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    if (!bytes.isNull())
        WriteFile(Path(file), bytes);
    const QByteArray before = directory_->Bytes();
    FileDialog::SetNextAnswer(Path(file));
    // No PreviewAnswer is prepared: these files must be turned down before a preview opens, and
    // nothing here would close one.
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(*form_, "Importovat")->trigger();

    // The prepared answer has been used, which proves that a box appeared during this import.
    // Without it LastMessage might still describe an earlier one.
    QVERIFY(!MessageBox::HasNextAnswer());
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
    const QString text = MessageBox::LastMessage()->text;
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.endsWith("Nepridala sa žiadna kniha."), qPrintable(text));
    QCOMPARE(directory_->Bytes(), before);
    QCOMPARE(form_->Books().Count(), 5);
}

void BooksInOutTest::importThatCannotBeWrittenAddsNothing()
{
#ifdef _WIN32
    QSKIP("Windows lets no other program grow the held catalogue");
#else
    // Another program grows the file under the window: the store refuses to
    // append after bytes it does not know.
    QFile grown(directory_->DataFile());
    QVERIFY(grown.open(QIODevice::Append));
    // The length is given because the bytes are zeros, and a C string would end at the first of
    // them.
    QCOMPARE(grown.write("\0\0\0\0", 4), 4);
    // Closing flushes the buffered bytes, so the growth is on disk before the file is read and the
    // import runs.
    grown.close();
    // Taken after the growth: the import must leave the file as the other program left it, not as
    // the window first read it.
    const QByteArray before = directory_->Bytes();

    WriteFile(Path("zoznam.csv"), Spreadsheet());
    FileDialog::SetNextAnswer(Path("zoznam.csv"));
    PreviewAnswer answer("ButtonImportovat");
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(*form_, "Importovat")->trigger();

    // The preview still opens as usual; the changed file is noticed when the books are about to be
    // written.
    QVERIFY(answer.shown.shown);
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
    const QString text = MessageBox::LastMessage()->text;
    QVERIFY2(text.startsWith("Knihy sa nepodarilo pridať do databázy: súbor Knihy.dtb medzitým "
                             "zmenil"),
             qPrintable(text));
    QVERIFY2(text.endsWith("Nepridala sa žiadna kniha."), qPrintable(text));
    QCOMPARE(directory_->Bytes(), before);
    // The list in memory must not run ahead of the file: after the refused write it still holds
    // the sample books in their old order.
    QCOMPARE(form_->Books().Count(), 5);
    QCOMPARE(Column(*form_, 0), ByAutor);
#endif
}

void BooksInOutTest::exportWritesWhatTheCommandWrites_data()
{
    // `filter` is an index into the dialog's list of types (0 CSV, 1 HTML, 2 JSON), `format` the
    // expected result, and `sortBy` a column number used for both the header click and the export
    // options.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("sortBy");
    QTest::newRow("CSV") << "Knihy.csv" << 0 << int(exchange::ExportFormat::Csv) << 0;
    QTest::newRow("HTML") << "Knihy.html" << 1 << int(exchange::ExportFormat::Html) << 0;
    QTest::newRow("JSON") << "Knihy.json" << 2 << int(exchange::ExportFormat::Json) << 0;
    // The name's type decides over the type chosen in the dialog...
    QTest::newRow("JSON by its name")
        << "zoznam.json" << 0 << int(exchange::ExportFormat::Json) << 0;
    // ... and the type chosen in the dialog when the name has none it knows.
    QTest::newRow("HTML by the dialog") << "zoznam" << 1 << int(exchange::ExportFormat::Html) << 0;
    // In the order the list shows.
    QTest::newRow("CSV by year") << "Knihy.csv" << 0 << int(exchange::ExportFormat::Csv) << 4;
}

void BooksInOutTest::exportWritesWhatTheCommandWrites()
{
    QFETCH(QString, file);
    QFETCH(int, filter);
    QFETCH(int, format);
    QFETCH(int, sortBy);
    TMainForm& form = *form_;
    // Column 0 gets no click: the untouched list has to match an export sorted by column 0.
    if (sortBy != 0)
        ClickHeader(form, sortBy);
    // An old file of the name is replaced.
    WriteFile(Path(file), "staré");
    // The filter index goes with the path, as if the user had picked that type in the dialog.
    FileDialog::SetNextAnswer(Path(file), filter);
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(form, "Exportovat")->trigger();

    const auto request = FileDialog::LastRequest();
    QVERIFY(request && request->saving);
    // The suggested name is the same in every row, because it is offered before the user types a
    // name or picks a type.
    QCOMPARE(request->path, Path("Knihy.csv"));
    QCOMPARE(request->filters,
             (QStringList{"CSV (*.csv)", "HTML (*.html *.htm)", "JSON (*.json)"}));
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Information);
    QCOMPARE(MessageBox::LastMessage()->text,
             "Do súboru „" + QDir::toNativeSeparators(Path(file)) + "“ sa exportovalo 5 kníh.");

    // What knihy-export writes of the same catalogue, on the same day.
    exchange::ExportOptions options;
    options.format = static_cast<exchange::ExportFormat>(format);
    // Takes the column that was clicked, so the comparison fails if the window exports in an order
    // other than the one it shows.
    options.sortColumn = static_cast<index::SortColumn>(sortBy);
    options.catalogue = catalogue::CatalogueFile::DefaultName;
    // A second file, so both outputs exist side by side for the final comparison.
    options.output = Path("command.out").toStdString();
    const QDate today = QDate::currentDate();
    // The day is passed in two forms, the first as day, month and year without leading zeros, the
    // second as ISO. The status is checked before the files are compared because ReadFile gives
    // empty bytes for a missing file.
    QCOMPARE(exchange::Exporter::Run(options,
                                     QString("%1. %2. %3")
                                         .arg(today.day())
                                         .arg(today.month())
                                         .arg(today.year())
                                         .toStdString(),
                                     today.toString(Qt::ISODate).toStdString())
                 .status,
             0);
    QCOMPARE(ReadFile(Path(file)), ReadFile(Path("command.out")));
}

void BooksInOutTest::exportThatFailsKeepsTheOldFile()
{
    TMainForm& form = *form_;
    // Kept from before the loop, so both refused exports are measured against the same untouched
    // catalogue.
    const QByteArray catalogue = directory_->Bytes();
    // Over the catalogue itself, and into a folder that is not there.
    for (const QString& target : {directory_->DataFile(), Path("chyba/Knihy.csv")}) {
        FileDialog::SetNextAnswer(target);
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        Named<QAction>(form, "Exportovat")->trigger();
        QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
        // The path is compared with native separators, the way the message shows it; with plain
        // slashes the check would fail on Windows.
        QVERIFY2(MessageBox::LastMessage()->text.contains(QDir::toNativeSeparators(target)),
                 qPrintable(MessageBox::LastMessage()->text));
        QCOMPARE(directory_->Bytes(), catalogue);
    }
    // Nothing besides the catalogue remains after the two failures, neither an export nor a
    // leftover of one.
    QCOMPARE(directory_->Files(), QStringList{"Knihy.dtb"});
}

void BooksInOutTest::backupIsAnIdenticalCopy()
{
    TMainForm& form = *form_;
    const QDate today = QDate::currentDate();
    // The fixed parts are quoted because toString() reads unquoted letters as date fields: the d
    // of "dtb" would turn into the day.
    const QString name = today.toString("'Knihy-'yyyy-MM-dd'.dtb'");
    FileDialog::SetNextAnswer(Path(name));
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(form, "Zalohovat")->trigger();

    const auto request = FileDialog::LastRequest();
    QVERIFY(request && request->saving);
    // The expected name is worked out here on its own, so this proves that the window itself
    // suggests the dated name.
    QCOMPARE(request->path, Path(name));
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Information);
    QCOMPARE(MessageBox::LastMessage()->text,
             "Záloha databázy je uložená v súbore „" + QDir::toNativeSeparators(Path(name)) + "“.");
    QCOMPARE(ReadFile(Path(name)), directory_->Bytes());
    // The dash sorts before the full stop, which puts the backup ahead of "Knihy.dtb" in the list.
    QCOMPARE(directory_->Files(), (QStringList{name, "Knihy.dtb"}));

    // Not over the catalogue itself.
    const QByteArray catalogue = directory_->Bytes();
    FileDialog::SetNextAnswer(directory_->DataFile());
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    Named<QAction>(form, "Zalohovat")->trigger();
    QCOMPARE(MessageBox::LastMessage()->kind, MessageBox::Kind::Error);
    // The refusal must come before the target is opened for writing, or the catalogue would
    // already have been cut to nothing.
    QCOMPARE(directory_->Bytes(), catalogue);
}

KNIHY_UI_TEST_MAIN(BooksInOutTest)
#include "BooksInOutTest.moc"
