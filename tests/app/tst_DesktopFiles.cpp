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

// A clean environment for the desktop's tools: the prefix's data folder as
// the user's, the system's below it, and no desktop session, unless a row
// names one.
QProcessEnvironment DesktopEnvironment(const QString& dataHome, const QString& desktop = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "XDG_DATA_DIRS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (!desktop.isEmpty())
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    return environment;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a project file begins with, and some bytes that are no text.
QByteArray ProjectBytes()
{
    return QByteArray("[ZQ04]") + QByteArray(64, '\x01');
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
        QVERIFY(entry.mid(action).contains(QStringLiteral("\nExec=") +
                                           m_prefix.filePath(QStringLiteral("bin/corvane-tovrin")) +
                                           QStringLiteral(" --print %f\n")));
    }

    // A file manager that starts the program by the entry's Exec line finds
    // it without ~/.local/bin on its path: an install into a prefix names
    // the installed program by its full path (quoted where the path needs
    // it); a staged install for a package keeps the bare name.
    void theEntryNamesTheInstalledProgram_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<QString>("exec");
        QTest::newRow("prefix") << "prefix" << false << "Exec=<prefix>/bin/corvane-tovrin %f";
        QTest::newRow("prefix with a blank") << "my prefix" << false << "Exec=\"<prefix>/bin/corvane-tovrin\" %f";
        // The shell starts a program whose path holds a percent sign: gio
        // would look for the doubled sign's path and refuse the entry.
        QTest::newRow("prefix with a percent sign")
            << "50%off" << false
            << "Exec=/bin/sh -c \"exec \\\\\"\\\\$0\\\\\" \\\\\"\\\\$@\\\\\"\" <prefix>/bin/corvane-tovrin %f";
        QTest::newRow("staged (DESTDIR)") << "prefix" << true << "Exec=corvane-tovrin %f";
    }
    void theEntryNamesTheInstalledProgram()
    {
        QFETCH(QString, folder);
        QFETCH(bool, staged);
        QFETCH(QString, exec);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString prefix = root.filePath(folder);
        QString entryPath = prefix + QStringLiteral("/share/applications/corvane-tovrin.desktop");
        if (staged) {
            environment.insert(QStringLiteral("DESTDIR"), root.filePath(QStringLiteral("stage")));
            prefix = QStringLiteral("/usr");
            entryPath = root.filePath(QStringLiteral("stage/usr/share/applications/corvane-tovrin.desktop"));
        }
        QString output;
        QCOMPARE(Run(QStringLiteral("cmake"),
                     {QStringLiteral("--install"), QStringLiteral(CT_BUILD_DIR), QStringLiteral("--prefix"), prefix},
                     &output, environment),
                 0);
        const QString entry = QString::fromUtf8(ReadAll(entryPath));
        // The entry doubles a percent sign, so that it is no field code.
        exec.replace(QStringLiteral("<prefix>"), QString(prefix).replace(QLatin1Char('%'), QStringLiteral("%%")));
        QVERIFY2(entry.contains(QStringLiteral("\n") + exec + QStringLiteral("\n")), qPrintable(entry));
        if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QCOMPARE(Run(QStringLiteral("desktop-file-validate"), {entryPath}, &output), 0);
    }

    // As a file manager starts the program: gio reads the installed entry
    // and runs what its Exec line names with the file chosen, with the
    // prefix's program folder off the path, whatever the prefix holds.
    void theDesktopStartsTheInstalledProgram_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("prefix") << "prefix";
        QTest::newRow("prefix with a blank") << "my prefix";
        QTest::newRow("prefix with a percent sign") << "50%off";
        QTest::newRow("prefix with a percent sign, a blank and a dollar") << "100% $HOME";
    }
    void theDesktopStartsTheInstalledProgram()
    {
        QFETCH(QString, folder);
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QFAIL("gio is missing (scripts/install-deps.sh installs it)");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString prefix = root.filePath(folder);
        QString output;
        QCOMPARE(Run(QStringLiteral("cmake"),
                     {QStringLiteral("--install"), QStringLiteral(CT_BUILD_DIR), QStringLiteral("--prefix"), prefix},
                     &output),
                 0);
        // The installed command gives way to one that notes what it was
        // given, so that no window opens.
        const QString command = prefix + QStringLiteral("/bin/corvane-tovrin");
        const QString noted = root.filePath(QStringLiteral("noted.txt"));
        QVERIFY(QFile::remove(command));
        QFile script(command);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$CT_NOTED.part\" && mv \"$CT_NOTED.part\" \"$CT_NOTED\"\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        const QString project = root.filePath(QStringLiteral("plan 1.tovrin"));
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ProjectBytes());
        file.close();

        QProcessEnvironment environment = DesktopEnvironment(root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("CT_NOTED"), noted);
        const QString entry = prefix + QStringLiteral("/share/applications/corvane-tovrin.desktop");
        QCOMPARE(Run(gio, {QStringLiteral("launch"), entry, project}, &output, environment), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(noted), 20000);
        const QStringList given = QString::fromLocal8Bit(ReadAll(noted)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(given, QStringList({command, project}));
    }

    // The install compiles the prefix's MIME and desktop databases, from
    // which a desktop knows a project file and the program that opens it.
    void theInstallCompilesTheDatabases()
    {
        const QByteArray globs = ReadAll(m_prefix.filePath(QStringLiteral("share/mime/globs2")));
        QVERIFY2(globs.contains(":application/x-corvane-tovrin:*.tovrin"), globs.constData());
        QVERIFY(QFileInfo::exists(m_prefix.filePath(QStringLiteral("share/mime/mime.cache"))));
        QVERIFY(ReadAll(m_prefix.filePath(QStringLiteral("share/mime/magic"))).contains("[ZQ04]"));
        const QByteArray handlers = ReadAll(m_prefix.filePath(QStringLiteral("share/applications/mimeinfo.cache")));
        QVERIFY2(handlers.contains("\napplication/x-corvane-tovrin=corvane-tovrin.desktop;"), handlers.constData());
    }

    // As a person checks it after the install: the desktop's own query of a
    // file's type, by name and, for a renamed project, by its marker.
    void theDesktopKnowsProjectFilesAfterTheInstall_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("name");
        QTest::newRow("no desktop session, by name") << QString() << "plan.tovrin";
        QTest::newRow("no desktop session, by marker") << QString() << "renamed.bin";
        QTest::newRow("GNOME, by name") << "GNOME"
                                        << "plan.tovrin";
        QTest::newRow("GNOME, by marker") << "GNOME"
                                          << "renamed.bin";
    }
    void theDesktopKnowsProjectFilesAfterTheInstall()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, name);
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QFAIL("xdg-mime is missing (scripts/install-deps.sh installs it)");
        QTemporaryDir files;
        QFile file(files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ProjectBytes());
        file.close();
        const QProcessEnvironment environment = DesktopEnvironment(m_prefix.filePath(QStringLiteral("share")), desktop);
        QString output;
        QCOMPARE(Run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file.fileName()},
                     &output, environment),
                 0);
        QCOMPARE(output.trimmed(), QStringLiteral("application/x-corvane-tovrin"));
        QCOMPARE(
            Run(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-corvane-tovrin")},
                &output, environment),
            0);
        QCOMPARE(output.trimmed(), QStringLiteral("corvane-tovrin.desktop"));
    }

    // A staged install leaves the databases to the package; without the
    // tools the install says what to run once they are there.
    void theInstallSaysWhatItLeaves_data()
    {
        QTest::addColumn<bool>("staged");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("staged (DESTDIR)") << true << QStringList{QStringLiteral("left to the packaging")};
        QTest::newRow("tools missing") << false
                                       << QStringList{QStringLiteral("update-mime-database was not found"),
                                                      QStringLiteral("update-desktop-database was not found")};
    }
    void theInstallSaysWhatItLeaves()
    {
        QFETCH(bool, staged);
        QFETCH(QStringList, said);
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        QVERIFY(!cmake.isEmpty());
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString prefix = root.filePath(QStringLiteral("prefix"));
        QString data = prefix + QStringLiteral("/share");
        if (staged) {
            environment.insert(QStringLiteral("DESTDIR"), root.filePath(QStringLiteral("stage")));
            prefix = QStringLiteral("/usr");
            data = root.filePath(QStringLiteral("stage/usr/share"));
        } else {
            // A search path that holds none of the desktop's tools.
            QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("bin"))));
            environment.insert(QStringLiteral("PATH"), root.filePath(QStringLiteral("bin")));
        }
        QString output;
        QCOMPARE(Run(cmake,
                     {QStringLiteral("--install"), QStringLiteral(CT_BUILD_DIR), QStringLiteral("--prefix"), prefix},
                     &output, environment),
                 0);
        for (const QString& text : said)
            QVERIFY2(output.contains(text), qPrintable(output.right(2000)));
        QVERIFY(QFileInfo::exists(data + QStringLiteral("/mime/packages/corvane-tovrin.xml")));
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/mime/mime.cache")));
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/applications/mimeinfo.cache")));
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
        file.write(ProjectBytes());
        file.close();
        QCOMPARE(types.mimeTypeForFile(renamed, QMimeDatabase::MatchContent).name(),
                 QStringLiteral("application/x-corvane-tovrin"));
    }
};

QTEST_GUILESS_MAIN(tst_DesktopFiles)
#include "tst_DesktopFiles.moc"
