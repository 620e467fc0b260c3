// Benchmarks of the QIF and CSV files on the generator's project (10 years,
// 20 accounts in 3 currencies, 100,000 transactions): the export to each
// format, written to a file, and the import of that QIF file into an empty
// project with the engine's pass afterwards, as the document runs it, with
// the memory the import takes beside the memory the project holds.
//
// Each case prints the minimum and median of five runs. CT_BENCH_SHORT=1
// uses a small project (CI runs it so the benchmark keeps building and
// working). Run it through tests/run-isolated.sh.
//
// Generated QIF and CSV files go into an empty project too, in two
// layouts: spread over every day of three years, and crowded on 84 days of
// them, where each day takes thousands of rows. They hold as many
// transactions as the generator's project unless CT_BENCH_IMPORT_ROWS=n
// (say 1000000) says otherwise; CT_BENCH_IMPORT_CATEGORIES=n (say 200000)
// adds an import of a QIF file of n categories. Each prints the peak
// memory of its first run beside the file's size. Five runs of a million
// rows may pass Qt Test's limit of 300 s per function on a busy machine:
// set QTEST_FUNCTION_TIMEOUT (milliseconds) higher for them.
//
// importCommand times what a person waits for: the program's Import
// command on a new project, from the command to the end of the save that
// follows it, with the import dialog's worker reading the generated file
// from the disk. Run it offscreen (QT_QPA_PLATFORM=offscreen).
#include "bench/BenchFigures.h"
#include "bench/CBenchApp.h"
#include "bench/CLargeProject.h"
#include "core/CLanguage.h"
#include "core/CLocaleInfo.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "exchange/CCsvReader.h"
#include "exchange/CCsvWriter.h"
#include "exchange/CDlgImport.h"
#include "exchange/CImportTarget.h"
#include "exchange/CImportText.h"
#include "exchange/CQifReader.h"
#include "exchange/CQifWriter.h"
#include "exchange/ExchangeDialogs.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Kilobytes of the process's resident memory: now, or the peak since the
// last reset.
qint64 StatusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').front().toLongLong();
    return -1;
}

