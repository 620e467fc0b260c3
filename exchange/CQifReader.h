#pragma once

#include "exchange/CFileNumbers.h"
#include "exchange/CImportReport.h"
#include "exchange/CImportTarget.h"
#include "exchange/CImportText.h"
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
// it. The outgoing record of a transfer is taken; its incoming twin in the
// other account's block is skipped, and an incoming record whose outgoing
// twin the file lacks is taken as the transfer it describes. Twins are
// found by their two accounts, their day (the later one a few days after
// the other at most) and, between accounts of one currency, their amount
// in cents: banks word the two legs differently. Between currencies the
// two records' amounts are both kept, at a bank's rate the project's rate
// never equals: the difference is one more record, counted. A transfer
// of the project is the other leg of a record only when the other
// account's records brought it: the project keeps which side did. A split
// record gives its account the record's total: what its lines leave of it
// comes in as one more line, counted in the report. A record that is not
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
    // One leg of a transfer, of the file or of the project, kept to be
    // found by the other leg.
    struct CLeg
    {
        CAccount* pSource = nullptr;
        CAccount* pTarget = nullptr;
        const CDay* pDay = nullptr;
        // The amount in the source's currency.
        double dAmount = 0.0;
        bool bTaken = false;
        int nId = 0;
        // Which account's records brought it (CImportTarget::TransferSide).
        int nSide = 0;
        // Added by this import.
        bool bThisImport = false;
        // Of a leg of the file: the file's name of its target, and the
        // record, for the report.
        QString strTargetName;
        QString strQuote;
    };
    // By the two accounts and the day.
    using CLegs = QHash<QString, std::vector<CLeg>>;
    static QString LegKey(const QString& pair, const CDay* pDay, int offset = 0);
    // The leg of the pair nearest to the day within the window; between
    // accounts of one currency only one of the amount in cents, between
    // currencies the one nearest the amount. The amount is in the source's
    // currency or the target's (amountInSource); a leg that the record's
    // own side brought is never taken; equalOnly takes only a leg of the
    // same amount. Null when there is none.
    CLeg* FindLeg(CLegs& legs, const QString& pair, const CDay* pDay, double amount, bool amountInSource, int side,
                  bool equalOnly = false) const;
    // Whether one of the leg's accounts was made by the import without a
    // currency from the file.
    bool IsUnsure(const CLeg& leg) const;
    double AmountGap(const CLeg& leg, double amount, bool amountInSource) const;
    void TakeTwin(CLeg& twin);
    // What the file's record gives its account when the project's transfer
    // (the leg) does otherwise, between currencies on a day with rates: the
    // difference as one more record of the account.
    void KeepFileAmount(const CLeg& leg, bool sourceSide, double fileAmount, CDay* pDay, const CTime& date,
                        const QString& title, bool approved, const QString& quote);
    // An incoming transfer: kept until the end of the file, when every
    // outgoing record is known.
    struct CIncoming
    {
        QString strPair;
        CDay* pDay = nullptr;
        CTime date;
        QString strTitle;
        QString strDescription;
        CAccount* pTarget = nullptr;
        QString strSource;
        double dAmount = 0.0;
        bool bApproved = false;
        QString strQuote;
    };
    // Takes the incoming record when the file lacks its outgoing twin.
    void TakeIncoming(const CIncoming& incoming);
    // True when it came in as a transfer of its own.
    bool InsertIncoming(const CIncoming& incoming);
    // Counts the file's transfers between two of its accounts that came in
    // from one side only, or twice, their legs too far apart.
    void CountUnpaired();
    // The project's transfer, from before the import, that the record is
    // the other leg of (a peer writes a file per account, each with its
    // leg of a transfer): taken once and counted. Null when there is none.
    const CLeg* TakeKnownTransfer(const CAccount* pSource, const CAccount* pTarget, const CDay* pDay, double amount,
                                  int side);
    static QString AccountPair(const CAccount* pSource, const CAccount* pTarget);
    void IndexKnownTransfers();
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
    // The outgoing transfers read so far, by the file's names of their
    // accounts.
    CLegs m_outgoing;
    std::vector<CIncoming> m_incoming;
    QHash<QString, int> m_accountTypes;
    // The project's transfers before the import.
    CLegs m_knownTransfers;
    // The file's names of the accounts whose blocks hold transactions.
    QSet<QString> m_blocksWithRecords;
    // Incoming records taken as transfers of their own at the file's end.
    std::vector<const CIncoming*> m_unpairedIncoming;
    // The accounts the import made in the base currency, the file saying
    // none: their amounts may be in another currency.
    QSet<const CAccount*> m_accountsWithoutCurrency;
    // The net sum of the file's records of each category path: the kind of
    // a category the file makes.
    QHash<QString, double> m_categoryNet;
};
