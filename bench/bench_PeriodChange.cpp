// Benchmark of the period command on the generator's project (10 years, 20
// accounts in 3 currencies, 100,000 transactions, each a row of the
// database): the period made a year longer at each end, then set back, each
// through the document's command as the user gives it; then the undo and the
// redo of the last change. Every change moves each transaction of the
// project; its undo record carries a delete and an insert command only for
// the moves that its period command does not give back.
//
// Printed: the minimum and median of five rounds for each step, with the
// changes, the undo and the redo as ratios to the open of the same project
// (its file saved after the rounds and opened five times by a fresh
// document), and the memory the process holds after each change (resident
// set), since every change keeps its undo record (read once the worker has
// packed a long record; the packing is not part of the timed step), each
// against the first change of its own kind. The memory is the program's
// when the benchmark runs with the allocator settings of the program's
// command (app/AllocatorSettings.h), for example
//   GLIBC_TUNABLES=glibc.malloc.top_pad=16777216:glibc.malloc.hugetlb=1 build/bench_period_change
//
// CT_BENCH_SHORT=1 uses a small project and one round (CI runs it so the
// benchmark keeps building and working).
#include "bench/BenchFigures.h"
#include "bench/CBenchDocument.h"
#include "bench/CLargeProject.h"
#include "bench/CLargeProjectFile.h"
#include "bench/CLoadedProject.h"
#include "platform/CHeapSteps.h"
#include "tests/document/DocumentTestTools.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

using namespace DocumentTest;
using BenchFigures::LoadAverage;
using BenchFigures::ResidentMegabytes;

class bench_PeriodChange : public QObject
{
    Q_OBJECT

private slots:
    void changeThePeriodAndBack()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        qInfo("%s, load average at start: %s", BenchFigures::TimeZone().constData(), LoadAverage().constData());
        CEnvironment env;
        env.settings.autoCheckTransactions = 0;
        env.settings.autoCheckBudget = 0;
        CPeriodAnswer answers;
        CDialogFactory::Register(&answers);
        auto pBook =
            std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        const int transactions = pBook->m_nTransactions;
        // The same project as a file, for the open the undo and redo are
        // read against.
        const QString path = QDir(env.projects).filePath(QStringLiteral("period.tovrin"));
        {
            CUtilFuncs util;
            LargeProjectFile::Write(*pBook, util, env.dir.path(), "period", path);
        }
        CTovrinDoc doc(env.settings);
        doc.CreateWorkingDatabase();
        // The book keeps the rate store that the project converts with.
        QVERIFY(BenchDocument::TakeOver(doc, *pBook));
        // The heaps as the program has them after its start's open: their
        // large steps are for loading only.
        CHeapSteps::SettleAfterLoading();
        const QByteArray size = QByteArray::number(transactions / 1000) + "k";

        const CTime start = doc.m_pProject->m_start;
        const CTime finish = doc.m_pProject->m_finish;
        const CTime longerStart(start.GetYear() - 1, start.GetMonth(), 1, 0, 0, 0);
        const CTime longerFinish(finish.GetYear() + 1, finish.GetMonth(), finish.GetDay(), 23, 59, 59);
        const auto setPeriod = [&](const CTime& from, const CTime& to) {
            answers.start = from;
            answers.finish = to;
            doc.OnSetCalendarPeriod();
        };
        // The packing of the kept record runs on a worker too; the memory
        // is read once the record holds its packed form.
        const auto waitForSaves = [&] {
            while (doc.GetRunningSaves() > 0)
                QThread::usleep(200);
            doc.FinishUndoPacking();
        };

