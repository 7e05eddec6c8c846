// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTemporaryDir>

#include <string>

// What the window benchmarks share before their window opens: the command
// line (--catalogue FILE [--rounds N]) and a folder of the run's own, which
// holds a copy of the catalogue, is made the current one and takes the
// kept start-up order (the user's are never touched).
class WindowBench final
{
public:
    // False, with the usage printed, when the command line names no catalogue.
    bool Parse(int argc, char* argv[], const char* program, int rounds);
    // Call once the application exists. False when the copy cannot be made.
    bool Enter();

    int Rounds() const { return rounds_; }

private:
    std::string catalogue_;
    int rounds_ = 1;
    QTemporaryDir folder_;
};
