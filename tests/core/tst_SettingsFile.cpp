/*
 * Checks how CSettingsFile stores settings in a file called "config" and reads them back, and how
 * it falls back to the older colon-separated files or to the defaults. Each test works in a folder
 * of its own inside one temporary directory, which init empties before each row. Helpers turn text
 * into the stored bytes and back, and Field gives a single setting as text so that tables can name
 * it. Most reading tests write raw text or copy fixtures, build a CSettings, call Read and compare
 * both its result and the settings. The locale must be set before the CSettings is built, since
 * missing keys partly take their values from it.
 */
#include "core/CLocaleInfo.h"
#include "core/CSettings.h"
#include "core/CSettingsFile.h"
#include "tests/TestDataDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Puts the low byte first whatever the machine's own order is: "€", U+20AC, becomes AC 20. No
// byte-order mark is added, because Read doesn't take a file with one for JSON.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The reverse of Utf16Le. A single byte left over at the end is dropped without notice, so the
// size has to be checked apart where it matters.
QString FromUtf16Le(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return text;
}

// A file that can't be opened gives a text of its own and not an empty array. A missing file
// therefore can't pass for an empty one.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A settings object with every stored value away from its default.
void SetEveryValue(CSettings& s)
{
    // The extra colour is left out here; reading the older files sets it to a fixed grey, as later
    // tests show.
    s.SetDefaultTextColor(1, 2, 3);
    s.SetPositiveTextColor(4, 5, 6);
    s.SetNegativeTextColor(7, 8, 9);
    s.autoSave = false;
    s.autoSaveMinutes = 25;
    s.autoCheckBudget = 0;
    s.autoCheckTransactions = 0;
    // The font numbers stay inside the ranges that reading accepts, such as 600 for a weight
    // between 0 and 1000. A value outside would come back as its default and break the round trip.
    s.font.lfHeight = -15;
    s.font.lfWidth = 7;
    s.font.lfEscapement = 9;
    s.font.lfOrientation = 8;
    s.font.lfWeight = 600;
    s.font.lfItalic = 1;
    s.font.lfUnderline = 1;
    s.font.lfStrikeOut = 1;
    s.font.lfCharSet = 204;
    s.font.lfOutPrecision = 3;
    s.font.lfClipPrecision = 2;
    s.font.lfQuality = 5;
    s.font.lfPitchAndFamily = 49;
    // Letters outside ASCII need the escaped form in the file, and the "=" is the sign that starts
    // an escape, so it has to be escaped itself.
    SetFaceName(s.font, QString::fromUtf8("Шрифт a=b"));

    s.SetCurrencySymbol(QString::fromUtf8("€"));
    s.showCurencyOnTotalAmounts = true;
    s.defaultCurrency = QStringLiteral("EUR");
    s.language = QStringLiteral("pt-br");
    s.decimals = 3;
    s.curBefore = false;
    s.useThousand = false;
    s.globalCurrencySmb = QString::fromUtf8("£");
    s.globalDefCurrency = QStringLiteral("GBP");
    s.startDayOfWeek = 5;
    // Neighbouring days get opposite values, so a reader that is off by one day is noticed.
    s.workDay1 = true;
    s.workDay2 = false;
    s.workDay3 = true;
    s.workDay4 = false;
    s.workDay5 = true;
    s.workDay6 = false;
    s.workDay7 = true;
    s.showDefaultCurrencySymbol = false;

    s.useProxy = true;
    s.proxyUseAuthentication = true;
    s.proxyAddr = QString::fromUtf8("próxy.example");
    s.proxyPort = 3128;
    s.proxyUserName = QStringLiteral("joe-the-user");
    // Holds both an "=" and a letter outside ASCII, which have to survive the scrambling and the
    // escaping together.
    s.proxyPassword = QString::fromUtf8("s3cret=pässword");

    s.backup = 0;
    s.backupCount = 7;
    s.backupPath = QString::fromUtf8("/home/jöe/Backups");
}

// One member as text, for tables of expected values.
QString Field(const CSettings& s, const QString& name)
{
    // Built on the first call and kept for later ones. Flags come out as "0" or "1". Where a table
    // uses one word both as JSON key and as field name, the name here must be spelt exactly like
    // the key.
    static const QHash<QString, std::function<QString(const CSettings&)>> fields = {
        {"decimals", [](const CSettings& s) { return QString::number(s.decimals); }},
        {"autoSave", [](const CSettings& s) { return QString::number(int(s.autoSave)); }},
        {"autoSaveMinutes", [](const CSettings& s) { return QString::number(s.autoSaveMinutes); }},
        {"autoCheckBudget", [](const CSettings& s) { return QString::number(s.autoCheckBudget); }},
        {"faceName", [](const CSettings& s) { return FaceName(s.font); }},
        {"height", [](const CSettings& s) { return QString::number(s.font.lfHeight); }},
        {"width", [](const CSettings& s) { return QString::number(s.font.lfWidth); }},
        {"weight", [](const CSettings& s) { return QString::number(s.font.lfWeight); }},
        {"escapement", [](const CSettings& s) { return QString::number(s.font.lfEscapement); }},
        {"orientation", [](const CSettings& s) { return QString::number(s.font.lfOrientation); }},
        {"proxyPort", [](const CSettings& s) { return QString::number(s.proxyPort); }},
        {"useProxy", [](const CSettings& s) { return QString::number(int(s.useProxy)); }},
        {"backupCount", [](const CSettings& s) { return QString::number(s.backupCount); }},
        {"workDay1", [](const CSettings& s) { return QString::number(int(s.workDay1)); }},
        {"currencySmb", [](const CSettings& s) { return s.GetCurrencySymbol(); }},
        {"defaultCurrency", [](const CSettings& s) { return s.defaultCurrency; }},
        {"globalDefCurrency", [](const CSettings& s) { return s.globalDefCurrency; }},
        {"globalCurrencySmb", [](const CSettings& s) { return s.globalCurrencySmb; }},
        {"startDayOfWeek", [](const CSettings& s) { return QString::number(s.startDayOfWeek); }},
        {"curBefore", [](const CSettings& s) { return QString::number(int(s.curBefore)); }},
        {"red", [](const CSettings& s) { return QString::number(GetRValue(s.defaultTextColor)); }},
        {"language", [](const CSettings& s) { return s.language; }},
    };
    // An unknown name gives a text that no table expects, so a typing error in a row fails with a
    // clear message.
    return fields.value(name, [](const CSettings&) { return QStringLiteral("<no such field>"); })(s);
}

} // namespace

