/*
 * Checks how CReportInfo::Load reads one report definition from an archive stream. The byte
 * builder Report() supplies a well-formed record, which the tests read back whole, under other
 * version numbers, with one date field overwritten, or damaged. The layout in Report() therefore
 * has to match the field order Load expects, and the offset arithmetic further down depends on how
 * that record ends.
 */
#include "ArchiveBytes.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"
#include "model/CReportInfo.h"

#include <QTest>

namespace {

const QString Key = QStringLiteral("secret key");

// One report definition of an older archive; withTransactions adds the
// third flag of version 3.4.
// clang-format off
ArchiveBytes Report(bool withTransactions, int accountCount = 2)
{
    // Load reads these fields by position, so their order is the format: id, scrambled name,
    // report type, range type, owner, then the all-accounts and all-categories flags.
    ArchiveBytes bytes;
    bytes.Int32(4).Scrambled("Monthly: food", Key).Int32(2).Int32(3).Int32(1).Bool(false).Bool(true);
    if (withTransactions)
        bytes.Bool(true);
    // The account list is a count followed by its ids, 3 and 7. An accountCount other than 2 makes
    // the count disagree with the ids that follow. The last zero is an empty category list.
    bytes.Int32(2011).Int32(3).Int32(1)     // start: year, month, day
        .Int32(2011).Int32(3).Int32(31)     // finish
        .Int32(accountCount).Int32(3).Int32(7)
        .Int32(0);
    return bytes;
}
// clang-format on

} // namespace

class tst_ReportArchive : public QObject
{
    Q_OBJECT

private slots:
    void loadsVersions_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("transactions");
        QTest::newRow("3.2") << 2 << false;
        QTest::newRow("3.3") << 3 << false;
        QTest::newRow("3.4 with the transactions flag") << 4 << true;
    }
    void loadsVersions()
    {
        QFETCH(int, minor);
        QFETCH(bool, transactions);
        CArchiveReader ar(Report(transactions));
        CReportInfo report;
        report.m_accountIds = {1};
        report.Load(ar, 3, minor, Key);
        // Reaching the exact end shows that the flag was read for 3.4 and not expected for 3.2 or
        // 3.3.
        QVERIFY(ar.IsAtEnd());
        QCOMPARE(report.m_nId, 4);
        QCOMPARE(report.m_strName, QString("Monthly: food"));
        QCOMPARE(report.m_nReportType, 2);
        QCOMPARE(report.m_nRangeType, 3);
        QCOMPARE(report.m_nReportOwner, 1);
        QCOMPARE(report.m_bAllAccounts, false);
        QCOMPARE(report.m_bAllCategories, true);
        QCOMPARE(report.m_bTransactions, transactions);
        QCOMPARE(report.m_start, CTime(2011, 3, 1, 0, 0, 0));
        // The archive holds just year, month and day; the finish is moved to the last second of
        // its day, so the whole of 31 March is included.
        QCOMPARE(report.m_finish, CTime(2011, 3, 31, 23, 59, 59));
        // Ids are appended to what the vectors held.
        QCOMPARE(report.m_accountIds, (std::vector<int>{1, 3, 7}));
        QVERIFY(report.m_categoryIds.empty());
    }

    void otherVersionsReadNothing()
    {
        for (int minor : {1, 5}) {
            CArchiveReader ar(Report(false));
            CReportInfo report;
            report.Load(ar, 3, minor, Key);
            // For 3.1 and 3.5 the stream must stay untouched and the report must keep its
            // defaults.
            QCOMPARE(ar.GetPosition(), qint64(0));
            QCOMPARE(report.m_nId, -1);
            QCOMPARE(report.m_strName, QString("Untitled"));
        }
    }

    // Dates are taken as stored: fields that cannot be a date roll over
    // (or are bounded) without harming the calendar code.
    void impossibleDatesAreReadWithoutHarm_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<qint32>("value");
        QTest::newRow("start year INT_MIN") << 0 << qint32(INT_MIN);
        QTest::newRow("start month INT_MIN") << 1 << qint32(INT_MIN);
        QTest::newRow("finish year INT_MAX") << 3 << qint32(INT_MAX);
        QTest::newRow("finish day INT_MAX") << 5 << qint32(INT_MAX);
    }
    void impossibleDatesAreReadWithoutHarm()
    {
        QFETCH(int, field);
        QFETCH(qint32, value);
        QByteArray bytes = Report(false);
        // The six date fields come before the id lists: a count, two ids and
        // an empty count, 16 bytes.
        const qsizetype offset = bytes.size() - 16 - 4 * 6 + 4 * field;
        qToLittleEndian<qint32>(value, bytes.data() + offset);
        CArchiveReader ar(bytes);
        CReportInfo report;
        report.Load(ar, 3, 3, Key);
        QVERIFY(ar.IsAtEnd());
        QCOMPARE(report.m_strName, QString("Monthly: food"));
        QCOMPARE(report.m_accountIds, (std::vector<int>{3, 7}));
    }

    void damagedStreamsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a count larger than the stream") << Report(false, 1000000).Data();
        QTest::newRow("cut short") << Report(false).Data().left(30);
    }
    void damagedStreamsChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        CArchiveReader ar(bytes);
        CReportInfo report;
        const CTime start = report.m_start;
        // With the oversized count, the name and dates are already read when the failure comes, so
        // Load must not store anything in the report until the whole record has been parsed.
        QVERIFY_THROWS_EXCEPTION(CArchiveException, report.Load(ar, 3, 3, Key));
        QCOMPARE(report.m_nId, -1);
        QCOMPARE(report.m_strName, QString("Untitled"));
        QCOMPARE(report.m_start, start);
        QVERIFY(report.m_accountIds.empty());
    }
};

QTEST_GUILESS_MAIN(tst_ReportArchive)
#include "tst_ReportArchive.moc"
