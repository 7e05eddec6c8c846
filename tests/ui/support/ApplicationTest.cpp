// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and the application object: the load at construction, the two
// store failures that end the program before the user can work, the message
// boxes, and exceptions escaping an event handler.

#include "CatalogueFile.h"
#include "UiTestSupport.h"
#include "main/TMainForm.h"
#include "support/MessageBox.h"
#include "widgets/BookListView.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <new>
#include <stdexcept>

using namespace knihy;
using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

// Throws from its event handler, as a handler that runs out of memory would.
class FailingObject final : public QObject
{
public:
    // Runtime carries its own text in the exception, while Memory throws std::bad_alloc, which has
    // no text meant for the user. The two together cover both sources of the message shown in the
    // box.
    enum class Failure
    {
        Runtime,
        Memory
    };
    explicit FailingObject(Failure failure) : failure_(failure) {}

    // Only QEvent::User throws. Other event types go to QObject, so whatever else Qt delivers to
    // the object is handled normally and the test alone decides when the failure happens.
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (failure_ == Failure::Memory)
            throw std::bad_alloc();
        throw std::runtime_error("Spracovanie udalosti zlyhalo.");
    }

private:
    Failure failure_;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, in one process and with one
// Application object. The box count and the terminated state therefore carry over from one test to
// the next, which makes the declaration order part of the test.
class ApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesEmptyCatalogue();
    void startsSortedByAuthor();
    // Qt Test pairs a slot with the one of the same name plus _data, calls that first and then
    // runs the test once per row. Renaming one means renaming the other.
    void messageBoxIsModalWithOneOkButton_data();
    void messageBoxIsModalWithOneOkButton();
    void qtsOwnTextsAreSlovak();
    void exceptionInHandlerIsShownAndProgramGoesOn_data();
    void exceptionInHandlerIsShownAndProgramGoesOn();
    // Last: a failed load asks the application to end, for good.
    void storeFailureEndsProgramBeforeWindowShows_data();
    void storeFailureEndsProgramBeforeWindowShows();
};

void ApplicationTest::firstStartCreatesEmptyCatalogue()
{
    // Must exist before the form, because the form loads the catalogue while it is being
    // constructed.
    CatalogueDirectory directory;
    QVERIFY(directory.IsValid());
    // The count runs on across tests, so the checks compare it with this starting value and not
    // with zero.
    const int boxes = MessageBox::Count();

    const auto form = OpenMainForm();
    QCOMPARE(form->LoadStatus(), catalogue::OpenStatus::Ok);
    // An empty catalogue is the five header bytes alone, with no record after them.
    QCOMPARE(directory.Bytes(), QByteArray("KNIHY"));
    QCOMPARE(directory.Files(), QStringList{QStringLiteral("Knihy.dtb")});
    QCOMPARE(MessageBox::Count(), boxes);
    QCOMPARE(Named<BookListView>(*form, "ListViewZoznam")->model()->rowCount(), 0);
    QVERIFY(!Named<BookListView>(*form, "ListViewZoznam")->selectionModel()->hasSelection());
    QVERIFY(Named<QLabel>(*form, "StaticTextStrany")->text().isEmpty());
    QVERIFY(Named<QLabel>(*form, "StaticTextAnotacia")->text().isEmpty());
    QVERIFY(!Application::Instance()->Terminated());
}

void ApplicationTest::startsSortedByAuthor()
{
    CatalogueDirectory directory;
    QVERIFY(directory.Write(SampleBooks()));
    const auto form = OpenMainForm();

    const QAbstractItemModel* rows = Named<BookListView>(*form, "ListViewZoznam")->model();
    QStringList authors;
    for (int row = 0; row < rows->rowCount(); ++row)
        authors << rows->index(row, 0).data().toString();
    // Čapek belongs between Andersen and Dobšinský. A comparison by code point would put Č
    // (U+010C) after T and move him to the end, so this list also checks that sorting follows the
    // alphabet.
    QCOMPARE(authors, (QStringList{"Andersen, Hans Christian", "Čapek, Karel", "Dobšinský, Pavol",
                                   "Kernighan, Brian W.", "Tatarka, Dominik"}));
}

void ApplicationTest::messageBoxIsModalWithOneOkButton_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("error") << true << QMessageBox::Critical;
    QTest::newRow("information") << false << QMessageBox::Information;
}

// The wrapper's box as a person sees it, answered by clicking its button.
void ApplicationTest::messageBoxIsModalWithOneOkButton()
{
    QFETCH(bool, error);
    QFETCH(QMessageBox::Icon, icon);

    QString caption, text;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
    // The box call below blocks in its own event loop until it is answered, so the answer has to
    // come from a timer started beforehand. The lambda may capture locals by reference because the
    // box closes before this function returns.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick can come before the box is up. Returning without stopping the timer means another
        // try 20 ms later.
        if (box == nullptr)
            return;
        answer.stop();
        caption = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        modal = box->isModal();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        // Clicking closes the box, so everything to be checked is copied out first.
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();

    const auto result =
        error ? MessageBox::Error(nullptr, "Chyba", "Niečo zlyhalo.")
              : MessageBox::Information(nullptr, "O programe...", "Riadok 1\nRiadok 2");
    QCOMPARE(result, QMessageBox::Ok);
    QCOMPARE(caption, error ? QString("Chyba") : QString("O programe..."));
    QCOMPARE(text, error ? QString("Niečo zlyhalo.") : QString("Riadok 1\nRiadok 2"));
    QCOMPARE(shownIcon, icon);
    QVERIFY(modal);
    QCOMPARE(buttons.size(), 1);
}

