#pragma once

#include "platform/CTime.h"

#include <QString>

#include <list>
#include <vector>

class CArchiveReader;

// A saved report definition: which report, over which period, for which
// accounts and categories. One row of the table "reports".
class CReportInfo
{
public:
    CReportInfo();
    virtual ~CReportInfo() = default;
    CReportInfo(const CReportInfo&) = default;
    CReportInfo& operator=(const CReportInfo&) = default;

    virtual void SetDates(const CTime& start, const CTime& finish);
    // Reads one definition of an older archive (versions 3.2 to 3.4; other
    // versions read nothing). The name is unscrambled with the key; start is
    // the stored date at 00:00:00, finish at 23:59:59. Throws
    // CArchiveException; the definition then keeps its fields.
    void Load(CArchiveReader& ar, int major, int minor, const QString& key);

    // The record text of undo/redo commands, ending with ";".
    QString GetCommandText() const;
    static QString EscapeField(QString text);

    // The id lists as stored in the table: every id followed by ";".
    static QString JoinIdsForTable(const std::vector<int>& ids);
    static std::vector<int> SplitIds(const QString& text);

    int m_nId = -1;
    QString m_strName;
    int m_nReportType = 0;
    int m_nRangeType = 0;
    CTime m_start;
    CTime m_finish;
    bool m_bAllAccounts = true;
    std::vector<int> m_accountIds;
    bool m_bAllCategories = true;
    std::vector<int> m_categoryIds;
    int m_nReportOwner = 1;
    bool m_bTransactions = false;
};

// The document keeps its definitions here; lookups hand out pointers into it.
using CReportList = std::list<CReportInfo>;
