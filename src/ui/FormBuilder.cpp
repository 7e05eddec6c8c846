// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormBuilder.h"

#include "Cp1250Validator.h"
#include "MemoEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <algorithm>

namespace knihy::ui {

void FormBuilder::Place(QWidget* widget, const Box& box)
{
    widget->setGeometry(box.left, box.top, box.width, box.height);
}

// The box is a minimum: the caption grows to its size hint when the font needs more, and starts at
// `minLeft` if that lies further right. The returned right edge lets the caller place the next
// control clear of it.
int FormBuilder::PlaceCaption(QLabel* label, const Box& box, int minLeft)
{
    const QSize natural = label->sizeHint();
    const int width = std::max(box.width, natural.width());
    const int height = std::max(box.height, natural.height());
    const int left = std::max(box.left, minLeft);
    // A caption taller than its box spreads evenly up and down: with top 155, height 13 and a
    // natural height of 17, it starts at 155 + (13 - 17) / 2 = 153.
    label->setGeometry(left, box.top + (box.height - height) / 2, width, height);
    return left + width;
}

QLabel* FormBuilder::NewCaption(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    // Without this QLabel guesses the format and may read a text with tags as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* FormBuilder::NewStaticText(QWidget* parent, const char* name, Qt::Alignment alignment,
                                   bool lines)
{
    auto* text = new QLabel(parent);
    text->setObjectName(QString::fromUtf8(name));
    text->setTextFormat(Qt::PlainText);
    text->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    text->setAlignment(alignment);
    text->setWordWrap(lines);
    text->setMargin(lines ? 2 : 0);
    text->setFocusPolicy(Qt::NoFocus);
    return text;
}

QLineEdit* FormBuilder::NewEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMaxLength(maxLength);
    // The validator is a child of the edit and is deleted with it, as QLineEdit does not take
    // ownership itself.
    edit->setValidator(new Cp1250Validator(edit));
    return edit;
}

QComboBox* FormBuilder::NewPickList(QWidget* parent, const char* name,
                                    std::span<const char* const> items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setEditable(false);
    // Adding the first item to an empty list makes it the current one, so a list with items starts
    // at index 0.
    for (const char* item : items)
        list->addItem(QString::fromUtf8(item));
    return list;
}

MemoEdit* FormBuilder::NewMemo(QWidget* parent, const char* name, int maxLength)
{
    auto* memo = new MemoEdit(parent);
    memo->setObjectName(QString::fromUtf8(name));
    memo->SetMaxLength(maxLength);
    return memo;
}

QAction* FormBuilder::NewCommand(QWidget* menu, const char* name, const char* caption,
                                 const QKeySequence& shortcut)
{
    // The menu is the action's parent and so owns it; addAction alone would only show it there.
    auto* action = new QAction(QString::fromUtf8(caption), menu);
    action->setObjectName(QString::fromUtf8(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The shortcuts act in every window of the program: in the find dialog
        // Ctrl+N and Ctrl+F are swallowed by their disabled items, and Alt+F4
        // ends the program.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    menu->addAction(action);
    return action;
}

// The caption needs its final text before this call, as the accessible name is copied from it
// once. "Autor:" becomes "Autor": only a single closing colon is dropped.
void FormBuilder::Label(QLabel* caption, QWidget* input)
{
    caption->setBuddy(input);
    QString name = caption->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    input->setAccessibleName(name);
}

} // namespace knihy::ui
