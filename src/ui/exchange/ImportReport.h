// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "ImportPreview.h"

#include <QString>
#include <QStringList>

namespace knihy::ui {

// What the window tells the user about an import, in Slovak: the preview's
// summary, each row left out and why, and why a file or its books could not
// be added. The knihy-import command words the same outcomes in its own
// report; the window keeps to its own language.
class ImportReport final
{
public:
    ImportReport() = delete;

    // "Pridá sa 5 kníh, vynechajú sa 2 riadky."
    static QString Summary(const exchange::ImportPreview& preview);
    // "Kódovanie: UTF-8." or "Kódovanie: Windows-1250.": how the file was read.
    static QString Encoding(const exchange::ImportPreview& preview);
    // The preview's other news, one sentence a line: the encoding the file
    // was read in, then the duplicates skipped, the columns not known, the
    // rows left out beyond those listed.
    static QStringList Notes(const exchange::ImportPreview& preview);
    // "riadok 7: pole „Rok vydania“ nie je celé číslo: „19x0“"
    static QString Skipped(const exchange::SkippedRow& row);
    // Why `fileName` cannot be imported at all.
    static QString PreviewFailure(const exchange::ImportPreview& preview, const QString& fileName);
    // Why the books could not be added.
    static QString CommitFailure(const catalogue::AppendResult& result);
    // "Do databázy sa pridalo 5 kníh."
    static QString Added(std::uint64_t count);
};

} // namespace knihy::ui
