// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

void CommandFigures::Time(const std::function<void()>& command)
{
    QElapsedTimer wall;
    const double cpu = CpuMs();
    wall.start();
    command();
    // Handles the events the command has queued, so that their work falls inside both
    // measurements.
    QCoreApplication::processEvents();
    wall_.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
    cpu_.push_back(CpuMs() - cpu);
}

double CommandFigures::MinWall() const
{
    return wall_.empty() ? 0.0 : *std::min_element(wall_.begin(), wall_.end());
}

void CommandFigures::Print(const char* what) const
{
    std::printf("%-34s median %7.1f ms (CPU %7.1f ms), min %7.1f ms, %zu runs\n", what,
                MedianWall(), MedianCpu(), MinWall(), Runs());
}

double CommandFigures::CpuMs()
{
    // Counts the processor time of the whole process, so work in other threads is included.
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double CommandFigures::Median(std::vector<double> values)
{
    // `values` is a copy, so the recorded runs keep their order.
    std::sort(values.begin(), values.end());
    // With an even count the upper of the two middle values is taken: 3 for 1, 2, 3, 4.
    return values.empty() ? 0.0 : values[values.size() / 2];
}
