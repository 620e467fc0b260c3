// The desktop integration that `cmake --install` puts in place: the
// program's entry, the project file type with its name pattern and marker,
// and the icons.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

int Run(const QString& program, const QStringList& arguments, QString* pOutput = nullptr,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(90000))
        return -1;
    if (pOutput)
        *pOutput = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class tst_DesktopFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QString output;
        QCOMPARE(Run(QStringLiteral("cmake"),
                     {QStringLiteral("--install"), QStringLiteral(CT_BUILD_DIR), QStringLiteral("--prefix"),
                      m_prefix.path()},
                     &output),
                 0);
    }

    void installsWhatTheDesktopNeeds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("entry") << "share/applications/corvane-tovrin.desktop";
        QTest::newRow("file type") << "share/mime/packages/corvane-tovrin.xml";
        QTest::newRow("program icon") << "share/icons/hicolor/256x256/apps/corvane-tovrin.png";
        QTest::newRow("document icon") << "share/icons/hicolor/256x256/mimetypes/application-x-corvane-tovrin.png";
        QTest::newRow("command") << "lib/corvane-tovrin/corvane-tovrin";
        QTest::newRow("program") << "lib/corvane-tovrin/corvane-tovrin-app";
        QTest::newRow("program on the path") << "bin/corvane-tovrin";
        QTest::newRow("English file") << "lib/corvane-tovrin/Lang/Lang_En.json";
        QTest::newRow("Russian file") << "lib/corvane-tovrin/Lang/Lang_Ru.json";
        QTest::newRow("rate store") << "lib/corvane-tovrin/Resources/default.dat";
        QTest::newRow("theme") << "lib/corvane-tovrin/Resources/Themes/Classic.theme";
    }
    void installsWhatTheDesktopNeeds()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo::exists(m_prefix.filePath(path)), qPrintable(path));
    }

    // The installed program starts from the prefix and finds what it ships:
    // its month grid unpacks the shipped theme into the run's folder.
    void theInstalledProgramFindsItsTheme()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString temp = home.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("TMPDIR"), temp);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(m_prefix.filePath(QStringLiteral("bin/corvane-tovrin")), {});
        QVERIFY(program.waitForStarted(30000));
        const auto unpacked = [&] {
            QDirIterator it(temp, {QStringLiteral("colors")}, QDir::Files, QDirIterator::Subdirectories);
            return it.hasNext();
        };
        QTRY_VERIFY_WITH_TIMEOUT(unpacked() || program.state() == QProcess::NotRunning, 120000);
        const bool found = unpacked();
        program.terminate();
        if (!program.waitForFinished(30000))
            program.kill();
        program.waitForFinished(30000);
        QVERIFY2(found, program.readAll().right(2000).constData());
    }

    void desktopEntryIsValid()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QFAIL("desktop-file-validate is missing (scripts/install-deps.sh installs it)");
        QString output;
        QCOMPARE(Run(QStringLiteral("desktop-file-validate"),
                     {m_prefix.filePath(QStringLiteral("share/applications/corvane-tovrin.desktop"))}, &output),
                 0);
        QVERIFY2(!output.contains(QStringLiteral("error")), qPrintable(output));
    }

    // The file manager's Print on a project file prints its month.
    void desktopEntryOffersPrint()
    {
        QFile file(m_prefix.filePath(QStringLiteral("share/applications/corvane-tovrin.desktop")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        QVERIFY(entry.contains(QStringLiteral("\nActions=Print;\n")));
        const qsizetype action = entry.indexOf(QStringLiteral("[Desktop Action Print]"));
        QVERIFY(action > 0);
        QVERIFY(entry.mid(action).contains(QStringLiteral("\nExec=corvane-tovrin --print %f\n")));
    }

    void projectFilesGetTheirTypeByNameAndMarker()
    {
        // A copy of the installed type under a data folder of its own.
        QTemporaryDir data;
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("mime/packages"))));
        QVERIFY(QFile::copy(m_prefix.filePath(QStringLiteral("share/mime/packages/corvane-tovrin.xml")),
                            data.filePath(QStringLiteral("mime/packages/corvane-tovrin.xml"))));
        QCOMPARE(Run(QStringLiteral("update-mime-database"), {data.filePath(QStringLiteral("mime"))}), 0);
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());

        QMimeDatabase types;
        QCOMPARE(types.mimeTypeForFile(QStringLiteral("x.tovrin"), QMimeDatabase::MatchExtension).name(),
                 QStringLiteral("application/x-corvane-tovrin"));
        // A project file under another name is known by its marker.
        QTemporaryDir files;
        const QString renamed = files.filePath(QStringLiteral("renamed.bin"));
        QFile file(renamed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[ZQ04]") + QByteArray(64, '\x01'));
        file.close();
        QCOMPARE(types.mimeTypeForFile(renamed, QMimeDatabase::MatchContent).name(),
                 QStringLiteral("application/x-corvane-tovrin"));
    }
};

QTEST_GUILESS_MAIN(tst_DesktopFiles)
#include "tst_DesktopFiles.moc"
