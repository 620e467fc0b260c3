#include "app/CDesktopUrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

bool CDesktopUrlOpener::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString CDesktopUrlOpener::FileOpener()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

void CDesktopUrlOpener::OpenOrTell(const QUrl& url, std::function<void()> whenRefused)
{
    const QString opener = url.isLocalFile() ? FileOpener() : QString();
    if (opener.isEmpty())
        return CUrlOpener::OpenOrTell(url, std::move(whenRefused));
    // The opener runs the file's program and may wait for it to end, so it
    // is not waited for here. A program that shows the file ends well; an
    // opener that finds none ends with a failure code at once. The file
    // goes as one argument, never through a shell.
    auto* pProcess = new QProcess(QCoreApplication::instance());
    pProcess->setProgram(opener);
    pProcess->setArguments({url.toLocalFile()});
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    pProcess->setStandardErrorFile(QProcess::nullDevice());
    auto told = std::make_shared<bool>(false);
    auto tell = [whenRefused = std::move(whenRefused), told] {
        if (!*told && whenRefused) {
            *told = true;
            whenRefused();
        }
    };
    QObject::connect(pProcess, &QProcess::finished, pProcess,
                     [pProcess, tell](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tell();
                         pProcess->deleteLater();
                     });
    QObject::connect(pProcess, &QProcess::errorOccurred, pProcess, [pProcess, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        tell();
        pProcess->deleteLater();
    });
    pProcess->start();
}