class tst_SettingsFile : public QObject
{
    Q_OBJECT

private:
    // The directory and what is in it are deleted when the test object is destroyed.
    QTemporaryDir m_dir;
    // The folder of the running test. init sets it, so it is empty before that and the helpers
    // below must not be called earlier.
    QString m_folder;

    QString ConfigPath() const { return QDir(m_folder).filePath(QStringLiteral("config")); }

    // Replaces "config" with the given text in the stored byte order, as it stands and without
    // escaping. The file is closed on return, which brings the bytes to disk before a test calls
    // Read.
    void WriteConfigText(const QByteArray& utf8)
    {
        QFile f(ConfigPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Utf16Le(QString::fromUtf8(utf8)));
    }

    // Brings sample files of the older kind into the test's folder. The sample called "config" is
    // one that holds no JSON, which is what sends Read on to the others.
    void CopyOlderFixture(const QStringList& names)
    {
        const QDir fixtures(TestDataDir() + QStringLiteral("/core/fixtures/older-settings"));
        for (const QString& name : names) {
            // QFile::copy doesn't overwrite, so a file already there would make the next line
            // fail.
            QFile::remove(QDir(m_folder).filePath(name));
            QVERIFY(QFile::copy(fixtures.filePath(name), QDir(m_folder).filePath(name)));
        }
    }

