/*
 * Checks that a snapshot copies a database as it stood when the snapshot began, while another
 * connection goes on writing, and that a file which cannot offer this is refused with an error
 * text. The tests write through a plain sqlite3 connection or a plain file in a temporary
 * directory and read results back through helpers that turn a query into one comparable string.
 * The first test depends on its order: log mode, first rows, snapshot, later edits, copy.
 */
#include "document/CDatabaseSnapshot.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {
int Exec(sqlite3* pDb, const char* sql)
{
    return sqlite3_exec(pDb, sql, nullptr, nullptr, nullptr);
}

// The first column of each row the statement gives, joined with commas.
QByteArray Column(sqlite3* pDb, const char* sql)
{
    QByteArrayList values;
    sqlite3_stmt* pStatement = nullptr;
    // A statement that does not compile gives the same empty result as one without rows, so an
    // expected non-empty string also proves that the query ran.
    if (sqlite3_prepare_v2(pDb, sql, -1, &pStatement, nullptr) == SQLITE_OK)
        while (sqlite3_step(pStatement) == SQLITE_ROW)
            values << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(pStatement, 0)));
    sqlite3_finalize(pStatement);
    return values.join(',');
}

QByteArray ColumnOfFile(const QString& path, const char* sql)
{
    sqlite3* pDb = nullptr;
    // Opened read-only, so a copy that was never written is not created here as an empty database
    // and the comparison fails.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &pDb, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray values = Column(pDb, sql);
    sqlite3_close(pDb);
    return values;
}
} // namespace

class tst_DatabaseSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void holdsTheMomentItBeganWhileTheOtherConnectionWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("work.db");
        sqlite3* pDb = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &pDb), SQLITE_OK);
        // In write-ahead-log mode a reader and a writer do not block each other, which the edits
        // made below while the snapshot is open rely on.
        QVERIFY(CDatabaseSnapshot::UseWriteAheadLog(pDb));
        QCOMPARE(Exec(pDb, "create table lines(name text); insert into lines values('a'),('b')"), SQLITE_OK);

        QString error;
        std::unique_ptr<CDatabaseSnapshot> snapshot = CDatabaseSnapshot::Begin(path, error);
        QVERIFY2(snapshot, qPrintable(error));
        // The edits after it commit at once: the reader holds no lock that
        // would keep them out.
        QCOMPARE(Exec(pDb, "insert into lines values('c'); update lines set name = 'z' where name = 'a'"), SQLITE_OK);
        QCOMPARE(Exec(pDb, "create table later(x)"), SQLITE_OK);

        const QString copy = dir.filePath("copy.db");
        QVERIFY2(snapshot->CopyTo(copy, error), qPrintable(error));
        QCOMPARE(ColumnOfFile(copy, "select name from lines order by rowid"), QByteArray("a,b"));
        QCOMPARE(ColumnOfFile(copy, "select name from sqlite_master order by name"), QByteArray("lines"));
        // The copy must stand alone in rollback-journal mode, without needing a log file beside
        // it.
        QCOMPARE(ColumnOfFile(copy, "pragma journal_mode"), QByteArray("delete"));
        QCOMPARE(Column(pDb, "select name from lines order by rowid"), QByteArray("z,b,c"));
        // Ended by the copy: a second one has nothing to copy.
        QVERIFY(!snapshot->CopyTo(dir.filePath("again.db"), error));
        sqlite3_close(pDb);
    }

    void givesNoneWhereItWouldHoldTheWriterBack_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("database");
        QTest::newRow("rollback journal") << QByteArray("pragma journal_mode=delete") << true;
        QTest::newRow("not a database") << QByteArray("this is a letter, not a database") << false;
        // SQLite opens a zero-length file as an empty database, so a successful open alone would
        // not turn this one away.
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void givesNoneWhereItWouldHoldTheWriterBack()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, database);
        QTemporaryDir dir;
        const QString path = dir.filePath("work.db");
        sqlite3* pDb = nullptr;
        if (database) {
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &pDb), SQLITE_OK);
            QCOMPARE(Exec(pDb, content.constData()), SQLITE_OK);
            QCOMPARE(Exec(pDb, "create table lines(name text); insert into lines values('a')"), SQLITE_OK);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QString error;
        QVERIFY(!CDatabaseSnapshot::Begin(path, error));
        QVERIFY(!error.isEmpty());
        if (database) {
            // Nothing of the refused reader is left holding the file.
            QCOMPARE(Exec(pDb, "insert into lines values('b')"), SQLITE_OK);
            QCOMPARE(Column(pDb, "select name from lines"), QByteArray("a,b"));
            sqlite3_close(pDb);
        }
    }
};

QTEST_GUILESS_MAIN(tst_DatabaseSnapshot)
#include "tst_DatabaseSnapshot.moc"
