#include "core/CCvTextFile.h"
#include "core/CRegEdit.h"
#include "core/CUtilFuncs.h"
#include "core/RegistryDefaults.h"
#include "platform/CFolders.h"
#include "platform/CRegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
QString Product()
{
    return CRegistryStore::ProductKey();
}
QString MissingKey()
{
    return CRegistryStore::ProductKey() + QStringLiteral("\\No Such Key");
}
} // namespace

class tst_RegEdit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString WriteBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        return path;
    }

private slots:
    void writeDefaultWritesOnlyWhenTheValueReadsEmpty_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("before"); // "<missing>" for no value
        QTest::addColumn<QString>("after");  // what reads back
        QTest::newRow("value holds a text") << Product() << "kept"
                                            << "kept";
        QTest::newRow("value holds a blank") << Product() << " "
                                             << " ";
        QTest::newRow("value holds an empty text") << Product() << ""
                                                   << "default";
        QTest::newRow("value is missing") << Product() << "<missing>"
                                          << "default";
        QTest::newRow("value is too long to read") << Product() << QString(1024, u'x') << "default";
        QTest::newRow("key is missing") << MissingKey() << "<missing>"
                                        << "";
    }
    void writeDefaultWritesOnlyWhenTheValueReadsEmpty()
    {
        QFETCH(QString, key);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QString name = QStringLiteral("default-%1").arg(QTest::currentDataTag());
        CUtilFuncs toolbox;
        if (before != u"<missing>")
            toolbox.RegWriteString(true, key, name, before);
        toolbox.RegWriteDefault(true, key, name, QStringLiteral("default"));
        QCOMPARE(toolbox.RegReadString(true, key, name), after);
        QVERIFY(!CRegistryStore::Global().KeyExists(MissingKey()));
    }

    void startUpDefaultsCreateTheMissingValuesOnly()
    {
        const QStringList expected = {"1000", "1002", "1003", "1007", "1008", "1009", "1010", "1011", "1012", "1017",
                                      "1018", "1019", "1035", "1036", "1020", "1021", "1022", "1023", "1024", "1025",
                                      "1026", "1027", "1028", "1029", "1030", "1031", "1032", "1033", "1034", "1041",
                                      "1037", "1038", "1039", "1040", "1045", "1046", "1047", "1048", "1049", "1050"};
        QCOMPARE(RegistryDefaults::UserValueNames(), expected);

        CUtilFuncs toolbox;
        toolbox.RegWriteString(true, Product(), QStringLiteral("1011"), QStringLiteral("/home/u/Settings"));
        RegistryDefaults::WriteAll(toolbox, QStringLiteral("/opt/ct/"));
        CRegistryStore& store = CRegistryStore::Global();
        for (const QString& name : expected) {
            if (name != u"1011")
                QCOMPARE(store.Read(Product(), name), std::optional<QString>(QString()));
        }
        QCOMPARE(store.Read(Product(), QStringLiteral("1011")),
                 std::optional<QString>(QStringLiteral("/home/u/Settings")));
    }

    void readStringKeepsAtMost1023Characters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("readable");
        QTest::newRow("1023") << 1023 << true;
        QTest::newRow("1024") << 1024 << false;
        QTest::newRow("0") << 0 << true;
    }
    void readStringKeepsAtMost1023Characters()
    {
        QFETCH(int, length);
        QFETCH(bool, readable);
        CRegEdit reg;
        const QString text(length, u'y');
        reg.WriteString(true, Product(), QStringLiteral("long"), text);
        QCOMPARE(reg.ReadString(true, Product(), QStringLiteral("long")), readable ? text : QString());
    }

    void storedTextsAreNoNumbers()
    {
        CRegEdit reg;
        reg.WriteString(true, Product(), QStringLiteral("number"), QStringLiteral("12"));
        QCOMPARE(reg.ReadDword(true, Product(), QStringLiteral("number")), 0xFFFFFFFFu);
        QCOMPARE(reg.ReadDword(true, MissingKey(), QStringLiteral("number")), 0xFFFFFFFFu);
        CUtilFuncs toolbox;
        QCOMPARE(toolbox.RegReadDword(true, Product(), QStringLiteral("number")), 0xFFFFFFFFu);
    }

    void anExpandableTextReadsAsStored()
    {
        CRegEdit reg;
        reg.WriteString(true, Product(), QStringLiteral("expand"), QStringLiteral("%TMP%"));
        QCOMPARE(reg.ReadString(true, Product(), QStringLiteral("expand")), QStringLiteral("%TMP%"));
    }

    void theMachineRootAnswersTheInstallFolderAndTakesNoWrites()
    {
        CFolders::SetInstallFolder(QStringLiteral("/opt/corvane-tovrin"));
        CRegEdit reg;
        QCOMPARE(reg.ReadString(false, Product(), QStringLiteral("Install")), QStringLiteral("/opt/corvane-tovrin"));
        reg.WriteString(false, Product(), QStringLiteral("Install"), QStringLiteral("/tmp/elsewhere"));
        reg.WriteString(false, Product(), QStringLiteral("1011"), QStringLiteral("/tmp/elsewhere"));
        QCOMPARE(reg.ReadString(false, Product(), QStringLiteral("Install")), QStringLiteral("/opt/corvane-tovrin"));
        QCOMPARE(reg.ReadString(false, Product(), QStringLiteral("1011")), QString());
        // The start-up default of "Install" finds it set and writes nothing.
        CUtilFuncs toolbox;
        toolbox.RegWriteDefault(false, Product(), QStringLiteral("Install"), QStringLiteral("/x"));
        QCOMPARE(toolbox.RegReadString(false, Product(), QStringLiteral("Install")),
                 QStringLiteral("/opt/corvane-tovrin"));
        // The user's own values are another root.
        QCOMPARE(reg.ReadString(true, Product(), QStringLiteral("Install")), QString());
        CFolders::SetInstallFolder(QString());
    }

    void theProxyAnswersFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("httpProxy");
        QTest::addColumn<quint32>("enable");
        QTest::addColumn<QString>("server");
        QTest::newRow("none") << QByteArray() << 0u << "";
        QTest::newRow("url with port") << QByteArray("http://proxy.example:3128/") << 1u << "proxy.example:3128";
        QTest::newRow("host and port") << QByteArray("proxy.example:8000") << 1u << "proxy.example:8000";
        QTest::newRow("credentials stay out")
            << QByteArray("http://joe:secret@proxy.example:3128") << 1u << "proxy.example:3128";
        QTest::newRow("no port") << QByteArray("http://proxy.example") << 1u << "proxy.example:80";
    }
    void theProxyAnswersFromTheEnvironment()
    {
        QFETCH(QByteArray, httpProxy);
        QFETCH(quint32, enable);
        QFETCH(QString, server);
        if (httpProxy.isEmpty())
            qunsetenv("http_proxy");
        else
            qputenv("http_proxy", httpProxy);
        CRegEdit reg;
        QCOMPARE(reg.ReadDword(true, CRegEdit::InternetSettingsKey(), QStringLiteral("ProxyEnable")), enable);
        QCOMPARE(reg.ReadString(true, CRegEdit::InternetSettingsKey(), QStringLiteral("ProxyServer")), server);
        // The system's keys are not ours to change.
        reg.WriteString(true, CRegEdit::InternetSettingsKey(), QStringLiteral("ProxyServer"), QStringLiteral("x:1"));
        QCOMPARE(reg.ReadString(true, CRegEdit::InternetSettingsKey(), QStringLiteral("ProxyServer")), server);
        qunsetenv("http_proxy");
    }

    void specialFolders()
    {
        CUtilFuncs toolbox;
        QCOMPARE(toolbox.GetSpecialFolder(1), qEnvironmentVariable("HOME") + QStringLiteral("/Documents"));
        QCOMPARE(toolbox.GetSpecialFolder(2), qEnvironmentVariable("XDG_DATA_HOME"));
        QCOMPARE(toolbox.GetSpecialFolder(3),
                 qEnvironmentVariable("TMPDIR") + QStringLiteral("/corvane-%1").arg(::geteuid()));
        QCOMPARE(toolbox.GetSpecialFolder(0), QString());
        QCOMPARE(toolbox.GetSpecialFolder(4), QString());
    }

    void theProcessorNameComesFromTheMachine()
    {
        CRegEdit reg;
        QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
        QVERIFY(cpuinfo.open(QIODevice::ReadOnly));
        const QByteArray all = cpuinfo.readAll();
        const QString name = reg.ReadString(false, CRegEdit::ProcessorKey(), QStringLiteral("ProcessorNameString"));
        if (all.contains("model name"))
            QVERIFY(!name.isEmpty() && all.contains(name.toUtf8()));
        else
            QCOMPARE(name, QString());
        QCOMPARE(reg.ReadDword(false, CRegEdit::ProcessorKey(), QStringLiteral("Missing")), 0xFFFFFFFFu);
    }

    void readUtf16File_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("keepFirstUnit");
        QTest::addColumn<QString>("text");
        QTest::newRow("mark skipped") << QByteArray("\xFF\xFE\x41\x00", 4) << false << "A";
        QTest::newRow("mark kept") << QByteArray("\xFF\xFE\x41\x00", 4) << true << QStringLiteral("\uFEFFA");
        QTest::newRow("high units") << QByteArray("\x1F\x04\xAC\x20", 4) << true << QStringLiteral("\u041F\u20AC");
        QTest::newRow("empty file") << QByteArray() << false << "";
        QTest::newRow("odd last byte") << QByteArray("\x41\x00\x42", 3) << true << "AB";
    }
    void readUtf16File()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, keepFirstUnit);
        QFETCH(QString, text);
        CUtilFuncs toolbox;
        QCOMPARE(toolbox.ReadUtf16File(WriteBytes(QStringLiteral("utf16"), bytes), keepFirstUnit), text);
    }

    void readUtf16FileOfAMissingFileIsEmpty()
    {
        CUtilFuncs toolbox;
        QCOMPARE(toolbox.ReadUtf16File(m_dir.filePath(QStringLiteral("missing")), true), QString());
    }

    void textFileWritesUnitsAndBytesAsGiven()
    {
        const QString path = m_dir.filePath(QStringLiteral("text"));
        {
            CCvTextFile file;
            QVERIFY(file.Open(path, CCvTextFile::modeCreate | CCvTextFile::modeWrite));
            file.WriteUnicode(QStringLiteral("\uFEFFA\u20AC"));
            file.WriteAnsi(QString::fromUtf8("é"));
            file.WriteAnsiBytes(QByteArray("x;y"));
            // The destructor closes it.
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xFF\xFE\x41\x00\xAC\x20\xC3\xA9x;y", 11));
    }

    void textFileReadsToTheEndWithoutSkippingAMark()
    {
        const QString path = WriteBytes(QStringLiteral("read"), QByteArray("\xFF\xFE\x41\x00", 4));
        CCvTextFile file;
        QVERIFY(file.Open(path, CCvTextFile::modeRead));
        QCOMPARE(file.ReadAllUnicode(), QStringLiteral("\uFEFFA"));
        file.Close();
        QVERIFY(file.Open(path, CCvTextFile::modeRead));
        QCOMPARE(file.ReadAllAnsi(), QByteArray("\xFF\xFE\x41\x00", 4));
    }

    void aFailedOpenLeavesEveryOperationIdle()
    {
        CCvTextFile file;
        const QString path = m_dir.filePath(QStringLiteral("absent"));
        QVERIFY(!file.Open(path, CCvTextFile::modeRead));
        QVERIFY(!file.Open(path, CCvTextFile::modeWrite));
        file.WriteUnicode(QStringLiteral("x"));
        file.WriteAnsiBytes("x");
        QCOMPARE(file.ReadAllAnsi(), QByteArray());
        QCOMPARE(file.ReadAllUnicode(), QString());
        QVERIFY(!QFile::exists(path));
        // A parent that is a file cannot hold a new one.
        const QString blocker = WriteBytes(QStringLiteral("blocker"), "x");
        QVERIFY(!file.Open(blocker + QStringLiteral("/child"), CCvTextFile::modeCreate | CCvTextFile::modeWrite));
    }

    void createWithoutTruncateKeepsTheContent()
    {
        const QString path = WriteBytes(QStringLiteral("keep"), "abcdef");
        CCvTextFile file;
        QVERIFY(file.Open(path, CCvTextFile::modeCreate | CCvTextFile::modeNoTruncate | CCvTextFile::modeWrite));
        file.WriteAnsiBytes("XY");
        file.Close();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("XYcdef"));
    }
};

QTEST_GUILESS_MAIN(tst_RegEdit)
#include "tst_RegEdit.moc"
