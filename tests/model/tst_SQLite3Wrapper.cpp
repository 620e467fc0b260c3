/*
 * Drives the SQLite wrapper classes against real databases and checks the values, error texts and
 * connection states they give back. Data is written through the connection or a prepared
 * statement, then read either as a whole table, where a row is selected before its fields are
 * read, or row by row through a query. Failures arrive as SQLite3Exception, whose code or message
 * is compared. Each test has its own connection, so tables made in one do not exist in the next.
 */
#include "model/SQLite3DB.h"
#include "model/SQLite3Exception.h"
#include "model/SQLite3Statement.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>

class tst_SQLite3Wrapper : public QObject
{
    Q_OBJECT

private slots:
    // A NULL field comes back as a null pointer, so a caller can tell it from empty text.
    void nullFieldIsANullPointer()
    {
        SQLite3DB db;
        db.Open(":memory:");
        db.Execute("create table t (id int, name text);");
        db.Execute("insert into t values (1, NULL);");
        SQLite3Table table = db.QueryTable("select * from t");
        QCOMPARE(table.RowCount(), 1);
        QCOMPARE(table.ColumnCount(), 2);
        table.SelectRow(0);
        QCOMPARE(QByteArray(table.FieldText(0)), QByteArray("1"));
        QVERIFY(table.FieldText(1) == nullptr);

        // An aggregate without a group by yields one row even when nothing matches: id 1 fails id
        // > 5, so max(id) is NULL while RowCount is still 1.
        SQLite3Table max = db.QueryTable("select max(id) from t where id > 5");
        QCOMPARE(max.RowCount(), 1);
        max.SelectRow(0);
        QVERIFY(max.FieldText(0) == nullptr);
    }

