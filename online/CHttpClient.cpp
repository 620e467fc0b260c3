/*
 * Sends one HTTP request at a time and blocks the calling thread until it has ended. Get and Post
 * pass the status from SendRequest straight to ReadResponse, which turns it and the body kept in
 * m_body into text and then closes the session. SendRequest waits in a local event loop that the
 * reply's end, the total limit or Abort can leave. Abort may come from another thread, so it
 * touches just the atomic flag and the loop pointer guarded by m_waitMutex.
 */
#include "online/CHttpClient.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QAuthenticator>
#include <QTimer>

CHttpClient::CHttpClient(const QString& agent) : m_strAgent(agent) {}

CHttpClient::~CHttpClient()
{
    Close();
}

void CHttpClient::SetProxy(const QString& server, int port, const QString& user, const QString& password)
{
    // Only stored here; each SendRequest builds a new session and applies the values then.
    m_strProxyServer = server;
    m_nProxyPort = port;
    m_strProxyUser = user;
    m_strProxyPassword = password;
}

void CHttpClient::ApplyProxySettings(const CProxySettings& settings)
{
    // Leaves the current proxy values alone, so a fresh client stays on a direct connection.
    if (!settings.useProxy)
        return;
    // Credentials go only to a proxy the user said needs them.
    if (settings.proxyUseAuthentication)
        SetProxy(settings.proxyAddr, settings.proxyPort, settings.proxyUserName, settings.proxyPassword);
    else
        SetProxy(settings.proxyAddr, settings.proxyPort, QString(), QString());
}

QString CHttpClient::Get(const QString& url, QString& error)
{
    return ReadResponse(SendRequest(VerbGet, url, QString(), error));
}

QString CHttpClient::Post(const QString& url, const QString& form, QString& error)
{
    return ReadResponse(SendRequest(VerbPost, url, form, error));
}

bool CHttpClient::IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool CHttpClient::IsAllowedUrl(const QUrl& url)
{
    // User information is refused because text before an "@" can look like the host while the
    // request goes to what follows it.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    // QUrl stores the scheme in lower case, so "HTTPS" matches as well.
    if (url.scheme() == u"https")
        return true;
    return url.scheme() == u"http" && IsLoopbackHost(url.host());
}

int CHttpClient::SendRequest(EVerb verb, const QString& url, const QString& form, QString& error)
{
    // Drops the reply and body of an earlier request, so a refusal below leaves no old answer for
    // ReadResponse to find.
    Close();
    const QUrl target(url, QUrl::TolerantMode);
    if (!IsAllowedUrl(target)) {
        error = QStringLiteral("The address is not allowed: only https, or http on this machine.");
        return -1;
    }
    // The flag is not cleared in this class's code, so an aborted client refuses later requests
    // too.
    if (m_bAborted.load()) {
        error = QStringLiteral("Operation canceled");
        return -1;
    }

    m_pSession = std::make_unique<QNetworkAccessManager>();
    // A redirect comes back as its own status, such as 302, for which ReadResponse gives empty
    // text.
    m_pSession->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // NoProxy is set explicitly because a session without a proxy of its own would use the
    // application-wide one.
    if (m_strProxyServer.isEmpty())
        m_pSession->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_pSession->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_strProxyServer, quint16(m_nProxyPort)));
    // The credentials are offered once; a proxy that asks again gets none
    // and the request ends with its 407.
    int nProxyAsked = 0;
    const QMetaObject::Connection askConnection = QObject::connect(
        m_pSession.get(), &QNetworkAccessManager::proxyAuthenticationRequired,
                     [this, &nProxyAsked](const QNetworkProxy&, QAuthenticator* pAuthenticator) {
                         if (nProxyAsked++ == 0 && !m_strProxyUser.isEmpty()) {
                             pAuthenticator->setUser(m_strProxyUser);
                             pAuthenticator->setPassword(m_strProxyPassword);
                         }
                     });

    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_strAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_nTimeoutMs);
    if (verb == VerbPost) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
        m_pRequest = m_pSession->post(request, form.toUtf8());
    } else {
        m_pRequest = m_pSession->get(request);
    }

    bool bTooLarge = false;
    const QMetaObject::Connection sizeConnection = QObject::connect(
        m_pRequest, &QNetworkReply::downloadProgress, [this, &bTooLarge](qint64 received, qint64) {
        if (received > m_nMaxBody && !bTooLarge) {
            // Set before abort, which can emit further signals at once; the flag keeps a nested
            // call from aborting again and later selects the error text.
            bTooLarge = true;
            m_pRequest->abort();
        }
    });
    bool bTooLong = false;
    // A reply that has already finished will not emit finished again, and the loop would then run
    // until the limit.
    if (!m_pRequest->isFinished()) {
        QEventLoop wait;
        QObject::connect(m_pRequest, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &wait, [this, &bTooLong] {
            bTooLong = true;
            m_pRequest->abort();
        });
        limit.start(m_nTotalLimitMs);
        {
            // The pointer is set and cleared under the mutex, and cleared before the loop leaves
            // its scope, so Abort cannot post to a destroyed loop.
            std::lock_guard<std::mutex> lock(m_waitMutex);
            m_pWait = &wait;
        }
        // An Abort between the flag's check and here has posted its quit
        // already; one before the check is seen now.
        if (!m_bAborted.load())
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            m_pWait = nullptr;
        }
        // Abort only ends the loop, so the reply may still be running here and has to be stopped
        // before its result is read.
        if (!m_pRequest->isFinished())
            m_pRequest->abort();
    }

    // The handlers hold this frame's counters.
    QObject::disconnect(askConnection);
    QObject::disconnect(sizeConnection);

    const QNetworkReply::NetworkError failure = m_pRequest->error();
    const QVariant code = m_pRequest->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    int status = -1;
    // A status is returned only for a complete exchange. A 404 arrives as a content error, at or
    // above ContentAccessDenied, and keeps its code. A connection lost in the middle of a 200 is a
    // lower network error and stays -1, so half a body is not taken for the whole. The proxy's 407
    // also lies below that bound and needs its own branch. A transfer time-out reports
    // OperationCanceledError.
    if (bTooLarge || bTooLong || m_bAborted.load() || failure == QNetworkReply::OperationCanceledError)
        status = -1;
    else if (failure == QNetworkReply::ProxyAuthenticationRequiredError)
        status = 407;
    else if (code.isValid() && (failure == QNetworkReply::NoError || failure >= QNetworkReply::ContentAccessDenied))
        status = code.toInt();
    // The size and time causes come first, because both end in abort and errorString would only
    // speak of a cancelled operation.
    if (status == -1 && bTooLarge)
        error = QStringLiteral("The answer is too large.");
    else if (status == -1 && bTooLong)
        error = QStringLiteral("The service took too long to answer.");
    else if (status == -1)
        error = m_pRequest->errorString();
    if (status == 200)
        m_body = m_pRequest->readAll();
    return status;
}

