#pragma once

#include "core/Bounds.h"
#include "core/CLocaleInfo.h"
#include "core/CSimpleTime.h"
#include "exchange/CImportReport.h"
#include "exchange/CImportText.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CDayPlacement.h"
#include "model/CMonth.h"
#include "model/CUndoRecord.h"
#include "model/CUndoTextBuilder.h"
#include "platform/CTime.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CLanguage;
class CManager;
class CProject;
class CProjectCalculator;
class CSettings;
class CTransactionRowWriter;
class CTransferMatcher;
class CUtilFuncs;
class SQLite3Statement;

// The user stopped a running import.
struct CImportCancelled
{
};

// An import that would break a bound of the project; nothing of it is kept.
struct CImportRefused
{
    QString strMessage;
};

// Questions a running import asks on the window's thread (the account
// choice). The worker waits for the answer only as long as the dialog that
// runs the import is there: when it ends first (the program ends with the
// question still queued), the wait ends and the question never runs.
class CWindowQuestions
{
public:
    CWindowQuestions();
    // On the worker: runs the work on the window's thread and waits for it;
    // false when the dialog ended before the work ran.
    bool Ask(const std::function<void()>& work);
    // On the window's thread: no question runs from now on, and a worker
    // waiting for one goes on.
    void End();

private:
    struct CState;
    std::shared_ptr<CState> m_pState;
};

// Where an import puts what it reads, which parts it takes and which dates.
//
// Everything an import adds goes through one database transaction, which a
// failure or a Cancel rolls back whole, and leaves one undo record, so that
// the import is one step of the project's Undo. The readers find accounts
// and categories by hash here and add records through the operations below,
// which give them ids that no undo or redo record names.
struct CImportTarget
{
    CImportTarget();
    ~CImportTarget();
    CImportTarget(CImportTarget&&) noexcept;
    CImportTarget& operator=(CImportTarget&&) noexcept;

    CManager* pManager = nullptr;
    CProject* pProject = nullptr;
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CMonthList* pMonths = nullptr;
    // Its currency list holds every known currency.
    CSettings* pSettings = nullptr;
    // What the account choice hands the accounts dialog.
    CProjectCalculator* pCalculator = nullptr;
    CUtilFuncs* pUtilFuncs = nullptr;
    CLanguage* pLanguage = nullptr;
    bool bTransactions = true;
    bool bAccounts = true;
    bool bCategories = true;
    bool bAllDates = true;
    // 00:00:00 of the first day and 23:59:59 of the last.
    CTime rangeStart;
    CTime rangeEnd;
    // Set by the window's thread to stop the import at its next step; the
    // import's share done so far, in thousandths. Both may be null.
    const std::atomic<bool>* pCancel = nullptr;
    std::atomic<int>* pProgress = nullptr;
    // Where a worker asks its questions; none when the import runs on the
    // window's thread.
    std::shared_ptr<CWindowQuestions> pQuestions;
    // The closing message of a finished import, as the reader words it;
    // shown on the window's thread once the import has ended.
    QString strSummary;
    // Records skipped because one of their lines is longer than the bound.
    int nLongLines = 0;
    // Transfers between currencies added on a day without a rate for them.
    int nUnratedConversions = 0;
    // What the reader brought in and skipped, for the closing message.
    CImportReport report;

    // Whether a transaction of that date (at noon) lies in the range.
    bool InRange(const CTime& date) const;
    // A date or time of the file as the user's locale reads it; a file
    // repeats the same few texts many times, so each is read once.
    std::optional<CTime> ParseDate(const QString& text);
    // From now on the file's dates are read day first or month first, as
    // the file's own dates decided, whatever the user's locale says.
    void ReadDatesDayFirst(bool bDayFirst);
    // What a date of three numbers says of the order of day and month.
    struct CDateVote
    {
        // +1 day first ("31/12/2024"), -1 month first ("12/31/2024"), 0 when
        // it fits both, names its month or starts with the year.
        int nVote = 0;
        // Day and month may be either way round ("03/04/2024").
        bool bEitherWay = false;
        // Its parts are joined by dots, which only day-first writers use.
        bool bDotted = false;
    };
    static CDateVote DateOrderVote(QStringView text);
    // The order of day and month of a file whose dates vote so, one vote a
    // record: the order most of them show; when none shows one, day first
    // for dotted dates, else the order the user's locale writes. True when
    // day first.
    static bool DayFirstByVotes(int dayFirst, int monthFirst, bool dotted);
    // Whether the user's locale writes the day before the month.
    static bool LocaleIsDayFirst();
    std::optional<CTime> ParseTime(const QString& text);
    // The id of the next transaction: above every id the table holds or
    // has held, taken once and then counted on.
    int NextTransactionId();
    void TransactionInserted(int id);