// The largest resident size seen while it lives, sampled every
// millisecond on a thread of its own.
class CPeakSampler
{
public:
    CPeakSampler()
        : m_thread([this] {
              while (!m_bStop) {
                  m_nPeak = std::max<qint64>(m_nPeak, StatusKilobytes("VmRSS:"));
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~CPeakSampler() { Stop(); }
    qint64 Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_nPeak;
    }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<qint64> m_nPeak{0};
    std::thread m_thread;
};

// The memory an import took: its peak above the start, what the imported
// project keeps, and the rest, the import's own, beside the file's size.
struct CImportMemory
{
    qint64 nPeak = 0;
    qint64 nKept = 0;

    void Print(const char* what, int imported, qsizetype fileBytes) const
    {
        const qint64 own = nPeak - nKept;
        qInfo("%s: %d transactions; peak %lld KiB above the start, %lld KiB kept by the imported project, %lld KiB the "
              "import's own: %.2f x the file of %lld KiB",
              what, imported, nPeak, nKept, own, double(own) * 1024.0 / double(fileBytes), qint64(fileBytes / 1024));
    }
};

// What the process holds once the allocator gave freed pages back.
qint64 KeptKilobytes()
{
    malloc_trim(0);
    return StatusKilobytes("VmRSS:");
}

// An empty project of the same period and currencies (or of the base
// currency alone, as a new project is), on a database of its own, with the
// engine attached as the document attaches it.
struct CEmptyProject
{
    explicit CEmptyProject(const CLargeProject& source, const QString& path, bool allCurrencies = true)
    {
        project.m_start = source.m_pProject->m_start;
        project.m_finish = source.m_pProject->m_finish;
        for (const CCurrencyItem& c : source.m_pProject->m_currencies)
            if (allCurrencies || c.codeStr == QLatin1String("EUR"))
                project.m_currencies.push_back(c);
        project.SetBaseCurrency(QStringLiteral("EUR"));
        project.SetRateManager(source.m_pProject->GetRateManager());
        QFile::remove(path);
        manager.CreateDatabase(path);
        manager.BuildMonths(project.m_start, project.m_finish, months);
        calculator.Attach(&months, &accounts, &categories, &project, &filter);
        manager.SetCalculator(&calculator);
    }

    CProject project{nullptr};
    CManager manager;
    CMonthList months;
    CAccountList accounts;
    CCategoryList categories;
    CAccountFilter filter;
    CProjectCalculator calculator;
};

// Where generated files put their rows: on every day of three years
// from 2010 (fewer when the project is shorter), or crowded on 84 of those
// days, every 13th.
enum class Layout
{
    Spread,
    Crowded
};

// The dates of the layout as the files write them, month first; row i
// falls on date i modulo their count.
QList<QByteArray> LayoutDates(Layout layout, int years)
{
    const QDate first(2010, 1, 1);
    const int span = int(first.daysTo(first.addYears(std::min(3, years))));
    const int step = layout == Layout::Crowded ? span / 84 : 1;
    QList<QByteArray> dates;
    for (int day = 0; day < span && (layout == Layout::Spread || dates.size() < 84); day += step) {
        const QDate date = first.addDays(day);
        dates << QByteArray::number(date.month()) + "/" + QByteArray::number(date.day()) + "/" +
                     QByteArray::number(date.year());
    }
    return dates;
}

// "name=balance" of every account in its own currency: its incomes less its
// expenses and the transfers out of it, plus the transfers into it
// converted at the project's rate of their day, each to the cent as a file
// writes it.
std::map<QString, double> Balances(const CProject& project, const CAccountList& accounts, CMonthList& months)
{
    std::map<QString, double> totals;
    for (const CAccount& account : accounts)
        totals[account.m_strName] = 0.0;
    for (CMonth& month : months)
        for (CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions) {
                totals[t.m_pAccount->m_strName] += (t.IsIncome() ? 1.0 : -1.0) * t.GetAmount();
                if (t.IsTransfer() && t.m_pTargetAccount) {
                    const CSimpleDate& d = day.GetDate();
                    const double converted =
                        project.Convert(t.GetAmount(), t.m_pAccount->GetCurrencyCode(),
                                        t.m_pTargetAccount->GetCurrencyCode(), d.GetYear(), d.GetMonth(), d.GetDay());
                    // Rounded as the export writes it: an amount that lies a
                    // hair below half a cent is written down, which
                    // std::round of a hundred times it may not do.
                    totals[t.m_pTargetAccount->m_strName] += QString::number(converted, 'f', 2).toDouble();
                }
            }
    return totals;
}

int CountTransfers(CMonthList& months)
{
    int transfers = 0;
    for (CMonth& month : months)
        for (CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions)
                transfers += t.IsTransfer() ? 1 : 0;
    return transfers;
}

const char* LayoutName(Layout layout)
{
    return layout == Layout::Crowded ? "crowded on 84 days" : "spread over three years";
}

// Generated files of other sizes than the generator's project: n
// transactions over 20 accounts and 50 categories, in the formats' own
// layouts.
QByteArray GeneratedQif(int transactions, const QList<QByteArray>& dates)
{
    QByteArray text;
    text.reserve(qsizetype(transactions) * 70);
    const int accounts = 20;
    for (int a = 0; a < accounts; ++a) {
        text += "!Account\nNAccount " + QByteArray::number(a) + "\nTBank\n^\n!Type:Bank\n";
        for (int i = a; i < transactions; i += accounts) {
            text += "D" + dates[i % dates.size()] + "\nCX\nT-" + QByteArray::number(1 + i % 997) + "." +
                    QByteArray::number(10 + i % 90) + "\nPPayee " + QByteArray::number(i % 5000) + "\nLGroup " +
                    QByteArray::number(i % 10) + ":Item " + QByteArray::number(i % 50) + "\n^\n";
        }
    }
    return text;
}

QByteArray GeneratedCsv(int transactions, const QList<QByteArray>& dates)
{
    QByteArray text = "Categories\nName,Type,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n";
    for (int c = 0; c < 50; ++c)
        text += "Group " + QByteArray::number(c % 10) + " : Item " + QByteArray::number(c) +
                ",Expense,-,-,-,-,-,-,-,-,-,-,-,-\n";
    text += "\nAccounts\nName,Number,Type,Currency,Bank Name,Notes\n";
    const int accounts = 20;
    for (int a = 0; a < accounts; ++a)
        text += "\"Account " + QByteArray::number(a) + "\",\"#\",\"Bank\",\"EUR\",\"\",\"\"\n";
    text += "\nTransactions\n";
    text.reserve(qsizetype(transactions) * 110);
    for (int a = 0; a < accounts; ++a) {
        text += "Account:,\"Account " + QByteArray::number(a) +
                "\"\n#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
        for (int i = a; i < transactions; i += accounts) {
            text += QByteArray::number(i + 1) + ",\"" + dates[i % dates.size()] + "\",\"10:00 AM\",Payee " +
                    QByteArray::number(i % 5000) + ",Expense,\"Account " + QByteArray::number(a) + "\",-,\"Group " +
                    QByteArray::number(i % 10) + " : Item " + QByteArray::number(i % 50) + "\",\"-" +
                    QByteArray::number(1 + i % 997) + "." + QByteArray::number(10 + i % 90) + "\",EUR,+,\"\"\n";
        }
    }
    return text;
}

QByteArray GeneratedCategories(int categories)
{
    QByteArray text = "!Type:Cat\n";
    text.reserve(qsizetype(categories) * 30);
    for (int c = 0; c < categories; ++c) {
        if (c % 2 == 0)
            text += "NTop " + QByteArray::number(c / 2) + "\nE\n^\n";
        else
            text += "NTop " + QByteArray::number(c / 2) + ":Sub " + QByteArray::number(c) + "\nE\n^\n";
    }
    return text;
}

// The import dialog as a person fills it in: the path, then OK.
class CImportCommandFactory : public CDialogFactory
{
public:
    CImportResult RunImport(const CImportRequest& request) override
    {
        CDlgImport dialog(&g_language, &g_utilFuncs);
        FillImportDialog(dialog, request);
        dialog.OnInitDialog();
        dialog.PathEdit()->setText(strPath);
        dialog.OnImportOk();
        return ImportResultOf(dialog);
    }
    QString strPath;
};

} // namespace

class bench_Exchange : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CSettings m_settings;
    CUtilFuncs m_util{&g_language};
    QByteArray m_qif;
    qint64 m_nBookKilobytes = 0;
    int m_nLastDifferences = 0;

