// Benchmarks of opening and saving project files of the generator's size
// (10 years, 20 accounts in 3 currencies) at 10,000, 100,000 and 1,000,000
// transactions: the whole open (container read, load, engine) and each part
// of it, the load against a plain SQLite read of the same rows in the same
// run, a save from the edit until the file is on the disk, and the part of a
// background save that runs on the user-interface thread. Besides, the open
// of projects of thousands of accounts over three years.
//
// Each case prints the minimum and median of five runs, then QBENCHMARK_ONCE
// times one more. CT_BENCH_SHORT=1 uses a small project (CI runs it so the
// benchmark keeps building and working); CT_BENCH_SIZES picks the sizes of
// a full run (for example "100000,1000000"). Run it through
// tests/run-isolated.sh, which gives it a home and temporary folder of its
// own, since the document writes both.
#include "bench/BenchFigures.h"
#include "bench/CLargeProject.h"
#include "bench/CLargeProjectFile.h"
#include "bench/CLoadedProject.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/projectfile/CProjectContainer.h"
#include "document/CTovrinDoc.h"
#include "model/CManager.h"
#include "platform/CFolders.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace {

using BenchFigures::Figures;
using BenchFigures::Milliseconds;

class CSilentMessageBox : public CMessageBox
{
public:
    int Show(const QString&, const QString&, int, int buttons) override { return UnattendedAnswer(buttons); }
};

// A project file of one size, made once.
struct CBenchProjectFile
{
    QString path;
    int nTransactions = 0;
};

} // namespace

