// SPDX-License-Identifier: GPL-3.0-or-later
// The mechanics the crash tests share: a child process that works on the
// files and reports what it did through a pipe is forked, left to run a
// random moment after its first report, killed with SIGKILL and reaped; then
// its reports are read. POSIX only (fork, kill), so only the Linux crash tests
// include it; it needs nothing linked.
#pragma once

#include <cerrno>
#include <csignal>
#include <random>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace knihy::test {

// The child's side of the pipe: one report, written whole, or the child ends
// with status 3.
template <typename Report>
void SendReport(int pipe, const Report& report)
{
    if (::write(pipe, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
        ::_exit(3);
}

// How a child killed at a random moment went. Every step is there for the
// test to check; a step that failed leaves the ones after it undone.
template <typename Report>
struct KilledChild
{
    bool forked = false;         // the pipe was made and the child forked
    bool started = false;        // its first report came whole
    Report first{};              // that report, sent once the child is ready
    bool reaped = false;         // waitpid returned the child
    int status = 0;              // as waitpid gave it
    std::vector<Report> reports; // every whole report after the first

    bool Killed() const { return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
};

// Forks a child that runs `work` with the pipe's writing end (`work` never
// returns: it is killed, or ends with _exit). Once the child's first report
// came, waits a moment drawn from 0 to `maxMicroseconds` by `random`, so the
// kill falls anywhere in the work however long its start took, then kills the
// child and reaps it, and reads the reports it left in the pipe.
template <typename Report, typename Work>
KilledChild<Report> KillAtRandomMoment(Work work, unsigned maxMicroseconds, std::mt19937& random)
{
    KilledChild<Report> run;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return run;
    }
    if (child == 0) {
        ::close(pipe[0]);
        work(pipe[1]);
        ::_exit(2);
    }
    run.forked = true;
    ::close(pipe[1]);
    run.started =
        ::read(pipe[0], &run.first, sizeof run.first) == static_cast<ssize_t>(sizeof run.first);
    if (run.started)
        ::usleep(std::uniform_int_distribution<unsigned>(0, maxMicroseconds)(random));
    ::kill(child, SIGKILL);
    run.reaped = ::waitpid(child, &run.status, 0) == child;
    if (run.started) {
        Report report;
        for (;;) {
            const ssize_t n = ::read(pipe[0], &report, sizeof report);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != static_cast<ssize_t>(sizeof report))
                break;
            run.reports.push_back(report);
        }
    }
    ::close(pipe[0]);
    return run;
}

} // namespace knihy::test
