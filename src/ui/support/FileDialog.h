// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace knihy::ui {

// The program's file dialogs: one to choose a file to read, one to name a
// file to write (which asks before replacing one). A caller that cannot wait
// for a person at the screen (an automated check of the windows) answers the
// next dialog in advance, as it does a message box: that dialog is then
// recorded but not shown.
class FileDialog final
{
public:
    // What the user chose: the file, and which of the offered file types
    // (an index into the filters) was selected.
    struct Answer
    {
        QString path;
        int filter = 0;
    };

    // What a dialog was asked for.
    struct Request
    {
        bool saving = false;
        QString caption;
        QString path;
        QStringList filters;
    };

    FileDialog() = delete;

    // A file to read, starting in `directory`; nothing when cancelled.
    static std::optional<Answer> Open(QWidget* parent, const QString& caption,
                                      const QString& directory, const QStringList& filters);
    // A file to write, `path` offered; nothing when cancelled. A chosen name
    // without a type gets the selected filter's first one.
    static std::optional<Answer> Save(QWidget* parent, const QString& caption, const QString& path,
                                      const QStringList& filters, int filter = 0);

    // The next dialog returns `answer` at once instead of being shown; an
    // empty path cancels it.
    static void SetNextAnswer(const QString& path, int filter = 0);
    static bool HasNextAnswer();
    // The last dialog asked for, shown or answered in advance.
    static std::optional<Request> LastRequest();

private:
    static std::optional<Answer> Show(QWidget* parent, const Request& request, int filter);
};

} // namespace knihy::ui
