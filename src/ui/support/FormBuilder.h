// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QSize>
#include <Qt>

#include <span>
#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace knihy::ui {

// Creates the windows' controls as the program lays them out, each named for
// the tests and the accessibility tools, and puts them in place in pixels.
class FormBuilder final
{
public:
    FormBuilder() = delete;

    // A control's place in its parent, in pixels.
    struct Box
    {
        int left;
        int top;
        int width;
        int height;
    };

    static void Place(QWidget* widget, const Box& box);
    // Puts a caption on the line it was laid out on: no narrower than laid
    // out and wide enough for its text, centred on the laid-out height, and
    // starting no further left than `minLeft`. Returns its right edge.
    static int PlaceCaption(QLabel* label, const Box& box, int minLeft);

    // Makes the controls placed in `container` as large as the current style
    // needs to show them whole: heights to the style's size, buttons and
    // radio items to their text, a group box to hold its items. Controls
    // below or to the right of one that grew move along by as much, so that
    // nothing overlaps; with a style that fits the laid-out sizes nothing
    // moves. Returns the size the container needs to hold its controls.
    static QSize FitToStyle(QWidget* container);
    // The same, and then each caption of `besideCaptions`, on the line of the
    // control it names and left of it, keeps its height against that control.
    static QSize FitToStyle(QWidget* container,
                            std::span<const std::pair<QLabel*, QWidget*>> besideCaptions);

    // A caption in plain text.
    static QLabel* NewCaption(QWidget* parent, const char* name, const char* text);
    // A read-only text with a sunken border that takes no focus; `lines`
    // wraps it over several lines.
    static QLabel* NewStaticText(QWidget* parent, const char* name, Qt::Alignment alignment,
                                 bool lines);
    // A single-line field that takes at most `maxLength` characters, and only
    // those the data file can hold.
    static QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength);
    // A pick-only drop-down list of `items` (UTF-8).
    static QComboBox* NewPickList(QWidget* parent, const char* name,
                                  std::span<const char* const> items);
    // A table of whole rows, one chosen at a time, with the column
    // `captions` (UTF-8) and the first columns' `widths`, the last one
    // stretched; the header's columns do not move. `accessibleName` (UTF-8)
    // is what a screen reader calls it.
    static QTreeWidget* NewTable(QWidget* parent, const char* name, const char* accessibleName,
                                 std::span<const char* const> captions,
                                 std::span<const int> widths);
    // Makes `table`, whose model or header captions are set, a table of
    // whole rows as NewTable's: one row chosen at a time, the first columns'
    // `widths`, the last one stretched, the header's columns fixed in order.
    static void ShowAsTable(QTreeView* table, const char* name, const char* accessibleName,
                            std::span<const int> widths);
    // A button placed at `box` that Enter in a field of its window does not
    // press; `accessibleName` (UTF-8) is what a screen reader calls it.
    static QPushButton* NewButton(QWidget* parent, const char* name, const char* caption,
                                  const char* accessibleName, const Box& box);
    // A menu command; a shortcut acts in every window of the program.
    static QAction* NewCommand(QWidget* menu, const char* name, const char* caption,
                               const QKeySequence& shortcut = {});

    // Makes `caption` the label of `input` for the screen readers (the
    // labelled-by relation) and names the input after it, without the
    // caption's closing colon.
    static void Label(QLabel* caption, QWidget* input);
};

} // namespace knihy::ui
