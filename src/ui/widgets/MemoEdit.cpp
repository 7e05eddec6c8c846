// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MemoEdit.h"

#include "support/Cp1250Validator.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace knihy::ui {
namespace {

// Keeps a plain-text field within a limit measured on the text as stored. Typed keys, pasted text
// and input-method commits pass through Fit(), which filters them and cuts them to Room(), before
// they enter the document. SetText() filters but does not cut, so Room() can be negative; Fit()
// then lets nothing in until enough is deleted or selected.
bool IsLineBreak(QChar character)
{
    return character == u'\n' || character == QChar::ParagraphSeparator ||
           character == QChar::LineSeparator;
}

// A line break is stored as CR LF: two characters.
int StoredLength(const QString& text)
{
    int length = 0;
    for (const QChar character : text)
        length += IsLineBreak(character) ? 2 : 1;
    return length;
}

} // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

MemoEdit* MemoEdit::New(QWidget* parent, const char* name, int maxLength)
{
    auto* memo = new MemoEdit(parent);
    memo->setObjectName(QString::fromUtf8(name));
    memo->SetMaxLength(maxLength);
    return memo;
}

QString MemoEdit::Text() const
{
    // The raw text keeps every character as typed (a no-break space stays
    // one) and marks line breaks with the document's separators.
    const QString raw = document()->toRawText();
    QString text;
    text.reserve(raw.size());
    for (const QChar character : raw) {
        if (IsLineBreak(character))
            text.append(QStringLiteral("\r\n"));
        else
            text.append(character);
    }
    return text;
}

void MemoEdit::SetText(const QString& text)
{
    setPlainText(Cp1250Validator::Filter(text, Cp1250Validator::Lines::Multiple));
}

int MemoEdit::Length() const
{
    return StoredLength(document()->toRawText());
}

// The selection counts as free because an insertion replaces it: with a limit of 100, 98 stored
// and 5 selected, there is room for 7.
int MemoEdit::Room() const
{
    const int selected = StoredLength(textCursor().selectedText());
    return maxLength_ - (Length() - selected);
}

QString MemoEdit::Fit(const QString& text) const
{
    const QString storable = Cp1250Validator::Filter(text, Cp1250Validator::Lines::Multiple);
    int room = Room();
    qsizetype fits = 0;
    for (const QChar character : storable) {
        const int cost = IsLineBreak(character) ? 2 : 1;
        // Stops at the first character that does not fit instead of skipping it, so the result is
        // an unbroken start of the text. With room for 3, "a", a break and "bc" give "a" and the
        // break.
        if (cost > room)
            break;
        room -= cost;
        ++fits;
    }
    return storable.left(fits);
}

void MemoEdit::keyPressEvent(QKeyEvent* event)
{
    // These keys are told by their code, since the text they carry is a control character that the
    // test for printable text rejects.
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint();
    if (lineBreak || typing) {
        const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
        const QString fitted = Fit(typed);
        // Swallows the key, leaving any selection in place.
        if (fitted.isEmpty()) {
            event->accept();
            return;
        }
        if (fitted != typed) {
            insertPlainText(fitted);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool MemoEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void MemoEdit::insertFromMimeData(const QMimeData* source)
{
    const QString fitted = Fit(source->text());
    // Inserting replaces the selection, so text of which nothing fits must not be inserted.
    if (!fitted.isEmpty())
        insertPlainText(fitted);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // Text still being composed is not yet in the document, so it is not measured.
    if (commit.isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString fitted = Fit(commit);
    if (fitted == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The commit text is replaced in a copy that keeps the composition and replacement range. It
    // is sent even when nothing fits, so that the composition still ends.
    QInputMethodEvent trimmed(event->preeditString(), event->attributes());
    trimmed.setCommitString(fitted, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&trimmed);
    event->accept();
}

} // namespace knihy::ui
