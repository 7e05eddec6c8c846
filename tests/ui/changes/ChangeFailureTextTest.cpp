// SPDX-License-Identifier: GPL-3.0-or-later
// What the user reads when a delete, a correction or a restore fails: the
// reason in plain words, and what the file holds afterwards whenever that is
// not simply what it held before.

#include "changes/ChangeFailureText.h"

#include <QtTest>

#include <cstdint>
#include <optional>
#include <system_error>

using namespace knihy;
using catalogue::AppendStatus;
using catalogue::StatusWriteResult;
using catalogue::StatusWriteStatus;
using index::CorrectionResult;
using index::CorrectionStatus;
using ui::ChangeFailureText;

namespace {

// How a failed status write is worded: which command, the write, and the
// texts the message must and must not hold.
enum class Command
{
    Delete,
    Restore,
    Replace // the old book's mark after its correction was stored
};

// Lets one table of failed writes test three entry points. Delete and Restore take the write as it
// is; Replace first has to be wrapped in a CorrectionResult, because Correction reads the write
// from there.
QString Text(Command command, const StatusWriteResult& write)
{
    switch (command) {
    case Command::Delete:
        return ChangeFailureText::Delete(write);
    case Command::Restore:
        return ChangeFailureText::Restore(write);
    case Command::Replace:
        // Leaves the switch instead of returning, so the wrapping below runs for Replace alone.
        break;
    }
    CorrectionResult result;
    result.status = CorrectionStatus::ReplaceFailed;
    // The append is marked Ok so that the result describes a correction whose new book is already
    // stored and whose old book alone failed to get its mark. The Replace rows expect "Opravená
    // kniha je uložená" on that ground.
    result.append.status = AppendStatus::Ok;
    result.replace = write;
    return ChangeFailureText::Correction(result);
}

// Turns the table's plain int into the optional byte a write result carries: -1 becomes no value,
// 0 becomes a held 0, 2 a held 2. The cast narrows to eight bits, so rows must stay within 0 to
// 255 or be negative.
std::optional<std::uint8_t> Held(int status)
{
    return status < 0 ? std::nullopt : std::optional<std::uint8_t>(status);
}

} // namespace

// Lets QTest store a Command in a table column. The macro specialises a Qt template, so it must
// stand outside the anonymous namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Command)

class ChangeFailureTextTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs this slot with the test by the _data suffix and runs the test once for each row.
    // Renaming one without the other breaks the pair.
    void failedStatusWrite_data();
    void failedStatusWrite();
    void failedCorrection_data();
    void failedCorrection();
    void failedAppendNamesAFileSizeLimit();
};

void ChangeFailureTextTest::failedStatusWrite_data()
{
    // Each row below must stream its values in the order and with the types of these columns,
    // since QTest checks them only at run time.
    QTest::addColumn<Command>("command");
    QTest::addColumn<StatusWriteStatus>("status");
    // The status byte the file holds afterwards; -1 when it could not be read.
    QTest::addColumn<int>("held");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("never");

    const QStringList restart = {"iný program", "spustite ho znova"};
    // The byte is absent here, as in the unreadable row below, yet "nedá zistiť" is forbidden: a
    // changed file calls for a restart, so the status has to be weighed before the missing byte.
    QTest::newRow("delete, file changed")
        << Command::Delete << StatusWriteStatus::FileChanged << -1
        << (QStringList{"Knihu sa nepodarilo zmazať: "} + restart)
        << QStringList{"Skúste to znova", "napriek tomu", "nedá zistiť"};
    QTest::newRow("delete, another book at the place")
        << Command::Delete << StatusWriteStatus::NotFound << -1
        << QStringList{"Knihu sa nepodarilo zmazať: ", "nie je taká", "spustite ho znova"}
        << QStringList{"Skúste to znova"};
    QTest::newRow("delete, write failed, byte put back")
        << Command::Delete << StatusWriteStatus::WriteFailed << 0
        << QStringList{"plný disk", "Kniha zostala v zozname.", "Skúste to znova."}
        << QStringList{"napriek tomu"};
    // The held byte decides the ending. For a delete, 0 means the book is still listed and trying
    // again helps; 1 means the mark stands despite the error, so advice to try again would
    // mislead.
    QTest::newRow("delete, sync failed, byte stayed")
        << Command::Delete << StatusWriteStatus::SyncFailed << 1
        << QStringList{"plný disk", "napriek tomu drží ako zmazanú"}
        << QStringList{"Skúste to znova", "zostala v zozname"};
    QTest::newRow("delete, byte unreadable")
        << Command::Delete << StatusWriteStatus::WriteFailed << -1
        << QStringList{"nedá zistiť", "ďalšie spustenie"} << QStringList{"zostala v zozname"};
    QTest::newRow("restore, write failed, byte put back")
        << Command::Restore << StatusWriteStatus::WriteFailed << 1
        << QStringList{"Knihu sa nepodarilo obnoviť: ", "zostala medzi zmazanými",
                       "Skúste to znova."}
        << QStringList{"napriek tomu"};
    // The same bytes read the other way round for a restore: 1 leaves the book among the deleted
    // ones, while 0 means it already counts as valid.
    QTest::newRow("restore, sync failed, byte stayed")
        << Command::Restore << StatusWriteStatus::SyncFailed << 0
        << QStringList{"napriek tomu drží ako platnú"} << QStringList{"Skúste to znova"};
    QTest::newRow("replace, write failed: both versions listed")
        << Command::Replace << StatusWriteStatus::WriteFailed << 0
        << QStringList{"Opravená kniha je uložená", "obe verzie"} << QStringList{"napriek tomu"};
    QTest::newRow("replace, sync failed, byte stayed")
        << Command::Replace << StatusWriteStatus::SyncFailed << 2
        << QStringList{"Opravená kniha je uložená", "napriek tomu drží ako nahradenú"}
        << QStringList{"obe verzie"};
}

