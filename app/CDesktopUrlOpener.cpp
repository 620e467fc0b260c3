#include "app/CDesktopUrlOpener.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

// What is on its way: each address once, however often it is asked for.
struct CDesktopUrlOpener::CPending
{
    QList<QUrl> urls;
};

CDesktopUrlOpener::CDesktopUrlOpener() : m_pPending(std::make_shared<CPending>()) {}

CDesktopUrlOpener::~CDesktopUrlOpener() = default;

bool CDesktopUrlOpener::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString CDesktopUrlOpener::FileOpener()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

bool CDesktopUrlOpener::IsPending(const QUrl& url) const
{
    return m_pPending->urls.contains(url);
}

void CDesktopUrlOpener::OpenOrTell(const QUrl& url, std::function<void()> whenRefused)
{
    const QString opener = FileOpener();
    if (opener.isEmpty())
        return CUrlOpener::OpenOrTell(url, std::move(whenRefused));
    // A second press while the first is on its way adds nothing: one
    // refusal gives one message.
    if (IsPending(url))
        return;
    m_pPending->urls << url;
    // The opener may take seconds to find that nothing shows the address;
    // meanwhile the pointer says that the program is at work. It says so
    // until the opener ends, until another program takes the screen (the
    // one showing the address, while the opener waits for it), or until
    // the opener has run a few seconds: an opener that is the browser
    // itself ends only when the browser does, and the address must not
    // stay on its way so long that a later choice does nothing.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    auto busy = std::make_shared<bool>(true);
    const auto idle = [busy] {
        if (!*busy)
            return;
        *busy = false;
        QGuiApplication::restoreOverrideCursor();
    };
    // Once for this request, whichever comes first: its end or the hand-over.
    auto finished = std::make_shared<bool>(false);
    const auto finish = [pending = m_pPending, url, idle, finished] {
        if (*finished)
            return;
        *finished = true;
        pending->urls.removeOne(url);
        idle();
    };

    // The opener runs the address's program and may wait for it to end, so
    // it is not waited for here. A program that shows the address ends
    // well; an opener that finds none ends with a failure code. The address
    // goes as one argument, never through a shell.
    auto* pProcess = new QProcess(QCoreApplication::instance());
    pProcess->setProgram(opener);
    pProcess->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    pProcess->setStandardErrorFile(QProcess::nullDevice());
    if (auto* pGui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(pGui, &QGuiApplication::applicationStateChanged, pProcess, [idle](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                idle();
        });
    auto told = std::make_shared<bool>(false);
    auto tell = [whenRefused = std::move(whenRefused), told] {
        if (!*told && whenRefused) {
            *told = true;
            whenRefused();
        }
    };
    QObject::connect(pProcess, &QProcess::finished, pProcess,
                     [pProcess, tell, finish](int exitCode, QProcess::ExitStatus status) {
                         finish();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tell();
                         pProcess->deleteLater();
                     });
    QObject::connect(pProcess, &QProcess::errorOccurred, pProcess,
                     [pProcess, tell, finish](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         finish();
                         tell();
                         pProcess->deleteLater();
                     });
    QTimer::singleShot(m_nHandOverMs, pProcess, finish);
    pProcess->start();
}
