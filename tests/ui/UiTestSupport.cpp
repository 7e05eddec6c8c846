// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"

#include "CatalogueFile.h"
#include "Kniha.h"
#include "main/TMainForm.h"
#include "support/StoredText.h"
#include "widgets/BookListView.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>

#include <string>

namespace knihy::ui::test {
namespace {

// Gives the UI tests a throwaway catalogue on disk, a main window opened on it, synthetic input,
// and readers for the book list's rows, selection and pixels. A test creates a CatalogueDirectory,
// writes books into it and only then calls OpenMainForm, because the constructor moves the whole
// process into the temporary directory. Texts go through the stored code page on their way into a
// record, and one it cannot hold ends the program. The list helpers find the view by its object
// name through Named, so renaming the control breaks them together.
std::string Stored(const QString& text)
{
    std::string bytes;
    if (!StoredText::Encode(text, bytes))
        qFatal("a test text the code page cannot hold: %s", qPrintable(text));
    return bytes;
}

} // namespace

CatalogueDirectory::CatalogueDirectory() : previous_(QDir::currentPath())
{
    // An invalid temporary directory leaves the current directory alone; IsValid() tells the test
    // so.
    if (directory_.isValid())
        QDir::setCurrent(directory_.path());
}

CatalogueDirectory::~CatalogueDirectory()
{
    // Runs before directory_ is destroyed and removes its folder: some platforms refuse to delete
    // the current directory.
    QDir::setCurrent(previous_);
}

QString CatalogueDirectory::DataFile() const
{
    return directory_.filePath(QString::fromLatin1(catalogue::CatalogueFile::DefaultName));
}

bool CatalogueDirectory::Write(const std::vector<Book>& books) const
{
    catalogue::CatalogueFile file;
    if (file.Open(DataFile().toStdString()) != catalogue::OpenStatus::Ok)
        return false;
    // One record serves the whole loop, so a field whose setter is left out would carry over from
    // the previous book.
    catalogue::Kniha record;
    for (const Book& book : books) {
        record.SetAutor(Stored(book.autor));
        record.SetNazov(Stored(book.nazov));
        record.SetVydavatel(Stored(book.vydavatel));
        record.SetRok(book.rok);
        record.SetStrany(book.strany);
        record.SetCena(static_cast<float>(book.cena));
        record.SetOblast(book.oblast);
        record.SetPodoblast(book.podoblast);
        record.SetKluce(Stored(book.kluce));
        record.SetAnotacia(Stored(book.anotacia));
        // The first failed append ends the write; records appended before it are not taken back
        // here.
        if (!file.AppendRecord(record).Ok())
            return false;
    }
    return true;
}

QByteArray CatalogueDirectory::Bytes() const
{
    QFile file(DataFile());
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void CatalogueDirectory::WriteBytes(const QByteArray& bytes) const
{
    QFile file(DataFile());
    // Truncate keeps a shorter replacement from leaving the old file's tail behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(DataFile()));
}

QStringList CatalogueDirectory::Files() const
{
    return QDir(directory_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

bool ShowActive(QWidget& window)
{
    window.show();
    // This sets Qt's own notion of the active window at once, while activateWindow() asks the
    // window system, which may answer later; hence the wait.
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

std::unique_ptr<TMainForm> OpenMainForm()
{
    auto form = std::make_unique<TMainForm>();
    // Only a warning, so a test that depends on focus must check isActiveWindow() itself.
    if (!ShowActive(*form))
        qWarning("the main window did not become active");
    return form;
}

void Type(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        const QString unit(character);
        // The key code is unknown and the text carries the character, so letters without a key
        // constant arrive as well.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, unit);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, unit);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

std::vector<Book> SampleBooks()
{
    // Years, publishers, titles and podoblast values all differ, so each column has exactly one
    // right order. A change here must be carried into the By lists below.
    return {
        {QStringLiteral("Tatarka, Dominik"), QStringLiteral("Panna zázračnica"),
         QStringLiteral("Slovenský spisovateľ"), 1944, 150, 95, 1, 11,
         QStringLiteral("nadrealizmus"), QStringLiteral("Novela z čias vojny.")},
        {QStringLiteral("Čapek, Karel"), QStringLiteral("Válka s mloky"),
         QStringLiteral("Fragment"), 1936, 280, 199, 1, 12, QStringLiteral("mloky\r\nsatira"),
         QStringLiteral("Román o mlokoch.")},
        {QStringLiteral("Andersen, Hans Christian"), QStringLiteral("Rozprávky"),
         QStringLiteral("Mladé letá"), 1835, 320, 250, 3, 5, QStringLiteral("rozprávky"),
         QStringLiteral("Výber rozprávok.")},
        {QStringLiteral("Kernighan, Brian W."), QStringLiteral("The C Programming Language"),
         QStringLiteral("Prentice Hall"), 1988, 272, 890, 2, 10, QStringLiteral("C"),
         QStringLiteral("Učebnica jazyka C.")},
        {QStringLiteral("Dobšinský, Pavol"), QStringLiteral("Prostonárodné slovenské povesti"),
         QStringLiteral("Tatran"), 1880, 512, 350, 3, 8, QStringLiteral("povesti"),
         QStringLiteral("Zbierka povestí.")},
    };
}

// Č sorts beside C, not by its code point, which would put it after T.
const QStringList ByAutor = {"Andersen, Hans Christian", "Čapek, Karel", "Dobšinský, Pavol",
                             "Kernighan, Brian W.", "Tatarka, Dominik"};
const QStringList ByNazov = {"Tatarka, Dominik", "Dobšinský, Pavol", "Andersen, Hans Christian",
                             "Kernighan, Brian W.", "Čapek, Karel"};
const QStringList ByVydavatel = {"Čapek, Karel", "Andersen, Hans Christian", "Kernighan, Brian W.",
                                 "Tatarka, Dominik", "Dobšinský, Pavol"};
// The podoblast values run 5, 8, 10, 11, 12 here, while oblast runs 3, 3, 2, 1, 1.
const QStringList ByPodoblast = {"Andersen, Hans Christian", "Dobšinský, Pavol",
                                 "Kernighan, Brian W.", "Tatarka, Dominik", "Čapek, Karel"};
const QStringList ByRok = {"Andersen, Hans Christian", "Dobšinský, Pavol", "Čapek, Karel",
                           "Tatarka, Dominik", "Kernighan, Brian W."};

QStringList Column(const TMainForm& form, int column)
{
    const QAbstractItemModel* rows = Named<BookListView>(form, "ListViewZoznam")->model();
    QStringList texts;
    for (int row = 0; row < rows->rowCount(); ++row)
        texts << rows->index(row, column).data().toString();
    return texts;
}

QList<int> SelectedRows(const TMainForm& form)
{
    QList<int> rows;
    // selectedRows() counts a row only when its every column is selected, and promises no
    // top-to-bottom order.
    for (const QModelIndex& index :
         Named<BookListView>(form, "ListViewZoznam")->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

QImage ShownList(const TMainForm& form)
{
    const auto* list = Named<BookListView>(form, "ListViewZoznam");
    // Grabbing does not paint, so the event loop must run first to let queued repaints through.
    QTest::qWait(50);
    const QPoint place = list->mapTo(&form, QPoint(0, 0));
    return form.screen()
        ->grabWindow(form.winId(), place.x(), place.y(), list->width(), list->height())
        .toImage();
}

QPoint RowPoint(const TMainForm& form, int row)
{
    const BookListView* list = Named<BookListView>(form, "ListViewZoznam");
    // A click here focuses the cell in column 1, not column 0.
    return list->visualRect(list->model()->index(row, 1)).center();
}

void ClickHeader(const TMainForm& form, int column)
{
    QHeaderView* header = Named<BookListView>(form, "ListViewZoznam")->header();
    // A section that starts at 120 and is 80 wide is clicked at x = 160.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
}

bool LabelledBy(QObject* control, QObject* caption)
{
    QAccessibleInterface* controlFace = QAccessible::queryAccessibleInterface(control);
    QAccessibleInterface* captionFace = QAccessible::queryAccessibleInterface(caption);
    if (controlFace == nullptr || captionFace == nullptr)
        return false;
    bool labelled = false;
    // A control may have several labels; one match among them is enough.
    for (const auto& [other, relation] : controlFace->relations(QAccessible::Label))
        labelled = labelled || (other != nullptr && other->object() == caption);
    bool labels = false;
    for (const auto& [other, relation] : captionFace->relations(QAccessible::Labelled))
        labels = labels || (other != nullptr && other->object() == control);
    return labelled && labels;
}

bool Tinted(const QWidget* control)
{
    // Compared with the application's palette rather than a fixed colour, so the check follows the
    // theme.
    return control->palette().color(QPalette::Base) ==
           QApplication::palette().color(QPalette::ToolTipBase);
}

} // namespace knihy::ui::test
