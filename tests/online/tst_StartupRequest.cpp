/*
 * Runs the start-up request against a fake HTTP service and checks what was asked for, what landed
 * on disk and what was written to the registry store. The request POSTs and gets a version back,
 * then fetches the archive named after it, then its signature; the archive stays, with its path
 * recorded, if the signature fits. Run is used where results are read straight after the call,
 * Start and Stop where the worker matters. The registry store is global, so values left in it
 * carry over to the next test.
 */
#include "FakeService.h"
#include "OnlineTestTools.h"
#include "SigningKey.h"

#include "online/CStartupRequest.h"
#include "online/CWebService.h"
#include "platform/CRegistryStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

// The start-up request and the update archive it may fetch, against a
// service of the test's own. The outside-updater check is forced on where
// the archive matters; on this system it is always off.
class tst_StartupRequest : public QObject
{
    Q_OBJECT

    QString Folder(CTestToolbox& toolbox) const
    {
        return QDir(toolbox.GetSpecialFolder(3)).filePath(QStringLiteral("Corvane Tovrin"));
    }
    QString Recorded() const
    {
        // A missing value and an empty one both come back as an empty string, so comparing with
        // QString() means that nothing was recorded.
        return CRegistryStore::Global().Read(CRegistryStore::ProductKey(), QStringLiteral("update")).value_or(QString());
    }

private slots:
    void init()
    {
        // Qt Test calls this before each data row as well, so the archive and the record of a row
        // that succeeded cannot make a later row look like a success.
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("update"));
        CTestToolbox toolbox;
        QDir(Folder(toolbox)).removeRecursively();
    }

    // archive: 0 answered 200, 1 answered 404. signature: 0 good, 1 of
    // other bytes, 2 none (404), 3 too short.
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("updater");
        QTest::addColumn<int>("archive");
        QTest::addColumn<int>("signature");
        // The request lines expected, in the order sent. Where the list stops shows the step at
        // which the request gave up.
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("recorded");
        const QString post = QStringLiteral("POST /service.php HTTP/1.1");
        const QString get = QStringLiteral("GET /updates/tovrin-4.0.0.2-32.zip HTTP/1.1");
        const QString sig = QStringLiteral("GET /updates/tovrin-4.0.0.2-32.zip.sig HTTP/1.1");
        QTest::newRow("good signature") << "4.0.0.2" << true << 0 << 0 << QStringList{post, get, sig} << true;
        QTest::newRow("signature of other bytes") << "4.0.0.2" << true << 0 << 1 << QStringList{post, get, sig}
                                                  << false;
        QTest::newRow("no signature") << "4.0.0.2" << true << 0 << 2 << QStringList{post, get, sig} << false;
        QTest::newRow("short signature") << "4.0.0.2" << true << 0 << 3 << QStringList{post, get, sig} << false;
        QTest::newRow("archive 404") << "4.0.0.2" << true << 1 << 0 << QStringList{post, get} << false;
        QTest::newRow("own version") << "4.0.0.1" << true << 0 << 0 << QStringList{post} << false;
        // Put into the archive's address, this text would climb out of the updates folder, so the
        // expected list ends before a GET is made from it.
        QTest::newRow("path in the answer") << "../x" << true << 0 << 0 << QStringList{post} << false;
        QTest::newRow("404 answer") << "" << true << 0 << 0 << QStringList{post} << false;
        QTest::newRow("no outside updater") << "4.0.0.2" << false << 0 << 0 << QStringList{post} << false;
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, updater);
        QFETCH(int, archive);
        QFETCH(int, signature);
        QFETCH(bool, recorded);
        const CSigningKey key;
        // sizeof counts the closing zero byte of the literal, so one is taken off below to get the
        // bytes alone.
        static const char bytes[] = "PK\x03\x04 archive bytes\r\n";
        const QByteArray content(bytes, sizeof(bytes) - 1);
        CFakeService service;
        // The locals are captured by reference, which holds because service is declared after them
        // and so is destroyed first.
        service.SetHandler([&](const CCapturedRequest& request) {
            const QByteArray target = request.Target();
            if (target == "/service.php")
                return answer.isEmpty() ? CFakeAnswer{404, "", {}, 0} : CFakeAnswer{200, answer.toLatin1(), {}, 0};
            // An address ending in .zip.sig does not match here and falls through to the signature
            // cases.
            if (target.endsWith(".zip"))
                return archive == 0 ? CFakeAnswer{200, content, {}, 0} : CFakeAnswer{404, "", {}, 0};
            if (signature == 0)
                return CFakeAnswer{200, key.Sign(content), {}, 0};
            if (signature == 1)
                return CFakeAnswer{200, key.Sign(content + "x"), {}, 0};
            if (signature == 3)
                return CFakeAnswer{200, key.Sign(content).left(63), {}, 0};
            return CFakeAnswer{404, "", {}, 0};
        });
        CTestToolbox toolbox;
        toolbox.m_bUpdater = updater;
        CStartupRequest request(toolbox);
        // Without this the built-in key would be used and the good signature refused, as
        // builtInKeyRefusesOtherSigners shows.
        request.SetPublicKey(key.PublicKey());
        request.Run({service.BaseUrl(), QStringLiteral("4.0.0.1"), CProxySettings()});

        QStringList lines;
        for (const CCapturedRequest& captured : service.Requests())
            lines << QString::fromLatin1(captured.requestLine);
        QTEST(lines, "requests");
        const QString zip = QDir(Folder(toolbox)).filePath(QStringLiteral("update.zip"));
        QCOMPARE(QFile::exists(zip), recorded);
        QVERIFY(!QFile::exists(zip + QStringLiteral(".~tmp")));
        QCOMPARE(Recorded(), recorded ? zip : QString());
        if (recorded) {
            QFile file(zip);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // The built-in key signs nothing the test can make.
    void builtInKeyRefusesOtherSigners()
    {
        const CSigningKey key;
        CFakeService service;
        service.SetHandler([&](const CCapturedRequest& request) {
            if (request.Target() == "/service.php")
                return CFakeAnswer{200, "4.0.0.2", {}, 0};
            // The signature is right for these bytes under the test's key, so a refusal can come
            // from the key alone.
            return CFakeAnswer{200, request.Target().endsWith(".sig") ? key.Sign("zip") : QByteArray("zip"), {}, 0};
        });
        CTestToolbox toolbox;
        toolbox.m_bUpdater = true;
        CStartupRequest request(toolbox);
        request.Run({service.BaseUrl(), QStringLiteral("4.0.0.1"), CProxySettings()});
        // Three requests mean that archive and signature were both fetched and the refusal came
        // afterwards, at the check.
        QCOMPARE(service.RequestCount(), 3);
        QCOMPARE(Recorded(), QString());
    }

    // Without a service address the request never leaves the machine.
    void noServiceUrlNoConnection()
    {
        CFakeService service;
        QCOMPARE(CWebService::BaseUrl(g_utilFuncs), QString());
        CTestToolbox toolbox;
        toolbox.m_bUpdater = true;
        CStartupRequest request(toolbox);
        request.Start({CWebService::BaseUrl(g_utilFuncs), QStringLiteral("4.0.0.1"), CProxySettings()});
        QVERIFY(!request.IsRunning());
        request.Run({QString(), QStringLiteral("4.0.0.1"), CProxySettings()});
        // Gives a connection made by mistake time to arrive. Connections are counted rather than
        // requests, so one that sent nothing would show too.
        QTest::qWait(100);
        QCOMPARE(service.ConnectionCount(), 0);
    }

    // The remembered value leads the worker to the service.
    void workerUsesTheRememberedAddress()
    {
        CFakeService service;
        // The address is stored with a slash at the end, yet the request line checked below has a
        // single one before service.php.
        QVERIFY(CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"),
                                               service.BaseUrl() + QStringLiteral("/")));
        CTestToolbox toolbox;
        CStartupRequest request(toolbox);
        request.Start({CWebService::BaseUrl(g_utilFuncs), QStringLiteral("4.0.0.1"), CProxySettings()});
        QTRY_COMPARE(service.RequestCount(), 1);
        request.Stop();
        QCOMPARE(service.Requests()[0].requestLine, QByteArray("POST /service.php HTTP/1.1"));
        QCOMPARE(service.Requests()[0].body, QByteArray("q=0&p2=4.0.0.1&p3=SW50ZWwoUikgQ29yZShUTSkgaTcgQ1BV"));
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"));
    }

    // Ending the program does not wait for a slow service.
    void stopAbortsTheRequest()
    {
        CFakeService service;
        service.SetHandler([](const CCapturedRequest&) { return CFakeAnswer{200, "4.0.0.2", {}, 20000}; });
        CTestToolbox toolbox;
        toolbox.m_bUpdater = true;
        CStartupRequest request(toolbox);
        request.Start({service.BaseUrl(), QStringLiteral("4.0.0.1"), CProxySettings()});
        QTRY_COMPARE(service.RequestCount(), 1);
        QElapsedTimer timer;
        timer.start();
        request.Stop();
        // The answer is held back for 20000 ms, so coming back within 5000 means the request was
        // aborted and not waited out.
        QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()));
        QVERIFY(!request.IsRunning());
        // Still one: the aborted answer must not lead on to the archive, though it names a newer
        // version and the updater is on.
        QCOMPARE(service.RequestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_StartupRequest)
#include "tst_StartupRequest.moc"
