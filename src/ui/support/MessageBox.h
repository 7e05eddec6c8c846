// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

class QWidget;

namespace knihy::ui {

// The program's message boxes: modal, with the information or the error icon
// and a single OK button, or a question with "Áno" and "Nie", "Nie" the
// default (unless asked otherwise) and the answer of Escape. A caller that cannot wait for a person
// at the screen (an automated check of the windows) answers the next box in advance: that box is
// then recorded like any other but not shown.
class MessageBox final
{
public:
    enum class Kind
    {
        Information,
        Error,
        Question,
        // A question whose default answer is "Áno" (Escape still answers "Nie").
        QuestionYesDefault
    };

    struct Message
    {
        Kind kind = Kind::Information;
        QString caption;
        QString text;
    };

    MessageBox() = delete;

    // The caption of every error box the program shows.
    static constexpr const char* ErrorCaption = "Chyba";

    static QMessageBox::StandardButton Information(QWidget* parent, const QString& caption,
                                                   const QString& text);
    static QMessageBox::StandardButton Error(QWidget* parent, const QString& caption,
                                             const QString& text);
    // QMessageBox::Yes for "Áno", QMessageBox::No for "Nie" or a box closed
    // without an answer.
    static QMessageBox::StandardButton Question(QWidget* parent, const QString& caption,
                                                const QString& text);
    // The same with "Áno" the default: for a step the user does often and
    // can take back (returning a lent book).
    static QMessageBox::StandardButton QuestionYesDefault(QWidget* parent, const QString& caption,
                                                          const QString& text);

    // The next box returns `answer` at once instead of being shown. Answers
    // set one after another answer the boxes that follow, in turn (a
    // question, then the error after it).
    static void SetNextAnswer(QMessageBox::StandardButton answer);
    static bool HasNextAnswer();

    // The last box asked for, shown or answered in advance, and how many boxes
    // have been asked for since the program started.
    static std::optional<Message> LastMessage();
    static int Count();

private:
    static QMessageBox::StandardButton Show(QWidget* parent, Kind kind, const QString& caption,
                                            const QString& text);
};

} // namespace knihy::ui
