// The program's arguments: the project file, made absolute, and the print
// commands of the desktop's file actions.
#include "app/CCommandLine.h"

#include <QTest>

// Hands argument lists to CCommandLine::Parse and compares the file, the print mode and the
// printer it answers with. Each row of the data method holds one list and the three expected
// values, and the test method runs once for each row, fetching the columns by name. The folder for
// relative paths is passed in as /work/here, so no row depends on the directory the test is
// started in.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void argumentsAreRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("print");
        QTest::addColumn<QString>("printer");
        // The enum travels as int, since the print column is declared as int and the test casts
        // the parsed mode the same way.
        const int none = int(CCommandLine::Print::None);
        const int standard = int(CCommandLine::Print::DefaultPrinter);
        const int named = int(CCommandLine::Print::NamedPrinter);
        QTest::newRow("nothing") << QStringList{} << QString() << none << QString();
        QTest::newRow("an absolute file") << QStringList{"/data/Home.tovrin"} << "/data/Home.tovrin" << none
                                          << QString();
        QTest::newRow("a relative file") << QStringList{"Home.tovrin"} << "/work/here/Home.tovrin" << none
                                         << QString();
        // Joined to /work/here, ".." drops "here" and "." vanishes, which leaves
        // /work/plans/Home.tovrin.
        QTest::newRow("a relative file in a folder above")
            << QStringList{"../plans/./Home.tovrin"} << "/work/plans/Home.tovrin" << none << QString();
        // Of two file names the first is kept and the second is passed over like the options.
        QTest::newRow("unknown options are passed over")
            << QStringList{"-x", "--style=fusion", "Home.tovrin", "Other.tovrin"} << "/work/here/Home.tovrin"
            << none << QString();
        QTest::newRow("print") << QStringList{"--print", "Home.tovrin"} << "/work/here/Home.tovrin" << standard
                               << QString();
        QTest::newRow("print after the file") << QStringList{"Home.tovrin", "--print"} << "/work/here/Home.tovrin"
                                              << standard << QString();
        QTest::newRow("print to a printer")
            << QStringList{"--print-to", "Office Laser", "/data/Home.tovrin"} << "/data/Home.tovrin" << named
            << "Office Laser";
        // Whatever follows --print-to is the printer, even with a leading dash; the file is looked
        // for after it.
        QTest::newRow("a printer whose name looks like an option")
            << QStringList{"--print-to", "-laser", "Home.tovrin"} << "/work/here/Home.tovrin" << named << "-laser";
        QTest::newRow("print without a file starts as usual") << QStringList{"--print"} << QString() << none
                                                              << QString();
        // With no argument left for the printer the print mode falls back to none, but the file
        // read before it stays.
        QTest::newRow("print-to without a printer") << QStringList{"Home.tovrin", "--print-to"}
                                                    << "/work/here/Home.tovrin" << none << QString();
    }
    void argumentsAreRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(int, print);
        QFETCH(QString, printer);
        const CCommandLine line = CCommandLine::Parse(arguments, QStringLiteral("/work/here"));
        QCOMPARE(line.strFile, file);
        QCOMPARE(int(line.print), print);
        QCOMPARE(line.strPrinter, printer);
    }
};

// No application object is created: Parse gets its list as a parameter.
QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
