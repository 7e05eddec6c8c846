// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Cp1250Validator.h"

#include "Cp1250.h"

namespace knihy::ui {

// Strips control characters and those code page 1250 cannot encode, leaving each decision to
// Storable. Validation edits the field's text in place and so never rejects it, while Filter
// returns a cleaned copy.
QValidator::State Cp1250Validator::validate(QString& input, int& position) const
{
    QString kept;
    kept.reserve(input.size());
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (!Storable(input.at(i), Lines::Single))
            continue;
        kept.append(input.at(i));
        // Counts the survivors left of the cursor: "a\tb" with the cursor at 3 becomes "ab" with
        // it at 2.
        if (i < position)
            ++keptBeforeCursor;
    }
    if (kept.size() != input.size()) {
        input = kept;
        position = keptBeforeCursor;
    }
    return Acceptable;
}

// "a\r\nb" gives "a\nb" for Multiple, but "ab" for Single, where Storable drops both break
// characters.
QString Cp1250Validator::Filter(QStringView text, Lines lines)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar character = text.at(i);
        if (lines == Lines::Multiple && character == u'\r') {
            // CR LF and a lone CR both stand for one line break.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            character = u'\n';
        }
        if (Storable(character, lines))
            kept.append(character);
    }
    return kept;
}

bool Cp1250Validator::Storable(QChar character, Lines lines)
{
    const char16_t unit = character.unicode();
    // Control characters are settled here, before the code page is asked; `lines` matters only to
    // them.
    if (unit < 0x20 || unit == 0x7F) {
        if (lines == Lines::Single)
            return false;
        return unit == u'\n' || unit == u'\t';
    }
    return platform::Cp1250::CanEncode(unit);
}

} // namespace knihy::ui