    enum class FileRead
    {
        Read,
        CannotOpen,
        // A device, a FIFO, a folder: nothing a file of another program is.
        NotAFile,
        // More bytes than the bound, however large the file said it was.
        TooLarge
    };
    // A file's text: UTF-16 after its byte-order mark, or UTF-8 after one
    // leading byte-order mark; a file that is not valid UTF-8 was written by
    // an older program in the legacy code page. Only a regular file is read,
    // and never more than a block of reading past maxBytes.
    static FileRead ReadFileText(const QString& path, std::optional<CImportText>& text,
                                 qint64 maxBytes = Bounds::kMaxImportFileSize);
    // The whole text of a file's bytes, decoded the same way.
    static QString DecodeText(QByteArray bytes);
    // Whether a line of that many characters is past the bound: its record
    // is skipped (and counted).
    static bool IsLineTooLong(qsizetype length);

    // "Parent:Child" from "Parent : Child", so the parent is found or made
    // by its own name; a top-level name trimmed.
    static QString CategoryPath(const QString& text);
    // The key of an account's name in the index of accounts.
    static QString AccountKey(const QString& name);

    // Look-ups by hash: the account of the name, the category of the path
    // (as CategoryPath writes it), or null.
    CAccount* FindAccount(const QString& name);
    CCategory* FindCategory(const QString& path);
    // The first category of the path whose kind is the type; null when the
    // project has none of that kind under that name.
    CCategory* FindCategory(const QString& path, int type);
    // The category a record of that type comes into, given the category its
    // text names: that one when its kind is the record's, else one of the
    // same path and the record's kind, else none. A transaction counts by
    // its category's kind, so a refund booked into an expense category as
    // an income would be an expense: the account would then disagree with
    // the file. True in bAgainstKind when the named one was not taken.
    CCategory* CategoryForType(CCategory* pNamed, int type, bool& bAgainstKind);
    // After the lists changed by other means (the accounts dialog that the
    // account choice opens) the look-ups are made again.
    void Reindex();
    // The account question (dialog 312) on the window's thread: the account
    // the person chose, or null for none (a new account). Cancel ends the
    // import (CImportCancelled): nothing of it is kept. fileAccount and
    // currency are those of CSelectAccountRequest; a named account the
    // person places in one of the project's is found under its file name
    // from then on.
    CAccount* AskForAccount(const QString& fileAccount = QString(), const QString& currency = QString());
    // Whether the person may be asked where a named account the project
    // lacks goes: a project that had several currencies and an account of
    // the file's currency (of any, when the file names none) before the
    // import, whose accounts may be of the currency the file's amounts are
    // in. Asked once per name, and no more once the person chose to make
    // the rest new. Accounts the import itself made are no reason to ask.
    bool MayPlaceAccount(const QString& fileAccount, const QString& currency = QString());
    // The category of the path, made (with its missing parent) of the type
    // when there is none; null for an empty path.
    CCategory* AddCategory(const QString& path, int type);
    // A new account; the project's size bound is checked first. From the
    // first account that would break it on, no account is added (null) and
    // the file's further accounts are only counted: ThrowIfRefused then
    // ends the import.
    CAccount* AddAccount(const QString& name, const QString& number, int type, const QString& currencyCode,
                         const QString& bankName, const QString& notes);
    // A new transaction in the day, its row written by the batch's kept
    // statement; its id, or -1 when the day or the account is missing. It
    // reaches the day's list when the batch ends or the lists are handed
    // to the window's thread (PlaceWaiting).
    // A record equal to one the project held before the import (RecordKey)
    // is held back (kHeldBack) until SettleRepeated; bCheckRepeated false
    // adds it whatever the project holds.
    int InsertTransaction(CDay* pDay, const CSimpleTime& time, const QString& title, int type, CAccount* pAccount,
                          CCategory* pCategory, CAccount* pTarget, double amount, bool approved,
                          const QString& description, bool bCheckRepeated = true);
    static constexpr int kHeldBack = 0;
    // At the end of the file, before the transfers are paired: the records
    // the project already holds (held back, and the transfer records the
    // matcher finds equal to the project's) are counted, and the person is
    // asked whether they come in once more; they are left out unless the
    // answer is Yes. A statement overlapping the last must not bring its
    // overlap twice, while a file imported twice on purpose still can.
    void SettleRepeated(CTransferMatcher& matcher, CImportReport& report);
    // The category of the differences between the two records of a
    // transfer between currencies, of the kind (gains or losses), made when
    // missing: they are no income or spending of the person's, and the
    // reports show them apart. Null when the import takes no categories.
    CCategory* RateDifferenceCategory(int type);
    // Whether a transfer between the currencies on that day is converted at
    // a rate the project holds, rather than one to one for want of one.
    bool IsRated(int fromCode, int toCode, const CSimpleDate& day) const;
    // The key by which a transaction is found among those the project held
    // before the import.
    static QString RecordKey(const CAccount* pAccount, const CAccount* pTarget, const CDay* pDay, int type,
                             double amount, const QString& title);
    // How many transactions of the key the project held before the import.
    int ExistingCount(const QString& key);
    // After the whole file is read: ends the import (CImportRefused) when
    // its accounts break the project's size bound, naming how many accounts
    // the project would have with all of the file's.
    void ThrowIfRefused() const;
    // Takes the commands of a change the reader made through the data
    // manager itself into the import's undo record.
    void Keep(const QString& undo, const QString& redo);
    // The one undo record of the whole import (empty when nothing changed).
    CUndoRecord TakeUndoRecord();

