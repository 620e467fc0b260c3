#pragma once

#include "core/CSettings.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;

// The program's one HTTP client for the web service. Each user makes its own
// client on the thread that uses it, sends one request (the start-up request
// sends two in turn) and lets it go; no client is shared between threads.
//
// A request blocks its thread until the answer is complete, the transfer
// time-out passes, the whole request has run its total limit or Abort is
// called (from any thread). The total limit ends a service that keeps a
// request alive by sending a byte now and then, which the transfer time-out
// alone never would. Windows therefore send their requests from workers. On the user-interface
// thread the wait keeps painting and timers going but takes no user input,
// so no second click or close lands in the middle of a request.
//
// Only https addresses and http addresses of this machine (loopback) are
// requested; any other address fails like an unreachable server. Redirects
// are not followed.
class CHttpClient
{
public:
    enum EVerb
    {
        VerbGet = 0,
        VerbPost = 1,
    };

    explicit CHttpClient(const QString& agent);
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // The proxy of the requests that follow; an empty server means a direct
    // connection. The credentials are given to a proxy that asks for them,
    // once per request; empty credentials are never sent.
    void SetProxy(const QString& server, int port, const QString& user, const QString& password);
    // The program's network settings: the proxy only when useProxy is on,
    // its credentials only when proxyUseAuthentication is on too.
    void ApplyProxySettings(const CProxySettings& settings);

    // The answer's body as text for status 200 (carriage returns and line
    // feeds dropped, bytes read as Latin-1), "Error: 404" for status 404,
    // empty text for anything else.
    QString Get(const QString& url, QString& error);
    QString Post(const QString& url, const QString& form, QString& error);

    // Sends the request and waits for the whole answer: the HTTP status, or
    // -1 when no answer came (error then says why). A POST carries the form
    // as "application/x-www-form-urlencoded" UTF-8 bytes. Every SendRequest
    // is followed by ReadResponse, ReadResponseBytes or DownloadToFile.
    int SendRequest(EVerb verb, const QString& url, const QString& form, QString& error);
    QString ReadResponse(int status);
    // A body as ReadResponse gives it: carriage returns and line feeds
    // dropped, each other byte one Latin-1 character.
    static QString BodyText(QByteArray body);
    // The raw body of a status 200 answer; empty for any other status.
    QByteArray ReadResponseBytes(int status);
    // Creates (or truncates) the file and writes the body into it for status
    // 200; any other status leaves it empty. False only when the file cannot
    // be created or written.
    bool DownloadToFile(int status, const QString& path);

    // Ends the request in progress (or the next one) as if no answer came.
    // Any thread; the client stays usable only for ReadResponse and its kin.
    void Abort();

    // A transfer that stalls this long ends as failed (milliseconds).
    void SetTransferTimeout(int milliseconds) { m_nTimeoutMs = milliseconds; }
    static constexpr int kDefaultTimeoutMs = 30000;
    // A request that has not ended this long after it was sent ends as
    // failed (milliseconds).
    void SetTotalLimit(int milliseconds) { m_nTotalLimitMs = milliseconds; }
    static constexpr int kDefaultTotalLimitMs = 30000;
    // A body larger than this ends the request as failed.
    void SetMaxBodySize(qint64 bytes) { m_nMaxBody = bytes; }
    static constexpr qint64 kDefaultMaxBody = qint64(64) << 20;

    // Splits a URL into the server (written back into url) and the object
    // path: a text holding "http://" anywhere loses its first 7 characters;
    // the server runs to the first "/", the object path is "/" and the rest
    // (query included), or "/" + the path passed in when there is no "/".
    static void SplitUrl(QString& url, QString& objectPath);
    // https with a host, or http to this machine (127.0.0.0/8, ::1,
    // "localhost").
    static bool IsAllowedUrl(const QUrl& url);
    static bool IsLoopbackHost(const QString& host);

    static constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

private:
    void Close();

    QString m_strAgent;
    QString m_strProxyServer;
    int m_nProxyPort = 0;
    QString m_strProxyUser;
    QString m_strProxyPassword;
    int m_nTimeoutMs = kDefaultTimeoutMs;
    int m_nTotalLimitMs = kDefaultTotalLimitMs;
    qint64 m_nMaxBody = kDefaultMaxBody;

    // The request in progress and its answer.
    std::unique_ptr<QNetworkAccessManager> m_pSession;
    QNetworkReply* m_pRequest = nullptr;
    QByteArray m_body;

    // Abort from another thread: the flag, and the wait to wake.
    std::atomic<bool> m_bAborted{false};
    std::mutex m_waitMutex;
    QEventLoop* m_pWait = nullptr;
};
