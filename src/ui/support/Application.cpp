// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Application.h"

#include "accessibility/EnabledStateAnnouncer.h"
#include "support/BookIcon.h"
#include "support/MessageBox.h"
#include "support/SlovakQtTexts.h"

#include <QWidget>

#include <exception>
#include <new>

namespace knihy::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setFont(FormFont());
    setWindowIcon(BookIcon::Create());
    // Ties the windows to the installed menu entry, for its icon and name in
    // task bars that go by the desktop file (Wayland's among them).
    setDesktopFileName(QStringLiteral("sk.databazaknih.Knihy"));
    installEventFilter(new EnabledStateAnnouncer(this));
    InstallQtTranslation();
}

void Application::InstallQtTranslation()
{
    // Without the translation Qt's texts stay in English and nothing else
    // changes.
    auto* texts = new SlovakQtTexts(this);
    if (texts->Load(applicationDirPath()))
        installTranslator(texts);
    else
        delete texts;
}

Application* Application::Instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

QFont Application::FormFont()
{
    QFont font;
    // Narrow faces first, so the Slovak captions fit beside their fields as
    // they were laid out; any sans-serif face does when none is installed.
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void Application::Terminate()
{
    terminated_ = true;
    quit();
}

int Application::Run(QWidget& mainForm)
{
    if (terminated_)
        return 0;
    mainForm.show();
    exec();
    return 0;
}

void Application::ShowException(const QString& message)
{
    MessageBox::Error(activeWindow(), title_, message);
}

QString Application::DescribeCurrentException()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Nedostatok pamäte.");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Neznáma chyba.");
    }
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(DescribeCurrentException());
        return false;
    }
}

} // namespace knihy::ui
