// SPDX-License-Identifier: GPL-3.0-or-later
#include "changes/ChangeFailureText.h"

#include <system_error>

namespace knihy::ui {

namespace {

using catalogue::AppendStatus;
using catalogue::RecordStatus;
using catalogue::StatusWriteStatus;

// Builds the Slovak messages that tell the user why a change to the catalogue failed.
// AppendReason() and WriteReason() turn a status into a reason and say through tryAgain whether
// another attempt may help; Outcome() adds what the file holds after a failed write; the methods
// named after a change join these parts. A reason is a fragment without a closing full stop,
// because the callers put it after a colon and end the sentence themselves.
QString FileName()
{
    return QString::fromUtf8(catalogue::CatalogueFile::DefaultName);
}

QString Restart()
{
    return QStringLiteral("Aby ste videli, čo súbor teraz obsahuje, ukončite program a spustite "
                          "ho znova");
}

QString WriteFailed()
{
    return QStringLiteral("zápis do súboru ") + FileName() +
           QStringLiteral(" zlyhal (napríklad je plný disk)");
}

QString FileSizeLimit()
{
    return QStringLiteral("súbor ") + FileName() +
           QStringLiteral(" by prekročil najväčšiu veľkosť súboru, ktorú systém programu dovoľuje");
}

QString FileChanged()
{
    return QStringLiteral("súbor ") + FileName() +
           QStringLiteral(" medzitým zmenil, nahradil alebo zmazal iný program. ") + Restart();
}

} // namespace

QString ChangeFailureText::AppendReason(const catalogue::AppendResult& result, bool& tryAgain)
{
    // The cases that return from the switch leave this false, so no retry is advised for them.
    // Only a status that breaks out of the switch reaches the line that sets it to true.
    tryAgain = false;
    switch (result.status) {
    case AppendStatus::DamagedTail:
        return QStringLiteral("súbor ") + FileName() +
               QStringLiteral(" je na konci poškodený a nová kniha by sa pri ďalšom spustení "
                              "programu stratila");
    case AppendStatus::TooLarge:
        return QStringLiteral("texty knihy sú spolu príliš dlhé");
    case AppendStatus::InvalidText:
        return QStringLiteral("text obsahuje znak, ktorý databáza nedokáže uložiť");
    case AppendStatus::FileTooLarge:
        return QStringLiteral("súbor ") + FileName() +
               QStringLiteral(" dosiahol najväčšiu možnú veľkosť");
    case AppendStatus::NotOpen:
        return QStringLiteral("databáza nie je otvorená");
    case AppendStatus::FileChanged:
        return FileChanged();
    case AppendStatus::WriteFailed:
        // A file-size limit (ulimit -f) stays as it is: no other try succeeds.
        if (result.error == std::errc::file_too_large)
            return FileSizeLimit();
        break;
    // A failed sync is worded as a failed write. Ok would be too, so this is meant for results
    // that failed.
    case AppendStatus::SyncFailed:
    case AppendStatus::Ok:
        break;
    }
    tryAgain = true;
    return WriteFailed();
}

// The counterpart of AppendReason() for changing the status of a stored record, with the same rule
// for tryAgain: it is true only for the general write failure at the end.
QString ChangeFailureText::WriteReason(StatusWriteStatus status, bool& tryAgain)
{
    tryAgain = false;
    switch (status) {
    case StatusWriteStatus::NotOpen:
        return QStringLiteral("databáza nie je otvorená");
    case StatusWriteStatus::FileChanged:
        return FileChanged();
    case StatusWriteStatus::NotFound:
        return QStringLiteral("kniha v súbore ") + FileName() +
               QStringLiteral(" už nie je taká, ako ju program ukazuje. ") + Restart();
    case StatusWriteStatus::WriteFailed:
    case StatusWriteStatus::SyncFailed:
    case StatusWriteStatus::Ok:
        break;
    }
    tryAgain = true;
    return WriteFailed();
}

// Says what became of the record after a failed write, where `wanted` is the status the change was
// to give it. A write can report a failure and still have reached the file, so the answer comes
// from the status the record holds and not from the error.
QString ChangeFailureText::Outcome(const catalogue::StatusWriteResult& write, RecordStatus wanted,
                                   const QString& done, const QString& notDone)
{
    // Nothing was written: the file holds what it held.
    if (write.status != StatusWriteStatus::WriteFailed &&
        write.status != StatusWriteStatus::SyncFailed)
        return QString();
    // With no known status in the file, neither `done` nor `notDone` may be claimed.
    if (!write.held)
        return QStringLiteral(" Či sa zmena do súboru dostala, sa nedá zistiť; ukáže to ďalšie "
                              "spustenie programu.");
    // The leading space separates this sentence from the full stop the caller has just added.
    return QStringLiteral(" ") + (write.Holds(wanted) ? done : notDone);
}

QString ChangeFailureText::Append(const catalogue::AppendResult& result)
{
    bool tryAgain = false;
    QString text = QStringLiteral("Knihu sa nepodarilo uložiť do databázy: ") +
                   AppendReason(result, tryAgain) +
                   QStringLiteral(".\n\nÚdaje zostali vo formulári.");
    // A full disk ends with this advice; a text that cannot be stored does not, since the same
    // input would fail again.
    if (tryAgain)
        text += QStringLiteral(" Skúste to znova.");
    return text;
}

QString ChangeFailureText::Delete(const catalogue::StatusWriteResult& write)
{
    bool tryAgain = false;
    QString text = QStringLiteral("Knihu sa nepodarilo zmazať: ") +
                   WriteReason(write.status, tryAgain) + QStringLiteral(".");
    text += Outcome(write, RecordStatus::Deleted,
                    QStringLiteral("Súbor ju napriek tomu drží ako zmazanú, preto v zozname už "
                                   "nie je."),
                    QStringLiteral("Kniha zostala v zozname."));
    // If the sync failed but the record is held as deleted, tryAgain is true and yet nothing is
    // left to repeat: the message has just said that the book is gone from the list.
    if (tryAgain && !write.Holds(RecordStatus::Deleted))
        text += QStringLiteral(" Skúste to znova.");
    return text;
}

QString ChangeFailureText::Restore(const catalogue::StatusWriteResult& write)
{
    bool tryAgain = false;
    QString text = QStringLiteral("Knihu sa nepodarilo obnoviť: ") +
                   WriteReason(write.status, tryAgain) + QStringLiteral(".");
    text += Outcome(write, RecordStatus::Live,
                    QStringLiteral("Súbor ju napriek tomu drží ako platnú, preto je opäť v "
                                   "zozname."),
                    QStringLiteral("Kniha zostala medzi zmazanými."));
    // As in Delete(), a book that the file already holds as live needs no second attempt.
    if (tryAgain && !write.Holds(RecordStatus::Live))
        text += QStringLiteral(" Skúste to znova.");
    return text;
}

QString ChangeFailureText::Open(StatusWriteStatus status)
{
    bool tryAgain = false;
    // The book could not be read although the file passed its check: it is
    // not the book the list shows all the same.
    if (status == StatusWriteStatus::Ok)
        status = StatusWriteStatus::NotFound;
    // The tryAgain flag is filled in but not used, so this message never advises another attempt.
    return QStringLiteral("Knihu sa nepodarilo opraviť: ") + WriteReason(status, tryAgain) +
           QStringLiteral(".");
}

// A correction stores the new book and then marks the old one as replaced. The status tells which
// step failed, and so whether the reason is taken from result.append or from result.replace.
QString ChangeFailureText::Correction(const index::CorrectionResult& result)
{
    bool tryAgain = false;
    QString text;
    switch (result.status) {
    case index::CorrectionStatus::AppendFailed:
        text = QStringLiteral("Opravenú knihu sa nepodarilo uložiť do databázy: ") +
               AppendReason(result.append, tryAgain) +
               QStringLiteral(".\n\nPôvodná kniha zostala nezmenená a údaje zostali vo "
                              "formulári.");
        break;
    case index::CorrectionStatus::ReplaceFailed:
        // The corrected book is stored; only the old one's mark failed.
        text = QStringLiteral("Opravená kniha je uložená, ale pôvodnú sa nepodarilo označiť ako "
                              "nahradenú: ") +
               WriteReason(result.replace.status, tryAgain) + QStringLiteral(".") +
               Outcome(result.replace, RecordStatus::Replaced,
                       QStringLiteral("Súbor ju napriek tomu drží ako nahradenú, preto v zozname "
                                      "už nie je."),
                       QStringLiteral("V zozname sú teraz obe verzie knihy; pôvodnú môžete "
                                      "zmazať."));
        // Returns ahead of the retry advice below: the corrected book is already stored, and what
        // may be left to do is to delete the old one.
        return text;
    case index::CorrectionStatus::Refused:
    case index::CorrectionStatus::Ok:
    case index::CorrectionStatus::Unchanged:
        // A refusal comes before anything is written, and its reason is in the replace result, as
        // no append was made.
        text = QStringLiteral("Knihu sa nepodarilo opraviť: ") +
               WriteReason(result.replace.status, tryAgain) +
               QStringLiteral(".\n\nNič sa nezapísalo a údaje zostali vo formulári.");
        break;
    }
    if (tryAgain)
        text += QStringLiteral(" Skúste to znova.");
    return text;
}

} // namespace knihy::ui
