// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportReport.h"

#include "FieldCaptions.h"
#include "FieldTable.h"
#include "Importer.h"
#include "support/SlovakCount.h"

#include <system_error>

namespace knihy::ui {
namespace {

using exchange::ImportPreview;
using exchange::SkippedRow;

// Words the results of an import, both the preview and the outcome of the append, as Slovak text
// for the window. The functions share no state: each one reads the struct or count it is given and
// returns new text, so they can be called in any order. Counted phrases go through SlovakCount::Of
// with three wordings, and field numbers through Field, which looks the caption up in the field
// table. PreviewFailure and CommitFailure both pick a reason in a switch, put it into a fixed
// sentence and close with the text below.
const char* const NothingAdded = "Nepridala sa žiadna kniha.";

// A text of the file as the report may show it: cut short, control
// characters written out, in Slovak quotation marks.
QString Quoted(std::string_view text)
{
    return QStringLiteral("„") + QString::fromUtf8(exchange::Importer::Printable(text)) +
           QStringLiteral("“");
}

// Names a field as "pole" with its caption in quotation marks. The result stands as subject ("pole
// ... je prázdne") as well as object ("hlavička uvádza pole ..."), since the word has the same
// form in both.
QString Field(int field)
{
    // The range is tested while the number is still signed; cast first, -1 would become a huge
    // index. A number outside the table gives the bare "pole", so sentences built on it still
    // read.
    if (field < 0 || field >= static_cast<int>(catalogue::FieldTable::All.size()))
        return QStringLiteral("pole");
    return QStringLiteral("pole „") +
           QString::fromUtf8(catalogue::FieldTable::All[static_cast<std::size_t>(field)].caption) +
           QStringLiteral("“");
}

} // namespace

QString ImportReport::Summary(const ImportPreview& preview)
{
    // The rows come from skippedCount and not from skipped.size(), because the list may hold fewer
    // rows than were left out. Both counts are stated even when one is zero.
    return SlovakCount::Of(preview.books.size(), "Pridá sa %1 kniha", "Pridajú sa %1 knihy",
                           "Pridá sa %1 kníh") +
           QStringLiteral(", ") +
           SlovakCount::Of(preview.skippedCount, "vynechá sa %1 riadok", "vynechajú sa %1 riadky",
                           "vynechá sa %1 riadkov") +
           QStringLiteral(".");
}

QString ImportReport::Encoding(const ImportPreview& preview)
{
    // Only Cp1250 is tested for; whatever else the preview holds is worded as UTF-8, so a further
    // encoding would need its own branch here.
    return QStringLiteral("Kódovanie: ") +
           (preview.encoding == exchange::InputText::Encoding::Cp1250
                ? QStringLiteral("Windows-1250")
                : QStringLiteral("UTF-8")) +
           QStringLiteral(".");
}

QStringList ImportReport::Notes(const ImportPreview& preview)
{
    // The encoding is put in unconditionally, so the list is never empty. The other notes follow
    // only when they apply: rows not listed, then duplicates, then unknown columns.
    QStringList notes = {Encoding(preview)};
    // The test keeps the difference below above zero. With 120 rows left out and 100 of them
    // listed, the note speaks of 20 more.
    if (preview.skippedCount > preview.skipped.size())
        notes << SlovakCount::Of(preview.skippedCount - preview.skipped.size(),
                                 "Ďalší %1 vynechaný riadok sa nevypisuje.",
                                 "Ďalšie %1 vynechané riadky sa nevypisujú.",
                                 "Ďalších %1 vynechaných riadkov sa nevypisuje.");
    if (preview.duplicates > 0)
        notes << SlovakCount::Of(
            preview.duplicates,
            "Preskočí sa %1 kniha, ktorá už v databáze je alebo sa v súbore opakuje.",
            "Preskočia sa %1 knihy, ktoré už v databáze sú alebo sa v súbore opakujú.",
            "Preskočí sa %1 kníh, ktoré už v databáze sú alebo sa v súbore opakujú.");
    if (!preview.unknownColumns.empty()) {
        // Column names are text from the file, so each passes through Quoted; joining them
        // afterwards puts commas only between names.
        QStringList names;
        for (const std::string& name : preview.unknownColumns)
            names << Quoted(name);
        notes << QStringLiteral("Stĺpce, ktoré program nepozná, sa vynechajú: ") +
                     names.join(QStringLiteral(", ")) + QStringLiteral(".");
    }
    return notes;
}

QString ImportReport::Skipped(const SkippedRow& row)
{
    using Reason = SkippedRow::Reason;
    // Worked out for every row, though the reasons about field counts, quotes and mixed encodings
    // do not use it. Field accepts any number, so those rows may carry one that names no field.
    const QString field = Field(row.field);
    QString reason;
    // There is no default branch, which lets compilers warn about an enumerator without a case. A
    // value that matches none would leave the text after the line number empty.
    switch (row.reason) {
    case Reason::FieldCount:
        // Here count is the number of fields in the row and expected the number in the header: 3
        // and 5 give "má 3 polia, hlavička 5".
        reason = SlovakCount::Of(row.count, "má %1 pole", "má %1 polia", "má %1 polí") +
                 QStringLiteral(", hlavička %1").arg(row.expected);
        break;
    case Reason::UnterminatedQuote:
        reason = QStringLiteral("pole v úvodzovkách sa do konca súboru neuzavrie");
        break;
    case Reason::StrayQuote:
        reason = QStringLiteral("úvodzovka vnútri poľa, ktoré sa úvodzovkou nezačína");
        break;
    case Reason::RepeatedMember:
        reason = field + QStringLiteral(" je uvedené dvakrát");
        break;
    case Reason::Missing:
        reason = field + QStringLiteral(" je prázdne");
        break;
    case Reason::TooLong:
        // An expected of 0 means that no limit is known, so the lengths are left out instead of
        // claiming that at most 0 characters fit. Otherwise count 45 and expected 40 give "má 45
        // znakov, zmestí sa najviac 40".
        if (row.expected == 0)
            reason = field + QStringLiteral(" je príliš dlhé");
        else
            reason = field +
                     SlovakCount::Of(row.count, " má %1 znak", " má %1 znaky", " má %1 znakov") +
                     SlovakCount::Of(row.expected, ", zmestí sa najviac %1",
                                     ", zmestia sa najviac %1", ", zmestí sa najviac %1");
        break;
    case Reason::LineBreak:
        reason = field + QStringLiteral(" obsahuje zalomenie riadka");
        break;
    case Reason::ControlCharacter:
        // The detail goes in without Quoted, as it does for NotCp1250 and InvalidUtf8, so it must
        // arrive in a form fit to show. NotANumber, OutOfRange and UnknownName pass theirs through
        // Quoted.
        reason = field + QStringLiteral(" obsahuje riadiaci znak ") + QString::fromUtf8(row.detail);
        break;
    case Reason::NotCp1250:
        reason = field + QStringLiteral(" obsahuje znak ") + QString::fromUtf8(row.detail) +
                 QStringLiteral(", ktorý databáza nedokáže uložiť");
        break;
    case Reason::NotANumber:
        reason = field + QStringLiteral(" nie je celé číslo: ") + Quoted(row.detail);
        break;
    case Reason::OutOfRange:
        reason = field + QStringLiteral(" je príliš veľké číslo: ") + Quoted(row.detail);
        break;
    case Reason::UnknownName:
        reason =
            field + QStringLiteral(" obsahuje názov, ktorý program nepozná: ") + Quoted(row.detail);
        break;
    case Reason::WrongType:
        reason = field + QStringLiteral(" má hodnotu nesprávneho druhu");
        break;
    case Reason::InvalidUtf8:
        reason = field + QStringLiteral(" obsahuje neplatný znak UTF-8 (bajt ") +
                 QString::fromUtf8(row.detail) + QStringLiteral(")");
        break;
    case Reason::Utf8InCp1250:
        reason = QStringLiteral("je v kódovaní UTF-8, ale súbor je vo Windows-1250");
        break;
    }
    // arg() fills in the line number before the reason is appended. The other way round, a "%1"
    // within text quoted from the file would be taken for a place marker.
    return QStringLiteral("riadok %1: ").arg(row.line) + reason;
}

QString ImportReport::PreviewFailure(const ImportPreview& preview, const QString& fileName)
{
    using Problem = ImportPreview::Problem;
    QString reason;
    switch (preview.problem) {
    case Problem::CannotOpen:
    // None shares this wording so that a call without a recorded problem still returns a whole
    // sentence.
    case Problem::None:
        reason = QStringLiteral("nedá sa otvoriť");
        break;
    case Problem::Empty:
        reason = QStringLiteral("je prázdny, nemá ani riadok hlavičky");
        break;
    case Problem::NotAHeader:
        // The two column names are taken from the field captions, so the message follows them if
        // they change.
        reason = QStringLiteral("jeho prvý riadok nie je hlavička, ktorá pomenúva stĺpce ") +
                 QString::fromUtf8(catalogue::FieldCaptions::Autor) + QStringLiteral(" a ") +
                 QString::fromUtf8(catalogue::FieldCaptions::Nazov);
        break;
    case Problem::RepeatedColumn:
        reason = QStringLiteral("hlavička uvádza ") + Field(preview.problemField) +
                 QStringLiteral(" dvakrát");
        break;
    case Problem::NotUtf8:
        reason = QStringLiteral("nie je to JSON, text nie je v kódovaní UTF-8");
        break;
    case Problem::NotJson:
        reason = QStringLiteral("nie je to zoznam kníh vo formáte JSON (chyba na riadku %1)")
                     .arg(preview.problemLine);
        break;
    case Problem::ReadFailed:
        reason = QStringLiteral("čítanie súboru zlyhalo");
        break;
    }
    // The file name is joined with + and not through arg(), so a "%" in it stays as it is.
    return QStringLiteral("Súbor „") + fileName + QStringLiteral("“ sa nedá importovať: ") +
           reason + QStringLiteral(".\n\n") + QString::fromUtf8(NothingAdded);
}

QString ImportReport::CommitFailure(const catalogue::AppendResult& result)
{
    using catalogue::AppendStatus;
    // The messages name the database file by its default name; no path is taken from the result.
    const QString file = QString::fromUtf8(catalogue::CatalogueFile::DefaultName);
    QString reason;
    switch (result.status) {
    case AppendStatus::DamagedTail:
        reason = QStringLiteral("súbor ") + file +
                 QStringLiteral(" je na konci poškodený a pridané knihy by sa pri ďalšom "
                                "spustení programu stratili");
        break;
    // Both statuses get one wording, which does not tell which book was at fault.
    case AppendStatus::TooLarge:
    case AppendStatus::InvalidText:
        reason = QStringLiteral("niektorá kniha sa nezmestí do záznamu");
        break;
    case AppendStatus::FileTooLarge:
        reason = QStringLiteral("súbor ") + file +
                 QStringLiteral(" by prekročil najväčšiu možnú veľkosť");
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
    // Only this group looks at result.error. Ok is listed with the failures, so a call with it
    // would be worded as a failed write.
    case AppendStatus::WriteFailed:
    case AppendStatus::SyncFailed:
    case AppendStatus::Ok:
        // This is the system refusing a larger file, worded apart from the FileTooLarge status
        // above, which speaks of the largest size possible for the file itself.
        reason = result.error == std::errc::file_too_large
                     ? QStringLiteral("súbor ") + file +
                           QStringLiteral(" by prekročil najväčšiu veľkosť súboru, ktorú "
                                          "systém programu dovoľuje")
                     : QStringLiteral("zápis do súboru ") + file +
                           QStringLiteral(" zlyhal (napríklad je plný disk)");
        break;
    }
    return QStringLiteral("Knihy sa nepodarilo pridať do databázy: ") + reason +
           QStringLiteral(".\n\n") + QString::fromUtf8(NothingAdded);
}

QString ImportReport::Added(std::uint64_t count)
{
    // Whole sentences are passed because the verb changes along with the noun: 1 "pridala ...
    // kniha", 3 "pridali ... knihy", 5 "pridalo ... kníh".
    return SlovakCount::Of(count, "Do databázy sa pridala %1 kniha.",
                           "Do databázy sa pridali %1 knihy.", "Do databázy sa pridalo %1 kníh.");
}

} // namespace knihy::ui
