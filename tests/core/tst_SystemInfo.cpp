/*
 * Checks what the toolbox and CSystemInfo report about the machine: .NET and Windows versions,
 * processor, memory, kernel and display. Fixed input rows drive the parsing and formatting code,
 * while the tests that read the real machine compare with /proc/cpuinfo or check only ranges and
 * non-empty results. Two toolbox subclasses each override one virtual method, so that a chosen
 * value travels through the inherited code into the text under test. The display is state that
 * CSystemInfo keeps between calls, so its test reads the initial value first and puts an empty one
 * back at the end.
 */
#include "core/CDotNetVersion.h"
#include "core/CSystemInfo.h"
#include "core/CUtilFuncs.h"

#include <QFile>
#include <QTest>

namespace {

// A toolbox that reports a given version code, for the code-to-text table.
class CVersionedToolbox : public CUtilFuncs
{
public:
    explicit CVersionedToolbox(int code) : m_code(code) {}
    // Reaches the text table only because the inherited GetWindowsVersionText asks for the code
    // through this virtual call.
    int GetWindowsVersionCode() override { return m_code; }

private:
    int m_code;
};

// A toolbox whose processor value comes from a test.
class CProcessorToolbox : public CUtilFuncs
{
public:
    QString RegReadString(bool currentUser, const QString& keyPath, const QString& valueName) override
    {
        // Matches on the value name alone, whatever the key path, and only for reads that are not
        // for the current user. The two leading spaces are deliberate test data: they show whether
        // the name is trimmed on its way into the description.
        if (!currentUser && valueName == u"ProcessorNameString")
            return QStringLiteral("  Test CPU");
        // Other values keep the base class's answer, so the processor speed is not controlled by
        // this class.
        return CUtilFuncs::RegReadString(currentUser, keyPath, valueName);
    }
};

// The first "model name" of /proc/cpuinfo, or nothing.
QString CpuInfoModelName()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Read in one go because files under /proc report a size of 0, which makes a loop on atEnd()
    // stop before the first line.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The key is padded with a tab before the colon, hence the trim. Blank lines give a colon
        // index of -1 and are passed over; the first match wins, although the entry repeats for
        // each logical processor.
        if (colon > 0 && line.left(colon).trimmed() == "model name")
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return QString();
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the rows for the
// slot of the same name without the ending, and each QFETCH must use the name and type of a column
// added there.
class tst_SystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void dotNetIsNeverInstalled()
    {
        CUtilFuncs util;
        QVERIFY(!util.IsDotNet35Installed());
        CDotNetVersion version;
        QVERIFY(!version.IsInstalled());
        QVERIFY(!version.IsVersionAtLeast()); // no "Version" value on this system
    }

    void dotNetVersionStartsAt3_5_20404()
    {
        // These defaults are the minimum that an installed version is measured against. The
        // comparison test below replaces only build and revision and relies on major 3 and minor 5
        // staying as they are here.
        const CDotNetVersion version;
        QCOMPARE(version.m_major, 3);
        QCOMPARE(version.m_minor, 5);
        QCOMPARE(version.m_build, 20404);
        QCOMPARE(version.m_revision, 0);
    }

    void dotNetVersionComparison_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("atLeast");