        BenchFigures::CSamples longer, back, undo, redo;
        std::vector<double> memory;
        qInfo("resident before the first change: %.0f MB", ResidentMegabytes());
        const int rounds = shortMode ? 1 : BenchFigures::kRuns;
        for (int round = 0; round < rounds; ++round) {
            longer.Run([&] { setPeriod(longerStart, longerFinish); });
            waitForSaves();
            memory.push_back(ResidentMegabytes());
            QCOMPARE(doc.m_pProject->m_start.GetYear(), start.GetYear() - 1);
            back.Run([&] { setPeriod(start, finish); });
            waitForSaves();
            memory.push_back(ResidentMegabytes());
            QCOMPARE(doc.m_pProject->m_start.GetYear(), start.GetYear());
            undo.Run([&] { doc.Undo(); });
            waitForSaves();
            QCOMPARE(doc.m_pProject->m_start.GetYear(), start.GetYear() - 1);
            redo.Run([&] { doc.Redo(); });
            waitForSaves();
            QCOMPARE(doc.m_pProject->m_start.GetYear(), start.GetYear());
            // Each round as it ends: a slow build shows its figures before
            // the last round.
            qInfo("round %d: longer %.0f ms, back %.0f ms, undo %.0f ms, redo %.0f ms (cpu %.0f/%.0f/%.0f/%.0f), "
                  "resident %.0f MB",
                  round + 1, longer.Last(), back.Last(), undo.Last(), redo.Last(), longer.LastCpu(), back.LastCpu(),
                  undo.LastCpu(), redo.LastCpu(), ResidentMegabytes());
        }
        QCOMPARE(CLoadedProject::TransactionCount(*doc.m_pMonths), transactions);
        longer.Print("a year more at each end", size);
        back.Print("and back", size);
        undo.Print("undo of the change back", size);
        redo.Print("redo of it", size);
        // What the worker spends packing one record, and what a replay of
        // it spends unpacking its text.
        const CUndoRecord& kept = doc.m_undoList.front();
        QString undoText;
        BenchFigures::CSamples pack, unpack;
        unpack.Run([&] { undoText = kept.UndoText(); });
        pack.Run([&] { CUndoRecord::PackText(undoText); });
        qInfo("undo record of one change: %lld + %lld characters, kept as %lld + %lld bytes packed",
              qint64(undoText.size()), qint64(kept.RedoText().size()), qint64(kept.m_packedUndo.size()),
              qint64(kept.m_packedRedo.size()));
        qInfo("packing its undo text (worker): %.0f ms, unpacking it (replay): %.0f ms", pack.Last(), unpack.Last());
        for (size_t i = 0; i < memory.size(); ++i)
            qInfo("resident after change %d (%s): %.0f MB", int(i + 1), i % 2 ? "back" : "longer", memory[i]);
        // A longer period holds more days than a shorter one: each change is
        // read against the first change of its own kind, the widening
        // against the first widening, the narrowing against the first
        // narrowing.
        for (size_t kind = 0; kind < 2 && kind < memory.size(); ++kind) {
            double most = memory[kind];
            for (size_t i = kind + 2; i < memory.size(); i += 2)
                most = std::max(most, memory[i]);
            qInfo("%s: first %.0f MB, the most after it %.0f MB (+%.0f MB)", kind ? "back" : "longer", memory[kind],
                  most, most - memory[kind]);
        }
        if (memory.size() >= 4)
            qInfo("after four changes less after the first of the same kind: longer %+.0f MB, back %+.0f MB",
                  memory[2] - memory[0], memory[3] - memory[1]);
        // The open of the same project, for the undo and redo to be read
        // against the wait a person knows.
        doc.OnCloseDocument();
        BenchFigures::CSamples open;
        for (int run = 0; run < rounds; ++run) {
            CTovrinDoc reader(env.settings);
            bool opened = false;
            open.Run([&] { opened = reader.OpenProjectFile(path); });
            for (const auto& shown : env.messages.shown)
                qWarning("message: %s", qPrintable(shown.text));
            QVERIFY(opened);
            reader.OnCloseDocument();
        }
        open.Print("open of the same project", size);
        qInfo("longer / open: min %.2f x, median %.2f x; back / open: min %.2f x, median %.2f x",
              longer.Min() / open.Min(), longer.Median() / open.Median(), back.Min() / open.Min(),
              back.Median() / open.Median());
        qInfo("undo / open: min %.2f x, median %.2f x; redo / open: min %.2f x, median %.2f x", undo.Min() / open.Min(),
              undo.Median() / open.Median(), redo.Min() / open.Min(), redo.Median() / open.Median());
        qInfo("load average after: %s", LoadAverage().constData());
    }
};

int main(int argc, char* argv[])
{
    // Five rounds over the large project outlast Qt Test's five minutes a
    // function on a busy machine.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    QCoreApplication application(argc, argv);
    bench_PeriodChange bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_PeriodChange.moc"
