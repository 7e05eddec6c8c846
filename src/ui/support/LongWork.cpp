// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LongWork.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace knihy::ui {
namespace {

int running = 0;

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

bool LongWork::Running() noexcept
{
    return running > 0;
}

bool LongWork::eventFilter(QObject* watched, QEvent* event)
{
    // Painting, timers and the window system's other events go on; what the
    // user does, closing a window included, is dropped.
    if (IsInput(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}

void LongWork::Run(const std::function<void()>& work, std::chrono::milliseconds busyAfter)
{
    LongWork filter;
    QEventLoop loop;
    QTimer busy;
    busy.setSingleShot(true);
    bool cursorShown = false;
    QObject::connect(&busy, &QTimer::timeout, &loop, [&cursorShown] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorShown = true;
    });

    std::exception_ptr failure;
    std::atomic<bool> done{false};
    const auto runWork = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        // Queued to the GUI thread: the loop ends even if it has not begun yet.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };

    qApp->installEventFilter(&filter);
    ++running;
    busy.start(busyAfter);
    std::thread worker;
    try {
        worker = std::thread(runWork);
    } catch (const std::system_error&) {
        runWork(); // no thread to be had: the work runs here, unpainted
    }
    // A request to end the application ends every loop; this one goes on
    // until the work is done.
    while (!done)
        loop.exec();
    if (worker.joinable())
        worker.join();
    --running;
    busy.stop();
    qApp->removeEventFilter(&filter);
    if (cursorShown)
        QApplication::restoreOverrideCursor();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace knihy::ui
