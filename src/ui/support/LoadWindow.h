// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookShelf.h"
#include "CatalogueFile.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QProgressBar;

namespace knihy::ui {

// The small window of a slow start-up: the program's icon and title, what
// the load is doing ("Načítavam knihy…", then "Triedim…") and a progress bar.
// A load that is done within half a second shows nothing. Other long work
// of the window (an import, an export, a backup) shows in it the same way,
// with its own text.
class LoadWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds ShowAfter{500};

    // The load to run: it reports its progress through the given callback.
    using Load = std::function<catalogue::OpenStatus(const index::LoadProgress& progress)>;

    // Runs `load` off the GUI thread, as LongWork does, and shows the window
    // once it has taken longer than `showAfter`, until it ends.
    static catalogue::OpenStatus Run(const Load& load,
                                     std::chrono::milliseconds showAfter = ShowAfter);

    // Other work: it reports how much of how much it has done.
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;
    using Work = std::function<void(const Progress& progress)>;
    // Runs `work` as Run does a load, the window saying `text` over a bar
    // that follows the progress; once all is reported done, the bar only
    // says that the work goes on (the sort or the sync that ends it).
    static void RunWork(const QString& text, const Work& work,
                        std::chrono::milliseconds showAfter = ShowAfter);

    explicit LoadWindow(QWidget* parent = nullptr);

    // Shows a stage of the load; done and total as the load reports them.
    void ShowProgress(index::LoadStage stage, std::uint64_t done, std::uint64_t total);
    // Shows how far other work has come.
    void ShowWorkProgress(const QString& text, std::uint64_t done, std::uint64_t total);

    static QString ReadingText();
    static QString SortingText();

private:
    QLabel* status_;
    QProgressBar* bar_;
};

} // namespace knihy::ui
