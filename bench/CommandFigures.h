// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The wall and CPU times of the runs of one command of a window benchmark,
// in milliseconds.
class CommandFigures final
{
public:
    // Runs `command` and adds its times, up to the last event it caused
    // (the rows and details it changed are painted before the clock stops).
    void Time(const std::function<void()>& command);

    double MedianWall() const { return Median(wall_); }
    double MedianCpu() const { return Median(cpu_); }
    double MinWall() const;
    std::size_t Runs() const { return wall_.size(); }

    // One line: `what`, the medians, the fastest run and the number of runs.
    void Print(const char* what) const;

private:
    // The CPU time the process has taken so far.
    static double CpuMs();
    static double Median(std::vector<double> values);

    std::vector<double> wall_;
    std::vector<double> cpu_;
};
