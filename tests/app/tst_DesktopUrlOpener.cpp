// The desktop opener of help files: it tells when the desktop's opener
// program finds nothing to show a file with, which the desktop services
// would keep to themselves.
#include "app/CDesktopUrlOpener.h"

#include <QDir>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_DesktopUrlOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_path;

    // An opener program on the search path that writes down its argument,
    // adds a line to "runs", and ends with the code given after the seconds
    // given.
    void PutOpener(int exitCode, int seconds = 0)
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + m_dir.filePath(QStringLiteral("argument")).toUtf8() +
                     "\"\necho run >> \"" + m_dir.filePath(QStringLiteral("runs")).toUtf8() + "\"\n" +
                     QStandardPaths::findExecutable(QStringLiteral("sleep")).toUtf8() + " " +
                     QByteArray::number(seconds) + "\nexit " + QByteArray::number(exitCode) + "\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", bin.toLocal8Bit());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = qgetenv("PATH");
    }
    void cleanup() { qputenv("PATH", m_path); }

    void aFileWithoutAProgramToShowItIsTold_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("told");
        QTest::newRow("shown") << 0 << false;
        QTest::newRow("no method available") << 3 << true;
        QTest::newRow("the program failed") << 4 << true;
    }
    void aFileWithoutAProgramToShowItIsTold()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, told);
        PutOpener(exitCode);
        // A name with a blank and a quote reaches the opener as one argument.
        const QString file = m_dir.filePath(QStringLiteral("Corvane Tovrin 'en'.chm"));
        QFile::remove(m_dir.filePath(QStringLiteral("argument")));
        CDesktopUrlOpener opener;
        int tells = 0;
        opener.OpenOrTell(QUrl::fromLocalFile(file), [&] { ++tells; });
        const auto argument = [this] {
            QFile written(m_dir.filePath(QStringLiteral("argument")));
            return written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
        };
        QTRY_COMPARE(argument(), file);
        if (told) {
            QTRY_COMPARE(tells, 1);
        } else {
            // The opener has ended by now; nothing is told after it.
            QTest::qWait(300);
            QCOMPARE(tells, 0);
        }
    }

    // F1 pressed three times while the opener looks for a program, or a Web
    // menu item chosen three times: the pointer says at once that the
    // program is at work, the opener runs once and its refusal is told
    // once, and the pointer is itself again after it.
    void pressesWhileOnItsWayGiveOneAnswer_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("help file") << QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Corvane Tovrin en.chm")));
        QTest::newRow("web page") << QUrl(QStringLiteral("https://www.example.org/tovrin/"));
    }
    void pressesWhileOnItsWayGiveOneAnswer()
    {
        QFETCH(QUrl, url);
        PutOpener(3);
        CDesktopUrlOpener opener;
        int tells = 0;
        for (int press = 0; press < 3; ++press) {
            opener.OpenOrTell(url, [&] { ++tells; });
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        QTRY_COMPARE(tells, 1);
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!opener.IsPending(url));
        QCOMPARE(tells, 1);
        QFile written(m_dir.filePath(QStringLiteral("argument")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), url.isLocalFile() ? url.toLocalFile() : url.toString());
    }

    // An opener that runs on (the generic opener with a browser not yet
    // running, which ends only with the browser): a press in its first
    // moments starts no second opener; then the address counts as handed
    // over, the pointer is itself again, and a later choice opens the
    // address anew. An opener that fails in the end still says so, once for
    // each run.
    void aLongRunningOpenerHandsTheAddressOver_data() { pressesWhileOnItsWayGiveOneAnswer_data(); }
    void aLongRunningOpenerHandsTheAddressOver()
    {
        QFETCH(QUrl, url);
        PutOpener(3, 2);
        QFile::remove(m_dir.filePath(QStringLiteral("runs")));
        const auto runs = [this] {
            QFile file(m_dir.filePath(QStringLiteral("runs")));
            return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
        };
        CDesktopUrlOpener opener;
        opener.SetHandOverAfter(300);
        int tells = 0;
        opener.OpenOrTell(url, [&] { ++tells; });
        opener.OpenOrTell(url, [&] { ++tells; });
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QTRY_COMPARE(runs(), 1);
        // Handed over while the opener still runs.
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!opener.IsPending(url));
        QCOMPARE(tells, 0);
        opener.OpenOrTell(url, [&] { ++tells; });
        QVERIFY(opener.IsPending(url));
        QTRY_COMPARE(runs(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(tells, 2, 10000);
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        QTest::qWait(300);
        QCOMPARE(tells, 2);
        QCOMPARE(runs(), 2);
    }

    void noOpenerProgramLeavesItToTheDesktop()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("empty"))));
        qputenv("PATH", m_dir.filePath(QStringLiteral("empty")).toLocal8Bit());
        QVERIFY(CDesktopUrlOpener::FileOpener().isEmpty());
        // Offscreen the desktop services open nothing: that is told.
        CDesktopUrlOpener opener;
        int tells = 0;
        opener.OpenOrTell(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("help.chm"))), [&] { ++tells; });
        QCOMPARE(tells, 1);
    }
};

QTEST_MAIN(tst_DesktopUrlOpener)
#include "tst_DesktopUrlOpener.moc"
