// The program's command runs the program beside it with the allocator's
// settings put in front of the caller's own, the arguments as given, and
// says so when the program is not there.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef CT_LAUNCHER_PATH
#error "CT_LAUNCHER_PATH names the program's command"
#endif

// Each test fills a fresh temporary folder, so it decides what lies beside the copied command.
// PlaceCommand has to come before Run, which starts that copy and hands back its output lines and
// exit code. One test puts a shell script in the program's place to report what it was given; the
// other leaves the place empty.
class tst_Launcher : public QObject
{
    Q_OBJECT

    // Runs the command copied into the folder; its output and exit code.
    static QPair<QStringList, int> Run(const QTemporaryDir& folder, const QString& given)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A value inherited from the tester's environment would end up in the result; an empty
        // given leaves the variable unset, not set to nothing.
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (!given.isEmpty())
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), given);
        process.setProcessEnvironment(environment);
        // Error output joins standard output, so a message is found on either stream.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(folder.filePath(QStringLiteral("corvane-tovrin")),
                      {QStringLiteral("a project.tovrin"), QStringLiteral("-x")});
        process.waitForFinished(30000);
        const QString output = QString::fromUtf8(process.readAll());
        // The last newline would otherwise add an empty fourth line to the script's three.
        return {output.split(QLatin1Char('\n'), Qt::SkipEmptyParts), process.exitCode()};
    }

    static void PlaceCommand(const QTemporaryDir& folder)
    {
        QVERIFY(QFile::copy(QStringLiteral(CT_LAUNCHER_PATH), folder.filePath(QStringLiteral("corvane-tovrin"))));
        QFile(folder.filePath(QStringLiteral("corvane-tovrin")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private slots:
    void runsTheProgramBesideItWithTheSettingsFirst_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString own = QStringLiteral("glibc.malloc.top_pad=16777216:glibc.malloc.hugetlb=1");
        QTest::newRow("none given") << QString() << own;
        // The setting appears twice, "hugetlb=1" and then "hugetlb=0": nothing is merged or
        // replaced.
        QTest::newRow("the caller's last")
            << QStringLiteral("glibc.malloc.hugetlb=0") << own + QStringLiteral(":glibc.malloc.hugetlb=0");
    }
    void runsTheProgramBesideItWithTheSettingsFirst()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        PlaceCommand(folder);
        QFile program(folder.filePath(QStringLiteral("corvane-tovrin-app")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, giving one line each; the quoted "$@" keeps
        // "a project.tovrin" on one line. Exit code 3 can't be mistaken for plain success.
        program.write("#!/bin/sh\nprintf '%s\\n' \"$GLIBC_TUNABLES\" \"$@\"\nexit 3\n");
        // Closing writes out the buffered text, and Linux refuses to run a file still open for
        // writing.
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        const auto [lines, code] = Run(folder, given);
        QCOMPARE(lines, (QStringList{expected, QStringLiteral("a project.tovrin"), QStringLiteral("-x")}));
        QCOMPARE(code, 3);
    }

    void saysWhenTheProgramIsMissing()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        PlaceCommand(folder);
        const auto [lines, code] = Run(folder, QString());
        // Shells use 127 for a command that was not found.
        QCOMPARE(code, 127);
        QVERIFY(lines.join(QLatin1Char(' ')).contains(QStringLiteral("corvane-tovrin-app")));
    }
};

QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_Launcher.moc"