class bench_Files : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_strInstall;
    QString m_strProjects;
    CSilentMessageBox m_messages;
    CSettings m_settings;
    CUtilFuncs m_util;
    std::map<QByteArray, CBenchProjectFile> m_files;
    // Qt Test may run a benchmark function more than once; the five-run
    // figures are printed on its first run only.
    std::set<QByteArray> m_measured;

    bool FirstRun()
    {
        return m_measured.insert(QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag()).second;
    }

    static bool ShortMode() { return qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0; }

    static QList<int> Sizes()
    {
        if (ShortMode())
            return {CLargeProject::ShortSize().transactions};
        QList<int> sizes;
        for (const QByteArray& piece : qgetenv("CT_BENCH_SIZES").split(','))
            if (piece.toInt() > 0)
                sizes << piece.toInt();
        return sizes.isEmpty() ? QList<int>{10000, 100000, 1000000} : sizes;
    }

    static QByteArray SizeName(int transactions)
    {
        if (transactions >= 1000000 && transactions % 1000000 == 0)
            return QByteArray::number(transactions / 1000000) + "M";
        if (transactions >= 1000 && transactions % 1000 == 0)
            return QByteArray::number(transactions / 1000) + "k";
        return QByteArray::number(transactions);
    }

    static void AddSizeRows()
    {
        QTest::addColumn<int>("transactions");
        for (int size : Sizes())
            QTest::newRow(SizeName(size).constData()) << size;
    }

    // The generator's project as a project file: its database and its rate
    // store packed the way a save packs them.
    const CBenchProjectFile& ProjectFile(int transactions)
    {
        CLargeProject::Size size = ShortMode() ? CLargeProject::ShortSize() : CLargeProject::FullSize();
        size.transactions = transactions;
        return ProjectFile(SizeName(transactions), size);
    }

    // A project file of the generator's of that size, made once under the
    // name.
    const CBenchProjectFile& ProjectFile(const QByteArray& name, const CLargeProject::Size& size)
    {
        auto found = m_files.find(name);
        if (found != m_files.end())
            return found->second;
        QElapsedTimer timer;
        timer.start();
        CBenchProjectFile file;
        {
            CLargeProject book(size);
            file.path = QDir(m_strProjects).filePath(name + ".tovrin");
            LargeProjectFile::Write(book, m_util, m_folder.path(), name, file.path);
            file.nTransactions = book.m_nTransactions;
        }
        qInfo("project file of %d transactions made in %.0f ms, %lld bytes", file.nTransactions, Milliseconds(timer),
              QFileInfo(file.path).size());
        return m_files.emplace(name, file).first->second;
    }

    // A change of one stored amount, as an edit writes it.
    static void EditAmount(CTovrinDoc& doc, int id, int amount)
    {
        doc.m_manager.GetDatabase().Execute("update transactions set amount = ? where id = ?",
                                            SQLite3Params{QByteArray::number(amount) + ".000000", QByteArray::number(id)});
    }

    // The project file of the size, opened in the document.
    const CBenchProjectFile& Open(CTovrinDoc& doc, int transactions)
    {
        const CBenchProjectFile& file = ProjectFile(transactions);
        if (!doc.OpenProjectFile(file.path))
            qFatal("cannot open %s", qPrintable(file.path));
        return file;
    }

    static void WaitForSaves(const CTovrinDoc& doc)
    {
        while (doc.GetRunningSaves() > 0)
            QThread::usleep(100);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_strInstall = QDir(m_folder.path()).filePath("install");
        m_strProjects = QDir(m_folder.path()).filePath("projects");
        QVERIFY(QDir().mkpath(QDir(m_strInstall).filePath("Resources")));
        QVERIFY(QDir().mkpath(m_strProjects));
        CFolders::SetInstallFolder(m_strInstall);
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1009"), m_strProjects);
        CMessageBox::Register(&m_messages);
        m_settings.defaultCurrency = QStringLiteral("EUR");
        // The machine's load, for reading the figures.
        QFile load("/proc/loadavg");
        if (load.open(QIODevice::ReadOnly))
            qInfo("load average at start: %s", load.readAll().trimmed().constData());
    }

    void cleanupTestCase()
    {
        CMessageBox::Register(nullptr);
        CFolders::SetInstallFolder(QString());
    }

    // The whole open as the user waits for it: the container is read and
    // unpacked, the previous project let go of, the project loaded and its
    // balances computed.
    void openProject_data() { AddSizeRows(); }
    void openProject()
    {
        QFETCH(int, transactions);
        const CBenchProjectFile& file = ProjectFile(transactions);
        const QByteArray size = SizeName(transactions);
        CTovrinDoc doc(m_settings);
        const bool figures = FirstRun();
        if (figures)
            Figures("open", size, [&] { QVERIFY(doc.OpenProjectFile(file.path)); });
        QBENCHMARK_ONCE
        {
            QVERIFY(doc.OpenProjectFile(file.path));
        }
        QCOMPARE(CLoadedProject::TransactionCount(*doc.m_pMonths), file.nTransactions);
        // The balances of the whole period, as the open computes them.
        if (figures)
            Figures("  engine", size, [&] {
            doc.RebuildAccountFilter();
            doc.m_calculator.Recalculate(false);
            doc.RecalculateVisibleRange();
        });
    }

    // Many accounts over a period of years, within the bound of accounts
    // times days a project opens with: the open keeps a balance store per
    // account and walks every account on every month, so its cost must
    // grow with accounts times days and no faster. CT_BENCH_ACCOUNTS picks
    // the accounts of a full run (8,000 over three years by default).
    void openManyAccounts_data()
    {
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("accounts");
        if (ShortMode()) {
            QTest::newRow("200a1y") << 1 << 200;
            return;
        }
        const int accounts = qEnvironmentVariableIntValue("CT_BENCH_ACCOUNTS");
        for (int count : accounts > 0 ? QList<int>{accounts} : QList<int>{2000, 4000, 8000})
            QTest::newRow(qPrintable(QStringLiteral("%1a3y").arg(count))) << 3 << count;
    }
    void openManyAccounts()
    {
        QFETCH(int, years);
        QFETCH(int, accounts);
        const QByteArray size = QTest::currentDataTag();
        const CBenchProjectFile& file =
            ProjectFile(size, CLargeProject::Size{years, accounts, ShortMode() ? 2000 : 100000});
        CTovrinDoc doc(m_settings);
        if (FirstRun())
            Figures("open, many accounts", size, [&] { QVERIFY(doc.OpenProjectFile(file.path)); });
        QBENCHMARK_ONCE
        {
            QVERIFY(doc.OpenProjectFile(file.path));
        }
        QCOMPARE(int(doc.m_accounts.size()), accounts);
        QCOMPARE(CLoadedProject::TransactionCount(*doc.m_pMonths), file.nTransactions);
    }

    // The parts of the open on their own: unpacking the container, the
    // loaders into empty lists, and sqlite3 alone reading the same rows
    // through the same queries.
    void openParts_data() { AddSizeRows(); }
    void openParts()
    {
        QFETCH(int, transactions);
        const CBenchProjectFile& file = ProjectFile(transactions);
        const QByteArray size = SizeName(transactions);
        const QString unpacked = QDir(m_folder.path()).filePath("unpacked-" + size);
        QVERIFY(QDir().mkpath(unpacked));
        const bool figures = FirstRun();
        CReadResult read;
        const auto readContainer = [&] {
            read = CProjectContainer::Read(file.path, unpacked, CPasswordPrompt());
            QCOMPARE(read.status, CReadResult::Ok);
        };
        if (figures)
            Figures("  container read", size, readContainer);
        else
            readContainer();

        CManager manager;
        manager.SetUtilFuncs(&m_util);
        manager.SetDatabasePath(read.strDatabasePath);
        manager.GetDatabase().Open(QFile::encodeName(read.strDatabasePath).constData());
        if (figures) {
            // The two take turns, so that both meet the machine in the same
            // state: on a shared machine its speed drifts within seconds.
            BenchFigures::CSamples load;
            BenchFigures::CSamples raw;
            for (int i = 0; i < BenchFigures::kRuns; ++i) {
                auto loaded = std::make_unique<CLoadedProject>();
                load.Run([&] { loaded->Load(manager); });
                QCOMPARE(loaded->TransactionCount(), file.nTransactions);
                loaded.reset();
                raw.Run([&] { QVERIFY(CLoadedProject::ReadRows(manager.GetDatabase().Handle()) > 0); });
            }
            const double loadMin = load.Print("  load", size);
            const double rawMin = raw.Print("  plain read, same rows", size);
            qInfo("  load / plain read (minimums) %4s: %.2f", size.constData(), loadMin / rawMin);
        }
        QBENCHMARK_ONCE
        {
            CLoadedProject p;
            p.Load(manager);
        }
        manager.GetDatabase().Close();
        QDir(unpacked).removeRecursively();
    }

    // An edit, then the save the command ends with, until the new project
    // file is flushed to the disk and in place.
    void saveEditToDurable_data() { AddSizeRows(); }
    void saveEditToDurable()
    {
        QFETCH(int, transactions);
        const QByteArray size = SizeName(transactions);
        CTovrinDoc doc(m_settings);
        const CBenchProjectFile& file = Open(doc, transactions);
        int amount = 0;
        auto editAndSave = [&] {
            EditAmount(doc, 1, ++amount);
            doc.SaveProject(QString());
            WaitForSaves(doc);
        };
        if (FirstRun())
            Figures("save, edit to durable", size, editAndSave);
        QBENCHMARK_ONCE
        {
            editAndSave();
        }
        QVERIFY(QFileInfo(file.path).size() > 0);
    }

    // What a background save costs the user-interface thread: the call that
    // starts it. The write itself is waited for outside the timing.
    void saveUiThreadShare_data() { AddSizeRows(); }
    void saveUiThreadShare()
    {
        QFETCH(int, transactions);
        const QByteArray size = SizeName(transactions);
        CTovrinDoc doc(m_settings);
        Open(doc, transactions);
        int amount = 0;
        auto edit = [&] {
            WaitForSaves(doc);
            EditAmount(doc, 2, ++amount);
        };
        if (FirstRun())
            Figures(
                "save, user-interface share", size, [&] { doc.SaveProject(QString()); }, edit);
        edit();
        QBENCHMARK_ONCE
        {
            doc.SaveProject(QString());
        }
        WaitForSaves(doc);
    }
};

QTEST_GUILESS_MAIN(bench_Files)
#include "bench_Files.moc"
