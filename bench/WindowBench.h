// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "main/TMainForm.h"
#include "support/Application.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

// What the window benchmarks share: the command line (--catalogue FILE
// [--rounds N]), the application on Qt's offscreen platform, a folder of the
// run's own that holds a copy of the catalogue, is made the current one and
// takes the kept start-up order (the user's are never touched), and the main
// window opened there, shown, with its loans read.
class WindowBench final
{
public:
    // Returns the process's exit code when the run cannot start (the usage
    // printed for a command line that names no catalogue), 0 otherwise.
    int Start(int& argc, char* argv[], const char* program, int rounds);

    int Rounds() const { return rounds_; }
    knihy::ui::TMainForm& Form() { return *form_; }

private:
    std::string catalogue_;
    int rounds_ = 1;
    std::unique_ptr<knihy::ui::Application> application_;
    QTemporaryDir folder_;
    std::unique_ptr<knihy::ui::TMainForm> form_;
};
