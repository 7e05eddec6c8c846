// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/BooksInOut.h"

#include "BookShelf.h"
#include "CatalogueBackup.h"
#include "Exporter.h"
#include "FileIdentity.h"
#include "Importer.h"
#include "LoansBackup.h"
#include "exchange/ImportPreviewDialog.h"
#include "exchange/ImportReport.h"
#include "support/FileDialog.h"
#include "support/HeldFileText.h"
#include "support/LoadWindow.h"
#include "support/MessageBox.h"
#include "support/SlovakCount.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <system_error>
#include <utility>

namespace knihy::ui {
namespace {

using exchange::ExportFormat;
using exchange::ImportFormat;

// Carries out the import, export and backup menu commands, each asking for a file, doing its long
// part inside LoadWindow::RunWork and ending in a message. A cancelled dialog ends the command
// without one. The work lambdas write their results into locals of the calling method, which are
// read only after RunWork has returned. Import has two such parts with the preview dialog between
// them, and both run inside the frame's holdList. Backup writes the catalogue first and the loans
// second, so a failure of the second leaves the first in place.
const char* const ImportCaption = "Importovať knihy";
const char* const ExportCaption = "Exportovať knihy";
const char* const BackupCaption = "Zálohovať databázu";

// The export's formats by the types of their files, in the order of
// ExportFilters.
constexpr std::array<std::pair<ExportFormat, std::array<const char*, 2>>, 3> ExportTypes = {{
    {ExportFormat::Csv, {"csv", "txt"}},
    {ExportFormat::Html, {"html", "htm"}},
    {ExportFormat::Json, {"json", nullptr}},
}};

// Paths as the platform layer takes them: UTF-8.
std::string PathBytes(const QString& path)
{
    return path.toUtf8().toStdString();
}

// For messages only: the path is quoted and has the platform's separators, so it is not to be
// passed on as a file name.
QString Shown(const QString& path)
{
    return QStringLiteral("„") + QDir::toNativeSeparators(path) + QStringLiteral("“");
}

bool IsCatalogue(const index::BookShelf& books, const QString& path)
{
    return platform::FileIdentity::SamePath(PathBytes(path), books.File().Path());
}

// A file in the current directory, where the program keeps its catalogue.
QString Here(const QString& name)
{
    return QDir::current().absoluteFilePath(name);
}

} // namespace

// Import does not look at which of these was chosen; the format follows from the file's name
// alone.
QStringList BooksInOut::ImportFilters()
{
    return {QStringLiteral("CSV (*.csv *.txt)"), QStringLiteral("JSON (*.json)"),
            QStringLiteral("Všetky súbory (*)")};
}

// The position matters: Export uses the chosen filter's index in ExportTypes, so 1 must mean HTML
// in both. A new format goes into the same place in each.
QStringList BooksInOut::ExportFilters()
{
    return {QStringLiteral("CSV (*.csv)"), QStringLiteral("HTML (*.html *.htm)"),
            QStringLiteral("JSON (*.json)")};
}

QStringList BooksInOut::BackupFilters()
{
    return {QStringLiteral("Databáza kníh (*.dtb)"), QStringLiteral("Všetky súbory (*)")};
}

// The window and the shelf are kept by reference and must outlive this object. Of the frame's
// functions `holdList` must be set, as Import calls it untested; the other two may be empty.
BooksInOut::BooksInOut(QWidget& window, index::BookShelf& books, Frame frame)
    : window_(window), books_(books), frame_(std::move(frame))
{}

bool BooksInOut::Import()
{
    const auto chosen = FileDialog::Open(&window_, QString::fromUtf8(ImportCaption),
                                         QDir::currentPath(), ImportFilters());
    if (!chosen)
        return false;
    const QString& path = chosen->path;
    const QString name = QFileInfo(path).fileName();
    // Tested before anything is read, so the catalogue is never taken for a list of books to add
    // to itself.
    if (IsCatalogue(books_, path)) {
        MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                          QStringLiteral("Súbor ") + Shown(path) +
                              QStringLiteral(" je samotná databáza programu.\n\n"
                                             "Nepridala sa žiadna kniha."));
        return false;
    }
    // Only the last suffix counts, in either case: "knihy.JSON" is read as JSON, while
    // "knihy.json.txt", "knihy.dat" and a name without a suffix are read as CSV.
    const ImportFormat format =
        QFileInfo(path).suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0
            ? ImportFormat::Json
            : ImportFormat::Csv;

