/*
 * Posts the running version to the service and, where the toolbox reports .NET 3.5 and the answer
 * names another version, downloads that archive, checks its signature and records its path. Run
 * does the work; Start puts it on a worker thread, and Stop ends it through m_bStop and an abort
 * of the client that SetCurrent registered. m_pThread has no lock of its own, so Start, Stop and
 * IsRunning belong on one thread.
 */
#include "online/CStartupRequest.h"

#include "core/CSignatureCheck.h"
#include "core/CUtilFuncs.h"
#include "online/CHttpClient.h"
#include "online/CWebService.h"
#include "platform/CRegistryStore.h"

#include <QDir>
#include <QFile>
#include <QThread>

CStartupRequest::CStartupRequest(CUtilFuncs& toolbox)
    : m_toolbox(toolbox), m_publicKey(CSignatureCheck::BuiltInKey())
{
}

CStartupRequest::~CStartupRequest()
{
    Stop();
}

void CStartupRequest::Start(const CInput& input)
{
    Stop();
    if (input.strBaseUrl.isEmpty())
        return;
    m_bStop.store(false);
    // The lambda holds its own copy of input, because the caller's object may be gone while the
    // worker still reads it.
    m_pThread.reset(QThread::create([this, input] { Run(input); }));
    m_pThread->start();
}

void CStartupRequest::Stop()
{
    if (!m_pThread)
        return;
    m_bStop.store(true);
    {
        // The lock keeps the worker from destroying the client during Abort. It is released before
        // the wait below, since the worker needs it to deregister and both threads would otherwise
        // block for good.
        std::lock_guard<std::mutex> lock(m_currentMutex);
        if (m_pCurrent)
            m_pCurrent->Abort();
    }
    m_pThread->wait();
    m_pThread.reset();
}

bool CStartupRequest::IsRunning() const
{
    return m_pThread && m_pThread->isRunning();
}

void CStartupRequest::SetCurrent(CHttpClient* pClient)
{
    std::lock_guard<std::mutex> lock(m_currentMutex);
    m_pCurrent = pClient;
    // Stop may have come before this client was registered and found nothing to abort; the flag,
    // set before Stop takes the lock, covers that case.
    if (pClient && m_bStop.load())
        pClient->Abort();
}

void CStartupRequest::Run(const CInput& input)
{
    if (input.strBaseUrl.isEmpty())
        return;
    CHttpClient client{QLatin1String(CWebService::kAgentPing)};
    client.ApplyProxySettings(input.proxy);
    SetCurrent(&client);
    // Declared after client and so destroyed before it: every return clears m_pCurrent while the
    // client still exists.
    struct CForget
    {
        CStartupRequest* pOwner;
        ~CForget() { pOwner->SetCurrent(nullptr); }
    } forget{this};

    QString error;
    const QString answer = client.Post(CWebService::ServiceUrl(input.strBaseUrl),
                                       CWebService::StartupForm(m_toolbox, input.strVersion), error);
    // Only an outside updater could install an archive.
    if (!m_toolbox.IsDotNet35Installed())
        return;
    const std::optional<QString> version = CWebService::StartupUpdateVersion(answer, input.strVersion);
    if (!version || m_bStop.load())
        return;
    const QString temp = m_toolbox.GetSpecialFolder(3);
    if (temp.isEmpty())
        return;
    const QDir folder(QDir(temp).filePath(QLatin1String(kFolderName)));
    if (!QDir().mkpath(folder.path()))
        return;
    const QString part = folder.filePath(QLatin1String(kPartName));
    const QString archive = folder.filePath(QLatin1String(kArchiveName));

    const QString url = CWebService::ArchiveUrl(input.strBaseUrl, *version);
    const int status = client.SendRequest(CHttpClient::VerbGet, url, QString(), error);
    QFile::remove(part);
    const bool bWritten = client.DownloadToFile(status, part);
    if (status != 200 || !bWritten) {
        QFile::remove(part);
        return;
    }
    const QByteArray signature = client.ReadResponseBytes(client.SendRequest(
        CHttpClient::VerbGet, url + QLatin1String(CSignatureCheck::kSignatureSuffix), QString(), error));
    // An archive that does not come from the maker is never kept.
    if (!CSignatureCheck::VerifyFile(part, signature, m_publicKey)) {
        QFile::remove(part);
        return;
    }
    // QFile::rename does not overwrite, so an older archive has to go first.
    QFile::remove(archive);
    if (!QFile::rename(part, archive)) {
        QFile::remove(part);
        return;
    }
    // Written last, so the value is set only after the archive is verified and has its final name.
    m_toolbox.RegWriteString(true, CRegistryStore::ProductKey(), QLatin1String(kUpdateValue), archive);
}