    // Tells how far the import has come and ends it (CImportCancelled) when
    // the user asked it to stop.
    void Step(qint64 done, qint64 total);
    // Runs the work on the window's thread (a question to the user), the
    // import waiting meanwhile; at once when called there. A dialog that
    // ended before the question ran ends the import (CImportCancelled).
    void OnWindowThread(const std::function<void()>& work);
    // Puts the transactions inserted so far into their days' lists, each
    // day in one pass.
    void PlaceWaiting();

    // Runs the reader's changes as one batch of the database. On any
    // failure the batch is rolled back whole and the failure goes on to the
    // caller; what the reader put in memory is then the caller's to drop.
    template <typename Work> void RunBatch(Work work);

private:
    // What the project held before the import changed anything: the
    // reasons to ask where a file's account goes, and the transactions a
    // file may bring again. Taken when the batch begins, or at the first
    // look when there is no batch.
    void NoteProjectBefore();
    void IndexExisting();
    void BeginBatch();
    void EndBatch();
    void AbandonBatch();
    void IndexLists();
    static QString KindKey(const QString& path, int type);
    void IndexCategory(const QString& path, CCategory* pCategory);
    // Packs what the undo and redo texts hold once it makes a piece.
    void PackLongTexts();

    QHash<QString, std::optional<CTime>> m_dates;
    // The user's locale with the file's order of day and month, when the
    // file decided it.
    std::optional<CLocaleInfo> m_dateLocale;
    QHash<QString, std::optional<CTime>> m_times;
    QHash<QString, CAccount*> m_accountsByName;
    // The file's account names that the person was asked about, each with
    // the name of the project's account chosen for it (empty: none).
    QHash<QString, QString> m_placedAccounts;
    // Taken before the import changed anything.
    bool m_bNoted = false;
    bool m_bSeveralCurrenciesBefore = false;
    QSet<QString> m_accountCurrenciesBefore;
    // The person chose to make the file's further accounts new.
    bool m_bAllNew = false;
    // The project's transactions before the import, by RecordKey, with how
    // many of each the import has not added again.
    std::optional<QHash<QString, int>> m_existing;
    // The names of the file's accounts past the size bound, not added.
    QSet<QString> m_refusedAccounts;
    QHash<QString, CCategory*> m_categoriesByPath;
    // By KindKey: the first category of each path and kind.
    QHash<QString, CCategory*> m_categoriesByKind;
    bool m_bIndexed = false;
    int m_nNextId = 0;
    int m_nNextAccountId = 0;
    int m_nNextCategoryId = 0;
    std::unique_ptr<CTransactionRowWriter> m_pRows;
    // Records equal to ones the project holds, until the person decides.
    struct CHeldRecord
    {
        CDay* pDay;
        CSimpleTime time;
        QString strTitle;
        int nType;
        CAccount* pAccount;
        CCategory* pCategory;
        CAccount* pTarget;
        double dAmount;
        bool bApproved;
        QString strDescription;
    };
    std::vector<CHeldRecord> m_held;
    CDayPlacement m_placement;
    CUndoTextBuilder m_undo;
    QString m_redo;
    // The texts of a large import, packed as they grow.
    CPackedTextWriter m_packedUndo{CPackedTextWriter::Order::Prepend};
    CPackedTextWriter m_packedRedo{CPackedTextWriter::Order::Append};
};

template <typename Work> void CImportTarget::RunBatch(Work work)
{
    BeginBatch();
    try {
        work();
    } catch (...) {
        AbandonBatch();
        // The lists hold what the reader put in, as its caller expects.
        PlaceWaiting();
        throw;
    }
    PlaceWaiting();
    EndBatch();
}