void ChangeFailureTextTest::failedStatusWrite()
{
    QFETCH(Command, command);
    QFETCH(StatusWriteStatus, status);
    QFETCH(int, held);
    QFETCH(QStringList, says);
    QFETCH(QStringList, never);
    // The braces fill StatusWriteResult by position, status first and held byte second.
    const QString text = Text(command, {status, Held(held)});
    for (const QString& part : says)
        QVERIFY2(text.contains(part), qPrintable(part + " missing from: " + text));
    for (const QString& part : never)
        QVERIFY2(!text.contains(part), qPrintable(part + " in: " + text));
}

void ChangeFailureTextTest::failedCorrection_data()
{
    QTest::addColumn<CorrectionStatus>("status");
    QTest::addColumn<AppendStatus>("append");
    QTest::addColumn<StatusWriteStatus>("replace");
    QTest::addColumn<QStringList>("says");

    // The append and replace columns hold failures too, yet the text must speak of the refusal and
    // say that nothing was written.
    QTest::newRow("refused: the book changed in the file")
        << CorrectionStatus::Refused << AppendStatus::NotOpen << StatusWriteStatus::NotFound
        << QStringList{"Knihu sa nepodarilo opraviť: ", "Nič sa nezapísalo",
                       "údaje zostali vo formulári"};
    QTest::newRow("append failed: disk full")
        << CorrectionStatus::AppendFailed << AppendStatus::WriteFailed << StatusWriteStatus::Ok
        << QStringList{"Opravenú knihu sa nepodarilo uložiť", "plný disk",
                       "Pôvodná kniha zostala nezmenená", "Skúste to znova."};
    QTest::newRow("append failed: texts too long")
        << CorrectionStatus::AppendFailed << AppendStatus::TooLarge << StatusWriteStatus::Ok
        << QStringList{"príliš dlhé", "Pôvodná kniha zostala nezmenená"};
}

void ChangeFailureTextTest::failedCorrection()
{
    QFETCH(CorrectionStatus, status);
    QFETCH(AppendStatus, append);
    QFETCH(StatusWriteStatus, replace);
    QFETCH(QStringList, says);
    CorrectionResult result;
    result.status = status;
    result.append.status = append;
    result.replace.status = replace;
    const QString text = ChangeFailureText::Correction(result);
    for (const QString& part : says)
        QVERIFY2(text.contains(part), qPrintable(part + " missing from: " + text));
    // Checks the advice in both directions. A row that lists "Skúste to znova." must get it and a
    // row that does not must lack it, so the too-long texts fail if the advice appears. The list
    // needs the whole entry with its full stop; the text needs just the words.
    QCOMPARE(text.contains("Skúste to znova"), says.contains("Skúste to znova."));
}

// A write refused under a file-size limit (ulimit -f) is told as that, with
// no advice to try again; any other refused write as a full disk may be.
void ChangeFailureTextTest::failedAppendNamesAFileSizeLimit()
{
    const QString limit = "by prekročil najväčšiu veľkosť súboru";
    catalogue::AppendResult result;
    result.status = AppendStatus::WriteFailed;
    result.error = std::make_error_code(std::errc::file_too_large);
    CorrectionResult correction;
    correction.status = CorrectionStatus::AppendFailed;
    // Copies the result, so the change of error further down leaves this correction as it was.
    correction.append = result;
    // Both entry points must word the same append error alike, whether it comes alone or inside a
    // correction.
    for (const QString& text :
         {ChangeFailureText::Append(result), ChangeFailureText::Correction(correction)}) {
        QVERIFY2(text.contains(limit), qPrintable(text));
        QVERIFY2(!text.contains("plný disk") && !text.contains("Skúste to znova"),
                 qPrintable(text));
    }
    // Same status, other error code: this shows that the error code, not WriteFailed by itself,
    // selects the file-size wording.
    result.error = std::make_error_code(std::errc::no_space_on_device);
    const QString full = ChangeFailureText::Append(result);
    QVERIFY2(full.contains("plný disk") && !full.contains(limit), qPrintable(full));
}

// Runs without an application object, which is enough because the tests just build and compare
// strings. The moc include below is needed since the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(ChangeFailureTextTest)
#include "ChangeFailureTextTest.moc"
