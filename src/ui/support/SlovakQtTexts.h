// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>

namespace knihy::ui {

// Qt's own texts in Slovak: the file dialogs, a field's context menu and the
// buttons of a question or a dialog. Qt's Slovak translation still files the
// standard buttons under the dialog button box, where this Qt release asks
// its platform theme for them; both are looked up here.
class SlovakQtTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // Loads Qt's Slovak translation from the program's own translations
    // folder (where the Windows package puts it), else from Qt's.
    bool Load(const QString& programFolder);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
};

} // namespace knihy::ui