    CExportOptions Options()
    {
        CLargeProject& b = *m_pBook;
        CExportOptions options;
        options.pProject = b.m_pProject.get();
        options.pAccounts = &b.m_accounts;
        options.pCategories = &b.m_categories;
        options.pMonths = &b.m_months;
        options.pUtilFuncs = &m_util;
        options.pLanguage = &g_language;
        options.strAccountChoice = CExportOptions::AllAccountsChoice(g_language);
        return options;
    }

    template <typename Writer> QByteArray Export(const char* what, const QString& path)
    {
        const QByteArray size = QByteArray::number(m_pBook->m_nTransactions);
        BenchFigures::CSamples samples;
        QByteArray bytes;
        for (int run = 0; run < BenchFigures::kRuns; ++run) {
            samples.Run([&] {
                const CExportOptions options = Options();
                bytes = Writer(options).Write();
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(bytes);
            });
        }
        samples.Print(what, size);
        return bytes;
    }

private slots:
    void initTestCase()
    {
        CLocaleInfo::SetUserDefault(CLocaleInfo(QLocale(QLocale::English, QLocale::UnitedStates)));
        m_settings.SetThousandSeparator(QStringLiteral(","));
        m_settings.SetDecimalSeparator(QStringLiteral("."));
        m_settings.ApplyNumberFormats();
        m_util.m_pSettings = &m_settings;
        const qint64 before = StatusKilobytes("VmRSS:");
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        m_nBookKilobytes = StatusKilobytes("VmRSS:") - before;
        // The CSV reader takes an account's currency from the known ones.
        for (const CCurrencyItem& c : m_pBook->m_pProject->m_currencies)
            m_settings.currencyItems.push_back(c);
        qInfo("project: %d transactions (%d transfers), %lld KiB in memory", m_pBook->m_nTransactions,
              m_pBook->m_nTransfers, m_nBookKilobytes);
    }

    void exportQif()
    {
        m_qif = Export<CQifWriter>("export QIF", m_pBook->m_folder.filePath("bench.qif"));
        QVERIFY(m_qif.startsWith("!Type:Cat\n"));
    }

