#pragma once

// The figures a benchmark prints beside Qt Test's own: the minimum and median
// of five runs, on the clock and in CPU time of the whole process (every
// thread), which varies far less on a busy machine.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace BenchFigures {

constexpr int kRuns = 5;

// The machine's load average as the system tells it, for the figures' heading.
inline QByteArray LoadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
}

// The time zone the figures were taken in: with TZ unset, as on a desktop,
// the C library reads the zone from /etc/localtime.
inline QByteArray TimeZone()
{
    return qEnvironmentVariableIsSet("TZ") ? "TZ=" + qgetenv("TZ") : QByteArray("TZ unset");
}

// The memory a process holds now (its resident set) in MiB: this process's
// unless another's id is given.
inline double ResidentMegabytes(qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The processor time of the calling thread (the window's, for the
// figures of what it does itself) in ms.
inline double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double ProcessCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The runs of one piece of work: each timed on the clock and in CPU time.
class CSamples
{
public:
    void Run(const std::function<void()>& work)
    {
        const double cpuStart = ProcessCpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        work();
        m_times.push_back(Milliseconds(timer));
        m_cpu.push_back(ProcessCpuMilliseconds() - cpuStart);
    }
    double Last() const { return m_times.empty() ? 0.0 : m_times.back(); }
    double LastCpu() const { return m_cpu.empty() ? 0.0 : m_cpu.back(); }
    // The minimum and median on the clock (0 before any run).
    double Min() const { return m_times.empty() ? 0.0 : *std::min_element(m_times.begin(), m_times.end()); }
    double Median() const
    {
        if (m_times.empty())
            return 0.0;
        std::vector<double> sorted = m_times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    // Prints the minimum and median under the name and size and returns the
    // minimum on the clock.
    double Print(const char* what, const QByteArray& size)
    {
        std::sort(m_times.begin(), m_times.end());
        std::sort(m_cpu.begin(), m_cpu.end());
        const size_t middle = m_times.size() / 2;
        qInfo("%-28s %4s: min %9.2f ms, median %9.2f ms; cpu min %9.2f ms, median %9.2f ms", what, size.constData(),
              m_times.front(), m_times[middle], m_cpu.front(), m_cpu[middle]);
        return m_times.front();
    }

private:
    std::vector<double> m_times;
    std::vector<double> m_cpu;
};

// Runs the work kRuns times (prepare first each time, not timed), prints the
// figures under the name and size, and returns the minimum on the clock.
inline double Figures(const char* what, const QByteArray& size, const std::function<void()>& work,
                      const std::function<void()>& prepare = {})
{
    CSamples samples;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        samples.Run(work);
    }
    return samples.Print(what, size);
}

} // namespace BenchFigures
