// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LoadWindow.h"

#include "support/Application.h"
#include "support/BookIcon.h"
#include "support/LongWork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace knihy::ui {
namespace {

// Runs long work off the GUI thread and shows a small progress window once it lasts too long. Run
// and RunWork each keep a Reported on the stack: the work's callback stores its figures there, and
// a timer on the GUI thread reads them and passes them to ShowProgress or ShowWorkProgress.
// RunShown owns the timers and the window, and relies on LongWork::Run to keep events going and to
// return only when the work has ended, since everything is captured by reference.
constexpr int BarSteps = 1000;

QString ProgramTitle()
{
    // The fixed title stands in when there is no Application or its title is still empty.
    if (const Application* application = Application::Instance();
        application != nullptr && !application->Title().isEmpty())
        return application->Title();
    return QStringLiteral("Databáza kníh");
}

// What the loading thread last reported, for the GUI thread to show.
struct Reported
{
    // Each value is atomic by itself, not the three together: a reader may meet a new `done`
    // beside an old `total`, which the next tick puts right.
    std::atomic<int> stage{static_cast<int>(index::LoadStage::Reading)};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
};

} // namespace

QString LoadWindow::ReadingText()
{
    return QStringLiteral("Načítavam knihy…");
}

QString LoadWindow::SortingText()
{
    return QStringLiteral("Triedim…");
}

// With CustomizeWindowHint only the title bar is asked for, without a close button, so the window
// stays until the work ends.
LoadWindow::LoadWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      status_(new QLabel(ReadingText(), this)), bar_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("LoadWindow"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(BookIcon::Create());

    auto* icon = new QLabel(this);
    icon->setPixmap(BookIcon::Paint(32));
    auto* title = new QLabel(ProgramTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* heading = new QHBoxLayout;
    heading->addWidget(icon);
    heading->addWidget(title, 1);

    status_->setObjectName(QStringLiteral("LoadStatus"));
    bar_->setObjectName(QStringLiteral("LoadProgress"));
    bar_->setRange(0, BarSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    // Comes last, as the height hint counts only what is already in the layout.
    setFixedSize(300, sizeHint().height());
}

void LoadWindow::ShowProgress(index::LoadStage stage, std::uint64_t done, std::uint64_t total)
{
    if (stage == index::LoadStage::Sorting) {
        // How far a sort has come is not known while it runs: the bar only
        // says that it does.
        status_->setText(SortingText());
        // An empty range turns the bar into Qt's busy indicator.
        bar_->setRange(0, 0);
        return;
    }
    status_->setText(ReadingText());
    // Brings back the measured range, which an earlier busy state may have set to 0..0.
    bar_->setRange(0, BarSteps);
    // Multiplied before dividing, in 64 bits: 250 of 400 gives 250000 / 400 = 625 steps, whereas
    // 250 / 400 alone would be 0. A total of 0, before the first report, shows an empty bar.
    bar_->setValue(total == 0 ? 0 : static_cast<int>(done * BarSteps / total));
}

void LoadWindow::ShowWorkProgress(const QString& text, std::uint64_t done, std::uint64_t total)
{
    status_->setText(text);
    // A total of 0 means nothing has been reported yet, not that all is done, so it must not start
    // the busy bar.
    if (total > 0 && done >= total) {
        bar_->setRange(0, 0);
        return;
    }
    bar_->setRange(0, BarSteps);
    bar_->setValue(total == 0 ? 0 : static_cast<int>(done * BarSteps / total));
}

namespace {

// Runs `work` off the GUI thread, the load window appearing after
// `showAfter` and brought up to date by `refresh` while it is shown.
void RunShown(const std::function<void()>& work,
              const std::function<void(LoadWindow& window)>& refresh,
              std::chrono::milliseconds showAfter)
{
    // Declared before the timers so that it is destroyed after them: no timeout can reach a window
    // that is gone. It stays empty if the work ends before `appear` fires, and ticks until then do
    // nothing.
    std::unique_ptr<LoadWindow> window;
    const auto update = [&] {
        if (window)
            refresh(*window);
    };
    QTimer appear;
    appear.setSingleShot(true);
    QObject::connect(&appear, &QTimer::timeout, [&] {
        window = std::make_unique<LoadWindow>();
        // Filled in before it is shown, so that it opens with the current figures instead of an
        // empty bar.
        update();
        window->show();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, update);
    appear.start(showAfter);
    tick.start(50);
    // The busy cursor would only cover the small window; its bar says enough.
    LongWork::Run(work, std::chrono::hours(1));
}

} // namespace

catalogue::OpenStatus LoadWindow::Run(const Load& load, std::chrono::milliseconds showAfter)
{
    Reported reported;
    catalogue::OpenStatus status = catalogue::OpenStatus::Ok;
    RunShown(
        [&] {
            // Assigned by the work's thread and read only after RunShown has returned, so it needs
            // no atomic.
            status = load([&](index::LoadStage stage, std::uint64_t done, std::uint64_t total) {
                reported.done = done;
                reported.total = total;
                reported.stage = static_cast<int>(stage);
            });
        },
        [&](LoadWindow& window) {
            window.ShowProgress(static_cast<index::LoadStage>(reported.stage.load()),
                                reported.done.load(), reported.total.load());
        },
        showAfter);
    return status;
}

void LoadWindow::RunWork(const QString& text, const Work& work, std::chrono::milliseconds showAfter)
{
    Reported reported;
    RunShown(
        [&] {
            // `stage` stays unused here, as the text is fixed for the whole run.
            work([&](std::uint64_t done, std::uint64_t total) {
                reported.done = done;
                reported.total = total;
            });
        },
        [&](LoadWindow& window) {
            window.ShowWorkProgress(text, reported.done.load(), reported.total.load());
        },
        showAfter);
}

} // namespace knihy::ui