// What Qt itself shows (a question's buttons, the file dialogs, a field's
// context menu) is Slovak like the program's own texts.
void ApplicationTest::qtsOwnTextsAreSlovak()
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_sk.qm")))
        QSKIP("Qt's Slovak translation is installed only with the programs (or "
              "qt6-translations-l10n)");
    // translate() returns the source text when it finds no translation, so a missing translator
    // fails these comparisons. Context and source must match Qt's own exactly, ampersand included.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Zrušiť"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("Án&o"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QString("&Nie"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QString("&Názov súboru:"));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QString("&Kopírovať"));
    // A text the translation lacks stays as Qt has it.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Knihy"), QString("Knihy"));
}

void ApplicationTest::exceptionInHandlerIsShownAndProgramGoesOn_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("runtime error")
        << int(FailingObject::Failure::Runtime) << QString("Spracovanie udalosti zlyhalo.");
    // The expected text cannot come from the exception, so the code that catches it has to supply
    // this message for std::bad_alloc.
    QTest::newRow("out of memory")
        << int(FailingObject::Failure::Memory) << QString("Nedostatok pamäte.");
}

void ApplicationTest::exceptionInHandlerIsShownAndProgramGoesOn()
{
    QFETCH(int, failure);
    QFETCH(QString, text);

    FailingObject failing(static_cast<FailingObject::Failure>(failure));
    const int boxes = MessageBox::Count();
    // The answer is set before the event is sent, since the box appears inside sendEvent() and
    // nobody is there to click it.
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    QEvent event(QEvent::User);
    // The exception must not reach this line. It is caught during delivery, and the event is
    // reported as not handled, hence false.
    QVERIFY(!QCoreApplication::sendEvent(&failing, &event));

    QCOMPARE(MessageBox::Count(), boxes + 1);
    const auto shown = MessageBox::LastMessage();
    QVERIFY(shown.has_value());
    QCOMPARE(shown->kind, MessageBox::Kind::Error);
    QCOMPARE(shown->caption, QString("Databáza kníh"));
    QCOMPARE(shown->text, text);

    // The program carries on: events are delivered as before.
    QPushButton button;
    QSignalSpy clicks(&button, &QPushButton::clicked);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
}

void ApplicationTest::storeFailureEndsProgramBeforeWindowShows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("text");

    const QString badHeader = QStringLiteral("Chyba pri čítaní z databázy!");
    const QString openFailed = QStringLiteral("Nepodarilo sa otvoriť databázu programu!");
    QTest::newRow("header in small letters") << QByteArray("knihy") << false << badHeader;
    // The length is given because the data contains zero bytes, at the first of which a plain C
    // string would end. Five letters and four more bytes make 9.
    QTest::newRow("other bytes and a record")
        << QByteArray("KNIHA\x14\0\0\0", 9) << false << badHeader;
    QTest::newRow("shorter than the header") << QByteArray("KNI") << false << badHeader;
    // The header is valid here, so the lock is the only thing that can make the load fail.
    QTest::newRow("held by another copy") << QByteArray("KNIHY") << true << openFailed;
}

void ApplicationTest::storeFailureEndsProgramBeforeWindowShows()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, locked);
    QFETCH(QString, text);

    CatalogueDirectory directory;
    directory.WriteBytes(file);
    // Declared outside the if so that the file stays open while the form tries to load it. In the
    // rows that are not locked it is never opened.
    catalogue::CatalogueFile otherCopy;
    if (locked)
        QCOMPARE(otherCopy.Open(directory.DataFile().toStdString()), catalogue::OpenStatus::Ok);

    const int boxes = MessageBox::Count();
    MessageBox::SetNextAnswer(QMessageBox::Ok);
    // The load, the box and the request to end all happen in this constructor, so the checks
    // follow directly.
    TMainForm form;

    QCOMPARE(MessageBox::Count(), boxes + 1);
    const auto shown = MessageBox::LastMessage();
    QVERIFY(shown.has_value());
    QCOMPARE(shown->kind, MessageBox::Kind::Error);
    QCOMPARE(shown->caption, QString("Chyba"));
    QCOMPARE(shown->text, text);

    // The rows fail for different reasons, so only the absence of Ok is common to them. The text
    // compared above tells them apart.
    QVERIFY(form.LoadStatus() != catalogue::OpenStatus::Ok);
    QCOMPARE(form.Books().Count(), 0);
    Application* application = Application::Instance();
    QVERIFY(application->Terminated());
    // The message loop is not entered and the window never shows.
    QCOMPARE(application->Run(form), 0);
    QVERIFY(!form.isVisible());
    // A file the program could not read is left as it was.
    QCOMPARE(directory.Bytes(), file);
}

KNIHY_UI_TEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
