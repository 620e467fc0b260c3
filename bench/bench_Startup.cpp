// Benchmark of the program's start: from InitInstance, with the last project
// a saved project of 10 years, 20 accounts in 3 currencies and 100,000
// transactions, to the first paint of the main window. The aim is under one
// second.
//
// CT_BENCH_SHORT=1 uses the small project and one start (CI runs it so the
// benchmark keeps building and working).
#include "app/CMainFrame.h"
#include "bench/CBenchApp.h"
#include "resources/pictures/CPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>


namespace {

using BenchApp::CBenchApp;

// Notes the first paint the window receives.
class CPaintWatcher : public QObject
{
public:
    bool m_bPainted = false;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_bPainted = true;
        return false;
    }
};

} // namespace

class bench_Startup : public QObject
{
    Q_OBJECT

    QString m_strProject;

private slots:
    // One start makes the project the next starts open: the generated rows
    // take the place of the new project's, and the project is saved.
    void initTestCase()
    {
        const bool shortRun = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1;
        CLargeProject large(shortRun ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        m_strProject = BenchApp::SaveLargeProject(large);
        QVERIFY(!m_strProject.isEmpty());
        QVERIFY(QFileInfo(m_strProject).isFile());
        qInfo("project: %s, %lld bytes, %d transactions", qPrintable(m_strProject), QFileInfo(m_strProject).size(),
              large.m_nTransactions);
    }

    void startUp_data()
    {
        QTest::addColumn<int>("run");
        // Five starts give the minimum and median; the short run makes one.
        const int runs = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1 ? 1 : 5;
        for (int run = 1; run <= runs; ++run)
            QTest::addRow("run %d", run) << run;
    }
    void startUp()
    {
        CBenchApp app;
        CPaintWatcher watcher;
        QBENCHMARK_ONCE {
            QVERIFY(app.InitInstance({}));
            app.GetMainWnd()->installEventFilter(&watcher);
            QTRY_VERIFY_WITH_TIMEOUT(watcher.m_bPainted, 60000);
        }
        QCOMPARE(app.GetDocument()->GetProjectPath(), m_strProject);
        app.GetMainWnd()->removeEventFilter(&watcher);
        app.ExitInstance();
    }
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CtInitPictures();
    bench_Startup bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_Startup.moc"
