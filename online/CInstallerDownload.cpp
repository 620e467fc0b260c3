/*
 * Downloads an installer on a worker thread and keeps it only when the authenticity test accepts
 * it. Start launches Run, which forms the file path, lets Download stream the body to disk and
 * fetch the signature beside it, and ends with one Finished signal carrying the result. Any result
 * but Complete removes both files. Cancel can be called from another thread: it sets a flag that
 * is tested between the steps and aborts the reply in progress, while m_mutex guards the reply
 * pointer and the finished path.
 */
#include "online/CInstallerDownload.h"

#include "document/CUpdateAuthenticity.h"
#include "online/CHttpClient.h"
#include "online/CWebService.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <cmath>

namespace {

// The system's own proxy configuration, for this download only: the
// program's proxy settings are for the web service.
class CSystemProxyFactory : public QNetworkProxyFactory
{
public:
    // Asked for each request, so the installer and its signature each get the proxy the system
    // names for their address.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

constexpr int kTransferTimeoutMs = CHttpClient::kDefaultTimeoutMs;
constexpr const char* kSignatureSuffix = ".sig";

QNetworkRequest MakeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QLatin1String(CWebService::kAgentInstaller));
    // Always from the server, and nothing kept in a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Limits a stall, not the whole transfer: a slow download that keeps moving may run for as
    // long as it needs.
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

int StatusOf(const QNetworkReply* pReply)
{
    const QVariant code = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Gives -1 while no status line has arrived, for instance after a failed connection.
    return code.isValid() ? code.toInt() : -1;
}

} // namespace

CInstallerDownload::CInstallerDownload(CInput input) : m_input(std::move(input)) {}

CInstallerDownload::~CInstallerDownload()
{
    // The worker uses this object's members, so it is told to stop and then waited for before they
    // go.
    Cancel();
    Wait();
}

void CInstallerDownload::Start()
{
    // The thread object stays set after the run, so one object serves one download and a second
    // Start does nothing.
    if (m_pThread)
        return;
    m_pThread.reset(QThread::create([this] { Run(); }));
    m_pThread->start();
}

void CInstallerDownload::Cancel()
{
    // The flag is set before the reply is looked up, while WaitFor publishes the reply before it
    // reads the flag, so a Cancel at that moment is noticed by one side or the other.
    m_bCancel.store(true);
    std::lock_guard<std::mutex> lock(m_mutex);
    // On the worker's thread, where the reply lives; dropped unseen when
    // the reply is gone by then.
    if (QNetworkReply* pReply = m_pReply)
        QMetaObject::invokeMethod(
            pReply, [pReply] { pReply->abort(); }, Qt::QueuedConnection);
}

void CInstallerDownload::Wait()
{
    if (m_pThread)
        m_pThread->wait();
}

QString CInstallerDownload::InstallerPath() const
{
    // Empty until a download has ended as Complete; Run stores the path before it emits Finished,
    // so a receiver of that signal can already read it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strPath;
}

QString CInstallerDownload::MakeInstallerPath(const QString& folder, const QString& version)
{
    // The version comes from the service and becomes part of a file name.
    if (folder.isEmpty() || !CWebService::IsVersionText(version))
        return QString();
    return QDir(folder).filePath(QStringLiteral("Corvane Tovrin-") + version + QStringLiteral(".exe"));
}

qint64 CInstallerDownload::ExpectedBytes(const QString& sizeText)
{
    bool ok = false;
    const double megabytes = sizeText.trimmed().toDouble(&ok);
    // Zero means the size is unknown. "1.5" gives 1572864 bytes; "1,5", negative numbers and
    // infinities give 0. The upper bound of a million megabytes keeps the product far inside
    // qint64.
    if (!ok || !std::isfinite(megabytes) || megabytes <= 0.0 || megabytes > 1e6)
        return 0;
    return qint64(megabytes * 1024.0 * 1024.0);
}

int CInstallerDownload::ProgressPercent(qint64 received, qint64 expected)
{
    if (expected <= 0)
        return -1;
    // With 1572864 bytes expected, 786432 received gives 50. The cap at 100 covers a body larger
    // than the announced size, and -1 above stands for an unknown end.
    return int(qMin<qint64>(100, received * 100 / expected));
}

void CInstallerDownload::WaitFor(QNetworkReply* pReply)
{
    // A finished reply does not emit finished again, so waiting for it would never return.
    if (pReply->isFinished())
        return;
    QEventLoop wait;
    QObject::connect(pReply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pReply = pReply;
    }
    // A Cancel from now on aborts the reply through the loop; one before
    // is seen here.
    if (m_bCancel.load())
        pReply->abort();
    // Tested again because abort can finish the reply at once, and a quit sent before exec has no
    // effect on the loop.
    if (!pReply->isFinished())
        wait.exec();
    // Cleared under the lock before the caller destroys the reply, so Cancel never posts to a
    // deleted object.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pReply = nullptr;
}

