#pragma once

#include "exchange/CImportTarget.h"
#include "platform/CTime.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class CCategory;
class CDay;

class CAccount;

// Reads a QIF file's categories, account list and bank, cash, credit-card
// and other-asset or liability transactions into the project. A file that
// names no account before its first transaction asks the user for one
// (CDialogFactory::RunSelectAccount). A transfer is taken from its outgoing
// record; the incoming record of the same transfer in the other account's
// block is skipped, and an incoming record whose outgoing twin the file
// lacks is taken as the transfer it describes.
class CQifReader
{
public:
    explicit CQifReader(CImportTarget& target);

    void Read(const QString& text);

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
    struct CRecord
    {
        std::optional<QString> n, d, t, c, p, m, l;
        bool bIncomeMark = false;
        bool bLongLine = false;
    };

    static Kind KindOfHeader(QStringView line, Kind current);
    // Stores a field line in the record; other lines are ignored.
    static void Collect(QStringView line, CRecord& record);
    // Walks the lines, calling onRecord with the record kind at every "^";
    // a record with a line past the bound is skipped. The reading walk
    // (bReading) counts those and tells the import how far it has come.
    template <typename OnRecord> void Walk(const QString& text, bool bReading, OnRecord onRecord);
    // The account types of the file's account list, before anything is
    // read in.
    void Survey(const QString& text);
    static QString TwinKey(const QString& source, const QString& target, const CRecord& record);

    void ReadCategory(const CRecord& record);
    void ReadAccount(const CRecord& record);
    void ReadTransaction(const CRecord& record);
    // The account of the name, created as the file's account list describes
    // it when the project lacks it.
    CAccount* AccountNamed(const QString& name, const QString& notes);
    CAccount* AskForAccount();
    // An incoming transfer whose outgoing record has not been read: kept
    // until the end of the file, when every outgoing record is known.
    struct CIncoming
    {
        QString strKey;
        CDay* pDay = nullptr;
        CTime date;
        QString strTitle;
        QString strDescription;
        CAccount* pTarget = nullptr;
        QString strSource;
        double dAmount = 0.0;
        bool bApproved = false;
    };
    void InsertIncoming(const CIncoming& incoming);
    void Insert(CDay* pDay, const CTime& date, const QString& title, int type, CAccount* pAccount, CCategory* pCategory,
                CAccount* pTarget, double amount, bool approved, const QString& description);

    CImportTarget& m_target;
    CAccount* m_pCurrentAccount = nullptr;
    int m_nTitleCounter = 1;
    // The outgoing transfers read so far, by TwinKey.
    QHash<QString, int> m_outgoing;
    std::vector<CIncoming> m_incoming;
    QHash<QString, int> m_accountTypes;
};