    // The row's "json" as the file read: its "field" reads as "value".
    void ReadsTheFieldFromTheFile()
    {
        // QFETCH finds the columns of the current row by name, so a test with these three columns
        // can leave its whole body to this helper.
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QString, value);
        WriteConfigText(json);
        CSettings s;
        // The result is Json even when the value itself is refused: a bad value costs that one
        // setting, not the file.
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::Json);
        QCOMPARE(Field(s, field), value);
    }

    QStringList FolderEntries() const
    {
        // Hidden files are listed too, so a temporary file with a leading dot would be seen if a
        // write left it behind.
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    // Gives each test the American defaults, no proxy and an empty folder.
    void init()
    {
        CLocaleInfo::SetUserDefault(CLocaleInfo(QLocale(QStringLiteral("en_US"))));
        qunsetenv("http_proxy");
        // The folder is named after the test function, so the rows of one table share it. The next
        // line therefore deletes what the row before has left.
        m_folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
    }
    // Takes back the default locale once the last test is over.
    void cleanupTestCase() { CLocaleInfo::ResetUserDefault(); }

    // Writes a full set of unusual values and reads them into a new object. The comparison by JSON
    // covers whole sections; the single members after it show that the texts came back in the
    // clear.
    void everySettingSurvivesAWriteAndARead()
    {
        CSettings written;
        SetEveryValue(written);
        written.ApplyNumberFormats();
        QVERIFY(CSettingsFile::Write(written, m_folder));

        // Read on a machine whose locale would give other defaults.
        CLocaleInfo::SetUserDefault(CLocaleInfo(QLocale(QStringLiteral("de_DE"))));
        // Built under the German defaults on purpose. A start day lost on the way would read as 2,
        // the German Monday, and not as the 5 that was written.
        CSettings read;
        QCOMPARE(CSettingsFile::Read(read, m_folder), CSettingsFile::ReadResult::Json);
        QCOMPARE(read.GeneralToJson(), written.GeneralToJson());
        QCOMPARE(read.InternationalToJson(), written.InternationalToJson());
        QCOMPARE(read.BackupToJson(), written.BackupToJson());
        QCOMPARE(read.proxyUserName, QStringLiteral("joe-the-user"));
        QCOMPARE(read.proxyPassword, QString::fromUtf8("s3cret=pässword"));
        QCOMPARE(read.proxyAddr, QString::fromUtf8("próxy.example"));
        QCOMPARE(read.proxyPort, 3128);
        QVERIFY(read.useProxy && read.proxyUseAuthentication);
        QCOMPARE(FaceName(read.font), QString::fromUtf8("Шрифт a=b"));
        QCOMPARE(read.font.lfItalic, quint8(1));
        QCOMPARE(read.font.lfUnderline, quint8(1));
        QCOMPARE(read.font.lfStrikeOut, quint8(1));
        QCOMPARE(read.font.lfWidth, 7);
        QCOMPARE(read.defaultTextArgb, written.defaultTextArgb);
        QCOMPARE(read.backupPath, QString::fromUtf8("/home/jöe/Backups"));
        // The number formats were rebuilt from what was read.
        QCOMPARE(read.currencyFormat.NumDigits, 3u);
        // Grouping is off in the stored settings, so the German "." that the object started with
        // must be gone from the record.
        QCOMPARE(QString::fromUtf16(read.numberFormat.lpThousandSep), QString());
    }

    // Looks at the raw bytes, not at what Read makes of them, because other programs or older
    // copies may depend on this form.
    void theFileIsUtf16LittleEndianInSevenBits()
    {
        CSettings s;
        SetEveryValue(s);
        QVERIFY(CSettingsFile::Write(s, m_folder));
        const QByteArray bytes = ReadBytes(ConfigPath());
        // Write puts out exactly what MakeFileBytes returns, which lets later tests examine the
        // layout without a file.
        QCOMPARE(bytes, CSettingsFile::MakeFileBytes(s));
        QCOMPARE(bytes.size() % 2, 0);
        // No byte-order mark: the text starts with its brace.
        QCOMPARE(bytes.left(2), QByteArray("{\0", 2));
        const QString text = FromUtf16Le(bytes);
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 0x80, qPrintable(QStringLiteral("unit %1").arg(c.unicode(), 4, 16)));
        QVERIFY(text.endsWith(u'\n'));
        // The escaped forms of the texts, "=" included.
        QVERIFY(text.contains(QStringLiteral("\"faceName\" : \"=D0=A8=D1=80=D0=B8=D1=84=D1=82 a=3Db\"")));
        // The sign is first turned into UTF-8 and then each byte outside ASCII into "=" and two
        // hex digits, so "€" becomes E2 82 AC. The "=" of the font name above turns into "=3D" for
        // the same reason.
        QVERIFY(text.contains(QStringLiteral("\"currencySmb\" : \"=E2=82=AC\"")));
        // Credentials never in the clear.
        QVERIFY(!text.contains(QStringLiteral("joe-the-user")));
        QVERIFY(!text.contains(QStringLiteral("s3cret")));
        // Searches the raw bytes as well. The checks above look for the name in its two-byte form,
        // this one for the same letters stored one byte each.
        QVERIFY(!bytes.contains("joe-the-user"));
    }

    // Fixes the exact look of the file: three blanks for each level, " : " after a key and the
    // sections in alphabetical order. A change of the JSON writer that keeps the meaning but
    // alters the layout fails here.
    void theLayoutIsTheStyledWritersWithSortedSections()
    {
        const CSettings s;
        const QString text = FromUtf16Le(CSettingsFile::MakeFileBytes(s));
        const qsizetype backup = text.indexOf(QStringLiteral("\n   \"backup\" : {\n"));
        const qsizetype general = text.indexOf(QStringLiteral("\n   \"general\" : {\n"));
        const qsizetype international = text.indexOf(QStringLiteral("\n   \"international\" : {\n"));
        const qsizetype network = text.indexOf(QStringLiteral("\n   \"network\" : {\n"));
        // indexOf gives -1 for a section that isn't there. backup must be above 0 and each later
        // position above the one before, so a missing section breaks the chain.
        QVERIFY(backup > 0 && backup < general && general < international && international < network);
        QVERIFY(text.startsWith(QStringLiteral("{\n")));
        QVERIFY(text.contains(QStringLiteral("\n      \"backupCount\" : 30,\n")));
        QVERIFY(text.contains(QStringLiteral("\n      \"autoSave\" : true,\n")));
        QVERIFY(text.contains(QStringLiteral("\n      \"height\" : -11,\n")));
    }

    void proxyCredentialsAreScrambledWithTheBuiltInKey()
    {
        // Known answers: the key's first unit is "9" (0x39); each unit moves
        // up by it and its position.
        CSettings s;
        // For "user" the sums are 75+39+0=AE, 73+39+1=AD, 65+39+2=A0 and 72+39+3=AE, in hex. Each
        // result lies between 80 and BF and so takes two bytes in UTF-8, C2 and itself, which
        // gives the "=C2=AE" and so on below. For "pw" the results are A9 and B1.
        s.proxyUserName = QStringLiteral("user");
        s.proxyPassword = QStringLiteral("pw");
        const QString text = FromUtf16Le(CSettingsFile::MakeFileBytes(s));
        QVERIFY(text.contains(QStringLiteral("\"proxyUserName\" : \"=C2=AE=C2=AD=C2=A0=C2=AE\"")));
        QVERIFY(text.contains(QStringLiteral("\"proxyPassword\" : \"=C2=A9=C2=B1\"")));
    }

    void theFileIsTheOwnersOnly()
    {
        // An older file open to everyone is replaced by an owner-only one.
        WriteConfigText("{}");
        QVERIFY(QFile::setPermissions(ConfigPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(CSettingsFile::Write(CSettings(), m_folder));
        // The mode is asked from the system itself. st_mode also holds the type of the file, so
        // the comparison masks out all but the nine permission bits.
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(ConfigPath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // Nothing but "config" may be left, so a file used on the way has to be gone.
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("config")});
    }

    // Three ways for a write to fail: the data can't be stored in full, the folder's path leads to
    // a plain file, or the folder isn't there.
    void aFailedWriteLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("file size limit") << "fsize";
        QTest::newRow("folder is a file") << "parent-file";
        QTest::newRow("folder is missing") << "missing";
    }
    void aFailedWriteLeavesTheOldFileWhole()
    {
        QFETCH(QString, failure);
        CSettings old;
        // A good file has to exist first. Its bytes are the measure at the end, whichever way the
        // second write fails.
        QVERIFY(CSettingsFile::Write(old, m_folder));
        const QByteArray before = ReadBytes(ConfigPath());

        CSettings changed;
        SetEveryValue(changed);
        if (failure == u"fsize") {
            // A write beyond the limit fails with EFBIG, root or not.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            // The signal is ignored first, because by default SIGXFSZ would end the test program
            // before the write could report an error.
            struct rlimit saved = {};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            struct rlimit small = saved;
            // 64 bytes is far less than the settings need. Just the soft limit is lowered: the
            // hard one stays, so the old value can be put back without special rights.
            small.rlim_cur = 64;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            // The result is kept until the limit and the handler are back. A failing QVERIFY
            // leaves the function at once, and the tests after it would then run with a limit of
            // 64 bytes.
            const bool written = CSettingsFile::Write(changed, m_folder);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
            QVERIFY(!written);
        } else if (failure == u"parent-file") {
            const QString file = QDir(m_folder).filePath(QStringLiteral("not-a-folder"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(!CSettingsFile::Write(changed, file));
            // The plain file that was passed as a folder must be as empty as before.
            QCOMPARE(ReadBytes(file), QByteArray());
            // Removed here because the check at the end allows no file beside "config".
            QVERIFY(QFile::remove(file));
        } else {
            // The folder "gone" was never made, and Write has to report that as a failure.
            QVERIFY(!CSettingsFile::Write(changed, QDir(m_folder).filePath(QStringLiteral("gone"))));
        }
        QCOMPARE(ReadBytes(ConfigPath()), before);
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("config")});
    }

    void withoutAFolderNothingIsReadOrWritten()
    {
        CSettings s;
        // 0 is below the smallest count that ApplyNumberFormats lets stand. If it reads 1
        // afterwards, the formats were rebuilt even though no file was read.
        s.backupCount = 0;
        QVERIFY(!CSettingsFile::Write(s, QString()));
        QCOMPARE(CSettingsFile::Read(s, QString()), CSettingsFile::ReadResult::NoFolder);
        // The formats are rebuilt all the same.
        QCOMPARE(s.backupCount, 1);
    }

    // Nothing in these tests sets the remembered folder, so it is empty; they pass their own
    // folder to Read and Write.
    void theSettingsFolderIsARememberedValue() { QCOMPARE(CSettingsFile::SettingsFolder(), QString()); }

    // A value of another type counts as if its key were missing. The expected texts are therefore
    // what a missing key gives, which isn't always what a new CSettings holds.
    void aValueOfTheWrongTypeReadsAsMissing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("text for a number") << QByteArray(R"({"international":{"decimals":"three"}})") << "decimals"
                                           << "2";
        QTest::newRow("text for a flag") << QByteArray(R"({"general":{"autoSave":"no"}})") << "autoSave"
                                         << "1";
        // The text "1" isn't taken for a flag. Sunday is no working day by default, so the answer
        // is 0.
        QTest::newRow("text for a flag, work day") << QByteArray(R"({"international":{"workDay1":"1"}})") << "workDay1"
                                                   << "0";
        QTest::newRow("number for a text") << QByteArray(R"({"general":{"faceName":5}})") << "faceName"
                                           << "Arial";
        // A missing port reads as 8080 from a file, although a new object without a proxy has 0.
        QTest::newRow("object for a number") << QByteArray(R"({"network":{"proxyPort":{}}})") << "proxyPort"
                                             << "8080";
        QTest::newRow("array for a number") << QByteArray(R"({"backup":{"backupCount":[1]}})") << "backupCount"
                                            << "30";
        QTest::newRow("null") << QByteArray(R"({"general":{"height":null}})") << "height"
                              << "-11";
        // 4294967296 is 2 to the power of 32. Cut to 32 bits it would be 0 and then be raised to
        // 1, so an answer of 30 shows that it was refused and not cut.
        QTest::newRow("beyond 32 bits") << QByteArray(R"({"backup":{"backupCount":4294967296}})") << "backupCount"
                                        << "30";
        QTest::newRow("section is an array") << QByteArray(R"({"general":[1,2]})") << "height"
                                             << "-11";
        // Without a stored symbol the text is "USD", not the "$" of the locale.
        QTest::newRow("section is a text") << QByteArray(R"({"international":"x"})") << "currencySmb"
                                           << "USD";
        // A lone number is valid JSON, so Read still reports Json and doesn't turn to the older
        // files. Each setting then reads as missing. The empty array below is treated alike.
        QTest::newRow("top level is a number") << QByteArray("5") << "proxyPort"
                                               << "8080";
        QTest::newRow("top level is an array") << QByteArray("[]") << "language"
                                               << "en";
        // The conversions the file's readers have always made.
        QTest::newRow("flag as a number") << QByteArray(R"({"general":{"autoSave":0}})") << "autoSave"
                                          << "0";
        // A flag is taken where a number is asked for, with true as 1.
        QTest::newRow("number as a flag") << QByteArray(R"({"international":{"decimals":true}})") << "decimals"
                                          << "1";
        // The part after the point is cut off, not rounded, so 3128.9 gives 3128.
        QTest::newRow("whole part of a real") << QByteArray(R"({"network":{"proxyPort":3128.9}})") << "proxyPort"
                                              << "3128";
        // 300 is 256 + 44, and the low 8 bits leave 44. Colours are the exception to refusing
        // numbers out of range.
        QTest::newRow("low 8 bits of a colour") << QByteArray(R"({"general":{"defaultTextR":300}})") << "red"
                                                << "44";
    }
    void aValueOfTheWrongTypeReadsAsMissing() { ReadsTheFieldFromTheFile(); }

    // Numbers outside what the options can set give the value of a missing
    // key; the bounds themselves are taken.
    void numbersOutsideTheOptionsGiveTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Builds a file with a single number in a single section, such as
        // {"network":{"proxyPort":65536}}. The number is passed as text so that it can lie beyond
        // the range of an int, and the key also serves as the name for Field.
        const auto row = [](const char* name, const char* section, const char* key, const char* number,
                            const char* value) {
            QTest::newRow(name) << QByteArray("{\"") + section + "\":{\"" + key + "\":" + number + "}}" << key
                                << value;
        };
        // Decimals run from 0 to 6, and both ends have rows of their own below.
        row("negative decimals", "international", "decimals", "-5", "2");
        row("decimals of 7", "international", "decimals", "7", "2");
        // 4294967291 is 2 to the power of 32 less 5. Cut to 32 bits it would turn into -5, so the
        // size has to be checked before the number is narrowed.
        row("decimals of 4294967291", "international", "decimals", "4294967291", "2");
        row("no decimals", "international", "decimals", "0", "0");
        row("decimals of 6", "international", "decimals", "6", "6");
        // Days run from 1 to 7. The fallback is the first day of the locale's week, which is 1
        // here because init has set en_US.
        row("week from day 99", "international", "startDayOfWeek", "99", "1");
        row("week from day 0", "international", "startDayOfWeek", "0", "1");
        row("week from day -2147483648", "international", "startDayOfWeek", "-2147483648", "1");
        row("week from Saturday", "international", "startDayOfWeek", "7", "7");
        // Ports run from 0 to 65535. A refused one gives 8080, as a missing key does.
        row("port 65536", "network", "proxyPort", "65536", "8080");
        row("port -1", "network", "proxyPort", "-1", "8080");
        row("port 65535", "network", "proxyPort", "65535", "65535");
        row("port 0", "network", "proxyPort", "0", "0");
        row("autosave every 0 minutes", "general", "autoSaveMinutes", "0", "10");
        row("autosave every -10 minutes", "general", "autoSaveMinutes", "-10", "10");
        // 35792 minutes are 2,147,520,000 milliseconds, more than a signed 32-bit number holds;
        // 35791 minutes would still fit.
        row("autosave every 35792 minutes", "general", "autoSaveMinutes", "35792", "10");
        row("autosave every minute", "general", "autoSaveMinutes", "1", "1");
        row("font height 2147483647", "general", "height", "2147483647", "-11");
        row("font height -2185", "general", "height", "-2185", "-11");
        // The smallest height that is taken; the row above is one step further and gets the
        // default.
        row("font height -2184", "general", "height", "-2184", "-2184");
        row("font width 100000", "general", "width", "100000", "0");
        row("font weight 1001", "general", "weight", "1001", "400");
        row("font weight -1", "general", "weight", "-1", "400");
        // The largest weight that is taken. 1001 and -1 above fall back to 400.
        row("font weight 1000", "general", "weight", "1000", "1000");
        row("escapement 3601", "general", "escapement", "3601", "0");
        row("orientation -99999", "general", "orientation", "-99999", "0");
        // A turn is accepted down to -3600, as the row shows, while 3601 and -99999 are refused.
        row("orientation -3600", "general", "orientation", "-3600", "-3600");
    }
    // The locale's week starts on Sunday.
    void numbersOutsideTheOptionsGiveTheDefaults() { ReadsTheFieldFromTheFile(); }

    // The older texts keep the defaults the same way.
    void olderNumbersOutsideTheOptionsKeepTheDefaults_data()
    {
        // One column for each of the three older texts. A row fills in the one it is about and
        // leaves the others empty, which keeps the field in question at its default.
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("international");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The nine colour numbers that open the general text. Fields are known by position alone,
        // so they have to be there before the autosave flag, the minutes and the decimals can be
        // reached.
        const QString colours = "0:0:0:128:0:0:0:128:0:";
        QTest::newRow("autosave every 0 minutes") << colours + "1:0:" << "" << "" << "autoSaveMinutes" << "10";
        // Letters read as 0, and 0 minutes is outside the range, so the default of 10 stays. For
        // decimals 0 is allowed, which is why the same letters give 0 in olderFieldReading.
        QTest::newRow("autosave in letters") << colours + "1:abc:" << "" << "" << "autoSaveMinutes" << "10";
        QTest::newRow("general decimals -5") << colours + "1:10:-5:" << "" << "" << "decimals" << "2";
        QTest::newRow("font height 99999") << colours + "1:10:2:1:0:0:Arial:99999:" << "" << "" << "height" << "-11";
        QTest::newRow("font weight 5000") << colours + "1:10:2:1:0:0:Arial:-11:0:0:0:0:2:0:0:5000:"
                                          << "" << "" << "weight" << "400";
        QTest::newRow("international decimals 9") << "" << "USD:0:USD:en:9:" << "" << "decimals" << "2";
        QTest::newRow("international decimals 3") << "" << "USD:0:USD:en:3:" << "" << "decimals" << "3";
        // The start day is the eleventh field, so the ten before it have to be written out.
        QTest::newRow("week from day 99") << "" << "USD:0:USD:en:2:1:1:1:$:USD:99:" << "" << "startDayOfWeek" << "1";
        QTest::newRow("week from Monday") << "" << "USD:0:USD:en:2:1:1:1:$:USD:2:" << "" << "startDayOfWeek" << "2";
        // The port keeps the 0 that the object already had. The JSON reader gives 8080 for a
        // refused port, so the two readers differ here.
        QTest::newRow("port 70000") << "" << "" << "1:0:host:70000:" << "proxyPort" << "0";
        QTest::newRow("port 3128") << "" << "" << "1:0:host:3128:" << "proxyPort" << "3128";
    }
    void olderNumbersOutsideTheOptionsKeepTheDefaults()
    {
        QFETCH(QString, general);
        QFETCH(QString, international);
        QFETCH(QString, network);
        QFETCH(QString, field);
        QFETCH(QString, value);
        CSettings s;
        // The order is general, international, network. The first two both hold the decimals, so
        // the later one wins when both texts have them.
        s.GeneralFromString(general);
        s.InternationalFromString(international);
        s.NetworkFromString(network);
        QCOMPARE(Field(s, field), value);
    }

    // The German locale answers for the week and the place of the symbol. Symbol and language are
    // fixed texts, "USD" and "en", whatever the locale says.
    void missingInternationalKeysComeFromTheLocale_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("first day of the week") << "startDayOfWeek"
                                               << "2";
        QTest::newRow("symbol after the amount") << "curBefore"
                                                 << "0";
        // A new CSettings turns TRL into TRY; a file without the key gives the locale's code as it
        // is.
        QTest::newRow("code, not mapped") << "defaultCurrency"
                                          << "TRL";
        QTest::newRow("global code") << "globalDefCurrency"
                                     << "TRL";
        QTest::newRow("symbol") << "currencySmb"
                                << "USD";
        QTest::newRow("global symbol") << "globalCurrencySmb"
                                       << "USD";
        QTest::newRow("language") << "language"
                                  << "en";
    }
    void missingInternationalKeysComeFromTheLocale()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        CLocaleInfo info(QLocale(QStringLiteral("de_DE")));
        info.Set(CLocaleInfo::SIntlSymbol, QStringLiteral("TRL"));
        CLocaleInfo::SetUserDefault(info);
        // The section is there but empty, so each of its keys counts as missing.
        WriteConfigText(R"({"international":{}})");
        CSettings s;
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::Json);
        QCOMPARE(Field(s, field), value);
    }

    // "{&emp;}" in the file reads as no symbol at all, and an empty symbol is written as the
    // marker again. Reading and writing in turn therefore loses nothing, while a missing key would
    // give "USD".
    void anEmptySymbolIsStoredAsTheMarker()
    {
        WriteConfigText(R"({"international":{"currencySmb":"{&emp;}"}})");
        CSettings s;
        CSettingsFile::Read(s, m_folder);
        QCOMPARE(s.GetCurrencySymbol(), QString());
        QVERIFY(CSettingsFile::Write(s, m_folder));
        QVERIFY(FromUtf16Le(ReadBytes(ConfigPath())).contains(QStringLiteral("\"currencySmb\" : \"{&emp;}\"")));
    }

    void aFileWithOnlyGeneralTurnsTheProxyOff()
    {
        // Set before the object is built, so that it starts with the proxy on. init removes the
        // variable again before the next test.
        qputenv("http_proxy", "http://proxy.example:3128");
        CLocaleInfo::SetUserDefault(CLocaleInfo(QLocale(QStringLiteral("de_DE"))));
        CSettings s;
        // Makes sure there is something to turn off; without it the check after Read could pass
        // with a proxy that was never on.
        QVERIFY(s.useProxy);
        // No network section at all. It then reads as one with its keys missing, which means no
        // proxy, an empty address and port 8080.
        WriteConfigText(R"({"general":{}})");
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::Json);
        QCOMPARE(s.useProxy, false);
        QCOMPARE(s.proxyPort, 8080);
        QCOMPARE(s.proxyAddr, QString());
        // The separators stay the locale's.
        QCOMPARE(QString::fromUtf16(s.numberFormat.lpDecimalSep), QStringLiteral(","));
        // German separators come from the locale the object was built under, and a file that says
        // nothing about them leaves them alone.
        QCOMPARE(QString::fromUtf16(s.numberFormat.lpThousandSep), QStringLiteral("."));
    }

    // The counterpart of the test above: with no file to read, the proxy found by the constructor
    // is kept. The difference lies in whether Read found JSON.
    void withoutAFileTheSystemProxyStays()
    {
        qputenv("http_proxy", "http://proxy.example:3128");
        CSettings s;
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::Defaults);
        QVERIFY(s.useProxy);
        QCOMPARE(s.proxyPort, 3128);
    }

    // A LOGFONTW has room for 32 units in its face name and the last is the closing zero, which
    // leaves 31. Both the JSON reader and the older one have to cut there.
    void aLongFaceNameKeepsItsFirst31Characters()
    {
        const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
        QCOMPARE(forty.size(), 40);
        // The raw text ends right after the quote that opens the name. The name is added next,
        // then its closing quote and the two braces.
        WriteConfigText(QByteArray(R"({"general":{"faceName":")") + forty.toLatin1() + "\"}}");
        CSettings s;
        CSettingsFile::Read(s, m_folder);
        QCOMPARE(FaceName(s.font), forty.left(31));

        CSettings t;
        // Fifteen fields come before the font name, nine of them colours, so %1 stands in the
        // sixteenth place.
        t.GeneralFromString(QStringLiteral("0:0:0:0:0:0:0:0:0:1:10:2:1:0:0:%1:-11:").arg(forty));
        QCOMPARE(FaceName(t.font), forty.left(31));
    }

    // A "config" of no bytes counts as present but without settings. Read reports Defaults and
    // leaves the three older files alone, although they hold other values.
    void anEmptyConfigLeavesTheDefaultsAndSkipsTheOlderFiles()
    {
        CopyOlderFixture({QStringLiteral("General.settings"), QStringLiteral("International.settings"),
                          QStringLiteral("Network.settings")});
        WriteConfigText(QByteArray());
        // Makes sure that an empty file is tested and not a missing one.
        QVERIFY(QFile::exists(ConfigPath()));
        CSettings s;
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::Defaults);
        // Built under the same locale and environment, so it shows what the defaults are at this
        // moment.
        const CSettings fresh;
        QCOMPARE(s.GeneralToJson(), fresh.GeneralToJson());
        QCOMPARE(s.InternationalToJson(), fresh.InternationalToJson());
    }

    void aConfigWithAByteOrderMarkIsNoJson()
    {
        CopyOlderFixture({QStringLiteral("International.settings")});
        QFile f(ConfigPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // FF FE is the mark of little-endian UTF-16. The "{}" behind it is valid, so the mark
        // alone is what keeps the file from being taken as JSON.
        f.write(QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("{}")));
        // Closed by hand because f lives until the end of the test, and Read must find the bytes
        // on disk.
        f.close();
        CSettings s;
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::OlderFiles);
        // German comes from the older international file, which proves that it was really read.
        QCOMPARE(s.language, QStringLiteral("de"));
    }

    // A damaged settings file never stops or holds the start: the defaults
    // stand. "file" is the one made damaged: "config", or the older
    // general file behind a "config" that is no JSON.
    void aDamagedSettingsFileGivesTheDefaults_data()
    {
        // "kind" says what is put in the file's place: text, a link, a FIFO or a folder. "text" is
        // the content, or the target for a link, and is empty for the other two.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("text");
        const QByteArray valid = R"({"general":{"decimals":4}})";
        // Deep nesting is hard on a reader that calls itself for each level, because each level
        // takes some of the stack.
        QTest::newRow("1,000 nested brackets") << "config" << "text" << QByteArray(1000, '[');
        QTest::newRow("5,000 nested objects") << "config" << "text" << QByteArray("{\"a\":").repeated(5000);
        // The brackets are closed, so this text is well formed and its depth is the one thing
        // against it.
        QTest::newRow("100,000 nested brackets, closed")
            << "config" << "text" << QByteArray(100000, '[') + QByteArray(100000, ']');
        // 2,600,000 blanks take 5,200,000 bytes in UTF-16. The settings behind them are valid, so
        // 4 decimals afterwards would mean that the whole file had been read.
        QTest::newRow("settings behind 5 MB of blanks") << "config" << "text" << QByteArray(2600000, ' ') + valid;
        // Such a device never comes to an end, so reading until the end would never return.
        QTest::newRow("a link to /dev/zero") << "config" << "link" << QByteArray("/dev/zero");
        QTest::newRow("a link to /dev/urandom") << "config" << "link" << QByteArray("/dev/urandom");
        // Opening a FIFO to read waits until someone opens it to write, which nobody does here.
        // The test would hang and not fail if Read opened it in the plain way.
        QTest::newRow("a FIFO") << "config" << "fifo" << QByteArray();
        QTest::newRow("a folder") << "config" << "folder" << QByteArray();
        QTest::newRow("older file: a link to /dev/zero") << "General.settings" << "link" << QByteArray("/dev/zero");
        QTest::newRow("older file: a FIFO") << "General.settings" << "fifo" << QByteArray();
    }
    void aDamagedSettingsFileGivesTheDefaults()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        // With JSON in "config" the older files would not be looked at, and the damaged one would
        // never be touched.
        if (file != QStringLiteral("config"))
            WriteConfigText("no JSON");
        const QString path = QDir(m_folder).filePath(file);
        if (kind == QStringLiteral("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Utf16Le(QString::fromLatin1(text)));
        } else if (kind == QStringLiteral("link")) {
            // On Unix this makes a symbolic link, so the folder holds an ordinary name that leads
            // to the device.
            QVERIFY(QFile::link(QString::fromLatin1(text), path));
        } else if (kind == QStringLiteral("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        CSettings s;
        const CSettingsFile::ReadResult result = CSettingsFile::Read(s, m_folder);
        // Either of the other results will do, since the rows differ in how far Read gets. What
        // counts is that the settings are the defaults.
        QVERIFY(result != CSettingsFile::ReadResult::Json);
        const CSettings fresh;
        QCOMPARE(s.GeneralToJson(), fresh.GeneralToJson());
        QCOMPARE(s.NetworkToJson(), fresh.NetworkToJson());
        // Compared apart because the decimals are what the row with the blanks would change.
        QCOMPARE(s.decimals, fresh.decimals);
    }

    // The older files, read when "config" holds no JSON.

    void olderFilesAreReadWhenConfigIsNoJson()
    {
        CopyOlderFixture({QStringLiteral("config"), QStringLiteral("General.settings"),
                          QStringLiteral("International.settings"), QStringLiteral("Network.settings")});
        CSettings s;
        // Set to another colour first. The grey checked below can then come from nothing but Read.
        s.SetExtraTextColor(1, 1, 1);
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::OlderFiles);

        // From here on the fields follow the order of the general text, so a shift by one field
        // shows up where it starts.
        QCOMPARE(s.defaultTextColor, RGB(10, 20, 30));
        QCOMPARE(s.negativeTextColor, RGB(200, 0, 0));
        QCOMPARE(s.positiveTextColor, RGB(0, 150, 0));
        QCOMPARE(s.extraTextColor, RGB(128, 128, 128));
        QCOMPARE(s.autoSave, false);
        QCOMPARE(s.autoSaveMinutes, 15);
        QCOMPARE(s.font.lfCharSet, quint8(204));
        QCOMPARE(s.font.lfClipPrecision, quint8(1));
        QCOMPARE(s.font.lfEscapement, 0);
        QCOMPARE(FaceName(s.font), QStringLiteral("Courier New"));
        QCOMPARE(s.font.lfHeight, -13);
        QCOMPARE(s.font.lfItalic, quint8(1));
        QCOMPARE(s.font.lfOrientation, 0);
        QCOMPARE(s.font.lfOutPrecision, quint8(3));
        QCOMPARE(s.font.lfPitchAndFamily, quint8(49));
        QCOMPARE(s.font.lfQuality, quint8(5));
        QCOMPARE(s.font.lfStrikeOut, quint8(1));
        QCOMPARE(s.font.lfUnderline, quint8(1));
        QCOMPARE(s.font.lfWeight, 700);
        QCOMPARE(s.font.lfWidth, 6);
        QCOMPARE(s.autoCheckBudget, 0);

        // The international file begins here and is read after the general one, which decides the
        // value of the decimals further down.
        QCOMPARE(s.GetCurrencySymbol(), QString::fromUtf8("€"));
        QCOMPARE(s.showCurencyOnTotalAmounts, true);
        QCOMPARE(s.defaultCurrency, QStringLiteral("EUR"));
        QCOMPARE(s.language, QStringLiteral("de"));
        // The general file said 3; the international file, read later, 2.
        QCOMPARE(s.decimals, 2);
        QCOMPARE(s.curBefore, false);
        QCOMPARE(s.useThousand, false);
        QCOMPARE(s.autoCheckTransactions, 0);
        QCOMPARE(s.globalCurrencySmb, QString::fromUtf8("€"));
        QCOMPARE(s.globalDefCurrency, QStringLiteral("EUR"));
        QCOMPARE(s.startDayOfWeek, 2);
        QCOMPARE(s.workDay1, false);
        QCOMPARE(s.workDay7, true);
        QCOMPARE(s.showDefaultCurrencySymbol, false);

        QCOMPARE(s.useProxy, true);
        QCOMPARE(s.proxyUseAuthentication, true);
        // A ":" of a text field stays in its stored form.
        QCOMPARE(s.proxyAddr, QStringLiteral("proxy.example{&dp;}8"));
        // The port comes after the address. That it is right shows that the marker in the address
        // was not taken for a field boundary.
        QCOMPARE(s.proxyPort, 3128);
        QCOMPARE(s.proxyPassword, QStringLiteral("pw"));
        QCOMPARE(s.proxyUserName, QStringLiteral("user"));

        QCOMPARE(s.currencyFormat.NumDigits, 2u);
        // The international file turns grouping off, and the records were rebuilt after reading,
        // so no separator is shown.
        QCOMPARE(QString::fromUtf16(s.numberFormat.lpThousandSep), QString());
    }

    // A "config" without JSON and nothing beside it. The result is still OlderFiles, but the
    // settings keep what they had, apart from the extra colour and what ApplyNumberFormats puts
    // right.
    void withoutOlderFilesOnlyTheExtraColourAndTheFormatsChange()
    {
        CopyOlderFixture({QStringLiteral("config")});
        CSettings s;
        s.SetExtraTextColor(1, 1, 1);
        s.backupCount = 0;
        s.decimals = 4;
        // Taken after the changes and before Read. It is equal afterwards although the extra
        // colour has changed, so that colour is not part of this JSON.
        const Json::Value general = s.GeneralToJson();
        QCOMPARE(CSettingsFile::Read(s, m_folder), CSettingsFile::ReadResult::OlderFiles);
        QCOMPARE(s.extraTextColor, RGB(128, 128, 128));
        QCOMPARE(s.extraTextArgb, 0xFF808080u);
        QCOMPARE(s.GeneralToJson(), general);
        QCOMPARE(s.backupCount, 1);
        QCOMPARE(s.decimals, 4);
        // The record shows 4 although ApplyNumberFormats wasn't called in this test, so Read has
        // done it.
        QCOMPARE(s.numberFormat.NumDigits, 4u);
    }

    // The text opens with the default, negative and positive colours as red, green and blue, so
    // "128:0:0" is the negative one. Then come autosave, its minutes and the decimals, and after
    // them the font. Each field ends with ":", the last one too.
    void theDefaultGeneralText()
    {
        const CSettings s;
        QCOMPARE(s.GeneralToString(),
                 QStringLiteral("0:0:0:128:0:0:0:128:0:1:10:2:1:0:0:Arial:-11:0:0:0:0:2:0:0:400:0:1:"));
    }

    // Each writer's text is given to the reader of the same part. The object that reads starts
    // from the defaults, so a field lost by either side shows up as a difference.
    void olderTextsAreTheInverseOfTheirReaders()
    {
        CSettings written;
        SetEveryValue(written);
        written.proxyAddr = QStringLiteral("proxy.example");
        CSettings read;
        read.GeneralFromString(written.GeneralToString());
        read.InternationalFromString(written.InternationalToString());
        read.NetworkFromString(written.NetworkToString());
        QCOMPARE(read.GeneralToJson(), written.GeneralToJson());
        QCOMPARE(read.InternationalToJson(), written.InternationalToJson());
        QCOMPARE(read.NetworkToJson(), written.NetworkToJson());
        QCOMPARE(read.autoCheckTransactions, written.autoCheckTransactions);
    }

    // An empty text is stored as one blank and a lone blank is read as empty. The address, the
    // user name and the password are treated alike.
    void emptyCredentialsAreSingleBlanks()
    {
        CSettings s;
        s.useProxy = false;
        s.proxyAddr.clear();
        s.proxyPort = 0;
        QCOMPARE(s.NetworkToString(), QStringLiteral("0:0: :0: : :"));
        CSettings read;
        // Filled beforehand, so that empty texts afterwards show that the reader has replaced them
        // and not just left them alone.
        read.proxyUserName = QStringLiteral("x");
        read.proxyPassword = QStringLiteral("y");
        read.NetworkFromString(QStringLiteral("0:0: :0: : :"));
        QCOMPARE(read.proxyUserName, QString());
        QCOMPARE(read.proxyPassword, QString());
        QCOMPARE(read.proxyAddr, QString());
    }

    // The ":" ends a field in these texts. Written as it is, "host:8" would become the address
    // "host" and the port 8, and the real port would move into the next field.
    void aColonInATextIsWrittenAsItsMarker()
    {
        CSettings s;
        s.proxyAddr = QStringLiteral("host:8");
        QVERIFY(s.NetworkToString().contains(QStringLiteral(":host{&dp;}8:")));
    }

    void olderFieldReading_data()
    {
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // A flag is on for exactly "1". The blank behind it is enough to turn it off, and so is a
        // 2 in the next row.
        QTest::newRow("flag with a trailing blank") << "0:0:0:0:0:0:0:0:0:1 :"
                                                    << "autoSave"
                                                    << "0";
        QTest::newRow("flag of 2") << "0:0:0:0:0:0:0:0:0:2:"
                                   << "autoSave"
                                   << "0";
        // A text without a number reads as 0, which the decimals allow, so here the 0 is taken and
        // the default of 2 is lost.
        QTest::newRow("number that is none") << "0:0:0:0:0:0:0:0:0:1:10:abc:"
                                             << "decimals"
                                             << "0";
        // Reading stops at the first character that is no digit, so "12x" gives 12.
        QTest::newRow("number with a tail") << "0:0:0:0:0:0:0:0:0:1:12x:"
                                            << "autoSaveMinutes"
                                            << "12";
        // The text ends after the autosave flag. Fields it doesn't reach keep what the object had,
        // here 10 minutes.
        QTest::newRow("short text keeps the rest") << "0:0:0:0:0:0:0:0:0:1:"
                                                   << "autoSaveMinutes"
                                                   << "10";
        QTest::newRow("colour low 8 bits") << "300:0:0:"
                                           << "red"
                                           << "44";
        // A colour needs its three parts. With two of them it is not taken at all, so red stays 0
        // and doesn't become 5.
        QTest::newRow("colour cut short") << "5:6:"
                                          << "red"
                                          << "0";
        QTest::newRow("empty text") << ""
                                    << "height"
                                    << "-11";
    }
    void olderFieldReading()
    {
        QFETCH(QString, general);
        QFETCH(QString, field);
        QFETCH(QString, value);
        CSettings s;
        s.GeneralFromString(general);
        QCOMPARE(Field(s, field), value);
    }
};

// This defines main, so the tests here form a program apart from the other test class, and what
// they do to the locale or the environment can't reach it.
QTEST_GUILESS_MAIN(tst_SettingsFile)
#include "tst_SettingsFile.moc"
