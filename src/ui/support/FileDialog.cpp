// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace knihy::ui {
namespace {

// Runs the program's open and save dialogs through Qt, or answers them from a reply set
// beforehand. Open and Save pack their arguments into a Request for Show, which records it and
// then either uses up the waiting answer or runs a modal QFileDialog. The waiting answer and the
// last request sit in one static State shared by the whole process and held without a lock.
struct State
{
    std::optional<FileDialog::Answer> nextAnswer;
    std::optional<FileDialog::Request> last;
};

State& Dialogs()
{
    static State state;
    return state;
}

// The first type a filter such as "CSV (*.csv *.txt)" names: "csv".
QString FirstSuffix(const QString& filter)
{
    // Only the first pattern counts, and only up to the next dot: "*.tar.gz" gives "tar". A filter
    // such as "All files (*)" has no match and gives an empty suffix, so nothing is appended.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

std::optional<FileDialog::Answer> FileDialog::Open(QWidget* parent, const QString& caption,
                                                   const QString& directory,
                                                   const QStringList& filters)
{
    return Show(parent, Request{false, caption, directory, filters}, 0);
}

std::optional<FileDialog::Answer> FileDialog::Save(QWidget* parent, const QString& caption,
                                                   const QString& path, const QStringList& filters,
                                                   int filter)
{
    return Show(parent, Request{true, caption, path, filters}, filter);
}

void FileDialog::SetNextAnswer(const QString& path, int filter)
{
    Dialogs().nextAnswer = Answer{path, filter};
}

bool FileDialog::HasNextAnswer()
{
    return Dialogs().nextAnswer.has_value();
}

std::optional<FileDialog::Request> FileDialog::LastRequest()
{
    return Dialogs().last;
}

std::optional<FileDialog::Answer> FileDialog::Show(QWidget* parent, const Request& request,
                                                   int filter)
{
    State& state = Dialogs();
    // Recorded before the waiting answer is looked at, so LastRequest also knows of dialogs that
    // were answered in advance or cancelled.
    state.last = request;
    if (state.nextAnswer) {
        // Copied out first, because reset() destroys the stored value. One answer serves one
        // dialog; the next is shown again.
        const Answer answer = *state.nextAnswer;
        state.nextAnswer.reset();
        if (answer.path.isEmpty())
            return std::nullopt;
        return answer;
    }

    QFileDialog dialog(parent, request.caption);
    dialog.setObjectName(request.saving ? QStringLiteral("SaveDialog")
                                        : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(request.saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    // An index outside the list leaves Qt's own choice of filter.
    if (filter >= 0 && filter < request.filters.size())
        dialog.selectNameFilter(request.filters.at(filter));
    if (request.saving) {
        const QFileInfo offered(request.path);
        dialog.setDirectory(offered.absolutePath());
        dialog.selectFile(offered.fileName());
        // A name typed without a type gets the one of the chosen file type.
        dialog.setDefaultSuffix(FirstSuffix(request.filters.value(filter)));
        // The default suffix does not follow the filter by itself, so it is set again at each
        // change; otherwise a name typed after switching type would get the old one.
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& chosen) { dialog.setDefaultSuffix(FirstSuffix(chosen)); });
    } else {
        dialog.setDirectory(request.path);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The index is -1 when the selected filter is not in the list, as with an empty list.
    return Answer{dialog.selectedFiles().constFirst(),
                  static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter()))};
}

} // namespace knihy::ui
