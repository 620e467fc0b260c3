#pragma once

#include "exchange/CFileNumbers.h"
#include "exchange/CImportReport.h"
#include "exchange/CImportTarget.h"
#include "exchange/CImportText.h"
#include "exchange/CTransferMatcher.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class CAccount;
class CCategory;

// Reads the program's CSV file: its categories with their budgets, its
// accounts and its transactions, in that order whatever the file's order,
// each part only when the import takes it. Section titles, block heads,
// type words and account types are recognised in all five interface
// languages, whichever wrote the file; a section under a title in none of
// them, and a type word in none of them, are skipped and counted. Account
// names are cut to the bound wherever they are looked up, as they were
// when made. A transfer's row in the sending account's block and its row
// in the receiving one's are its two legs, paired with each other and with
// the project's transfers as the QIF reader pairs them (CTransferMatcher):
// a file per account brings each transfer once. A row or line that is not taken
// for want of a date, an amount (within the bound as stored), an account
// or a sound category is counted in the report with its reason.
class CCsvReader
{
public:
    explicit CCsvReader(CImportTarget& target);

    void Read(const CImportText& text);
    const CImportReport& Report() const { return m_report; }

    // The rows of a CSV text, field by field: commas outside double quotes
    // separate fields (empty ones kept), a doubled quote inside quotes is
    // one quote, a line ends at a line feed, a carriage return or both, and
    // empty lines are skipped. A row longer than the bound is skipped and
    // counted in pLongRows.
    static std::vector<QStringList> SplitRows(const QString& text, int* pLongRows = nullptr);

private:
    using CRows = std::vector<QStringList>;
    // The rows of a text one at a time, from one position up to another,
    // by the rules of SplitRows.
    class CRowCursor
    {
    public:
        CRowCursor(const CImportText& text, int* pLongRows, qsizetype from = 0, qsizetype to = -1);
        // The next row; false at the end of the text.
        bool Next(QStringList& row);
        qsizetype Position() const { return m_cursor.Position(); }

    private:
        CImportText::CCursor m_cursor;
        int* m_pLongRows;
    };
    // Where rows of the transactions section lie in the text.
    struct CRange
    {
        qsizetype start = 0;
        qsizetype end = 0;
    };

    // What the rows of the transactions section show before any of them is
    // read, gathered while the sections are found.
    struct CSurvey
    {
        QString block;
        // Rows whose dates only one order of day and month reads, each way.
        int votes[2] = {};
        // Rows with a date, those of dotted dates, and whether a date fits
        // both orders.
        int nDated = 0;
        int nDotted = 0;
        bool bEitherWay = false;
        QString lastDate;
        CImportTarget::CDateVote lastVote;
        // The amounts' decimal mark; taken after the budgets are read.
        CFileNumbers numbers;
        // The next row is a block's column header.
        bool bHeader = false;
    };

    bool IsWord(const QString& field, const char* english, int textNumber) const;
    // The transaction type a type word gives (no word is an income), or -1
    // for a word of none of the five languages; each word is looked up once.
    int TypeOf(const QString& word);
    void Survey(const QStringList& row, CSurvey& survey);
    // The project's category a transaction's category text names (null for
    // none, "-" or a name the project lacks), or nothing for a path deeper
    // than a category and its subcategory; each text is looked up once, as
    // the transactions' walk adds no category.
    std::optional<CCategory*> CategoryNamed(const QString& field);
    void ReadCategories(const CRows& rows);
    void ReadAccounts(const CRows& rows);
    void ReadTransactions(const CImportText& text, const std::vector<CRange>& ranges, const CSurvey& survey);
    void ReadTransactionRow(const QStringList& row, CAccount* pCurrent);
    int AccountType(const QString& text) const;
    // Whether a budget mode and values are not those the category holds.
    static bool BudgetsDiffer(const CCategory& category, int mode, const std::array<double, 12>& budgets);
    bool IsBlockHead(const QStringList& row) const;
    static bool IsColumnHeader(const QStringList& row);
    // Whether a row of the transactions may be a record, rather than a
    // line of one field.
    static bool IsRecordShaped(const QStringList& row);
    // The amount of a field, or nothing (counted) when it holds none or one
    // beyond every real amount.
    std::optional<double> Amount(const QString& field, const QStringList& row);

    CImportTarget& m_target;
    CImportReport m_report;
    CFileNumbers m_numbers;
    int m_nRowsSeen = 0;
    QHash<QString, int> m_typeWords;
    QHash<QString, std::optional<CCategory*>> m_categoryTexts;
    // The transfers' rows, paired at the end of the file.
    CTransferMatcher m_matcher;
};
