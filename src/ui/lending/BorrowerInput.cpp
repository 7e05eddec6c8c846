// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/BorrowerInput.h"

namespace knihy::ui {

// Trims the three texts and converts them to UTF-8; a name of spaces alone counts as empty and
// gives nullopt, while class and note may be empty.
std::optional<lending::PersonalTexts>
BorrowerInput::Of(const QString& name, const QString& schoolClass, const QString& note)
{
    lending::PersonalTexts personal;
    personal.name = name.trimmed().toStdString();
    personal.schoolClass = schoolClass.trimmed().toStdString();
    personal.note = note.trimmed().toStdString();
    if (personal.name.empty())
        return std::nullopt;
    return personal;
}

} // namespace knihy::ui
