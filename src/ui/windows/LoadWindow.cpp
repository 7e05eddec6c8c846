// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LoadWindow.h"

#include "support/Application.h"
#include "support/LongWork.h"
#include "widgets/BookIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace knihy::ui {
namespace {

// Runs a load while a small window reports how far it has come. The loading thread writes its
// stage and counts into atomics, and a GUI timer reads them every 50 ms, so the load itself
// touches no widget. The window is built only once showAfter has run out, so a load that ends
// sooner shows none.
constexpr int BarSteps = 1000;

QString ProgramTitle()
{
    // The fixed name serves when there is no Application yet or its title is empty.
    if (const Application* application = Application::Instance();
        application != nullptr && !application->Title().isEmpty())
        return application->Title();
    return QStringLiteral("Databáza kníh");
}

// What the loading thread last reported, for the GUI thread to show.
struct Reported
{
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

// CustomizeWindowHint drops the default title bar buttons, so the window has a title but no close
// button.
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
    // The height comes from the filled layout, so this has to follow the last addWidget.
    setFixedSize(300, sizeHint().height());
}

void LoadWindow::ShowProgress(index::LoadStage stage, std::uint64_t done, std::uint64_t total)
{
    if (stage == index::LoadStage::Sorting) {
        // How far a sort has come is not known while it runs: the bar only
        // says that it does.
        status_->setText(SortingText());
        bar_->setRange(0, 0);
        return;
    }
    status_->setText(ReadingText());
    // Sorting leaves the range at 0 to 0, so it is set again before the value.
    bar_->setRange(0, BarSteps);
    // Multiplying first keeps the fraction that integer division would drop: 300 of 1200 gives
    // 300000 / 1200 = 250 steps, a quarter of the bar. A total of 0 shows an empty bar instead of
    // dividing by zero.
    bar_->setValue(total == 0 ? 0 : static_cast<int>(done * BarSteps / total));
}

catalogue::OpenStatus LoadWindow::Run(const Load& load, std::chrono::milliseconds showAfter)
{
    // Declared before the window and timers, so it outlives the callbacks that refer to it.
    Reported reported;
    std::unique_ptr<LoadWindow> window;
    const auto refresh = [&] {
        if (window)
            window->ShowProgress(static_cast<index::LoadStage>(reported.stage.load()),
                                 reported.done.load(), reported.total.load());
    };
    QTimer appear;
    appear.setSingleShot(true);
    QObject::connect(&appear, &QTimer::timeout, [&] {
        window = std::make_unique<LoadWindow>();
        // Filled in before it is shown, so the window opens with the latest figures.
        refresh();
        window->show();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, refresh);
    appear.start(showAfter);
    tick.start(50);

    catalogue::OpenStatus status = catalogue::OpenStatus::Ok;
    // The busy cursor would only cover the small window; its bar says enough.
    LongWork::Run(
        [&] {
            status = load([&](index::LoadStage stage, std::uint64_t done, std::uint64_t total) {
                reported.done = done;
                reported.total = total;
                reported.stage = static_cast<int>(stage);
            });
        },
        std::chrono::hours(1));
    return status;
}

} // namespace knihy::ui
