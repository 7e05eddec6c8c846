// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>

namespace knihy::ui {

// Conversion between the widgets' Unicode texts and the Windows-1250 bytes
// that books are kept in.
class StoredText final
{
public:
    StoredText() = delete;

    static QString Decode(const std::string& bytes);
    // False, and `bytes` unspecified, when `text` holds a character the code
    // page cannot; nothing is replaced.
    static bool Encode(const QString& text, std::string& bytes);
    // A stored multi-line text for a label: each CR LF (or lone CR) as one
    // line break.
    static QString ForDisplay(const std::string& bytes);
};

} // namespace knihy::ui
