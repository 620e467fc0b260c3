#pragma once

#include "core/CCurrencyItem.h"
#include "platform/CTime.h"

#include <QString>

#include <list>

class CArchiveReader;
class CLanguage;
class CRateManager;

// Accounts and the project's base refer to elements of such lists, so the
// elements must not move.
using CCurrencyList = std::list<CCurrencyItem>;

// The settings of the open project (name, period, base currency, its
// currencies, the rate store, password digest and hint) and every currency
// conversion of the program.
//
// Rates come from the rate store: r(c) is the number of units of c that one
// unit of the pivot currency is worth. A rate the store cannot give (closed
// store, a date outside it, an unknown currency) or that is 0, not a number
// or infinite is never divided by: it counts as 1.0, so the amount is taken
// unconverted. A conversion from or to a currency code that is no currency
// (an account without a currency) also keeps the amount.
class CProject
{
public:
    static constexpr int PivotCode = 144;

    explicit CProject(CLanguage* pLanguage);
    virtual ~CProject();
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    // A new project: no currencies, a unique default name in the folder,
    // the period from the first of this month to the end of the year (of
    // next year from November on), no password.
    virtual void Reset(const QString& folder, CLanguage* pLanguage);

    // A period read from a file is outside input: every month of it is built
    // in memory with a balance store per account, so one that runs backwards,
    // leaves the years the date-time handles or spans more than a lifetime
    // is refused. Empty when the period can be used, else what is wrong
    // with it.
    static constexpr int FirstPeriodYear = 1970;
    static constexpr int LastPeriodYear = 3000;
    static constexpr int MaxPeriodYears = 100;
    static QString PeriodDamage(const CTime& start, const CTime& finish);
    // The balances of every account for every day of the period are kept
    // in memory; a file that asks for more account days than this is
    // refused before anything is loaded. Far above any real plan (twenty
    // accounts over ten years need 73,000).
    static constexpr qint64 MaxAccountDays = 10'000'000;
    // Empty when the accounts over the period stay within the bound, else
    // what is wrong with them.
    static QString SizeDamage(qint64 accountCount, const CTime& start, const CTime& finish);
    // The same bound before a change rather than on opening, so that no
    // change makes a project its own file then refuses: the message that
    // refuses the change, empty when it can be made. For accounts over a
    // period (a period change), and for accounts about to be added to the
    // project's present ones over its period (the accounts dialog, an
    // import, with the count it would add).
    static QString GrowthRefusal(qint64 accountCount, const CTime& start, const CTime& finish);
    QString AddAccountsRefusal(qint64 presentAccounts, qint64 addedAccounts) const;
    // The default project name, numbered " 2", " 3", ... while a project
    // file of that name exists in the folder.
    virtual QString MakeUniqueName(const QString& folder, CLanguage* pLanguage) const;
    // Reads the project header of an older archive (versions 2.2 to 3.3;
    // the currencies are emptied for every version). Texts are unscrambled
    // with the password text read first. No base is set: the reader finds it
    // from the older base code. Throws CArchiveException; the project then
    // has no currencies and keeps its other fields.
    virtual void Load(CArchiveReader& ar, int major, int minor);
    virtual void ClearCurrencies();
    virtual CCurrencyItem* FindCurrencyByName(const QString& name);
    virtual CCurrencyItem* FindCurrencyByCode(const QString& codeStr);
    virtual double ConvertAtStart(double amount, int fromCode) const;
    virtual double ConvertAtFinish(double amount, int fromCode) const;
    virtual double Convert(double amount, int fromCode, int toCode, int year, int month, int day) const;
    virtual void RemoveCurrency(const QString& codeStr);
    virtual void SetBaseCurrency(const QString& codeStr);
    virtual double PivotRateToBaseRate(int code, int year, int month, int day, float rate) const;
    virtual double BaseRateToPivotRate(int code, int year, int month, int day, float rate) const;
    virtual bool HasCurrency(int code) const;
    virtual double ConvertToPivot(int year, int month, int day, double amount, int code) const;
    virtual double GetPivotRate(int code, int year, int month, int day) const;
    virtual double GetBaseRate(int code, int year, int month, int day) const;
    virtual double GetRate(int fromCode, int toCode, int year, int month, int day) const;

    // -1 and an empty symbol when there is no base currency.
    int GetBaseCurrencyCode() const;
    QString GetBaseCurrencySymbol() const;
    bool HasSeveralCurrencies() const;

    void SetRateManager(CRateManager* pRates) { m_pRates = pRates; }
    CRateManager* GetRateManager() const { return m_pRates; }

    CLanguage* m_pLanguage = nullptr;
    QString m_strName;
    CTime m_start;
    CTime m_finish;
    CCurrencyItem* m_pBase = nullptr;
    CCurrencyList m_currencies;
    CRateManager* m_pRates = nullptr;
    // Two values older archives carry; nothing else uses them.
    double m_dAmountA = 0.0;
    double m_dAmountB = 0.0;
    // The password digest the project file's header carries, empty without
    // a password. Never logged or shown.
    QString m_strPassword;
    QString m_strHint;
    // The base currency's three-letter code as read from an older archive.
    QString m_strOlderBaseCode;

private:
    // r(c), with the rule above for rates that cannot be used.
    double StoreRate(int code, int year, int month, int day) const;
};
