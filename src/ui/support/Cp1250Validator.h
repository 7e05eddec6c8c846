// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QValidator>

namespace knihy::ui {

// Keeps out of a text field what the data file cannot hold as typed: books
// are stored in Windows-1250, so a character outside that code page is
// dropped when it is typed or pasted rather than changed behind the user's
// back when the book is stored. The 0 character ends texts in the file and
// is dropped too, and so are the other control characters a field has no use
// for (a single-line field keeps none, a multi-line one keeps tabs and line
// breaks).
class Cp1250Validator final : public QValidator
{
    Q_OBJECT

public:
    enum class Lines
    {
        Single,
        Multiple
    };

    explicit Cp1250Validator(QObject* parent = nullptr) : QValidator(parent) {}

    State validate(QString& input, int& position) const override;

    // `text` without the characters a field of the kind cannot take. In a
    // multi-line text every line break (CR LF, CR or LF) comes out as one LF.
    static QString Filter(QStringView text, Lines lines);
    static bool Storable(QChar character, Lines lines);
};

} // namespace knihy::ui