    // Reading compares every row with the catalogue's books: the list holds
    // still meanwhile, like a sort.
    exchange::ImportPreview preview;
    frame_.holdList([&] {
        LoadWindow::RunWork(
            QStringLiteral("Čítam súbor…"), [&](const LoadWindow::Progress& progress) {
                preview =
                    exchange::Importer::Preview(PathBytes(path), format, books_, false, progress);
            });
    });
    // Reported after holdList has returned, so the list is no longer held while the message waits
    // for the user.
    if (preview.failed) {
        MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                          ImportReport::PreviewFailure(preview, QDir::toNativeSeparators(path)));
        return false;
    }

    // The preview shown here is the very object committed below: the file is not read a second
    // time after the user agrees.
    ImportPreviewDialog dialog(preview, name, &window_);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    catalogue::AppendResult result;
    // Counted once before the commit, for both the progress and the closing message.
    const auto total = static_cast<std::uint64_t>(preview.books.size());
    frame_.holdList([&] {
        LoadWindow::RunWork(
            QStringLiteral("Pridávam knihy…"), [&](const LoadWindow::Progress& progress) {
                // Commit tells only how many books are done, so the total is added here: the third
                // of 40 books is passed on as 3 of 40.
                result = exchange::Importer::Commit(
                    preview, books_, [&](std::size_t done) { progress(done, total); });
            });
    });
    if (!result.Ok()) {
        MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                          ImportReport::CommitFailure(result));
        return false;
    }
    // The list is brought in step before the message opens, so the user already sees the new books
    // behind it.
    if (frame_.booksAdded)
        frame_.booksAdded();
    MessageBox::Information(&window_, QString::fromUtf8(ImportCaption), ImportReport::Added(total));
    return true;
}

void BooksInOut::Export()
{
    const QStringList filters = ExportFilters();
    const auto chosen = FileDialog::Save(&window_, QString::fromUtf8(ExportCaption),
                                         Here(QStringLiteral("Knihy.csv")), filters, 0);
    if (!chosen)
        return;
    const QString& path = chosen->path;

    // The file's type decides; a name of another type is written in the
    // format of the file type chosen in the dialog.
    exchange::ExportOptions options;
    // An index outside the table, such as -1, falls back to 0, which is CSV.
    const std::size_t chosenType = static_cast<std::size_t>(
        chosen->filter >= 0 && chosen->filter < static_cast<int>(ExportTypes.size())
            ? chosen->filter
            : 0);
    options.format = ExportTypes[chosenType].first;
    const QString suffix = QFileInfo(path).suffix();
    // A known suffix overrides the chosen filter: "Knihy.htm" under the CSV filter becomes HTML,
    // while "Knihy.dat" under filter 2 stays JSON. JSON has a single suffix, so its second place
    // is null and has to be skipped.
    for (const auto& [format, types] : ExportTypes) {
        for (const char* type : types) {
            if (type != nullptr && suffix.compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
                options.format = format;
        }
    }
    // Passed on so that the file lists the books in the order the window shows.
    options.sortColumn = books_.SortedBy();
    options.output = PathBytes(path);
    // The exporter is given the catalogue's path and not the shelf, so all it needs to know about
    // the list must be in the options.
    options.catalogue = books_.File().Path();

    // Both texts come from one reading of the clock, so they cannot name different days around
    // midnight.
    const QDate today = QDate::currentDate();
    const std::string date = QStringLiteral("%1. %2. %3")
                                 .arg(today.day())
                                 .arg(today.month())
                                 .arg(today.year())
                                 .toStdString();
    const std::string isoDate = today.toString(Qt::ISODate).toStdString();
    exchange::Exporter::Outcome outcome;
    // Holds the `done` of the last progress call, which the closing message gives as the number of
    // books; without such a call it stays 0.
    std::uint64_t written = 0;
    LoadWindow::RunWork(
        QStringLiteral("Exportujem knihy…"), [&](const LoadWindow::Progress& progress) {
            outcome = exchange::Exporter::Run(options, date, isoDate,
                                              [&](std::uint64_t done, std::uint64_t total) {
                                                  written = done;
                                                  progress(done, total);
                                              });
        });
    // Asked before the status, because a held output has its own explanation and the general text
    // about a full disk would mislead.
    if (outcome.heldOutput) {
        MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                          HeldFileText::Of(path, books_.File().Path()));
        return;
    }
    if (outcome.status != 0) {
        MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                          QStringLiteral("Knihy sa nepodarilo exportovať do súboru ") +
                              Shown(path) +
                              QStringLiteral(" (napríklad je plný disk alebo sa do priečinka "
                                             "nedá zapisovať).\n\nAk taký súbor už "
                                             "existoval, zostal nezmenený."));
        return;
    }
    // Slovak needs three forms, as in 1 kniha, 3 knihy and 5 kníh. The number must already be in
    // place when arg() adds the path, since arg() fills the lowest-numbered marker that is left.
    MessageBox::Information(&window_, QString::fromUtf8(ExportCaption),
                            SlovakCount::Of(written, "Do súboru %2 sa exportovala %1 kniha.",
                                            "Do súboru %2 sa exportovali %1 knihy.",
                                            "Do súboru %2 sa exportovalo %1 kníh.")
                                .arg(Shown(path)));
}

