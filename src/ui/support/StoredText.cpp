// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StoredText.h"

#include "Cp1250.h"

#include <string_view>

namespace knihy::ui {

// Converts between QString and code page bytes by way of UTF-16, leaving the character mapping to
// Cp1250.
QString StoredText::Decode(const std::string& bytes)
{
    const std::u16string text = platform::Cp1250::Decode(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

bool StoredText::Encode(const QString& text, std::string& bytes)
{
    // The view borrows the text's own buffer, so it must not outlive the text.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    return platform::Cp1250::Encode(units, bytes);
}

QString StoredText::ForDisplay(const std::string& bytes)
{
    QString text = Decode(bytes);
    // Pairs go first: otherwise "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace knihy::ui
