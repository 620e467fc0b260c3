/*
 * Checks CManager against real SQLite files in a temporary directory: creating the schema, finding
 * the highest ids, escaping text, storing amounts and upgrading older databases. Create() sets up
 * a manager with a new file, and Column() turns a query into plain strings, so a test can compare
 * stored rows and schema text directly. Where the class under test offers no direct way, a test
 * writes SQL of its own. File names have to differ between tests because CreateDatabase refuses an
 * existing file.
 */
#include "core/CNumberText.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/SQLite3Exception.h"
#include "tests/TestDataDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdio>

namespace {

// Makes these members of CManager callable from the tests without changing what they do.
class TestManager : public CManager
{
public:
    using CManager::Execute;
    using CManager::FieldToDouble;
    using CManager::FieldToText;
    using CManager::Query;
};

QStringList Column(CManager& manager, const char* sql)
{
    SQLite3Table table = manager.GetDatabase().QueryTable(sql);
    QStringList values;
    for (int row = 0; row < table.RowCount(); ++row) {
        // FieldText reads from the selected row, so the selection must come first. It returns a
        // null pointer for an SQL NULL, which is written out as a word here.
        table.SelectRow(row);
        QStringList fields;
        for (int c = 0; c < table.ColumnCount(); ++c)
            fields << QString::fromUtf8(table.FieldText(c) ? table.FieldText(c) : "NULL");
        values << fields.join('|');
    }
    return values;
}

} // namespace

class tst_ProjectDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CUtilFuncs m_util;

    void Create(CManager& manager, const QString& name)
    {
        manager.SetUtilFuncs(&m_util);
        manager.CreateDatabase(m_dir.filePath(name));
    }