void BooksInOut::Backup()
{
    const QDate today = QDate::currentDate();
    // Only a suggestion for the dialog, made from today's date; the user may choose any other
    // name.
    const QString name = QString::fromStdString(
        catalogue::CatalogueBackup::DefaultName(today.year(), today.month(), today.day()));
    const auto chosen = FileDialog::Save(&window_, QString::fromUtf8(BackupCaption), Here(name),
                                         BackupFilters(), 0);
    if (!chosen)
        return;
    const QString& path = chosen->path;

    std::error_code error;
    LoadWindow::RunWork(
        QStringLiteral("Zálohujem databázu…"), [&](const LoadWindow::Progress& progress) {
            error = catalogue::CatalogueBackup::Write(books_.File(), PathBytes(path), progress);
        });
    // A refusal is also an error, so it must be told apart before the general branch below.
    if (HeldFileText::Refused(error)) {
        MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                          HeldFileText::Of(path, books_.File().Path()));
        return;
    }
    if (error) {
        // A file-size limit (ulimit -f) is no full disk.
        const QString why =
            error == std::errc::file_too_large
                ? QStringLiteral(": súbor by prekročil najväčšiu veľkosť súboru, ktorú systém "
                                 "programu dovoľuje.")
                : QStringLiteral(" (napríklad je plný disk alebo sa do priečinka nedá "
                                 "zapisovať).");
        MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                          QStringLiteral("Zálohu sa nepodarilo uložiť do súboru ") + Shown(path) +
                              why +
                              QStringLiteral("\n\nAk taký súbor už existoval, zostal "
                                             "nezmenený."));
        return;
    }
    // The loans go beside it under a paired name, so that the two are
    // restored together.
    QString loans;
    // Without this function only the catalogue is backed up, and the closing message says nothing
    // of loans.
    if (frame_.backupLoans) {
        // The name serves the messages and the check below. The callback gets the catalogue's path
        // instead and has to derive the same paired name from it, or the user is told of the wrong
        // file.
        const QString paired =
            QString::fromStdString(lending::LoansBackup::PairedName(PathBytes(path)));
        // The catalogue's copy is already written here, so both failure messages first say where
        // it is and then what is lacking.
        if (const std::error_code loansError = frame_.backupLoans(PathBytes(path))) {
            if (HeldFileText::Refused(loansError)) {
                MessageBox::Error(&window_, QString::fromUtf8(MessageBox::ErrorCaption),
                                  QStringLiteral("Záloha kníh je uložená v súbore ") + Shown(path) +
                                      QStringLiteral(", ale výpožičky nie. ") +
                                      HeldFileText::Of(paired, books_.File().Path()));
                return;
            }
            MessageBox::Error(
                &window_, QString::fromUtf8(MessageBox::ErrorCaption),
                QStringLiteral("Záloha kníh je uložená v súbore ") + Shown(path) +
                    QStringLiteral(", ale výpožičky sa nepodarilo uložiť do súboru ") +
                    Shown(paired) +
                    QStringLiteral(" (napríklad je plný disk). Ak taký súbor už "
                                   "existoval, zostal nezmenený: zálohujte znova."));
            return;
        }
        // Success does not have to mean that a file was written, so the loans are mentioned only
        // when the paired file exists.
        if (QFileInfo::exists(paired))
            loans = QStringLiteral("\n\nVýpožičky sú uložené v súbore ") + Shown(paired) +
                    QStringLiteral(". Záloha výpožičiek obsahuje mená a triedy čitateľov (osobné "
                                   "údaje): uložte ju tam, kam sa nedostanú cudzí ľudia.");
    }
    MessageBox::Information(&window_, QString::fromUtf8(BackupCaption),
                            QStringLiteral("Záloha databázy je uložená v súbore ") + Shown(path) +
                                QStringLiteral(".") + loans);
}

} // namespace knihy::ui
