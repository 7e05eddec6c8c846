// SPDX-License-Identifier: GPL-3.0-or-later
// Long work: the small window of a slow start-up, and the sort or add that
// runs off the GUI thread with the window painted, the wait cursor shown
// after a while, and no input reaching the window meanwhile.

#include "support/LongWork.h"

#include "UiTestSupport.h"
#include "main/TMainForm.h"
#include "support/LoadWindow.h"
#include "widgets/BookListView.h"
#include "widgets/TabSheet.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace knihy;
using namespace knihy::ui;
using namespace knihy::ui::test;
using namespace std::chrono_literals;

namespace {

// Counts the events of some types that reach the objects of one class name
// (or any object when no name is given).
class EventCounter final : public QObject
{
public:
    // The filter sits on the application object, so it sees events for every object of the GUI
    // thread, also for windows made later. The application must exist before a counter does.
    EventCounter(QList<QEvent::Type> types, const char* className = nullptr)
        : types_(std::move(types)), className_(className)
    {
        qApp->installEventFilter(this);
    }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    // Returning false lets the event go on to its target, so counting does not change what the
    // test observes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (types_.contains(event->type()) &&
            (className_ == nullptr || watched->objectName() == QLatin1String(className_)))
            ++count;
        return false;
    }

private:
    QList<QEvent::Type> types_;
    // Only the pointer is kept, so the name must outlive the counter, as a string literal does.
    const char* className_;
};

// Waits on the loading thread until `flag` is set, or a few seconds pass.
void WaitFor(const std::atomic<bool>& flag)
{
    // 500 sleeps of 10 ms make about five seconds, after which the work goes on and the test fails
    // on its flag instead of hanging. The sleep runs no event loop, so it must stay off the GUI
    // thread, whose timers set the flags.
    for (int k = 0; k < 500 && !flag; ++k)
        std::this_thread::sleep_for(10ms);
}

// Looks the window up by its object name, as the tests hold no pointer to it. Null means that none
// is on the screen, which is also how they check that it has gone.
QWidget* VisibleLoadWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("LoadWindow") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

// The calls under test block until their work ends, so what happens meanwhile is observed from
// timers that fire on the GUI thread. Flags the work waits for are atomic because both threads use
// them; the other observations are written by the timers and read after the call.
class LongWorkTest : public QObject
{
    Q_OBJECT

private slots:
    void slowLoadShowsItsWindowThroughBothStages();
    void quickLoadShowsNothing();
    void otherSlowWorkShowsItsTextThenThatItGoesOn();
    void longWorkKeepsPaintingShowsWaitCursorAndDropsInput();
    void shortWorkShowsNoCursor();
    void failureOfTheWorkReachesTheCaller();
};

void LongWorkTest::slowLoadShowsItsWindowThroughBothStages()
{
    // The load goes on only once the window has shown each stage.
    std::atomic<bool> readingSeen{false};
    std::atomic<bool> sortingSeen{false};
    QString title;
    bool hasIcon = false;
    int barMaximum = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = VisibleLoadWindow();
        if (window == nullptr)
            return;
        title = window->windowTitle();
        hasIcon = !window->windowIcon().isNull();
        const auto* status = window->findChild<QLabel*>(QStringLiteral("LoadStatus"));
        const auto* bar = window->findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
        // Inside the lambda a failed check leaves only this tick, but the test is still marked as
        // failed.
        QVERIFY(status != nullptr && bar != nullptr);
        // A value above 0 shows that the report of 50 out of 100 has reached the bar, not just
        // that the text is there.
        if (status->text() == LoadWindow::ReadingText() && bar->value() > 0) {
            barMaximum = bar->maximum();
            readingSeen = true;
        }
        // Sorting counts only after reading was seen, so the two flags together also prove the
        // order of the stages.
        if (readingSeen && status->text() == LoadWindow::SortingText())
            sortingSeen = true;
    });
    watch.start(20);

    const auto status = LoadWindow::Run(
        [&](const index::LoadProgress& progress) {
            // The load is held at half until a tick has seen it; without the wait it could be over
            // before the window had shown anything.
            progress(index::LoadStage::Reading, 50, 100);
            WaitFor(readingSeen);
            progress(index::LoadStage::Reading, 100, 100);
            progress(index::LoadStage::Sorting, 0, 10);
            WaitFor(sortingSeen);
            progress(index::LoadStage::Sorting, 10, 10);
            return catalogue::OpenStatus::Ok;
        },
        100ms);
    watch.stop();

    QCOMPARE(status, catalogue::OpenStatus::Ok);
    QVERIFY(readingSeen);
    QVERIFY(barMaximum > 0);
    QVERIFY(sortingSeen);
    QCOMPARE(title, QStringLiteral("Databáza kníh"));
    QVERIFY(hasIcon);
    QCOMPARE(VisibleLoadWindow(), nullptr);
}

