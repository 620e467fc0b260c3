#pragma once

#include "core/CSimpleDate.h"
#include "core/CSimpleTime.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "model/CProject.h"
#include "model/CReportInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// Everything a project file of an earlier version ("[ZQF-3.0]" to
// "[ZQF-3.3]") holds, read whole and checked before anything is converted.
// The records are as their own Load operations left them: texts unscrambled,
// references between records not yet resolved (transactions carry account,
// target-account and category ids; accounts their three-letter currency
// code), nothing written to any database.
class COlderProject
{
public:
    // An acknowledged budget overrun of a 3.3 file. It names its transaction
    // by the transaction's fields, not by its id.
    struct COverrun
    {
        QString m_strName;
        int m_nType = 0;
        CSimpleDate m_date{0, 0, 0};
        CSimpleTime m_time{0, 0, 0};
        double m_dAmount = 0.0;
        int m_nAccountId = -1;
        int m_nCategoryId = -1;
        // The category's budget limit and what was spent in it.
        double m_dLimit = 0.0;
        double m_dSpent = 0.0;
    };

    // A rate-store length up to this value means that no rate store follows.
    static constexpr quint64 NoRateStoreLength = 22;

    COlderProject();
    ~COlderProject();
    COlderProject(COlderProject&&) noexcept;
    COlderProject& operator=(COlderProject&&) noexcept;
    COlderProject(const COlderProject&) = delete;
    COlderProject& operator=(const COlderProject&) = delete;

    // The minor version of the marker: 0 to 3 for "[ZQF-3.0]" to "[ZQF-3.3]".
    int GetMinor() const { return m_nMinor; }
    // The file asks for a password when its password flag is 1.
    bool IsPasswordProtected() const { return m_nPasswordFlag == 1; }
    // The header's password text: the stored password check and the key
    // every scrambled text was unscrambled with. Never logged or shown.
    const QString& GetPasswordText() const;
    bool HasRateStore() const { return m_nRateStoreLength > NoRateStoreLength; }

    // Opening balances become "Opening Balance" transactions for every
    // version. Files of 3.0 and 3.1 carry them in the same account field as
    // 3.2 and 3.3, and the account rows of a project have no balance column,
    // so leaving them on the accounts in memory would lose them at the first
    // save.
    static bool ConvertsOpeningBalances(int minor);
    // Report records exist only from 3.2 on; earlier files carry a count
    // and nothing after it.
    static bool HasReportRecords(int minor) { return minor >= 2; }
    // The overrun section exists only in 3.3.
    static bool HasOverruns(int minor) { return minor >= 3; }

    int m_nMinor = -1;
    // As read: 1 for a protected project, any other value for none.
    qint32 m_nPasswordFlag = 0;
    // The project header: password text, hint, name, the two values, the
    // period, the older base currency code and the currencies (the first of
    // each numeric code). No base currency is set.
    std::unique_ptr<CProject> m_pProject;
    // Top-level categories in file order, each with its subcategories
    // attached (they take its type).
    CCategoryList m_categories;
    CAccountList m_accounts;
    // The months in file order, each with the days the file holds for it
    // (their date completed with the month's year and month) and every day
    // with its transactions in file order.
    CMonthList m_months;
    // 3.3 only.
    std::vector<COverrun> m_overruns;
    // The count as stored; for 3.0 and 3.1 no records follow it.
    qint32 m_nReportCount = 0;
    // 3.2 and 3.3 only.
    CReportList m_reports;
    quint64 m_nRateStoreLength = 0;
    // The embedded zip archive whose first member is the rate store; empty
    // when the file carries none.
    QByteArray m_rateStore;
};
