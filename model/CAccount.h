#pragma once

#include "platform/CTime.h"

#include <QString>

#include <list>
#include <memory>

class CArchiveReader;
class CCurrencyItem;
class CDayBalances;
class CSimpleDate;

// One money account of the project, in one currency, with its per-day
// balance store. Copies of an account share the store: it is owned by
// counted reference and released when the last holder lets go, so no copy
// can read a released store.
class CAccount
{
public:
    enum Type
    {
        Other = 0,
        Bank = 1,
        Cash = 2,
        Checking = 3,
        CreditCard = 4,
        Saving = 5,
    };

    // The defaults, with a one-slot store for today.
    CAccount();
    // Copies the fields but not the store: the copy has none and must not
    // be given to the balance engine.
    explicit CAccount(const CAccount* pOther);
    CAccount(const CAccount&) = default;
    CAccount& operator=(const CAccount&) = default;
    ~CAccount() = default;

    // Reads one account of an older archive (versions 2.2 to 3.3). The
    // currency code text is kept for the reader to resolve; no currency
    // reference is set. Throws CArchiveException; the account then keeps its
    // fields.
    virtual void Load(CArchiveReader& ar, int major, int minor, const QString& key);

    void InitDayBalances(const CTime& from, const CTime& to);
    // A new store from the first day of start's month to end, replacing the
    // present one (which lives on only in copies that still hold it).
    void CreateDayBalances(const CTime& start, const CTime& end);
    // Lets go of the store; the account then has none.
    void FreeDayBalances();
    CDayBalances* GetDayBalances() const { return m_pDayBalances.get(); }
    // The balance at the end of that day, as the balance engine last
    // computed it: the opening balance and the day's entry of the store.
    double GetBalanceOn(const CSimpleDate& day) const;
    const std::shared_ptr<CDayBalances>& GetDayBalancesRef() const { return m_pDayBalances; }

    // The numeric code of the account's currency; -1 when it has none.
    int GetCurrencyCode() const;
    // The three-letter code of the account's currency; "USD" when it has
    // none.
    QString GetCurrencyCodeText() const;
    // The record text of undo/redo commands: id, name, description, number,
    // bank name, type and currency code, with every empty field marked.
    QString GetCommandText() const;
    static QString EscapeField(QString text);

    std::shared_ptr<CDayBalances> m_pDayBalances;
    int m_nId = 0;
    QString m_strName;
    QString m_strDescription;
    QString m_strNumber;
    QString m_strBankName;
    int m_nType = Other;
    CCurrencyItem* m_pCurrency = nullptr;
    // The three-letter code as read from an older archive.
    QString m_strCurrencyCode;
    double m_dOpeningBalance = 0.0;
    double m_dCurrentBalance = 0.0;
    bool m_bShown = true;
    double m_dTransactionCount = 0.0;
};

// Transactions and the account filter point at elements of such lists, so
// the elements must not move.
using CAccountList = std::list<CAccount>;
