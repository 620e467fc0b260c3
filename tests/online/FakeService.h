#pragma once

// A web service of the tests' own on this machine: a TCP server on a thread
// of its own that records every request (request line, headers, body) and
// answers through a handler that the test sets. It also plays a proxy: a
// request for "http://host/path" arrives with the absolute address in its
// request line.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

struct CCapturedRequest
{
    QByteArray requestLine;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray Header(const char* name) const { return headers.value(QByteArray(name).toLower()); }
    QByteArray Target() const { return requestLine.split(' ').value(1); }
};

struct CFakeAnswer
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    // Above 0: the body goes out in pieces of this size, one every
    // chunkDelayMs, after the headers.
    qsizetype chunkSize = 0;
    int chunkDelayMs = 0;
    // No Content-Length: the end of the connection ends the body.
    bool bNoLength = false;
};

class CFakeService : public QThread
{
public:
    using Handler = std::function<CFakeAnswer(const CCapturedRequest&)>;

    CFakeService()
    {
        start();
        m_ready.acquire();
    }
    ~CFakeService() override
    {
        quit();
        wait();
    }

    quint16 Port() const { return m_nPort; }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_nPort); }
    // Runs on the service's thread; the default answers 200 "Ok".
    void SetHandler(Handler handler)
    {
        QMutexLocker lock(&m_mutex);
        m_handler = std::move(handler);
    }
    QList<CCapturedRequest> Requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    int RequestCount() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_requests.size());
    }
    int ConnectionCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_nConnections;
    }
    // Answers sent in pieces whose client went away before the last piece.
    int CutShortCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_nCutShort;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_nPort = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket* pSocket = server.nextPendingConnection()) {
                {
                    QMutexLocker lock(&m_mutex);
                    ++m_nConnections;
                }
                auto pBuffer = std::make_shared<QByteArray>();
                QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
                QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket, pBuffer] {
                    pBuffer->append(pSocket->readAll());
                    TryAnswer(pSocket, *pBuffer);
                });
            }
        });
        m_ready.release();
        exec();
    }

private:
    void TryAnswer(QTcpSocket* pSocket, QByteArray& buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        CCapturedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        request.requestLine = lines.value(0).trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.Header("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        Handler handler;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
            handler = m_handler;
        }
        CFakeAnswer answer = handler ? handler(request) : CFakeAnswer{200, "Ok", {}, 0};
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
        for (const auto& header : answer.headers)
            reply += header.first + ": " + header.second + "\r\n";
        if (!answer.bNoLength)
            reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        if (answer.chunkSize > 0) {
            SendInPieces(pSocket, reply, answer);
            return;
        }
        reply += answer.body;
        const auto send = [pSocket, reply] {
            pSocket->write(reply);
            pSocket->disconnectFromHost();
        };
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, pSocket, send);
        else
            send();
    }

    // The headers now, then the body piece by piece; a client that goes
    // away ends the sending.
    void SendInPieces(QTcpSocket* pSocket, const QByteArray& head, const CFakeAnswer& answer)
    {
        pSocket->write(head);
        auto pTimer = new QTimer(pSocket);
        auto pOffset = std::make_shared<qsizetype>(0);
        const QByteArray body = answer.body;
        const qsizetype size = answer.chunkSize;
        QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, [this, pOffset, body] {
            if (*pOffset >= body.size())
                return;
            QMutexLocker lock(&m_mutex);
            ++m_nCutShort;
        });
        QObject::connect(pTimer, &QTimer::timeout, pSocket, [pSocket, pTimer, pOffset, body, size] {
            if (pSocket->state() != QAbstractSocket::ConnectedState) {
                pTimer->stop();
                return;
            }
            pSocket->write(body.mid(*pOffset, size));
            *pOffset += size;
            if (*pOffset >= body.size()) {
                pTimer->stop();
                pSocket->disconnectFromHost();
            }
        });
        pTimer->start(answer.chunkDelayMs);
    }

    QSemaphore m_ready;
    quint16 m_nPort = 0;
    mutable QMutex m_mutex;
    Handler m_handler;
    QList<CCapturedRequest> m_requests;
    int m_nConnections = 0;
    int m_nCutShort = 0;
};