    // Number 1000 marks errors raised by the wrapper itself; SQLite's own errors keep their
    // library code, such as 1 for a missing table.
    void wrapperErrors_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("row 0 of an empty result") << 0 << QByteArray("CPPSQLITE_ERROR[1000]: Invalid row index requested");
        QTest::newRow("field outside the columns") << 1 << QByteArray("CPPSQLITE_ERROR[1000]: Invalid field index requested");
        QTest::newRow("statement without connection") << 2 << QByteArray("CPPSQLITE_ERROR[1000]: Database not open");
        QTest::newRow("table without grid") << 3 << QByteArray("CPPSQLITE_ERROR[1000]: Null Results pointer");
        QTest::newRow("library error") << 4 << QByteArray("SQLITE_ERROR[1]: no such table: nowhere");
    }
    void wrapperErrors()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, message);
        SQLite3DB db;
        if (which != 2)
            db.Open(":memory:");
        try {
            switch (which) {
            case 0: {
                db.Execute("create table t (id int);");
                SQLite3Table table = db.QueryTable("select * from t");
                QCOMPARE(table.RowCount(), 0);
                table.SelectRow(0);
                break;
            }
            case 1: {
                SQLite3Table table = db.QueryTable("select 1");
                table.SelectRow(0);
                table.FieldText(1);
                break;
            }
            case 2:
                db.Execute("select 1");
                break;
            case 3: {
                SQLite3Table moved = db.QueryTable("select 1");
                // The move hands the result grid to target and leaves moved without one, so
                // RowCount on moved throws instead of answering 0.
                SQLite3Table target = std::move(moved);
                moved.RowCount();
                break;
            }
            case 4:
                db.QueryTable("select * from nowhere");
                break;
            }
            QFAIL("no exception");
        } catch (const SQLite3Exception& e) {
            QCOMPARE(QByteArray(e.errorMessage()), message);
        }
    }

    void codeNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("0") << 0 << QByteArray("SQLITE_OK");
        QTest::newRow("19") << 19 << QByteArray("SQLITE_CONSTRAINT");
        QTest::newRow("25") << 25 << QByteArray("SQLITE_RANGE");
        // 25 still has a name, while 26 already falls back to UNKNOWN_ERROR, as a negative code
        // does.
        QTest::newRow("26") << 26 << QByteArray("UNKNOWN_ERROR");
        QTest::newRow("100") << 100 << QByteArray("SQLITE_ROW");
        QTest::newRow("101") << 101 << QByteArray("SQLITE_DONE");
        QTest::newRow("1000") << 1000 << QByteArray("CPPSQLITE_ERROR");
        QTest::newRow("-1") << -1 << QByteArray("UNKNOWN_ERROR");
    }
    void codeNames()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, name);
        QCOMPARE(QByteArray(SQLite3Exception::CodeName(code)), name);
    }

    void closingTwiceIsHarmless()
    {
        SQLite3DB db;
        db.Close();
        db.Open(":memory:");
        QVERIFY(db.IsOpen());
        QCOMPARE(db.GetBusyTimeout(), 60000);
        db.Close();
        db.Close();
        QVERIFY(!db.IsOpen());
    }

    void failedOpenLeavesNoConnection()
    {
        QTemporaryDir dir;
        // SQLite creates a missing file but not missing folders, so this open fails with code 14,
        // SQLITE_CANTOPEN. The byte array is named so that the pointer passed to Open stays valid.
        const QByteArray path = (dir.path() + "/missing/folder/x.db").toUtf8();
        SQLite3DB db;
        try {
            db.Open(path.constData());
            QFAIL("no exception");
        } catch (const SQLite3Exception& e) {
            QCOMPARE(e.errorCode(), 14);
        }
        QVERIFY(!db.IsOpen());
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, db.Execute("select 1"));
    }

    void boundValuesCannotChangeTheStatement()
    {
        SQLite3DB db;
        db.Open(":memory:");
        db.Execute("create table t (id int, name text);");
        const QByteArray hostile = "x'); drop table t; --";
        db.Execute("insert into t values (?, ?)", {"1", hostile});
        SQLite3Table table = db.QueryTable("select name from t where id = ?", {"1"});
        QCOMPARE(table.RowCount(), 1);
        table.SelectRow(0);
        QCOMPARE(QByteArray(table.FieldText(0)), hostile);
        // A second statement smuggled after the first is refused.
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, db.Execute("select 1; drop table t", {}));
        // count(*) yields one row whatever it counts; the check works because the query would
        // throw if t had been dropped.
        QCOMPARE(db.QueryTable("select count(*) from t").RowCount(), 1);
    }

    void statementAndQueryStepThroughRows()
    {
        SQLite3DB db;
        db.Open(":memory:");
        db.Execute("create table t (id int, amount double, name text);");
        // Prepared once and run three times. SQLite refuses new bindings on a statement that was
        // stepped but not reset, so each round ends with Reset.
        SQLite3Statement insert(db.Handle(), "insert into t values (?, ?, ?)");
        for (int i = 1; i <= 3; ++i) {
            // Parameters are counted from 1, the result fields below from 0.
            insert.Bind(1, i);
            insert.Bind(2, i * 1.5);
            if (i == 2)
                insert.BindNull(3);
            else
                insert.Bind(3, QByteArray("n") + QByteArray::number(i));
            QCOMPARE(insert.ExecDML(), 1);
            insert.Reset();
        }
        SQLite3Statement select(db.Handle(), "select id, amount, name from t order by id");
        SQLite3Query query = select.ExecQuery();
        QCOMPARE(query.NumFields(), 3);
        QCOMPARE(QByteArray(query.FieldName(1)), QByteArray("amount"));
        int rows = 0;
        // ExecQuery already stands on the first row, so fields are read before NextRow. With rows
        // = 1 the id is 2, the amount 3.0 and the name NULL, which GetStringField replaces by the
        // given default.
        for (; !query.Eof(); query.NextRow(), ++rows) {
            QCOMPARE(query.GetIntField(0), rows + 1);
            QCOMPARE(query.GetFloatField(1), (rows + 1) * 1.5);
            QCOMPARE(query.FieldIsNull(2), rows == 1);
            QCOMPARE(query.GetStringField(2, "none"), rows == 1 ? QByteArray("none") : "n" + QByteArray::number(rows + 1));
        }
        QCOMPARE(rows, 3);
        QCOMPARE(query.FieldIndex("name"), 2);
    }
};

// No application object is created. The moc include has to follow the class, since Q_OBJECT is
// used in a .cpp file.
QTEST_APPLESS_MAIN(tst_SQLite3Wrapper)
#include "tst_SQLite3Wrapper.moc"