private slots:
    void newDatabaseHasTheThirteenTablesAndTheDefaultRow()
    {
        QFile fixture(TestDataDir() + QStringLiteral("/model/fixtures/project-schema.sql"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QStringList expected = QString::fromUtf8(fixture.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(expected.size(), 13);

        CManager manager;
        Create(manager, "new.db");
        QCOMPARE(manager.GetDatabasePath(), m_dir.filePath("new.db"));
        // Ordering by rowid lists the tables as they were created, the order of the fixture's
        // lines. SQLite stores the statements without the closing semicolon, so it is added back
        // before comparing.
        QStringList stored = Column(manager, "select sql from sqlite_master where type='table' order by rowid");
        for (QString& s : stored)
            s += ';';
        QCOMPARE(stored, expected);
        QCOMPARE(Column(manager, "select * from projectSettings"), QStringList {"1|20100101|20111231|USD|6|USD"});
    }

    void creatingOverAnExistingDatabaseFails()
    {
        CManager manager;
        Create(manager, "twice.db");
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, manager.CreateDatabase(m_dir.filePath("twice.db")));
    }

    void maxIdsStartAtZero()
    {
        TestManager manager;
        Create(manager, "ids.db");
        QCOMPARE(manager.GetMaxTransactionId(), 0);
        QCOMPARE(manager.GetMaxCategoryOrder(), 0);
        // One report with id 41 moves the maximum for reports alone: accounts still give 0.
        manager.Execute("insert into reports (id, name, reportType, rangeType, reportOwner, startDate, finishDate, "
                        "isAllAccounts, isAllCategories, accountsId, categoriesId, isTransactions) values "
                        "(?, 'r', 0, 0, 0, 0, 0, '1', '1', '', '', '0')",
                        {"41"});
        QCOMPARE(manager.GetMaxReportId(), 41);
        QCOMPARE(manager.GetMaxId("reports"), 41);
        QCOMPARE(manager.GetMaxAccountId(), 0);
        // A string that is more than a table name must throw and run nothing. The check after it
        // shows that the reports are still there.
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, manager.GetMaxId("reports; drop table reports"));
        QCOMPARE(manager.GetMaxReportId(), 41);
    }

    void escapedTextStoresAndLoadsUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // Characters special to SQL or to the format become named tokens, while others outside
        // plain ASCII and the equals sign become = and the hex of each UTF-8 byte: U+00E9 is
        // stored as =C3=A9. A semicolon stays as it is.
        QTest::newRow("quotes, percent, colon, slash") << "it's 50% off: a/b" << "it__quotex1__s 50__per__ off__dp__ a__ls__b";
        QTest::newRow("two-byte") << QString(QChar(0x00E9)) << "=C3=A9";
        QTest::newRow("equals") << "x=1" << "x=3D1";
        QTest::newRow("CR LF") << "one\r\ntwo" << "one__r____n__two";
        QTest::newRow("all tokens") << "\"'&*:%\\/\r\n" << "__quotex2____quotex1____amp____star____dp____per____sl____ls____r____n__";
        QTest::newRow("statement breaker") << "x'); drop table transactions; --" << "x__quotex1__); drop table transactions; --";
        QTest::newRow("Cyrillic and semicolon") << QString::fromUtf8("Пр;=") << "=D0=9F=D1=80;=3D";
    }
    void escapedTextStoresAndLoadsUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TestManager manager;
        // Each row needs a file of its own, as creating over an existing one throws. The row's
        // name supplies it, with blanks replaced.
        Create(manager, QString("escape-%1.db").arg(QTest::currentDataTag()).replace(' ', '_'));
        QCOMPARE(manager.EscapeSqlText(text), stored);

        // The text is bound as a parameter but escaped as well, so the column holds the escaped
        // form and a reader has to undo it.
        manager.Execute("insert into notes (dayId, content) values (?, ?)",
                        {"20090307", manager.EscapeSqlText(text).toUtf8()});
        SQLite3Table table = manager.Query("select content from notes where dayId = ?", {"20090307"});
        QCOMPARE(table.RowCount(), 1);
        table.SelectRow(0);
        QCOMPARE(manager.FieldToText(table, 0), stored);
        QCOMPARE(manager.UnescapeSqlText(manager.FieldToText(table, 0)), text);
        QCOMPARE(Column(manager, "select count(*) from transactions"), QStringList {"0"});
    }

    void literalTokenReadsBackAsItsCharacter()
    {
        // No database is created, since escaping works on the text alone. Text that already looks
        // like a token comes back as the character it names.
        CManager manager;
        QCOMPARE(manager.UnescapeSqlText(manager.EscapeSqlText("__amp__ and __n__")), QString("& and \n"));
    }

    void amountsAreStoredInTheCLocale()
    {
        // The C library now prints a decimal comma, which the snprintf below confirms. Without
        // that, the test would pass while proving nothing.
        const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
        QVERIFY2(set != nullptr, "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh generates it)");
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%.1f", 1.5);
        QCOMPARE(QByteArray(buf), QByteArray("1,5"));

        TestManager manager;
        Create(manager, "locale.db");
        manager.Execute("insert into errors (id, categoryLimit, categoryAmount) values (?, ?, ?)",
                        {CNumberText::Int(1), CNumberText::Amount(12.5), CNumberText::Amount(0)});
        // The type real shows that SQLite took the amount as a number. Written as 12,5 it would
        // have been kept as text.
        QCOMPARE(Column(manager, "select categoryLimit, typeof(categoryLimit) from errors"), QStringList {"12.5|real"});
        SQLite3Table table = manager.Query("select categoryLimit from errors");
        table.SelectRow(0);
        QCOMPARE(manager.FieldToDouble(table, 0), 12.5);
        // The locale applies to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_ALL, "C");
    }

    void upgradeBringsVersion4Up()
    {
        CManager manager;
        Create(manager, "v4.db");
        SQLite3DB& db = manager.GetDatabase();
        // Takes a new database back to the older state: no shoping table, no isTransactions column
        // and the old version number. The upgrade has to restore both and end at version 5, with
        // the column last among the 12.
        db.Execute("drop table shoping;");
        db.Execute("alter table reports drop column isTransactions;");
        db.Execute("update projectSettings set projectVersion='04'");
        manager.UpgradeDatabase();
        QCOMPARE(Column(manager, "select projectVersion from projectSettings"), QStringList {"5"});
        QCOMPARE(Column(manager, "select count(*) from sqlite_master where name='shoping'"), QStringList {"1"});
        const QStringList columns = Column(manager, "select name from pragma_table_info('reports')");
        QCOMPARE(columns.last(), QString("isTransactions"));
        QCOMPARE(columns.size(), 12);
    }

    void upgradeLeavesOtherVersionsAlone_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("5") << "5";
        QTest::newRow("6") << "6";
    }
    void upgradeLeavesOtherVersionsAlone()
    {
        QFETCH(QString, version);
        CManager manager;
        Create(manager, "v" + version + ".db");
        SQLite3DB& db = manager.GetDatabase();
        // Leaves a gap that an upgrade would fill. If the schema is the same afterwards,
        // UpgradeDatabase really did nothing for this version.
        db.Execute("drop table shoping;");
        db.Execute(("update projectSettings set projectVersion='" + version + "'").toUtf8().constData());
        const QStringList before = Column(manager, "select sql from sqlite_master");
        manager.UpgradeDatabase();
        QCOMPARE(Column(manager, "select sql from sqlite_master"), before);
        QCOMPARE(Column(manager, "select projectVersion from projectSettings"), QStringList {version});
    }
};

QTEST_APPLESS_MAIN(tst_ProjectDatabase)
#include "tst_ProjectDatabase.moc"
