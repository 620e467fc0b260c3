/*
 * Keeps a saved report definition and converts it between its stored forms. Load fills the fields
 * from an archive by way of local variables, while GetCommandText writes them out as one record of
 * "::"-separated fields. JoinIdsForTable and SplitIds are a pair that turns id lists into table
 * text and back. Escaping and the marking of empty fields are left to CUndoCommand, so the record
 * follows the same rules as those of the other model classes.
 */
#include "model/CReportInfo.h"

#include "core/CNumberText.h"
#include "core/CSimpleDate.h"
#include "model/CArchiveReader.h"
#include "model/CUndoCommand.h"

// m_finish copies m_start, which works because m_start is declared first in the class; a new
// definition therefore starts and finishes at the same instant.
CReportInfo::CReportInfo()
    : m_strName(QStringLiteral("Untitled")), m_start(CTime::GetCurrentTime()), m_finish(m_start)
{
}

void CReportInfo::SetDates(const CTime& start, const CTime& finish)
{
    m_start = start;
    m_finish = finish;
}

QString CReportInfo::EscapeField(QString text)
{
    return CUndoCommand::EscapeField(std::move(text));
}

// The ids 3 and 7 give "3;7;", and an empty list gives an empty string.
QString CReportInfo::JoinIdsForTable(const std::vector<int>& ids)
{
    QString out;
    for (int id : ids)
        out += QString::fromLatin1(CNumberText::Int(id)) + QLatin1Char(';');
    return out;
}

std::vector<int> CReportInfo::SplitIds(const QString& text)
{
    std::vector<int> ids;
    // The separator after the last id leaves an empty part, which is skipped: "3;7;" gives two
    // ids, not three. Empty text gives an empty list.
    for (const QString& token : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ids.push_back(CNumberText::ToInt(token));
    return ids;
}

QString CReportInfo::GetCommandText() const
{
    // Ids are separated by commas here, since ";" ends the whole record: 3 and 7 become "3,7,".
    auto joinWithComma = [](const std::vector<int>& ids) {
        QString out;
        for (int id : ids)
            out += QString::fromLatin1(CNumberText::Int(id)) + QLatin1Char(',');
        return out;
    };
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    auto num = [](qint64 v) { return QString::fromLatin1(CNumberText::Int(v)); };
    // The fields carry no names, so their position alone identifies them.
    const QStringList fields = {
        num(m_nId),
        EscapeField(m_strName),
        num(m_nReportType),
        num(m_nRangeType),
        num(CSimpleDate(m_start).GetPacked()),
        num(CSimpleDate(m_finish).GetPacked()),
        flag(m_bAllAccounts),
        joinWithComma(m_accountIds),
        flag(m_bAllCategories),
        joinWithComma(m_categoryIds),
        flag(m_bTransactions),
        num(m_nReportOwner),
    };
    // Marking comes after the join and covers id lists that came out empty.
    return CUndoCommand::MarkEmptyFields(fields.join(QLatin1String("::")) + QLatin1Char(';'));
}

void CReportInfo::Load(CArchiveReader& ar, int major, int minor, const QString& key)
{
    bool withTransactions = false;
    switch (CArchiveReader::Version(major, minor)) {
    case 302:
    case 303:
        break;
    case 304:
        withTransactions = true;
        break;
    default:
        // An unsupported version returns before the first read, so the archive's position does not
        // move.
        return;
    }
    // Read everything first, so a stream that ends early changes nothing.
    const int id = ar.ReadInt32();
    QString name = ar.ReadScrambledString(key);
    const int reportType = ar.ReadInt32();
    const int rangeType = ar.ReadInt32();
    const int reportOwner = ar.ReadInt32();
    const bool allAccounts = ar.ReadBool();
    const bool allCategories = ar.ReadBool();
    // Only version 3.4 stores this flag. For 3.2 and 3.3 nothing is read, which keeps the
    // following reads in step, and the current value stays.
    const bool transactions = withTransactions ? ar.ReadBool() : m_bTransactions;
    // The dates are taken as stored; the calendar's arithmetic rolls
    // impossible fields over, and bounding them first keeps the fields of a
    // damaged file from overflowing it.
    int dates[6];
    // Year, month and day of the start come first, then those of the finish. A stored 2000000
    // becomes 1000000.
    for (int& field : dates)
        field = qBound(-1000000, ar.ReadInt32(), 1000000);
    auto readIds = [&ar] {
        // Each list is stored as a count followed by that many ids.
        std::vector<int> ids(size_t(ar.ReadCount(4)));
        for (int& id : ids)
            id = ar.ReadInt32();
        return ids;
    };
    const std::vector<int> accountIds = readIds();
    const std::vector<int> categoryIds = readIds();

    // No archive read happens from here on, so a failed read cannot leave the definition half
    // changed.
    m_nId = id;
    m_strName = std::move(name);
    m_nReportType = reportType;
    m_nRangeType = rangeType;
    m_nReportOwner = reportOwner;
    m_bAllAccounts = allAccounts;
    m_bAllCategories = allCategories;
    m_bTransactions = transactions;
    m_start = CTime(dates[0], dates[1], dates[2], 0, 0, 0);
    // The last second of the day makes the period include the whole finish date.
    m_finish = CTime(dates[3], dates[4], dates[5], 23, 59, 59);
    m_accountIds.insert(m_accountIds.end(), accountIds.begin(), accountIds.end());
    m_categoryIds.insert(m_categoryIds.end(), categoryIds.begin(), categoryIds.end());
}