        // Equal counts as at least: the piece 01 becomes the number 1, which matches the required
        // revision.
        QTest::newRow("revision 01 reads as 1") << "3.5.30729.01" << true;
        QTest::newRow("revision 00") << "3.5.30729.00" << false;
        // The first differing piece decides: 21022 is below 30729, so the higher revision 8 no
        // longer matters.
        QTest::newRow("older build") << "3.5.21022.8" << false;
        QTest::newRow("newer minor") << "3.6" << true;
        QTest::newRow("newer major") << "4.0" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("newer build, no revision") << "3.5.30730" << true;
        // Gives 3, 5, 30729, 1. If the empty piece counted as 0, the minor number would be 0
        // instead of 5 and the answer false.
        QTest::newRow("empty pieces skipped") << "3..5.30729.1" << true;
        QTest::newRow("fifth piece ignored") << "3.5.30729.1.0" << true;
        QTest::newRow("older major") << "2.9.99999.9" << false;
        QTest::newRow("letters read as 0") << "x.5.30729.1" << false;
    }
    void dotNetVersionComparison()
    {
        QFETCH(QString, installed);
        QFETCH(bool, atLeast);
        CDotNetVersion version;
        // With the default major and minor, the required version becomes 3.5.30729.1.
        version.m_build = 30729;
        version.m_revision = 1;
        QCOMPARE(version.IsVersionTextAtLeast(installed), atLeast);
    }

    void windowsVersionIsUnknown()
    {
        CUtilFuncs util;
        QCOMPARE(util.GetWindowsVersionClass(), 0);
        QCOMPARE(util.GetWindowsVersionCode(), 0);
        QCOMPARE(util.GetWindowsVersionText(), QStringLiteral("u"));
    }

    void windowsVersionText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");

        QTest::newRow("0") << 0 << "u";
        QTest::newRow("1") << 1 << "9x";
        QTest::newRow("2") << 2 << "4x";
        QTest::newRow("3") << 3 << "5x";
        QTest::newRow("4") << 4 << "4.0";
        QTest::newRow("9") << 9 << "4.5";
        QTest::newRow("10") << 10 << "5.0";
        QTest::newRow("11") << 11 << "5.1";
        QTest::newRow("12") << 12 << "5.2";
        QTest::newRow("15") << 15 << "5.5";
        QTest::newRow("16") << 16 << "6";
        // 17 and -1 lie just outside the codes 0 to 16 and must give an empty text, not the "u" of
        // code 0.
        QTest::newRow("17") << 17 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void windowsVersionText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(CVersionedToolbox(code).GetWindowsVersionText(), text);
    }

    void processorNameComesFromCpuInfo()
    {
        const QString expected = CpuInfoModelName();
        CUtilFuncs util;
        // Compared before the skip, so that a machine without a model name still has to give an
        // empty processor name.
        QCOMPARE(util.GetProcessorName(), expected);
        if (expected.isEmpty())
            QSKIP("/proc/cpuinfo names no processor on this machine");
        QVERIFY(!util.GetProcessorName().isEmpty());
    }

    void processorDescription_data()
    {
        QTest::addColumn<uint>("megahertz");
        QTest::addColumn<QString>("expected");

        // 2394 / 1000 is 2.394, shown with two decimals as 2.39.
        QTest::newRow("2394 MHz") << 2394u << "CPU ( 2.39 GHz )";
        QTest::newRow("3000 MHz") << 3000u << "CPU ( 3.00 GHz )";
        // The unknown marker gets no special text and is formatted like a speed: 4294967295 / 1000
        // is 4294967.295, expected as .29 and not .30, so a change in the rounding shows up here.
        QTest::newRow("speed unknown") << 0xFFFFFFFFu << "CPU ( 4294967.29 GHz )";
        QTest::newRow("zero") << 0u << "CPU ( 0.00 GHz )";
    }
    void processorDescription()
    {
        QFETCH(uint, megahertz);
        QFETCH(QString, expected);
        QCOMPARE(CUtilFuncs::MakeProcessorDescription(QStringLiteral("CPU"), megahertz), expected);
    }

    void processorDescriptionTakesTheNameAsStored()
    {
        CProcessorToolbox util;
        const QString description = util.GetProcessorDescription();
        // Only the start and the end are checked, since the speed between them does not come from
        // the test class.
        QVERIFY2(description.startsWith(QStringLiteral("  Test CPU ( ")), qPrintable(description));
        QVERIFY2(description.endsWith(QStringLiteral(" GHz )")), qPrintable(description));
    }

    void memInfo_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<int>("load");

        // MemAvailable wins over MemFree. Used is 16384 - 4096 = 12288 kB, which is 75 percent of
        // the total; the byte counts are the kB figures times 1024.
        QTest::newRow("available given") << QByteArray("MemTotal:       16384 kB\nMemFree:   1024 kB\n"
                                                       "MemAvailable:    4096 kB\nBuffers: 10 kB\n")
                                         << true << quint64(16384) * 1024 << quint64(4096) * 1024 << 75;
        // Without MemAvailable the sum of MemFree, Buffers and Cached stands in: 100 + 50 + 100 =
        // 250 kB, leaving 75 percent used. SwapCached must not be taken for Cached, or the sum
        // would change.
        QTest::newRow("old kernel") << QByteArray("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\n"
                                                  "Cached: 100 kB\nSwapCached: 7 kB\n")
                                    << true << quint64(1000) * 1024 << quint64(250) * 1024 << 75;
        QTest::newRow("all free") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 1000 kB\n") << true
                                  << quint64(1000) * 1024 << quint64(1000) * 1024 << 0;
        // The available amount is capped at the total, which keeps the load at 0 instead of
        // letting it fall below.
        QTest::newRow("more available than total") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 2000 kB\n") << true
                                                   << quint64(1000) * 1024 << quint64(1000) * 1024 << 0;
        QTest::newRow("no total") << QByteArray("MemFree: 100 kB\n") << false << quint64(0) << quint64(0) << 0;
        QTest::newRow("total not a number")
            << QByteArray("MemTotal: lots kB\n") << false << quint64(0) << quint64(0) << 0;
        // A total of zero counts as unreadable; a load percentage would have to divide by it.
        QTest::newRow("total zero") << QByteArray("MemTotal: 0 kB\n") << false << quint64(0) << quint64(0) << 0;
        // A unit other than kB is refused rather than scaled or taken as kB.
        QTest::newRow("unknown unit") << QByteArray("MemTotal: 10 MB\n") << false << quint64(0) << quint64(0) << 0;
    }
    void memInfo()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QFETCH(quint64, total);
        QFETCH(quint64, available);
        QFETCH(int, load);
        const std::optional<CSystemInfo::MemoryStatus> status = CSystemInfo::ParseMemInfo(text);
        QCOMPARE(status.has_value(), read);
        // A refused text has no status to look at, and dereferencing an empty optional is
        // undefined behaviour. The remaining columns of such rows are only placeholders.
        if (!status)
            return;
        QCOMPARE(status->totalBytes, total);
        QCOMPARE(status->availableBytes, available);
        QCOMPARE(status->loadPercent, load);
    }

    void memoryOfThisMachine()
    {
        const CSystemInfo::MemoryStatus status = CSystemInfo::GetMemoryStatus();
        QVERIFY(status.totalBytes > 0);
        // The real figures vary, so only the rules that hold for any machine are checked.
        QVERIFY(status.availableBytes <= status.totalBytes);
        QVERIFY(status.loadPercent >= 0 && status.loadPercent <= 100);
    }

    void osVersion_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("build");

        // The suffix after the dash is ignored, so 18 does not end up in any field.
        QTest::newRow("Debian kernel") << "6.1.0-18-amd64" << 6 << 1 << 0;
        // Build is the third number, 133; the fourth is dropped. Numbers that are absent, as in
        // the next row, read as 0.
        QTest::newRow("four numbers") << "5.15.133.1-microsoft" << 5 << 15 << 133;
        QTest::newRow("two numbers") << "5.10" << 5 << 10 << 0;
        QTest::newRow("none") << "" << 0 << 0 << 0;
        QTest::newRow("not numeric") << "unknown" << 0 << 0 << 0;
    }
    void osVersion()
    {
        QFETCH(QString, kernel);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, build);
        const CSystemInfo::OsVersion v = CSystemInfo::MakeOsVersion(QStringLiteral("Some Linux"), kernel);
        QCOMPARE(v.name, QStringLiteral("Some Linux"));
        QCOMPARE(v.kernelVersion, kernel);
        QCOMPARE(v.major, major);
        QCOMPARE(v.minor, minor);
        QCOMPARE(v.build, build);
    }

    void osOfThisMachineHasAName()
    {
        const CSystemInfo::OsVersion v = CSystemInfo::GetOsVersion();
        QVERIFY(!v.name.isEmpty());
        QVERIFY(!v.kernelVersion.isEmpty());
    }

    void displayIsWhatTheWindowingPartSays()
    {
        // Must come before SetDisplay, because it checks the state in which no display has been
        // reported.
        QCOMPARE(CSystemInfo::GetDisplay().width, 0);
        QCOMPARE(CSystemInfo::GetDisplay().devices, QStringList());
        CSystemInfo::Display display;
        display.width = 1920;
        display.height = 1080;
        display.bitsPerPixel = 24;
        display.refreshHz = 60;
        display.devices = {QStringLiteral("HDMI-1")};
        CSystemInfo::SetDisplay(display);
        const CSystemInfo::Display read = CSystemInfo::GetDisplay();
        QCOMPARE(read.width, 1920);
        QCOMPARE(read.height, 1080);
        QCOMPARE(read.bitsPerPixel, 24);
        QCOMPARE(read.refreshHz, 60);
        QCOMPARE(read.devices, QStringList{QStringLiteral("HDMI-1")});
        // The display outlives this test, so the empty one is restored for whatever reads it next.
        CSystemInfo::SetDisplay({});
    }
};

// Creates a QCoreApplication without a GUI, so no display server is needed. The .moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_SystemInfo)
#include "tst_SystemInfo.moc"
