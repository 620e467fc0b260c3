/*
 * Exercises the report functions of CManager against real SQLite files, comparing three results of
 * each change: the database row, the in-memory CReportList and the undo and redo command texts.
 * Each test opens its own manager on a fresh database through Open(), so ids start at 1 and the
 * expected values can be written out literally. Add() supplies fixed dates and flags, leaving the
 * tests to vary name, type and accounts.
 */
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Exception.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Flattens a query result to one string per row with fields joined by '|', so that whole tables
// compare in one step. A null field becomes the text NULL, while an empty one leaves nothing
// between the bars.
QStringList Rows(CManager& manager, const char* sql)
{
    SQLite3Table table = manager.GetDatabase().QueryTable(sql);
    QStringList rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        table.SelectRow(r);
        QStringList fields;
        for (int c = 0; c < table.ColumnCount(); ++c)
            fields << QString::fromUtf8(table.FieldText(c) ? table.FieldText(c) : "NULL");
        rows << fields.join('|');
    }
    return rows;
}

QStringList Names(const CReportList& reports)
{
    QStringList names;
    for (const CReportInfo& r : reports)
        names << r.m_strName;
    return names;
}

} // namespace

class tst_Reports : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The managers are given a pointer to this object; as a member it outlives them, since they
    // are local to the test functions.
    CUtilFuncs m_util;
    int m_nDb = 0;

    void Open(CManager& manager)
    {
        manager.SetUtilFuncs(&m_util);
        // The counter gives each call a new file name, so no test sees rows left by another.
        manager.CreateDatabase(m_dir.filePath(QString("reports-%1.db").arg(++m_nDb)));
    }

    // Returns the id of the new report. Passing no accounts also sets the all-accounts flag;
    // passing a list clears it. Callers that don't care about the command texts get throwaway
    // strings.
    int Add(CManager& manager, CReportList& list, const QString& name, int type, QString* undo = nullptr,
            QString* redo = nullptr, const std::vector<int>* accounts = nullptr)
    {
        QString u, r;
        return manager.AddReport(undo ? *undo : u, redo ? *redo : r, list, name, type, 0, CTime(2009, 3, 1, 0, 0, 0),
                                 CTime(2009, 3, 31, 0, 0, 0), accounts, nullptr, 1, accounts == nullptr, true, false,
                                 true);
    }

