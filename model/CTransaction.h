#pragma once

#include "core/CSimpleTime.h"

#include <QString>

#include <list>

class CAccount;
class CArchiveReader;
class CCategory;

// One income, expense or transfer on a calendar day. Days hold their
// transactions by value; the account and category references point into the
// document's lists, which own those records and outlive the transactions.
class CTransaction
{
public:
    enum Type
    {
        Income = 0,
        Expense = 1,
        Transfer = 2,
    };

    CTransaction();
    CTransaction(int id, const QString& name);
    // A copy of every field but rate and extraId, which keep their defaults.
    explicit CTransaction(const CTransaction* pOther);
    CTransaction(const CTransaction&) = default;
    CTransaction& operator=(const CTransaction&) = default;
    CTransaction(CTransaction&&) noexcept = default;
    CTransaction& operator=(CTransaction&&) noexcept = default;
    virtual ~CTransaction() = default;

    virtual void SetTime(int hour, int minute, int second);
    CSimpleTime& GetTime() { return m_time; }
    const CSimpleTime& GetTime() const { return m_time; }
    virtual void SetParentId(int parentId);
    // Exchanges everything but rate and extraId, which stay with their
    // position (the day's sort relies on it).
    virtual void Swap(CTransaction& other);
    // Reads one transaction of an older archive: layout A for 2.2 to 3.0,
    // layout B (with extraId) for 3.1 to 3.3; other versions read nothing.
    // The references are left alone: the reader resolves them from the ids.
    // Throws CArchiveException; the transaction then keeps its fields.
    virtual void Load(CArchiveReader& ar, int major, int minor, const QString& key);

    // Keeps the absolute value: the type gives the direction.
    virtual void SetAmount(double amount);
    virtual double GetAmount() const;
    virtual bool IsTransfer() const;
    // The category's kind decides over the stored type; a transfer is
    // neither income nor expense.
    virtual bool IsIncome() const;
    virtual bool IsExpense() const;
    // The currency of the account: -1 and an empty symbol when the
    // transaction has no account or its account no currency.
    virtual int GetCurrencyCode() const;
    virtual QString GetCurrencySymbol() const;
    // "-", "Parent : Child" or the category's own name.
    virtual QString GetCategoryName() const;
    // From the category reference, -1 when there is none.
    virtual int GetCategoryId() const;

    void SetAccount(CAccount* pAccount);
    void SetTargetAccount(CAccount* pAccount);
    CAccount* GetAccount() const { return m_pAccount; }
    CAccount* GetTargetAccount() const { return m_pTargetAccount; }

    static QString BoolText(bool flag);
    // The record text of the undo/redo commands "ct", "dt" and the month
    // view's move, given the packed date (yyyymmdd) of the day that holds the
    // transaction; it ends with ";".
    QString GetCommandText(int packedDate) const;
    // The same record text appended to a text: a period change writes one
    // for every transaction, twice, into texts of many megabytes.
    void AppendCommandText(QString& text, int packedDate) const;
    static QString EscapeField(QString text);

    float m_fRate = 0.0f;
    int m_nOverBudget = 0;
    double m_dAmount = 0.0;
    CSimpleTime m_time{9, 0, 0};
    int m_nId = 0;
    int m_nType = Income;
    int m_nAccountId = -1;
    int m_nTargetAccountId = -1;
    // The line's row number in the table as the open read it, 0 when not
    // known: a hint that spares writes a search of the id's index, always
    // checked against the id (a row added again, or a copy, has another).
    int m_nRow = 0;
    QString m_strDescription;
    QString m_strName;
    bool m_bChecked = false;
    int m_nParentId = 0;
    int m_nExtraId = -1;
    // As read from an older archive or the clipboard text, before the
    // readers turn it into the category reference.
    int m_nCategoryId = -1;
    CCategory* m_pCategory = nullptr;
    CAccount* m_pAccount = nullptr;
    CAccount* m_pTargetAccount = nullptr;
};

using CTransactionList = std::list<CTransaction>;