bool CInstallerDownload::FetchSmall(QNetworkAccessManager& manager, const QString& url, QByteArray& body)
{
    const QUrl target(url, QUrl::StrictMode);
    if (!CHttpClient::IsAllowedUrl(target))
        return false;
    std::unique_ptr<QNetworkReply> pReply(manager.get(MakeRequest(target)));
    bool bTooLong = false;
    QObject::connect(pReply.get(), &QNetworkReply::downloadProgress, pReply.get(), [&](qint64 received, qint64) {
        // Stops an oversized answer while it is still arriving; the flag is set first so that
        // signals raised by abort do not enter here again.
        if (received > kMaxSignatureSize && !bTooLong) {
            bTooLong = true;
            pReply->abort();
        }
    });
    WaitFor(pReply.get());
    // body is written only on full success, so the caller's array stays untouched after a false.
    if (bTooLong || pReply->error() != QNetworkReply::NoError || StatusOf(pReply.get()) != 200)
        return false;
    body = pReply->readAll();
    return true;
}

int CInstallerDownload::Download(const QString& path, QString& message)
{
    const QUrl url(m_input.strLink, QUrl::StrictMode);
    if (!CHttpClient::IsAllowedUrl(url)) {
        message = QStringLiteral("The address is not allowed: only https, or http on this machine.");
        return Failed;
    }
    QNetworkAccessManager manager;
    // The manager takes ownership of the factory.
    manager.setProxyFactory(new CSystemProxyFactory);
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QFile file(path);
    bool bOpened = false;
    bool bCannotWrite = false;
    qint64 total = 0;
    qint64 expected = ExpectedBytes(m_input.strSize);
    // Declared after the manager, the file and the counters, so it is destroyed before them; the
    // handlers below hold references to those locals.
    std::unique_ptr<QNetworkReply> pReply(manager.get(MakeRequest(url)));
    QNetworkReply* const reply = pReply.get();

    // The file is made once the service has answered with the installer.
    const auto open = [&]() -> bool {
        // Called from both handlers and once more after the wait; the flag makes sure the file is
        // truncated, and Connected emitted, only once.
        if (bOpened)
            return true;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            bCannotWrite = true;
            return false;
        }
        bOpened = true;
        // A size the check did not give is taken from the answer; without
        // either the progress has no known end.
        if (expected <= 0)
            expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        emit Connected();
        emit Received(0, ProgressPercent(0, expected));
        return true;
    };
    // Creates the file as soon as the headers report 200, even before body data. readyRead calls
    // open as well, so it does not depend on this handler having run.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (StatusOf(reply) == 200 && !m_bCancel.load() && !open())
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (m_bCancel.load() || bCannotWrite) {
            reply->abort();
            return;
        }
        if (StatusOf(reply) != 200) {
            // The body of an error answer is read and dropped, so it neither reaches the installer
            // file nor piles up in the reply.
            reply->readAll();
            return;
        }
        if (!open()) {
            reply->abort();
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(kBlockSize);
            if (file.write(block) != block.size()) {
                bCannotWrite = true;
                reply->abort();
                return;
            }
            total += block.size();
        }
        // Sent once for each batch of arrived data, not for each block written.
        emit Received(total, ProgressPercent(total, expected));
    });
    WaitFor(reply);
    const bool bFlushed = !bOpened || file.flush();
    file.close();

    // Cancelling and failed writes both abort the reply and so leave a network error behind. They
    // are tested before that error, or they would be reported as Failed.
    if (m_bCancel.load())
        return Aborted;
    if (bCannotWrite || !bFlushed)
        return CannotCreate;
    const int status = StatusOf(reply);
    // A redirect is not followed and may carry no network error, so the status is tested too and a
    // 302 ends with the status message.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        message = reply->error() != QNetworkReply::NoError
                      ? reply->errorString()
                      : QStringLiteral("The server answered with status %1.").arg(status);
        return Failed;
    }
    // An answer without a body still leaves its (empty) file.
    if (!open())
        return CannotCreate;
    // For an ordinary download bOpened is still true from before, so the call above did not
    // truncate the finished file. Closed here so that the test below reads what is on disk.
    file.close();

    QByteArray signature;
    const bool bSigned = FetchSmall(manager, m_input.strLink + QLatin1String(kSignatureSuffix), signature);
    if (m_bCancel.load())
        return Aborted;
    // A signature that could not be fetched is not a failure at this point; the authenticity test
    // still runs and decides.
    if (bSigned) {
        QFile signatureFile(path + QLatin1String(kSignatureSuffix));
        if (!signatureFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            signatureFile.write(signature) != signature.size() || !signatureFile.flush())
            return CannotCreate;
    }
    CUpdateAuthenticity fallback;
    // A caller that supplies no test gets the default one, so the step is not skipped.
    CUpdateAuthenticity& test = m_input.pAuthenticity ? *m_input.pAuthenticity : fallback;
    if (!test.IsAuthentic(path))
        return Refused;
    return Complete;
}

void CInstallerDownload::Run()
{
    const QString path = MakeInstallerPath(m_input.strFolder, m_input.strVersion);
    if (path.isEmpty()) {
        emit Finished(CannotCreate, QString());
        return;
    }
    // A signature left by an earlier download never vouches for this file.
    QFile::remove(path + QLatin1String(kSignatureSuffix));
    QString message;
    // A Cancel that came before the worker got here ends the run without a request.
    const int result = m_bCancel.load() ? int(Aborted) : Download(path, message);
    if (result == Complete) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strPath = path;
    } else {
        // Nothing partial, cancelled or refused is left behind.
        QFile::remove(path);
        QFile::remove(path + QLatin1String(kSignatureSuffix));
    }
    emit Finished(result, message);
}
