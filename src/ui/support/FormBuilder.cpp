// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FormBuilder.h"

#include "support/Cp1250Validator.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace knihy::ui {

namespace {

// The size a control needs under the current style to show its text whole,
// never less than it has.
QSize NeededSize(QWidget* control)
{
    QSize size = control->size();
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        size = size.expandedTo(FormBuilder::FitToStyle(box));
        size.setWidth(std::max(size.width(), box->minimumSizeHint().width()));
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        // Some styles give every button a wide minimum; only the text counts.
        QStyle* style = button->style();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        size.setWidth(std::max(size.width(), text + 2 * (margin + frame)));
        size.setHeight(std::max(size.height(), button->sizeHint().height()));
    } else if (qobject_cast<QRadioButton*>(control) != nullptr) {
        // High enough for its text and its round box; the style's own room
        // around them is not needed to show them whole.
        const int box =
            control->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, control);
        size.setWidth(std::max(size.width(), control->sizeHint().width()));
        size.setHeight(std::max({size.height(), box, control->fontMetrics().height()}));
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!label->wordWrap())
            size = size.expandedTo(label->sizeHint());
    } else if (qobject_cast<QLineEdit*>(control) != nullptr ||
               qobject_cast<QComboBox*>(control) != nullptr) {
        // High enough for a line of text inside the frame.
        const QStyle::PixelMetric metric = qobject_cast<QComboBox*>(control) != nullptr
                                               ? QStyle::PM_ComboBoxFrameWidth
                                               : QStyle::PM_DefaultFrameWidth;
        const int frame = control->style()->pixelMetric(metric, nullptr, control);
        size.setHeight(std::max(size.height(), control->fontMetrics().height() + 2 * frame));
    }
    return size;
}

// A control that grew along one axis: where it started and ended as laid out,
// by how much it grew, and how far its far end moves in all, counting the
// controls before it that grew too.
struct Growth
{
    int start;
    int end;
    int by;
    int pushed = 0;
};

// How far a coordinate of the layout moves once the controls that end at or
// before it have grown: the largest sum along any chain of grown controls,
// one after the other. `growths` must be sorted by Chain() first.
int Shift(const std::vector<Growth>& growths, int at)
{
    int shift = 0;
    for (const Growth& growth : growths)
        if (growth.end <= at)
            shift = std::max(shift, growth.pushed);
    return shift;
}

// Works out each growth's push, the earlier ones first.
void Chain(std::vector<Growth>& growths)
{
    std::sort(growths.begin(), growths.end(),
              [](const Growth& a, const Growth& b) { return a.end < b.end; });
    for (Growth& growth : growths)
        growth.pushed = Shift(growths, growth.start) + growth.by;
}

} // namespace

QSize FormBuilder::FitToStyle(QWidget* container)
{
    std::vector<QWidget*> controls;
    for (QObject* child : container->children())
        if (auto* control = qobject_cast<QWidget*>(child);
            control != nullptr && !control->isWindow())
            controls.push_back(control);

    // Items of a group box start below its title, wherever the style puts it.
    int below = 0;
    if (auto* box = qobject_cast<QGroupBox*>(container)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect contents = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                            QStyle::SC_GroupBoxContents, box);
        int top = container->height();
        for (const QWidget* control : controls)
            top = std::min(top, control->y());
        below = std::max(0, contents.top() - top);
    }

    std::vector<QRect> laidOut;
    std::vector<QRect> wanted;
    std::vector<Growth> down;
    for (QWidget* control : controls) {
        const QRect laid = control->geometry();
        const QSize needed = NeededSize(control);
        laidOut.push_back(laid);
        wanted.emplace_back(laid.topLeft(), needed);
        if (needed.height() > laid.height())
            down.push_back(
                {laid.top(), laid.top() + laid.height(), needed.height() - laid.height()});
    }
    Chain(down);
    QSize size(0, 0);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect laid = laidOut[i];
        // Sideways, a control moves only for those that grew on its own line.
        std::vector<Growth> across;
        for (std::size_t j = 0; j < controls.size(); ++j) {
            const QRect other = laidOut[j];
            if (j != i && wanted[j].width() > other.width() && other.top() < laid.bottom() &&
                laid.top() < other.bottom())
                across.push_back({other.left(), other.left() + other.width(),
                                  wanted[j].width() - other.width()});
        }
        Chain(across);
        QRect placed = wanted[i];
        placed.moveTo(laid.left() + Shift(across, laid.left()),
                      laid.top() + below + Shift(down, laid.top()));
        controls[i]->setGeometry(placed);
        size =
            size.expandedTo(QSize(placed.left() + placed.width(), placed.top() + placed.height()));
    }
    if (below > 0 || !down.empty())
        size.rheight() += 2;
    return size;
}

