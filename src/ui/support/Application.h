// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

class QWidget;

namespace knihy::ui {

// The application object: carries the program's title, runs the main window's
// message loop, and shows any exception that escapes an event handler in an
// error box captioned with the title, after which the program carries on.
class Application final : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The running application object, or null when it is not one of ours.
    static Application* Instance();

    // The font of every window: a sans-serif face of 11 pixels.
    static QFont FormFont();

    void SetTitle(const QString& title) { title_ = title; }
    const QString& Title() const noexcept { return title_; }

    // Asks the message loop to end; asked before Run, Run returns at once
    // without showing anything.
    void Terminate();
    bool Terminated() const noexcept { return terminated_; }

    // Shows `mainForm` and runs the message loop until the main form closes
    // or termination is asked. The program's exit code, always 0.
    int Run(QWidget& mainForm);

    // The standard error display: an error box with the application title as
    // its caption.
    void ShowException(const QString& message);
    static QString DescribeCurrentException();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void InstallQtTranslation();

    QString title_;
    bool terminated_ = false;
};

} // namespace knihy::ui
