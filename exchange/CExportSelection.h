#pragma once

#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "platform/CTime.h"

#include <QHash>
#include <QString>

class CDay;
class CLanguage;
class CProject;
class CTransaction;
class CUtilFuncs;

// What an export writes: the project's lists, the parts chosen, the account
// chosen and the dates.
struct CExportOptions
{
    CProject* pProject = nullptr;
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CMonthList* pMonths = nullptr;
    // Formats numbers and dates; needs its settings.
    CUtilFuncs* pUtilFuncs = nullptr;
    CLanguage* pLanguage = nullptr;
    bool bTransactions = true;
    bool bAccounts = true;
    bool bCategories = true;
    // The account box's text: AllAccountsChoice() or an account's name.
    QString strAccountChoice;
    bool bAllDates = true;
    // 00:00:00 of the first day and 23:59:59 of the last.
    CTime rangeStart;
    CTime rangeEnd;

    // "<All Accounts>" in the interface language.
    static QString AllAccountsChoice(const CLanguage& language);
};

// The lines a format writes for each piece of the transactions section.
class CExportRecordWriter
{
public:
    virtual ~CExportRecordWriter() = default;
    virtual QString BlockHead(const CAccount& account) = 0;
    // A transaction of the block's account that is no transfer.
    virtual QString OwnRecord(const CAccount& account, const CTransaction& transaction, const CDay& day) = 0;
    // A transfer from the block's account.
    virtual QString OutgoingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day) = 0;
    // A transfer into the block's account, its amount already shown in that
    // account's currency.
    virtual QString IncomingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day,
                                     const QString& amountText) = 0;
};

// Which accounts and transactions an export visits, in which order, and how
// each side of a transfer is written: the rules both formats share.
class CExportSelection
{
public:
    explicit CExportSelection(const CExportOptions& options);

    // Appends the transactions section after its title: one block per
    // chosen account; with one account chosen, its incoming transfers
    // follow its block.
    void WriteTransactions(CExportRecordWriter& writer, QString& out) const;

    // The values every record shows. Amounts are written with "." and no
    // grouping.
    QString AmountText(double amount) const;
    static QString PlainNumber(double value, int digits);
    QString DateText(const CDay& day) const;
    // Line breaks and colons become blanks, runs of blanks shrink, and only
    // the first 64 characters are kept; each format adds its own cleaning
    // first.
    static QString CleanDescription(QString text);
    // Every control character (line and paragraph separators included)
    // becomes a blank, so a name can never end a field, a line or a record
    // early; with bKeepLineEnds, line feeds and carriage returns stay (a
    // quoted CSV field may hold them).
    static QString BlankControls(QString text, bool bKeepLineEnds = false);
    static size_t CountTransactions(const CMonthList& months);
    QString CategoryText(const CTransaction& transaction) const;

private:
    bool InRange(const CDay& day) const;

    const CExportOptions& m_options;
    // Every block visits every day: each day's text is made once.
    mutable QHash<qint32, QString> m_dateTexts;
};
