// Projects made the way a person makes them open again as they were saved:
// random runs of the program's own commands (fuzz/ProjectRun.h, the driver
// the fuzz target runs too), saved, checked and reopened along the way. The
// runs of fixed seeds, and one run for every rule by which the open check
// refuses a file, each with the commands that come nearest to writing what
// the rule refuses.

#include "fuzz/ProjectRun.h"

#include <QTest>

#include <random>

using namespace ProjectRun;
using Command = CProjectRun::Command;

namespace {

QByteArray SeedBytes(unsigned seed, int size)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

// A fixed seed for each row, from its name.
unsigned SeedOfName(const char* name)
{
    unsigned seed = 2166136261u;
    for (; *name; ++name)
        seed = (seed ^ uchar(*name)) * 16777619u;
    return seed;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Command>)

class tst_ProjectRuns : public QObject
{
    Q_OBJECT

private slots:
    void randomRunsOpenAsTheyWereSaved_data();
    void randomRunsOpenAsTheyWereSaved();
    void noCommandWritesWhatTheOpenCheckRefuses_data();
    void noCommandWritesWhatTheOpenCheckRefuses();
    void aRunMeetsOverrunsAndDeletesACategoryAnAcknowledgedOneNames();
};

void tst_ProjectRuns::randomRunsOpenAsTheyWereSaved_data()
{
    QTest::addColumn<unsigned>("seed");
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed;
}

// Every command of every kind, saved and reopened after every ten.
void tst_ProjectRuns::randomRunsOpenAsTheyWereSaved()
{
    QFETCH(unsigned, seed);
    CProjectRun run(SeedBytes(seed, 6000));
    const QString failure = run.Run(150, 10);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The budget check's lists are met, not left empty all run long.
    QVERIFY(run.Reach().nStepsWithOverruns > 0);
}

void tst_ProjectRuns::noCommandWritesWhatTheOpenCheckRefuses_data()
{
    QTest::addColumn<std::vector<Command>>("commands");
    QTest::addColumn<bool>("longTexts");
    using C = CProjectRun;
    // The rules of the open check, each with the commands that write what
    // it looks at; the runs pass their checks on every save.
    QTest::newRow("amounts below the bound")
        << std::vector<Command>{C::NewTransaction, C::NewSeries, C::ListEdit, C::GroupEdit, C::ImportMutated,
                                C::Currency,       C::Rate,      C::Undo,     C::Redo}
        << false;
    QTest::newRow("texts within the bound")
        << std::vector<Command>{C::NewTransaction, C::ListEdit,   C::Paste,         C::GroupEdit,   C::ImportMutated,
                                C::Note,           C::AddAccount, C::RenameAccount, C::AddCategory, C::RenameCategory,
                                C::Shopping,       C::Undo,       C::Redo}
        << true;
    QTest::newRow("one row for each id")
        << std::vector<Command>{C::NewTransaction,    C::NewSeries,      C::Paste,      C::Drag,
                                C::DeleteTransaction, C::ImportExport,   C::AddAccount, C::DeleteAccount,
                                C::AddCategory,       C::DeleteCategory, C::Undo,       C::Redo}
        << false;
    QTest::newRow("no category its own ancestor")
        << std::vector<Command>{C::AddCategory,  C::RenameCategory, C::DeleteCategory,
                                C::ImportExport, C::ImportMutated,  C::Undo,
                                C::Redo}
        << false;
    QTest::newRow("transactions of accounts that exist")
        << std::vector<Command>{C::NewTransaction, C::Drag,          C::Paste, C::AddAccount,
                                C::DeleteAccount,  C::ImportMutated, C::Undo,  C::Redo}
        << false;
    QTest::newRow("shopping items of int ids")
        << std::vector<Command>{C::Shopping, C::AddCategory, C::DeleteCategory, C::Undo, C::Redo} << false;
    QTest::newRow("categories of budgets, overruns and deletes")
        << std::vector<Command>{C::AddCategory,    C::Budget,      C::NewTransaction,
                                C::ChangeCategory, C::Acknowledge, C::DeleteCategory,
                                C::ReadOverruns,   C::Shopping,    C::ListEdit,
                                C::Undo,           C::Redo}
        << false;
    QTest::newRow("report lists of ids") << std::vector<Command>{C::AddAccount,     C::DeleteAccount, C::AddCategory,
                                                                 C::DeleteCategory, C::Undo,          C::Redo}
                                         << false;
    QTest::newRow("a settings row of a period within the bounds")
        << std::vector<Command>{C::Period, C::NewTransaction, C::Currency, C::AddAccount, C::Undo, C::Redo} << false;
    // Layouts, triggers, views and indexes, sound pages and the tables all
    // present: no command makes or drops any.
    QTest::newRow("the program's own tables and nothing else") << std::vector<Command>{} << false;
}

void tst_ProjectRuns::noCommandWritesWhatTheOpenCheckRefuses()
{
    QFETCH(std::vector<Command>, commands);
    QFETCH(bool, longTexts);
    CProjectRun run(SeedBytes(SeedOfName(QTest::currentDataTag()), 5000), commands, longTexts);
    const QString failure = run.Run(120, 15);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The commands of budgets and overruns alone: a run acknowledges overruns,
// moves their lines to other categories and deletes a category an
// acknowledged overrun still names, saving and reopening on the way.
void tst_ProjectRuns::aRunMeetsOverrunsAndDeletesACategoryAnAcknowledgedOneNames()
{
    using C = CProjectRun;
    CProjectRun run(SeedBytes(SeedOfName("overruns"), 5000),
                    {C::NewTransaction, C::Budget, C::Acknowledge, C::ChangeCategory, C::DeleteCategory,
                     C::ReadOverruns, C::AddCategory, C::Undo, C::Redo});
    const QString failure = run.Run(120, 15);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(run.Reach().nStepsWithOverruns > 0);
    QVERIFY(run.Reach().nAcknowledged > 0);
    QVERIFY(run.Reach().nNamedCategoriesDeleted > 0);
}

QTEST_GUILESS_MAIN(tst_ProjectRuns)
#include "tst_ProjectRuns.moc"