QString CHttpClient::ReadResponse(int status)
{
    QString text;
    // status has to be the value SendRequest has just returned. Close then drops the request, so a
    // second call for the same 200 answer gives empty text.
    if (m_pRequest && status == 200)
        text = BodyText(m_body);
    else if (status == 404)
        text = QStringLiteral("Error: 404");
    Close();
    return text;
}

QString CHttpClient::BodyText(QByteArray body)
{
    body.replace('\r', QByteArray()).replace('\n', QByteArray());
    return QString::fromLatin1(body);
}

QByteArray CHttpClient::ReadResponseBytes(int status)
{
    QByteArray body;
    if (m_pRequest && status == 200)
        body = m_body;
    Close();
    return body;
}

bool CHttpClient::DownloadToFile(int status, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Close();
        return false;
    }
    bool bWritten = true;
    if (m_pRequest && status == 200)
        bWritten = file.write(m_body) == m_body.size();
    // Runs before the result is known, which is fine for m_body because its bytes have already
    // gone to the file object; flush then brings out write errors that buffering had hidden.
    Close();
    return file.flush() && bWritten;
}

void CHttpClient::Abort()
{
    // The flag is stored before the pointer is read, while SendRequest sets the pointer before it
    // reads the flag, so at least one side notices the other. The quit is queued because the loop
    // belongs to the requesting thread, and the held mutex keeps the loop alive during the post.
    m_bAborted.store(true);
    std::lock_guard<std::mutex> lock(m_waitMutex);
    if (m_pWait)
        QMetaObject::invokeMethod(m_pWait, &QEventLoop::quit, Qt::QueuedConnection);
}

void CHttpClient::Close()
{
    if (m_pRequest) {
        m_pRequest->abort();
        // The reply is a child of the session, so it has to go first; resetting the session before
        // it would delete it and leave m_pRequest dangling.
        delete m_pRequest;
        m_pRequest = nullptr;
    }
    m_pSession.reset();
    m_body.clear();
}

void CHttpClient::SplitUrl(QString& url, QString& objectPath)
{
    QString copy = url;
    if (copy.contains(QLatin1String("http://")))
        copy.remove(0, 7);
    const qsizetype slash = copy.indexOf(u'/');
    url = slash < 0 ? copy : copy.left(slash);
    if (slash >= 0)
        objectPath = copy.mid(slash + 1);
    objectPath.prepend(u'/');
}
