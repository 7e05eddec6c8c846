// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SlovakQtTexts.h"

#include <QLibraryInfo>

#include <cstring>

namespace knihy::ui {

// Loads one Qt translation, trying the program's folder first and Qt's own only if that fails, and
// answers lookups from it with a second context to fall back on.
bool SlovakQtTexts::Load(const QString& programFolder)
{
    const QString name = QStringLiteral("qtbase_sk");
    return load(name, programFolder + QStringLiteral("/translations")) ||
           load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString SlovakQtTexts::translate(const char* context, const char* sourceText,
                                 const char* disambiguation, int n) const
{
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    // Only a platform theme text that was not found is looked up again.
    if (text.isEmpty() && context != nullptr && std::strcmp(context, "QPlatformTheme") == 0)
        text = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
    return text;
}

} // namespace knihy::ui
