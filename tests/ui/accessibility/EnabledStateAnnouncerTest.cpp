// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told of the window's controls and commands as they
// become enabled or disabled. Qt hands accessibility events on only while an
// accessibility bridge is active, so this runs on an AT-SPI bus.

#include "UiTestSupport.h"
#include "main/TMainForm.h"
#include "widgets/MemoEdit.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// "<object name> enabled" or "<object name> disabled", for each change told.
QStringList told;

// Stands in for Qt's own update handler while a test runs. Each event is cut down to one line of
// text in `told`, so the tests can compare plain strings.
void Record(QAccessibleEvent* event)
{
    // changedStates() holds the flags that flipped, not their new values: `disabled` is set there
    // both when a control is enabled and when it is disabled.
    if (event->type() != QAccessible::StateChanged ||
        !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().disabled)
        return;
    // The interface gives the state after the change, which decides between the two words below.
    QAccessibleInterface* changed = event->accessibleInterface();
    const QObject* object = changed != nullptr ? changed->object() : nullptr;
    // An object without a name could not be told apart in `told`, so its changes are dropped.
    if (object == nullptr || object->objectName().isEmpty())
        return;
    told << object->objectName() + (changed->state().disabled ? QStringLiteral(" disabled")
                                                              : QStringLiteral(" enabled"));
}

} // namespace

class EnabledStateAnnouncerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsAndPridatTellWhenTheyChange();

private:
    std::unique_ptr<CatalogueDirectory> directory_;
    std::unique_ptr<TMainForm> form_;
    QAccessible::UpdateHandler previousHandler_ = nullptr;
};

void EnabledStateAnnouncerTest::initTestCase()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("needs an accessibility bridge: run on an AT-SPI bus");
    // The bridge may come up some time after the application starts, hence the wait of up to 30
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30000);
}

void EnabledStateAnnouncerTest::init()
{
    directory_ = std::make_unique<CatalogueDirectory>();
    QVERIFY(directory_->Write(SampleBooks()));
    form_ = OpenMainForm();
    QCoreApplication::processEvents();
    // The recorder goes in after the window is open and its pending events are handled, so that
    // changes made while it opens do not count.
    told.clear();
    previousHandler_ = QAccessible::installUpdateHandler(&Record);
}

void EnabledStateAnnouncerTest::cleanup()
{
    // Qt's handler is put back before the window goes, so that nothing told during its destruction
    // reaches Record.
    QAccessible::installUpdateHandler(previousHandler_);
    form_.reset();
    directory_.reset();
}

void EnabledStateAnnouncerTest::commandsAndPridatTellWhenTheyChange()
{
    TMainForm& form = *form_;
    Named<QAction>(form, "NovaKniha")->trigger();
    QTRY_COMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditAutor"));
    QVERIFY(!Named<QPushButton>(form, "ButtonPridat")->isEnabled());
    for (const char* expected :
         {"NovaKniha disabled", "Vyhladaj disabled", "ButtonPridat disabled"})
        QVERIFY2(told.contains(expected), qPrintable(told.join(", ")));

    told.clear();
    for (QLineEdit* edit :
         {Named<QLineEdit>(form, "EditAutor"), Named<QLineEdit>(form, "EditNazov"),
          Named<QLineEdit>(form, "EditVydavatel")})
        edit->setText(QStringLiteral("x"));
    for (QLineEdit* edit : {Named<QLineEdit>(form, "EditRok"), Named<QLineEdit>(form, "EditStrany"),
                            Named<QLineEdit>(form, "EditCena")})
        edit->setText(QStringLiteral("12"));
    Named<MemoEdit>(form, "MemoKluce")->SetText(QStringLiteral("k"));
    // Nine fields are filled by now and the annotation is still empty, so the button must not have
    // been announced yet.
    QVERIFY(!told.contains("ButtonPridat enabled"));
    Named<MemoEdit>(form, "MemoAnotacia")->SetText(QStringLiteral("a"));
    QVERIFY(Named<QPushButton>(form, "ButtonPridat")->isEnabled());
    // The whole list is compared, so a second announcement of the same change, or one for another
    // control, fails here.
    QCOMPARE(told.join(", "), QString("ButtonPridat enabled"));

    told.clear();
    Named<MemoEdit>(form, "MemoAnotacia")->SetText(QString());
    QCOMPARE(told, QStringList{"ButtonPridat disabled"});

    told.clear();
    QTest::mouseClick(Named<QPushButton>(form, "ButtonZrusit"), Qt::LeftButton);
    for (const char* expected : {"NovaKniha enabled", "Vyhladaj enabled"})
        QVERIFY2(told.contains(expected), qPrintable(told.join(", ")));
}

KNIHY_UI_TEST_MAIN(EnabledStateAnnouncerTest)
#include "EnabledStateAnnouncerTest.moc"
