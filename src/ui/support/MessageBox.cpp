// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MessageBox.h"

#include <QPushButton>

#include <deque>

namespace knihy::ui {
namespace {

// Sends every box request through Show, which records it in one program-wide State before it
// decides whether anything appears on screen. If an answer is waiting, Show takes it from the
// front of the queue and returns it without building a box. Otherwise it runs a modal QMessageBox
// and turns the outcome into a StandardButton. The public wrappers differ only in the Kind they
// pass, so an answer has to be queued before the call it is meant for.
struct State
{
    std::deque<QMessageBox::StandardButton> nextAnswers;
    std::optional<MessageBox::Message> last;
    int count = 0;
};

State& Boxes()
{
    static State state;
    return state;
}

} // namespace

QMessageBox::StandardButton MessageBox::Information(QWidget* parent, const QString& caption,
                                                    const QString& text)
{
    return Show(parent, Kind::Information, caption, text);
}

QMessageBox::StandardButton MessageBox::Error(QWidget* parent, const QString& caption,
                                              const QString& text)
{
    return Show(parent, Kind::Error, caption, text);
}

QMessageBox::StandardButton MessageBox::Question(QWidget* parent, const QString& caption,
                                                 const QString& text)
{
    return Show(parent, Kind::Question, caption, text);
}

QMessageBox::StandardButton MessageBox::QuestionYesDefault(QWidget* parent, const QString& caption,
                                                           const QString& text)
{
    return Show(parent, Kind::QuestionYesDefault, caption, text);
}

void MessageBox::SetNextAnswer(QMessageBox::StandardButton answer)
{
    // Answers leave in the order they came: after Yes and then Ok are set, the next box returns
    // Yes and the one after it Ok.
    Boxes().nextAnswers.push_back(answer);
}

bool MessageBox::HasNextAnswer()
{
    return !Boxes().nextAnswers.empty();
}

std::optional<MessageBox::Message> MessageBox::LastMessage()
{
    return Boxes().last;
}

int MessageBox::Count()
{
    return Boxes().count;
}

QMessageBox::StandardButton MessageBox::Show(QWidget* parent, Kind kind, const QString& caption,
                                             const QString& text)
{
    State& state = Boxes();
    // Recorded before anything is shown, so LastMessage and Count already include a box that is
    // still open.
    state.last = Message{kind, caption, text};
    ++state.count;
    if (!state.nextAnswers.empty()) {
        // The answer is not matched against the kind: a queued Yes is returned even for an error
        // box.
        const QMessageBox::StandardButton answer = state.nextAnswers.front();
        state.nextAnswers.pop_front();
        return answer;
    }

    if (kind == Kind::Question || kind == Kind::QuestionYesDefault) {
        // Qt's own button texts are English: the answers are named here. A
        // QMessageBox tells screen readers its text as an alert.
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
        box.setTextFormat(Qt::PlainText);
        QPushButton* yes = box.addButton(QStringLiteral("Áno"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
        yes->setObjectName(QStringLiteral("ButtonAno"));
        no->setObjectName(QStringLiteral("ButtonNie"));
        box.setDefaultButton(kind == Kind::QuestionYesDefault ? yes : no);
        // Escape and closing the window then count as a click on "Nie", whichever button is the
        // default.
        box.setEscapeButton(no);
        box.exec();
        // Buttons added by text and role have no StandardButton value, so the answer comes from
        // comparing pointers.
        return box.clickedButton() == yes ? QMessageBox::Yes : QMessageBox::No;
    }
    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Information, caption,
                    text, QMessageBox::Ok, parent);
    // Texts may come from the data file or from an exception: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return QMessageBox::Ok;
}

} // namespace knihy::ui