void FormBuilder::Place(QWidget* widget, const Box& box)
{
    widget->setGeometry(box.left, box.top, box.width, box.height);
}

int FormBuilder::PlaceCaption(QLabel* label, const Box& box, int minLeft)
{
    const QSize natural = label->sizeHint();
    const int width = std::max(box.width, natural.width());
    const int height = std::max(box.height, natural.height());
    const int left = std::max(box.left, minLeft);
    label->setGeometry(left, box.top + (box.height - height) / 2, width, height);
    return left + width;
}

QSize FormBuilder::FitToStyle(QWidget* container,
                              std::span<const std::pair<QLabel*, QWidget*>> besideCaptions)
{
    std::vector<int> offsets;
    offsets.reserve(besideCaptions.size());
    for (const auto& [caption, control] : besideCaptions)
        offsets.push_back(caption->geometry().center().y() - control->geometry().center().y());
    const QSize needed = FitToStyle(container);
    for (std::size_t i = 0; i < besideCaptions.size(); ++i) {
        const auto& [caption, control] = besideCaptions[i];
        caption->move(caption->x(),
                      control->geometry().center().y() + offsets[i] - (caption->height() - 1) / 2);
    }
    return needed;
}

QLabel* FormBuilder::NewCaption(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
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
    edit->setValidator(new Cp1250Validator(edit));
    return edit;
}

QComboBox* FormBuilder::NewPickList(QWidget* parent, const char* name,
                                    std::span<const char* const> items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setEditable(false);
    for (const char* item : items)
        list->addItem(QString::fromUtf8(item));
    return list;
}

QTreeWidget* FormBuilder::NewTable(QWidget* parent, const char* name, const char* accessibleName,
                                   std::span<const char* const> captions,
                                   std::span<const int> widths)
{
    auto* table = new QTreeWidget(parent);
    QStringList texts;
    for (const char* caption : captions)
        texts << QString::fromUtf8(caption);
    table->setHeaderLabels(texts);
    ShowAsTable(table, name, accessibleName, widths);
    return table;
}

void FormBuilder::ShowAsTable(QTreeView* table, const char* name, const char* accessibleName,
                              std::span<const int> widths)
{
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(QString::fromUtf8(accessibleName));
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->setAllColumnsShowFocus(true);
    table->setItemsExpandable(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->header()->setSectionsMovable(false);
    table->header()->setStretchLastSection(true);
    for (std::size_t i = 0; i < widths.size(); ++i)
        table->setColumnWidth(static_cast<int>(i), widths[i]);
}

QPushButton* FormBuilder::NewButton(QWidget* parent, const char* name, const char* caption,
                                    const char* accessibleName, const Box& box)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromUtf8(accessibleName));
    button->setAutoDefault(false);
    Place(button, box);
    return button;
}

QAction* FormBuilder::NewCommand(QWidget* menu, const char* name, const char* caption,
                                 const QKeySequence& shortcut)
{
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

void FormBuilder::Label(QLabel* caption, QWidget* input)
{
    caption->setBuddy(input);
    QString name = caption->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    input->setAccessibleName(name);
}

} // namespace knihy::ui
