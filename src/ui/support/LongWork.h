// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace knihy::ui {

// Runs work that may take long (a sort of the whole catalogue) on a thread of
// its own, while the GUI thread goes on handling the events that keep the
// windows painted. No input reaches any window until the work is done, so
// nothing can act on a half-sorted list; input made meanwhile is dropped.
// Work that takes longer than `busyAfter` shows the wait cursor until it ends.
class LongWork final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds BusyCursorAfter{200};

    // Returns once `work` has returned; an exception it throws is thrown
    // again here, on the GUI thread. `work` must not touch a widget.
    static void Run(const std::function<void()>& work,
                    std::chrono::milliseconds busyAfter = BusyCursorAfter);

    // True while Run waits for its work.
    static bool Running() noexcept;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LongWork() = default;
};

} // namespace knihy::ui
