// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

namespace knihy::ui {

// A multi-line text field of the new-book page. Its text is stored with each
// line break as CR LF, so the length limit counts a line break as two
// characters; the user cannot type or paste past the limit, nor a character
// the data file cannot hold. Lines wrap at the field's width, Enter makes a
// line break and Tab moves on to the next field.
class MemoEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MemoEdit(QWidget* parent = nullptr);
    // A field of a form, named `name` (UTF-8) and taking at most `maxLength`.
    static MemoEdit* New(QWidget* parent, const char* name, int maxLength);

    void SetMaxLength(int length) { maxLength_ = length; }
    int MaxLength() const noexcept { return maxLength_; }

    // The text as it is stored, line breaks as CR LF.
    QString Text() const;
    // Replaces the text; line breaks may be CR LF, CR or LF.
    void SetText(const QString& text);
    // The length the limit counts: Text().size().
    int Length() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // How many characters may still go in place of the current selection.
    int Room() const;
    // `text` without what the field cannot take, cut to the room left.
    QString Fit(const QString& text) const;

    int maxLength_ = 32767;
};

} // namespace knihy::ui