private slots:
    void addingStoresTheRowAndRecordsCommands()
    {
        CManager manager;
        Open(manager);
        CReportList list;
        QString undo, redo;
        const std::vector<int> accounts {3, 7};
        QCOMPARE(Add(manager, list, "It's: mine", 4, &undo, &redo, &accounts), 1);
        // The database and the command text encode the same name differently: the colon is __dp__
        // in the row but __colon__ in the command. The account ids differ too, "3;7;" against
        // "3,7,".
        QCOMPARE(Rows(manager, "select * from reports"),
                 QStringList {"1|It__quotex1__s__dp__ mine|4|0|1|20090301|20090331|0|1|3;7;||0"});
        const QString text = "1::It__quotex1__s__colon__ mine::4::0::20090301::20090331::0::3,7,::1::__empty__::0::1;";
        // Undoing an addition is a delete command (dr) and redoing it a create command (cr); both
        // carry the same full description of the report.
        QCOMPARE(undo, "dr " + text);
        QCOMPARE(redo, "cr " + text);

        CUndoCommand parsed;
        parsed.Parse(CUndoCommand::SplitCommands(redo).first());
        QCOMPARE(parsed.GetKind(), int(CUndoCommand::CreateReport));
        // Parsing has to reverse the encoding: the quote and colon come back, and __empty__ turns
        // into an empty string.
        QCOMPARE(parsed.Field(1), QString("It's: mine"));
        QCOMPARE(parsed.Field(9), QString());
        QCOMPARE(parsed.FieldCount(), 12);
    }

    void newReportJoinsTheFirstRunOfItsType()
    {
        CManager manager;
        Open(manager);
        CReportList list;
        Add(manager, list, "a0", 0);
        Add(manager, list, "b0", 0);
        Add(manager, list, "c1", 1);
        // The second run of type 0 is reached only by appending at the end.
        list.push_back(list.front());
        list.back().m_strName = "d0";
        Add(manager, list, "new0", 0);
        Add(manager, list, "new3", 3);
        // new0 goes after b0, the end of the first run of type 0, and not after d0. Type 3 has no
        // run yet, so new3 goes to the end.
        QCOMPARE(Names(list), (QStringList {"a0", "b0", "new0", "c1", "d0", "new3"}));
    }

    void deletingByNameRemovesTheFirstOnly()
    {
        CManager manager;
        Open(manager);
        CReportList list;
        Add(manager, list, "same", 0);
        Add(manager, list, "same", 1);
        QString undo, redo;
        // Both reports are called "same", so the surviving id 2 shows that the search stops at the
        // first match. The commands are the mirror image of an addition: undo creates, redo
        // deletes.
        manager.DeleteReport(list, "same", undo, redo);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list.front().m_nId, 2);
        QCOMPARE(Rows(manager, "select id from reports"), QStringList {"2"});
        QVERIFY(undo.startsWith("cr 1::same::0::"));
        QVERIFY(redo.startsWith("dr 1::same::0::"));

        QString undo2, redo2;
        // An unknown name is not an error; it leaves the list alone and records no commands.
        manager.DeleteReport(list, "nobody", undo2, redo2);
        QVERIFY(undo2.isEmpty() && redo2.isEmpty());
        QCOMPARE(list.size(), size_t(1));

        manager.DeleteAllReports(list);
        QVERIFY(list.empty());
        QVERIFY(Rows(manager, "select id from reports").isEmpty());
    }

    void lookups()
    {
        CManager manager;
        Open(manager);
        CReportList list;
        Add(manager, list, "x", 2);
        Add(manager, list, "y", 5);
        QCOMPARE(manager.FindReportById(list, 2)->m_strName, QString("y"));
        QCOMPARE(manager.FindReportByName(list, "x")->m_nId, 1);
        // Name lookup is case-sensitive, and a miss returns a null pointer.
        QVERIFY(manager.FindReportByName(list, "X") == nullptr);
        QCOMPARE(manager.FindReportByOwnerAndType(list, 1, 5)->m_strName, QString("y"));
        QVERIFY(manager.FindReportByOwnerAndType(list, 0, 5) == nullptr);
    }

    void failedWriteChangesNothingInMemory()
    {
        CManager manager;
        Open(manager);
        CReportList list;
        Add(manager, list, "kept", 0);
        manager.GetDatabase().Execute("drop table reports;");
        // Replacing the table with a single-column one makes the next insert fail inside SQLite,
        // while the list still holds "kept".
        manager.GetDatabase().Execute("create table reports (id int);");
        QString undo, redo;
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, Add(manager, list, "lost", 0, &undo, &redo));
        // The list and the command strings may be changed only after the write has succeeded;
        // otherwise "lost" would appear here without a row behind it.
        QCOMPARE(Names(list), QStringList {"kept"});
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QVERIFY(!manager.InTransaction());
        // The connection is not left inside a transaction.
        manager.GetDatabase().Execute("begin transaction");
        manager.GetDatabase().Execute("commit transaction");
    }

    void addingInsideABatchNests()
    {
        CManager manager;
        Open(manager);
        CReportList list;
        manager.BeginTransaction();
        Add(manager, list, "one", 0);
        Add(manager, list, "two", 0);
        // Additions made inside an open batch must not commit it; the transaction stays open until
        // the caller's own commit.
        QVERIFY(manager.InTransaction());
        manager.CommitTransaction();
        QVERIFY(!manager.InTransaction());
        QCOMPARE(Rows(manager, "select name from reports order by id"), (QStringList {"one", "two"}));
    }

    void replayedCreateTakesANewId()
    {
        CManager manager;
        Open(manager);
        CReportList list;
        Add(manager, list, "first", 0);
        CReportInfo copy = list.front();
        QString undo, redo;
        // The copy still carries id 1, which is taken by the first report, so the replay must
        // assign the next id, 2, instead of reusing the stored one.
        QCOMPARE(manager.AddReportFromInfo(list, copy, undo, redo, true), 2);
    }
};

QTEST_APPLESS_MAIN(tst_Reports)
#include "tst_Reports.moc"