void LongWorkTest::quickLoadShowsNothing()
{
    // A real start-up on a small catalogue, and a load that fails at once.
    CatalogueDirectory directory;
    QVERIFY(directory.Write(SampleBooks()));
    // Counting Show events from before the form opens also catches a window that came and went,
    // which a look afterwards would miss.
    EventCounter shows({QEvent::Show}, "LoadWindow");
    {
        const auto form = OpenMainForm();
        QCOMPARE(Named<BookListView>(*form, "ListViewZoznam")->model()->rowCount(),
                 static_cast<int>(SampleBooks().size()));
    }
    const auto status = LoadWindow::Run(
        [](const index::LoadProgress&) { return catalogue::OpenStatus::BadHeader; });
    QCOMPARE(status, catalogue::OpenStatus::BadHeader);
    QCOMPARE(shows.count, 0);
}

// An import, an export or a backup: its own text over a bar that follows
// it, and a bar that only moves once all is done but the sort or the sync.
void LongWorkTest::otherSlowWorkShowsItsTextThenThatItGoesOn()
{
    std::atomic<bool> halfSeen{false};
    std::atomic<bool> endSeen{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = VisibleLoadWindow();
        if (window == nullptr)
            return;
        const auto* status = window->findChild<QLabel*>(QStringLiteral("LoadStatus"));
        const auto* bar = window->findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
        QVERIFY(status != nullptr && bar != nullptr);
        if (status->text() != QStringLiteral("Pridávam knihy…"))
            return;
        // Measured against the bar's own maximum, so its scale need not be that of the reports: 3
        // of 6 has to stand at the middle whatever the maximum is.
        if (bar->maximum() > 0 && bar->value() == bar->maximum() / 2)
            halfSeen = true;
        // A maximum of 0 is how QProgressBar shows work of unknown length. It is awaited after the
        // report of 6 out of 6, while the work is still held.
        if (halfSeen && bar->maximum() == 0)
            endSeen = true;
    });
    watch.start(20);

    LoadWindow::RunWork(
        QStringLiteral("Pridávam knihy…"),
        [&](const LoadWindow::Progress& progress) {
            progress(3, 6);
            WaitFor(halfSeen);
            progress(6, 6);
            WaitFor(endSeen);
        },
        100ms);
    watch.stop();

    QVERIFY(halfSeen);
    QVERIFY(endSeen);
    QCOMPARE(VisibleLoadWindow(), nullptr);
}

void LongWorkTest::longWorkKeepsPaintingShowsWaitCursorAndDropsInput()
{
    CatalogueDirectory directory;
    QVERIFY(directory.Write(SampleBooks()));
    const auto form = OpenMainForm();
    BookListView* list = Named<BookListView>(*form, "ListViewZoznam");
    const int rowBefore = list->currentIndex().row();
    const QList<int> selectedBefore = SelectedRows(*form);

    EventCounter paints({QEvent::Paint});
    std::atomic<bool> checked{false};
    bool cursorShown = false;
    int paintsDuringWork = 0;
    // Started before the work and due 100 ms after the cursor should appear, so it fires inside
    // the call to Run. The work ends only once the nested timer below has set its flag.
    QTimer::singleShot(LongWork::BusyCursorAfter + 100ms, [&] {
        cursorShown = QApplication::overrideCursor() != nullptr &&
                      QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Input of every kind, as the window system would deliver it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_End);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*form, 2));
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
        // Must be dropped like the keys and the click; the form is checked to be still visible at
        // the end.
        form->close();
        // And a repaint, which goes on.
        const int before = paints.count;
        list->viewport()->update();
        // update() only asks for a paint, which comes when the event loop runs again, so the count
        // is read 50 ms later. The starting count is captured by value because the outer lambda
        // has returned by then.
        QTimer::singleShot(50ms, [&, before] {
            paintsDuringWork = paints.count - before;
            checked = true;
        });
    });
    QVERIFY(LongWork::Running() == false);
    LongWork::Run([&] { WaitFor(checked); });

    QVERIFY(checked);
    QVERIFY(cursorShown);
    QVERIFY(paintsDuringWork > 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(list->currentIndex().row(), rowBefore);
    QCOMPARE(SelectedRows(*form), selectedBefore);
    QVERIFY(form->isVisible());
    // The list page is still in front, so the Ctrl+N sent during the work had no effect even after
    // it.
    QVERIFY(Named<TabSheet>(*form, "TabSheetZoznam")->isVisible());
}

void LongWorkTest::shortWorkShowsNoCursor()
{
    bool cursorSeen = false;
    QTimer watch;
    // Once true the flag stays true, so a single sighting among the polls, 5 ms apart, is enough
    // to fail the test.
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { cursorSeen = cursorSeen || QApplication::overrideCursor() != nullptr; });
    watch.start(5);
    LongWork::Run([] { std::this_thread::sleep_for(50ms); });
    watch.stop();
    QVERIFY(!cursorSeen);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void LongWorkTest::failureOfTheWorkReachesTheCaller()
{
    bool caught = false;
    try {
        // The exception is thrown by the work but has to be caught here, around Run, with its type
        // and message kept. The check of Running() afterwards shows that the running state is
        // cleared on this way out too.
        LongWork::Run([] { throw std::runtime_error("zlyhalo"); });
    } catch (const std::runtime_error& error) {
        caught = QString::fromUtf8(error.what()) == QStringLiteral("zlyhalo");
    }
    QVERIFY(caught);
    QVERIFY(!LongWork::Running());
}

KNIHY_UI_TEST_MAIN(LongWorkTest)
#include "LongWorkTest.moc"
