// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HeldFileText.h"

#include "FileIdentity.h"
#include "OutputFile.h"

#include <QDir>

namespace knihy::ui {

// Recognises a save that was refused because the program holds the target file, and words the
// message for it. Refused tests the error code of the save, and Of picks one of two texts by
// comparing the path with the catalogue's.
bool HeldFileText::Refused(const std::error_code& error) noexcept
{
    return error == platform::OutputFile::HeldFileError();
}

QString HeldFileText::Of(const QString& path, const std::string& catalogue)
{
    const QString shown =
        QStringLiteral("„") + QDir::toNativeSeparators(path) + QStringLiteral("“");
    // Compared as UTF-8, the encoding of `catalogue`; native separators are only for the text
    // shown.
    if (platform::FileIdentity::SamePath(path.toUtf8().toStdString(), catalogue))
        return QStringLiteral("Súbor ") + shown +
               QStringLiteral(" je samotná databáza programu; uložením by sa prepísala. "
                              "Zvoľte iný súbor.");
    return QStringLiteral("Súbor ") + shown +
           QStringLiteral(" program práve používa (sú v ňom napríklad výpožičky); uložením by sa "
                          "prepísal. Zvoľte iný súbor.");
}

} // namespace knihy::ui