    void exportCsv()
    {
        const QByteArray csv = Export<CCsvWriter>("export CSV", m_pBook->m_folder.filePath("bench.csv"));
        QVERIFY(csv.startsWith("Categories\n"));
    }

private:
    // The file read into an empty project by the reader, every record in
    // one batch with its undo record, and the engine's pass over the
    // result; the number of transactions it holds afterwards.
    template <typename Reader> int Import(const char* what, const QByteArray& file, const QByteArray& size)
    {
        BenchFigures::CSamples samples;
        CImportMemory memory;
        int imported = 0;
        for (int run = 0; run < BenchFigures::kRuns; ++run) {
            CEmptyProject empty(*m_pBook, m_pBook->m_folder.filePath("import.db"));
            // The first run alone: later ones reuse what the first freed,
            // and run as the earlier figures of this benchmark ran, on the
            // allocator's pages as they were left.
            const qint64 before = run == 0 ? KeptKilobytes() : 0;
            std::unique_ptr<CPeakSampler> pSampler;
            if (run == 0)
                pSampler = std::make_unique<CPeakSampler>();
            samples.Run([&] {
                CImportTarget target = Target(empty);
                {
                    // The bytes as the import reads them from the disk.
                    const CImportText text =
                        CImportText::FromBytes(QByteArray(file.constData(), file.size()));
                    target.RunBatch([&] { Reader(target).Read(text); });
                }
                m_nLastDifferences = target.report.nRateDifferences;
                const CUndoRecord record = target.TakeUndoRecord();
                empty.calculator.CreateAccountDayBalances(empty.project, empty.accounts);
                empty.calculator.FillDayBalances();
                empty.calculator.Recalculate(true);
            });
            if (pSampler) {
                memory.nPeak = pSampler->Stop() - before;
                memory.nKept = KeptKilobytes() - before;
            }
            // The difference records of transfers between currencies are
            // no transactions of the file.
            imported = empty.manager.GetMaxTransactionId() - m_nLastDifferences;
        }
        samples.Print(what, size);
        memory.Print(what, imported, file.size());
        return imported;
    }

    CImportTarget Target(CEmptyProject& empty)
    {
        CImportTarget target;
        target.pManager = &empty.manager;
        target.pProject = &empty.project;
        target.pAccounts = &empty.accounts;
        target.pCategories = &empty.categories;
        target.pMonths = &empty.months;
        target.pSettings = &m_settings;
        target.pCalculator = &empty.calculator;
        target.pUtilFuncs = &m_util;
        target.pLanguage = &g_language;
        return target;
    }

    static int EnvSize(const char* name) { return qEnvironmentVariableIntValue(name); }

private slots:
    // The QIF file read into an empty project, every record in one batch,
    // and the engine's pass over the result.
    void importQifWithRecompute()
    {
        if (m_qif.isEmpty())
            m_qif = CQifWriter(Options()).Write();
        const int imported =
            Import<CQifReader>("import QIF + recompute", m_qif, QByteArray::number(m_pBook->m_nTransactions));
        qInfo("the generator's project holds %lld KiB", m_nBookKilobytes);
        QCOMPARE(imported, m_pBook->m_nTransactions);
    }

    // The QIF file read into a new project, of the base currency alone as
    // a new project is: every transfer comes in once, and every account's
    // balance is the exported project's own, in its currency, to the cent.
    void qifRoundTripIntoANewProject()
    {
        if (m_qif.isEmpty())
            m_qif = CQifWriter(Options()).Write();
        CEmptyProject fresh(*m_pBook, m_pBook->m_folder.filePath("roundtrip.db"), false);
        CImportTarget target = Target(fresh);
        QElapsedTimer timer;
        timer.start();
        {
            const CImportText text = CImportText::FromBytes(QByteArray(m_qif.constData(), m_qif.size()));
            target.RunBatch([&] { CQifReader(target).Read(text); });
        }
        const qint64 elapsed = timer.elapsed();
        const CImportReport& report = target.report;
        const std::map<QString, double> exported =
            Balances(*m_pBook->m_pProject, m_pBook->m_accounts, m_pBook->m_months);
        const std::map<QString, double> read = Balances(fresh.project, fresh.accounts, fresh.months);
        int equal = 0;
        for (const auto& [name, balance] : exported) {
            const auto found = read.find(name);
            if (found != read.end() && std::llround(found->second * 100.0) == std::llround(balance * 100.0))
                ++equal;
            else
                qWarning("%s: %.2f exported, %.2f read back", qPrintable(name), balance,
                         found == read.end() ? 0.0 : found->second);
        }
        const int transfers = CountTransfers(fresh.months);
        qInfo("QIF round trip into a new project: %d ms; %d transactions read (%d transfers of %d, %d difference "
              "records), %d of %zu balances equal, %d legs unpaired, %d too far apart",
              int(elapsed), report.nTransactions, transfers, m_pBook->m_nTransfers, report.nRateDifferences, equal,
              exported.size(), report.nUnpairedLegs, report.nFarLegs);
        QCOMPARE(transfers, m_pBook->m_nTransfers);
        QCOMPARE(report.nTransactions - report.nRateDifferences, m_pBook->m_nTransactions);
        QCOMPARE(equal, int(exported.size()));
        QCOMPARE(read.size(), exported.size());
        QCOMPARE(report.nUnpairedLegs, 0);
    }

