/*
 * Runs the HTTP client and the request builders of the web service against a fake server on the
 * loopback interface, then compares what arrived there and what came back. Most tests are driven
 * by a table: a function ending in _data fills the rows, and the test of the same name runs once
 * per row. A typical test starts the service, gives it a handler that makes the answer, sends a
 * request and looks at the requests the service recorded. The status links sending and reading:
 * SendRequest returns it, with -1 for a failed request, and ReadResponse or DownloadToFile takes
 * it back. Services and clients are local to a test function, so rows share neither.
 */
#include "FakeService.h"
#include "OnlineTestTools.h"

#include "online/CHttpClient.h"
#include "online/CWebService.h"
#include "platform/CTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

// The transport and every request to the web service, against a service of
// the test's own on 127.0.0.1.
class tst_HttpClient : public QObject
{
    Q_OBJECT

private slots:
    void splitUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::newRow("with scheme") << "http://host.example/service.php?q=0" << "host.example" << "/service.php?q=0";
        QTest::newRow("without scheme") << "host.example/service.php?q=0" << "host.example" << "/service.php?q=0";
        // An address without a path still yields "/", so a request line built from it has a
        // target.
        QTest::newRow("host only") << "host.example" << "host.example" << "/";
        QTest::newRow("scheme later in the text") << "abcdefgX/y?u=http://z" << "X" << "/y?u=http://z";
    }
    void splitUrl()
    {
        QFETCH(QString, url);
        QString path;
        // SplitUrl works in place: url goes in as the whole address and comes out as the server
        // alone, while path receives the rest. That is why url is compared with the "server"
        // column below.
        CHttpClient::SplitUrl(url, path);
        QTEST(url, "server");
        QTEST(path, "path");
    }

    // Only https, or http to this machine, is ever requested.
    void allowedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("base");
        // The base loses its trailing slash, so a path that begins with a slash can be appended
        // without doubling it.
        QTest::newRow("https") << "https://service.example.com/" << true << "https://service.example.com";
        QTest::newRow("https with path") << "https://h.example/api" << true << "https://h.example/api";
        QTest::newRow("http loopback") << "http://127.0.0.1:8080" << true << "http://127.0.0.1:8080";
        QTest::newRow("http localhost") << "http://localhost:1" << true << "http://localhost:1";
        // The brackets belong to the IPv6 host and stay in the base; only the slash after the port
        // goes.
        QTest::newRow("http ipv6 loopback") << "http://[::1]:9/" << true << "http://[::1]:9";
        QTest::newRow("plain http elsewhere") << "http://service.example.com" << false << "";
        // Being on this machine is not enough: the scheme has to be http or https as well.
        QTest::newRow("other scheme") << "ftp://127.0.0.1/" << false << "";
        // Credentials inside the address rule it out even over https.
        QTest::newRow("user name") << "https://u:p@h.example" << false << "";
        QTest::newRow("no host") << "https:///x" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void allowedAddresses()
    {
        QFETCH(QString, url);
        QTEST(CHttpClient::IsAllowedUrl(QUrl(url)), "allowed");
        // Both functions must agree on each row: an address that is not allowed normalizes to an
        // empty base, an allowed one to a text that can be used as a prefix.
        QTEST(CWebService::NormalizeBaseUrl(url), "base");
    }

    // Plain http to a host other than this machine falls under the rule of allowedAddresses. The
    // refusal comes back like any failed request: status -1 with an error text, and reading with
    // that status gives an empty string.
    void refusedAddressSendsNothing()
    {
        CHttpClient client(QStringLiteral("a"));
        QString error;
        QCOMPARE(client.SendRequest(CHttpClient::VerbGet, QStringLiteral("http://192.0.2.1/service.php"), QString(),
                                    error),
                 -1);
        QVERIFY(!error.isEmpty());
        QCOMPARE(client.ReadResponse(-1), QString());
    }

    // What reaches the service for each kind of request, byte for byte.
    void requestsOnTheWire_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addColumn<QByteArray>("agent");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("start-up") << "startup" << QByteArray("POST /service.php HTTP/1.1")
                                  << QByteArray("tovrin-ping-2.0")
                                  << QByteArray("application/x-www-form-urlencoded")
                                  << QByteArray("q=0&p2=4.0.0.1&p3=SW50ZWwoUikgQ29yZShUTSkgaTcgQ1BV");
        // The version passed by the test, 4.5.1.6378, becomes part of the file name in the path.
        // An archive is fetched by GET, with the same agent as the start-up message.
        QTest::newRow("update archive") << "archive" << QByteArray("GET /updates/tovrin-4.5.1.6378-32.zip HTTP/1.1")
                                        << QByteArray("tovrin-ping-2.0") << QByteArray() << QByteArray();
        QTest::newRow("update check") << "check" << QByteArray("GET /service.php?q=0 HTTP/1.1")
                                      << QByteArray("tovrin-update-2.0") << QByteArray() << QByteArray();
        // p4 is the day the test passes, CTime(2024, 3, 5), written as year, month and day without
        // separators. A fixed day keeps the whole line constant; the current time would change it
        // daily.
        QTest::newRow("exchange rate")
            << "rate"
            << QByteArray("GET /service.php?q=0&p2=&p3=a055562bdb59ad8ba9cc680367308118&p4=20240305 HTTP/1.1")
            << QByteArray("tovrin-currency-2.0") << QByteArray() << QByteArray();
        // The request line equals that of the update check, so the agent is the only thing in this
        // table that tells the two apart.
        QTest::newRow("connection test") << "connection" << QByteArray("GET /service.php?q=0 HTTP/1.1")
                                         << QByteArray("tovrin-connection-2.0") << QByteArray() << QByteArray();
        QTest::newRow("support") << "support" << QByteArray("POST /service.php HTTP/1.1")
                                 << QByteArray("tovrin-support-2.0")
                                 << QByteArray("application/x-www-form-urlencoded")
                                 << QByteArray("q=0&p1=SGVscA=3D=3D&p2=Q29ydmFuZSBUb3ZyaW4=3D&p3=YUBiLmM=3D"
                                               "&p4=T1M6eA=3D=3D&p5=Q29ydmFuZSBUb3ZyaW4gLSA0LjAuMC4x&p6=QW5u"
                                               "&p7=R3I9QzM9QkM9QzM9OUZl&p8=");
    }
    // The kind column picks the agent and the URL or form builder that belong together, and the
    // request goes out through the public Get or Post. The answer is ignored: what counts is the
    // request as the service recorded it.
    void requestsOnTheWire()
    {
        QFETCH(QString, kind);
        CFakeService service;
        CTestToolbox toolbox;
        const QString base = service.BaseUrl();
        QString error;
        if (kind == u"startup") {
            CHttpClient client(QLatin1String(CWebService::kAgentPing));
            client.Post(CWebService::ServiceUrl(base), CWebService::StartupForm(toolbox, QStringLiteral("4.0.0.1")),
                        error);
        } else if (kind == u"archive") {
            CHttpClient client(QLatin1String(CWebService::kAgentPing));
            client.Get(CWebService::ArchiveUrl(base, QStringLiteral("4.5.1.6378")), error);
        } else if (kind == u"check") {
            CHttpClient client(QLatin1String(CWebService::kAgentUpdate));
            client.Get(CWebService::UpdateCheckUrl(base), error);
        } else if (kind == u"rate") {
            CHttpClient client(QLatin1String(CWebService::kAgentCurrency));
            client.Get(CWebService::RateUrl(toolbox, base, QStringLiteral("EUR"), CTime(2024, 3, 5, 12, 0, 0)), error);
        } else if (kind == u"connection") {
            CHttpClient client(QLatin1String(CWebService::kAgentConnection));
            client.Get(CWebService::ConnectionTestUrl(base), error);
        } else {
            // Reached by the "support" row, the one kind not named in the conditions above.
            CWebService::CSupportFields fields;
            fields.subject = QStringLiteral("Help");
            fields.email = QStringLiteral("a@b.c");
            fields.systemInformation = QStringLiteral("OS:x");
            fields.productAndVersion = QStringLiteral("Corvane Tovrin - 4.0.0.1");
            fields.name = QStringLiteral("Ann");
            // Letters outside ASCII make the row also fix how the message is encoded before it is
            // put into the form.
            fields.message = QStringLiteral("Grüße");
            CHttpClient client(QLatin1String(CWebService::kAgentSupport));
            client.Post(CWebService::ServiceUrl(base), CWebService::SupportForm(toolbox, fields), error);
        }
        const QList<CCapturedRequest> requests = service.Requests();
        // Exactly one request also proves that nothing was retried. QCOMPARE leaves the function
        // when it fails, so requests[0] is read only if it exists.
        QCOMPARE(requests.size(), 1);
        const CCapturedRequest& request = requests[0];
        QTEST(request.requestLine, "requestLine");
        // The port is part of the Host header because it is not the default port of http; the
        // service's port is known only at run time, so the value cannot stand in the table.
        QCOMPARE(request.Header("host"), "127.0.0.1:" + QByteArray::number(service.Port()));
        QTEST(request.Header("user-agent"), "agent");
        // The GET rows expect this and the body to be empty; the POST rows expect the form type.
        QTEST(request.Header("content-type"), "contentType");
        QTEST(request.body, "body");
    }

    void statusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("text");
        // ReadResponse takes carriage returns and line feeds out of the text, also in the middle:
        // "4.0.", "0.2" and the breaks around them become 4.0.0.2.
        QTest::newRow("200 with line breaks") << 200 << QByteArray("4.0.\r\n0.2\r\n") << 200 << "4.0.0.2";
        // The single byte E9 becomes the character U+00E9. Read as UTF-8 it would be an incomplete
        // sequence and the text would differ.
        QTest::newRow("200 high bytes as Latin-1") << 200 << QByteArray("a\xe9") << 200 << "a\u00e9";
        // For 404 the body is dropped and a fixed text takes its place, whereas the 500 below
        // reads as empty.
        QTest::newRow("404") << 404 << QByteArray("not here") << 404 << "Error: 404";
        QTest::newRow("500") << 500 << QByteArray("broken") << 500 << "";
        // The status has to stay 302. A client that followed the redirect would report the outcome
        // of the second address instead.
        QTest::newRow("302 not followed") << 302 << QByteArray() << 302 << "";
        // Status 0 is no HTTP status; it tells the test to take the service away before the
        // request is sent.
        QTest::newRow("refused") << 0 << QByteArray() << -1 << "";
    }
    void statusTable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedStatus);
        QString base;
        std::unique_ptr<CFakeService> pService;
        if (status == 0) {
            // A port nobody listens on: a server that went away.
            pService = std::make_unique<CFakeService>();
            // The address must be read before the reset, which destroys the service that knows its
            // port.
            base = pService->BaseUrl();
            pService.reset();
        } else {
            pService = std::make_unique<CFakeService>();
            // The handler keeps its own copies of status and body, so it does not depend on how
            // long the fetched variables live.
            pService->SetHandler([status, body](const CCapturedRequest&) {
                CFakeAnswer answer{status, body, {}, 0};
                // The redirect leads to an address other than the service's own, so following it
                // could not end in the same result by chance.
                if (status == 302)
                    answer.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/elsewhere")));
                return answer;
            });
            base = pService->BaseUrl();
        }
        CHttpClient client(QStringLiteral("t"));
        QString error;
        const int got = client.SendRequest(CHttpClient::VerbGet, CWebService::ServiceUrl(base), QString(), error);
        QCOMPARE(got, expectedStatus);
        // The error text speaks of transport only: it is empty for 404 and 500, where an answer
        // did arrive, and filled when the status is -1.
        QCOMPARE(error.isEmpty(), expectedStatus != -1);
        QTEST(client.ReadResponse(got), "text");
    }

    // A proxy that wants credentials: 407 first, then the answer when they
    // come. They come once, and only when the settings ask for them.
    void proxyCredentials_data()
    {
        QTest::addColumn<bool>("authentication");
        QTest::addColumn<bool>("proxyAccepts");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        QTest::newRow("407 then 200 with credentials") << true << true << false << "through" << 2;
        // A POST has to send its form a second time after the 407, so the client must still have
        // the body when the credentials are asked for.
        QTest::newRow("POST retried with the same body") << true << true << true << "through" << 2;
        // The second 407 ends the exchange. Without that limit, wrong credentials would be sent
        // over and over.
        QTest::newRow("407 twice") << true << false << false << "" << 2;
        // The proxy would accept the credentials, but the settings keep them back, so the first
        // 407 is final and there is one request.
        QTest::newRow("authentication off") << false << true << false << "" << 1;
    }
    void proxyCredentials()
    {
        QFETCH(bool, authentication);
        QFETCH(bool, proxyAccepts);
        QFETCH(bool, post);
        CFakeService proxy;
        // The Basic scheme sends the user name and the password, joined by a colon, as Base64. The
        // value is built from the same words that go into the settings below.
        const QByteArray good = "Basic " + QByteArray("user:secret").toBase64();
        proxy.SetHandler([good, proxyAccepts](const CCapturedRequest& request) {
            if (proxyAccepts && request.Header("proxy-authorization") == good)
                return CFakeAnswer{200, "through", {}, 0};
            // The challenge header names the scheme; the client needs it to know in which form the
            // credentials are wanted.
            return CFakeAnswer{407, "", {{"Proxy-Authenticate", "Basic realm=\"fake\""}}, 0};
        });
        CProxySettings settings;
        settings.useProxy = true;
        settings.proxyUseAuthentication = authentication;
        settings.proxyAddr = QStringLiteral("127.0.0.1");
        settings.proxyPort = proxy.Port();
        settings.proxyUserName = QStringLiteral("user");
        settings.proxyPassword = QStringLiteral("secret");
        CHttpClient client(QStringLiteral("tovrin-ping-2.0"));
        // The settings must be applied before the request, since they decide where it goes.
        client.ApplyProxySettings(settings);
        QString error;
        // The target is only named to the proxy, which answers for it.
        const QString url = QStringLiteral("http://127.0.0.1:9/service.php");
        const QString text = post ? client.Post(url, QStringLiteral("q=0&p2=4.0.0.1"), error) : client.Get(url, error);
        QTEST(text, "text");
        const QList<CCapturedRequest> requests = proxy.Requests();
        QTEST(int(requests.size()), "requests");
        // A request to a proxy carries the whole address in its request line, not just the path.
        // This shows that the client treated the server as a proxy.
        QCOMPARE(requests[0].requestLine,
                 QByteArray(post ? "POST" : "GET") + " http://127.0.0.1:9/service.php HTTP/1.1");
        // The first request goes out without credentials in every row; they may follow only after
        // the proxy has asked.
        QCOMPARE(requests[0].Header("proxy-authorization"), QByteArray());
        for (const CCapturedRequest& request : requests) {
            if (!authentication)
                QCOMPARE(request.Header("proxy-authorization"), QByteArray());
            // With two requests this compares the first and the repeated body against the same
            // form.
            if (post)
                QCOMPARE(request.body, QByteArray("q=0&p2=4.0.0.1"));
        }
        if (authentication)
            QCOMPARE(requests.last().Header("proxy-authorization"), good);
    }

    // The proxy fields are filled in but switched off, and port 1 is not where the service
    // listens. The client must ignore them: the answer "Ok" and a request line with a bare path
    // both show a direct connection.
    void directWithoutProxySetting()
    {
        CFakeService service;
        CProxySettings settings;
        settings.useProxy = false;
        settings.proxyAddr = QStringLiteral("127.0.0.1");
        settings.proxyPort = 1;
        CHttpClient client(QStringLiteral("t"));
        client.ApplyProxySettings(settings);
        QString error;
        QCOMPARE(client.Get(CWebService::ServiceUrl(service.BaseUrl()), error), QStringLiteral("Ok"));
        QCOMPARE(service.Requests().value(0).requestLine, QByteArray("GET /service.php HTTP/1.1"));
    }

    void downloadToFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("missingFolder");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("content");
        // The length 7 is given because the data holds a zero byte, at which a plain C string
        // would end. Unlike ReadResponse, the download also keeps the line break.
        QTest::newRow("200 keeps every byte") << 200 << false << true << QByteArray("PK\r\n\x00\x01\xff", 7);
        // The service sends the seven bytes with the 404 too, yet none of them may reach the file.
        // The download still counts as done, so a caller has to look at the status to tell this
        // from an empty answer.
        QTest::newRow("404 leaves an empty file") << 404 << false << true << QByteArray();
        QTest::newRow("missing folder") << 200 << true << false << QByteArray();
    }
    // Sends the request first and hands its status to DownloadToFile, which decides from it
    // whether the body is written. The file is then read back from disk.
    void downloadToFile()
    {
        QFETCH(int, status);
        QFETCH(bool, missingFolder);
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = folder.filePath(missingFolder ? QStringLiteral("no/such/file") : QStringLiteral("f.bin"));
        if (!missingFolder) {
            // An earlier file is truncated.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            // Fifteen bytes are longer than the seven of the answer, so anything left from the old
            // file would show at the end. The file closes at the end of this block, before the
            // download opens it.
            earlier.write("earlier content");
        }
        CFakeService service;
        service.SetHandler([status](const CCapturedRequest&) {
            return CFakeAnswer{status, QByteArray("PK\r\n\x00\x01\xff", 7), {}, 0};
        });
        CHttpClient client(QStringLiteral("t"));
        QString error;
        const int got = client.SendRequest(CHttpClient::VerbGet, service.BaseUrl() + QStringLiteral("/f"), QString(),
                                           error);
        QCOMPARE(got, status);
        QTEST(client.DownloadToFile(got, path), "result");
        QFile file(path);
        // With a missing folder no file may appear, which also means that the folders on the way
        // are not created.
        QCOMPARE(file.exists(), !missingFolder);
        if (!missingFolder) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // A worker's request ends at once when its owner aborts it, and a
    // stalled transfer ends at the time-out.
    void abortAndTimeOut()
    {
        CFakeService service;
        // The answer is held back for 10000 ms, far beyond the 5000 ms allowed below, so a quick
        // end can only come from the abort or the time-out.
        service.SetHandler([](const CCapturedRequest&) { return CFakeAnswer{200, "late", {}, 10000}; });
        {
            CHttpClient client(QStringLiteral("t"));
            QElapsedTimer timer;
            timer.start();
            // Abort is called from a second thread because SendRequest blocks this one. The pause
            // of 200 ms lets the request get under way first.
            std::thread aborter([&client] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                client.Abort();
            });
            QString error;
            const int status = client.SendRequest(CHttpClient::VerbGet, service.BaseUrl(), QString(), error);
            // The join must come before the checks: a failing QCOMPARE returns at once, and
            // destroying a std::thread that was not joined ends the whole program.
            aborter.join();
            QCOMPARE(status, -1);
            QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()));
            QCOMPARE(client.ReadResponse(status), QString());
        }
        {
            CHttpClient client(QStringLiteral("t"));
            // The time-out is set before Get, and no second thread is involved: the client has to
            // give up by itself after 300 ms of silence.
            client.SetTransferTimeout(300);
            QElapsedTimer timer;
            timer.start();
            QString error;
            QCOMPARE(client.Get(service.BaseUrl(), error), QString());
            QVERIFY(!error.isEmpty());
            QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()));
        }
    }

    // A service that keeps each byte just inside the transfer time-out: the
    // request still ends when its total limit has passed, as failed, and
    // the service sees the client go; an answer that is whole in time
    // reads as always.
    void totalLimitEndsADribblingAnswer_data()
    {
        QTest::addColumn<int>("verb");
        QTest::addColumn<int>("pieceDelayMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("expected");
        // 60 bytes, one every 100 ms: six seconds of answer.
        QTest::newRow("GET, dribbling") << int(CHttpClient::VerbGet) << 100 << 800 << -1;
        QTest::newRow("POST, dribbling") << int(CHttpClient::VerbPost) << 100 << 800 << -1;
        // At 1 ms a piece the same 60 bytes arrive far inside the 20 seconds, so a set limit must
        // not disturb a normal answer.
        QTest::newRow("GET, whole in time") << int(CHttpClient::VerbGet) << 1 << 20000 << 200;
    }
    void totalLimitEndsADribblingAnswer()
    {
        QFETCH(int, verb);
        QFETCH(int, pieceDelayMs);
        QFETCH(int, limitMs);
        QFETCH(int, expected);
        // Four characters and 56 more make the 60 bytes that the table counts on.
        const QByteArray body = "0.5|" + QByteArray(56, 'x');
        CFakeService service;
        // body is captured by reference; it is declared before the service and so outlives the
        // handler that uses it.
        service.SetHandler([&body, pieceDelayMs](const CCapturedRequest&) {
            CFakeAnswer answer{200, body, {}, 0};
            answer.chunkSize = 1;
            answer.chunkDelayMs = pieceDelayMs;
            return answer;
        });
        CHttpClient client(QStringLiteral("t"));
        // Each pause of 100 ms stays below these 400 ms, so the transfer time-out keeps starting
        // anew. In the dribbling rows only the total limit of 800 ms is left to end the request,
        // after about eight bytes.
        client.SetTransferTimeout(400);
        client.SetTotalLimit(limitMs);
        QString error;
        const int status =
            client.SendRequest(CHttpClient::EVerb(verb), service.BaseUrl(), QStringLiteral("q=0"), error);
        QCOMPARE(status, expected);
        if (expected == 200) {
            QCOMPARE(client.ReadResponseBytes(status), body);
            QVERIFY(error.isEmpty());
            return;
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(client.ReadResponse(status), QString());
        // The service notices the closed connection a little later than the client returns, so the
        // count is polled instead of compared once.
        QTRY_COMPARE(service.CutShortCount(), 1);
    }

    // The answer of 5000 bytes passes the limit of 1000. The request then fails as a whole with -1
    // and an error text, so a caller never takes a cut answer for a complete one.
    void oversizedAnswerFails()
    {
        CFakeService service;
        service.SetHandler([](const CCapturedRequest&) { return CFakeAnswer{200, QByteArray(5000, 'x'), {}, 0}; });
        CHttpClient client(QStringLiteral("t"));
        client.SetMaxBodySize(1000);
        QString error;
        QCOMPARE(client.SendRequest(CHttpClient::VerbGet, service.BaseUrl(), QString(), error), -1);
        QVERIFY(!error.isEmpty());
    }
};

// The client needs an application object and its event handling but no windows, so this runs
// without a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(tst_HttpClient)
#include "tst_HttpClient.moc"
