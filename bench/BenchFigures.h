#pragma once

// The figures a benchmark prints beside Qt Test's own: the minimum and median
// of five runs, on the clock and in CPU time of the whole process (every
// thread), which varies far less on a busy machine.
#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace BenchFigures {

constexpr int kRuns = 5;

inline double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double ProcessCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the work kRuns times (prepare first each time, not timed), prints the
// figures under the name and size, and returns the minimum on the clock.
inline double Figures(const char* what, const QByteArray& size, const std::function<void()>& work,
                      const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        const double cpuStart = ProcessCpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(Milliseconds(timer));
        cpu.push_back(ProcessCpuMilliseconds() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    qInfo("%-28s %4s: min %9.2f ms, median %9.2f ms; cpu min %9.2f ms, median %9.2f ms", what, size.constData(),
          times.front(), times[kRuns / 2], cpu.front(), cpu[kRuns / 2]);
    return times.front();
}

} // namespace BenchFigures