    void importCsvWithRecompute()
    {
        const QByteArray csv = CCsvWriter(Options()).Write();
        const int imported =
            Import<CCsvReader>("import CSV + recompute", csv, QByteArray::number(m_pBook->m_nTransactions));
        QVERIFY(imported > 0);
    }

    // Generated files of the layout: CT_BENCH_IMPORT_ROWS transactions, or
    // as many as the generator's project holds.
    void importGenerated_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::addColumn<int>("layout");
        for (const bool qif : {true, false})
            for (const Layout layout : {Layout::Spread, Layout::Crowded})
                QTest::addRow("%s %s", qif ? "QIF" : "CSV", LayoutName(layout)) << qif << int(layout);
    }
    void importGenerated()
    {
        QFETCH(bool, qif);
        QFETCH(int, layout);
        const int rows =
            EnvSize("CT_BENCH_IMPORT_ROWS") > 0 ? EnvSize("CT_BENCH_IMPORT_ROWS") : m_pBook->m_nTransactions;
        const QList<QByteArray> dates = LayoutDates(Layout(layout), m_pBook->m_size.years);
        const QByteArray what = QByteArray("import generated ") + (qif ? "QIF " : "CSV ") + LayoutName(Layout(layout));
        const QByteArray size = QByteArray::number(rows);
        const int imported = qif ? Import<CQifReader>(what.constData(), GeneratedQif(rows, dates), size)
                                 : Import<CCsvReader>(what.constData(), GeneratedCsv(rows, dates), size);
        QCOMPARE(imported, rows);
    }

    // The generated file through the program's Import command on a new
    // project whose period holds the file's dates: the command runs the
    // dialog, whose worker reads the file; the document then recomputes
    // and saves. Timed up to the end of the save.
    void importCommand_data() { importGenerated_data(); }
    void importCommand()
    {
        QFETCH(bool, qif);
        QFETCH(int, layout);
        const int rows =
            EnvSize("CT_BENCH_IMPORT_ROWS") > 0 ? EnvSize("CT_BENCH_IMPORT_ROWS") : m_pBook->m_nTransactions;
        const QList<QByteArray> dates = LayoutDates(Layout(layout), m_pBook->m_size.years);
        const QString path = m_pBook->m_folder.filePath(qif ? "command.qif" : "command.csv");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(qif ? GeneratedQif(rows, dates) : GeneratedCsv(rows, dates));
        }
        CImportCommandFactory factory;
        factory.strPath = path;
        BenchFigures::CSamples samples;
        // The short run (CI) starts the program once per file.
        const int runs = EnvSize("CT_BENCH_SHORT") > 0 ? 1 : BenchFigures::kRuns;
        for (int run = 0; run < runs; ++run) {
            BenchApp::CBenchApp app;
            QVERIFY(app.InitInstance({}));
            CTovrinDoc& doc = *app.GetDocument();
            QString undo;
            QString redo;
            doc.m_manager.ChangeProjectSettings(*doc.m_pMonths, *doc.m_pProject, CTime(2010, 1, 1, 0, 0, 0),
                                                CTime(2012, 12, 31, 23, 59, 59), undo, redo);
            doc.m_calculator.CreateAccountDayBalances(*doc.m_pProject, doc.m_accounts);
            doc.m_calculator.FillDayBalances();
            CDialogFactory::Register(&factory);
            samples.Run([&] {
                doc.OnImport();
                while (doc.GetRunningSaves() > 0) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    QThread::msleep(1);
                }
            });
            CDialogFactory::Register(nullptr);
            QCOMPARE(doc.m_manager.GetMaxTransactionId() >= rows, true);
            // The next start makes a new project again.
            const QString project = doc.GetProjectPath();
            app.ExitInstance();
            QFile::remove(project);
        }
        const QByteArray what = QByteArray("import command ") + (qif ? "QIF " : "CSV ") + LayoutName(Layout(layout));
        samples.Print(what.constData(), QByteArray::number(rows));
    }

    void importGeneratedCategories()
    {
        const int categories = EnvSize("CT_BENCH_IMPORT_CATEGORIES");
        if (categories <= 0)
            QSKIP("CT_BENCH_IMPORT_CATEGORIES is not set");
        Import<CQifReader>("import QIF categories", GeneratedCategories(categories), QByteArray::number(categories));
    }
};

int main(int argc, char* argv[])
{
    // The import command runs the program's dialogs.
    QApplication application(argc, argv);
    bench_Exchange bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_Exchange.moc"
