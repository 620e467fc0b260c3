#pragma once

#include "exchange/CFileNumbers.h"
#include "exchange/CImportReport.h"
#include "exchange/CImportTarget.h"
#include "exchange/CImportText.h"
#include "exchange/CTransferMatcher.h"
#include "platform/CTime.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class CCategory;
class CDay;

class CAccount;

// Reads a QIF file's categories, account list and bank, cash, credit-card
// and other-asset or liability transactions into the project, each part
// only when the import takes it. A file that names no account before its
// first transaction asks the user for one, once, before anything is
// written (CDialogFactory::RunSelectAccount); Cancel there, or in the
// question where an account the file names goes, reads nothing.
// A transfer's direction is its amount's sign: a negative amount leaves
// the block's account for the bracketed one, a positive one comes in from
// it. Each record is one leg, of its block's side; the legs of the file
// and the project's transfers that earlier imports brought from one side
// are paired at the end of the file (CTransferMatcher), for QIF and CSV
// alike. A split record gives its account the record's total: what its
// lines leave of it comes in as one more line, counted in the report. A record that is not
// taken for want of a date, an amount (within the bound as stored), an
// account or a sound category is counted in the report with its reason.
class CQifReader
{
public:
    explicit CQifReader(CImportTarget& target);

    // Looks the text over and asks for the account when the file needs one;
    // false when none was chosen, and Cancel there ends the import
    // (CImportCancelled). Read calls it when nobody did.
    bool Prepare(const CImportText& text);
    void Read(const CImportText& text);
    const CImportReport& Report() const { return m_report; }

    // The line without its field letter; a single blank when nothing is left.
    static QString GetFieldText(QStringView line);

private:
    enum class Kind
    {
        None,
        AccountList,
        Categories,
        Transactions,
        Ignored
    };
    struct CSplit
    {
        QString strCategory;
        QString strMemo;
        std::optional<QString> amount;
    };
    struct CRecord
    {
        std::optional<QString> n, d, t, u, c, p, m, l;
        bool bIncomeMark = false;
        bool bLongLine = false;
        std::vector<CSplit> splits;
        // The record's first lines, for the report.
        QString strQuote;
    };
    // The order of a date's day and month.
    enum class DateOrder
    {
        MonthFirst,
        DayFirst
    };

    static Kind KindOfHeader(QStringView line, Kind current);
    // Stores a field line in the record; other lines are ignored.
    static void Collect(QStringView line, CRecord& record);
    // Walks the lines, calling onRecord with the record kind at every "^";
    // a record with a line past the bound is skipped. The reading walk
    // (bReading) counts those and tells the import how far it has come.
    template <typename OnRecord> void Walk(const CImportText& text, bool bReading, OnRecord onRecord);
    // The account types of the file's account list, the order of its dates
    // and the decimal mark of its amounts, before anything is read in.
    void Survey(const CImportText& text);
    std::optional<QDate> ParseDate(const QString& text) const;
    // The title of a transaction record: its payee, else its memo.
    static QString TitleOf(const CRecord& record);
    // Before the records are read, with the file's dates and amounts
    // known: the net sum of each category path.
    void SurveyRecords(const CImportText& text);

    void ReadCategory(const CRecord& record);
    void ReadAccount(const CRecord& record);
    void ReadTransaction(const CRecord& record);
    void ReadSplits(const CRecord& record, CDay* pDay, const CTime& date, const QString& title, const QString& l,
                    const QString& description, bool approved);
    // One transaction of a record, or of one of its split lines.
    void ReadPart(const CRecord& record, CDay* pDay, const CTime& date, const QString& title, const QString& l,
                  double amount, const QString& description, bool approved);
    // The account of the name, created as the file's account list describes
    // it when the project lacks it and the import takes accounts.
    CAccount* AccountNamed(const QString& name, const QString& notes);
    // The category of the path, made with that type when it is missing and
    // the import takes categories.
    CCategory* CategoryOf(const QString& path, int type);
    // The category text of an "L" or split line without its class.
    QString WithoutClass(const QString& text);
    // Adds the transaction, or skips and counts it (quoting the record) when
    // its amount breaks the bound.
    int Insert(CDay* pDay, const CTime& date, const QString& title, int type, CAccount* pAccount, CCategory* pCategory,
                CAccount* pTarget, double amount, bool approved, const QString& description, const QString& quote);

    CImportTarget& m_target;
    CImportReport m_report;
    bool m_bPrepared = false;
    CAccount* m_pCurrentAccount = nullptr;
    // Its name as the file writes it: the file's transfers name it so,
    // also when the person placed its records in another account.
    QString m_strCurrentName;
    // The account the user chose for the records before the file names one.
    CAccount* m_pChosenAccount = nullptr;
    // The records of the current block come before any other of it.
    bool m_bBlockStart = true;
    int m_nTitleCounter = 1;
    DateOrder m_dateOrder = DateOrder::MonthFirst;
    CFileNumbers m_numbers;
    // The file's account list: the type of each account by its name.
    QHash<QString, int> m_accountTypes;
    // The transfers' records, paired at the end of the file.
    CTransferMatcher m_matcher;
    // The net sum of the file's records of each category path: the kind of
    // a category the file makes.
    QHash<QString, double> m_categoryNet;
};
