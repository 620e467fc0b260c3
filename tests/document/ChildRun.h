#pragma once

// Runs this test program again as a child process in a mode of its own (the
// environment variable names the mode), for what a test must not risk in its
// own process: a run that is killed, or one that may ask for more memory
// than the machine has.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace ChildRun {

// Starts the child with the mode variable set to the value; further
// variables are given as "NAME=value". An AddressSanitizer build kills a
// child whose memory grows past the limit instead of letting it take the
// machine's.
inline void Start(QProcess& process, const char* mode, const QString& value, const QStringList& more = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(mode), value);
    for (const QString& pair : more)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("hard_rss_limit_mb=2000"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationFilePath(), {});
}

// The child's next line of output, without its line end; empty when the
// child ended or said nothing within the time.
inline QString ReadLine(QProcess& process, int timeoutMs)
{
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(timeoutMs))
            return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace ChildRun
