#pragma once

#include "core/BackgroundWork.h"
#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CBudgetError.h"
#include "model/CCategory.h"
#include "model/CFirstTransactionName.h"
#include "model/CModelChanges.h"
#include "model/CMonth.h"
#include "model/CProject.h"
#include "model/CReportInfo.h"
#include "model/CShopingItem.h"
#include "model/CTransactionDayIndex.h"
#include "model/CTransactionStamp.h"
#include "model/CUndoTextBuilder.h"
#include "model/SQLite3DB.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <future>
#include <limits>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CUtilFuncs;
class CProjectCalculator;
class CLanguage;
class CManagerNotifier;
class CSettings;
class CUndoCommand;
class CRowReader;
class CTransactionRowWriter;
class CDayPlacement;
class CRecordFields;
struct CDayWatchRecord;

// The (transaction, day) pairs of one category's transactions in a period.
using CCategoryTransactionList = std::list<std::pair<CTransaction*, CDay*>>;

// The only reader and writer of the project database. It keeps no project
// data of its own: callers hand it the lists and records to change, and every
// change goes to the database at once. Every changing operation puts its
// inverse command in front of the caller's undo text and appends its forward
// command to the redo text.
class CManager
{
public:
    // What AddTransactionToDay places for the transaction under its own id.
    static CTransaction DayCopyOf(const CTransaction& transaction);

    CManager();
    virtual ~CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    void SetUtilFuncs(CUtilFuncs* pUtilFuncs) { m_pUtilFuncs = pUtilFuncs; }
    CUtilFuncs* GetUtilFuncs() const { return m_pUtilFuncs; }
    void SetCalculator(CProjectCalculator* pCalculator) { m_pCalculator = pCalculator; }
    CProjectCalculator* GetCalculator() const { return m_pCalculator; }
    // The project's months and shopping list, which DeleteCategory looks
    // through for what names a category; not owned, either may be null.
    void SetCategoryUsers(CMonthList* pMonths, CShopingList* pShoping)
    {
        m_pCategoryMonths = pMonths;
        m_pCategoryShoping = pShoping;
    }
    // The document's account filter, whose entries point at accounts: an
    // account the manager frees leaves its entry pointing at nothing until
    // the filter is built again. Not owned, may be null.
    void SetAccountUsers(CAccountFilter* pFilter) { m_pAccountFilter = pFilter; }

    // What the lists lost or had replaced since the manager was made (see
    // CModelChanges): every edit of the manager notes it there, and so does
    // whoever swaps a whole list the manager handed out.
    const CModelChanges& Changes() const { return m_changes; }
    void NoteChange(CModelChanges::EKind kind) { m_changes.Note(kind); }
    // The project's month list was replaced (a period change, its undo and
    // redo, a load): its months, days and lines are gone.
    void NoteMonthsReplaced()
    {
        m_changes.Note(CModelChanges::Months);
        m_changes.Note(CModelChanges::Lines);
        m_keptIndex.Invalidate();
        m_firstName.Invalidate();
    }
    // The watches of changed days over this manager's database (see
    // CChangedDays); true for the outermost.
    bool BeginDayWatch() { return m_changes.BeginDayWatch(); }
    void EndDayWatch() { m_changes.EndDayWatch(); }
    // Where the watches' triggers on this manager's connection note the
    // days they see; CChangedDays makes and reads it.
    std::shared_ptr<CDayWatchRecord>& DayWatchRecord() { return m_pDayWatchRecord; }
    // The month list whose id-to-day index the manager keeps from one replay
    // of an undo record to the next (the document's, which lives as long as
    // the manager); null keeps none. Every edit of the manager tells the
    // index of the lines it places, takes or renumbers; the list must be
    // replaced only with NoteMonthsReplaced.
    void KeepDayIndexOf(CMonthList* pMonths)
    {
        m_pKeptMonths = pMonths;
        // Another list is kept: whatever was read from the one before (a
        // prepared index, a holder's figures) is not of this one.
        m_changes.Note(CModelChanges::Months);
        m_keptIndex.Invalidate();
        m_firstName.Invalidate();
    }
    // Has the kept index and the first transaction name built on a thread
    // of their own from what the kept months hold now (an open of a large
    // project calls it once its months stand), rather than by the first
    // undo or the first new-transaction sheet that needs them on the
    // window's thread. Each is taken there when no change was told to it
    // since; otherwise it is dropped.
    void PrepareKeptDayIndex();
    const CTransactionDayIndex& KeptDayIndex() const { return m_keptIndex; }
    // The first transaction name of the kept month list (see
    // CFirstTransactionName), kept with it like its index; null when the
    // list has no line, or the months are not the kept ones.
    const QString* FirstTransactionName(const CMonthList& months)
    {
        if (&months != m_pKeptMonths)
            return nullptr;
        TakePrepared();
        return m_firstName.Get(months);
    }
    bool KeepsNamesOf(const CMonthList& months) const { return &months == m_pKeptMonths; }
    const CFirstTransactionName& KeptFirstName() const { return m_firstName; }

    SQLite3DB& GetDatabase() { return m_db; }
    // The statement that creates the table "transactions", as stored.
    static const char* TransactionTableLayout();
    const QString& GetDatabasePath() const { return m_strDbPath; }
    void SetDatabasePath(const QString& path) { m_strDbPath = path; }

    // Creates the thirteen tables and the default settings row in a new file.
    void CreateDatabase(const QString& path);
    // Brings a database opened from a project file up to the current layout.
    void UpgradeDatabase();

    // The largest id of one of the project's tables; 0 for an empty table.
    int GetMaxId(const QString& table);
    int GetMaxCategoryOrder();
    virtual int GetMaxTransactionId();
    virtual int GetMaxAccountId();
    virtual int GetMaxCategoryId();
    virtual int GetMaxReportId();
    // Ids of records an import adds: above every id the table holds now and
    // every id it held since the project was loaded, so that none equals an
    // id that an undo or redo record may still name (a deleted record that
    // Undo puts back under its own id).
    enum class IdKind
    {
        Transaction,
        Account,
        Category
    };
    int GetFreshId(IdKind kind);
    void NoteIdInUse(IdKind kind, int id);

    // User text in its stored form: escaped UTF-8, then the characters that
    // could break out of a quoted literal replaced by tokens.
    QString EscapeSqlText(const QString& text) const;
    QString UnescapeSqlText(const QString& stored) const;

    // "begin transaction" / "commit transaction" that nest: only the
    // outermost pair reaches the database, so an operation that groups its
    // own statements can run inside a caller's batch. A failed batch is
    // rolled back so that the connection never stays inside a transaction.
    //
    // A caller may also have opened a transaction of its own with a plain
    // "begin transaction" through the connection; the database, not the
    // counter, says whether one is open. A batch started inside such a
    // transaction joins it as a savepoint: the caller, who began it, commits
    // or rolls back the whole, and a failed batch takes back only its own
    // statements.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return m_nTransactionDepth > 0; }
    // Whether the connection is inside a transaction, whoever began it.
    bool IsTransactionOpen() const;
    // Rolls back whatever transaction the connection holds, the batches of
    // this object and a caller's own: the end of a command that failed.
    void RollbackOpenTransaction();
    // An edit writes its rows before it changes memory, so a rollback takes
    // back rows whose edits memory may still hold: from then on the lines in
    // memory need not be the file's rows until the lines are loaded again
    // (or whoever rolled back made them so and says it).
    bool LinesMayDifferFromFile() const { return m_bLinesMayDiffer; }
    void NoteLinesMatchFile(bool match) { m_bLinesMayDiffer = !match; }
    // Makes each line in memory under one of the ids what loading the
    // project would make of its row, and writes nothing: a line whose row is
    // gone is taken out, a row whose line is missing is placed, a line that
    // differs from its row takes the row's fields (in its day when the date
    // is the same, else moved to the row's day). Lines that equal their rows
    // are left where they are.
    void ReloadTransactionRows(CMonthList& months, CAccountList& accounts, CCategoryList& categories,
                               const std::vector<int>& ids);
    // Runs work between BeginTransaction and CommitTransaction, rolling the
    // whole batch back when a statement fails.
    template <typename Work>
    void RunInTransaction(Work work)
    {
        BeginTransaction();
        try {
            work();
        } catch (...) {
            RollbackTransaction();
            throw;
        }
        CommitTransaction();
    }

    // While one lives, the amount and the approval a line is given are not
    // written one statement each: they are kept, in the order made, and
    // written together by Finish, or before any other statement the manager
    // runs. A group edit or its undo gives hundreds of lines an amount, and
    // a statement of its own for each row cost more than the rest of the
    // edit. The rows end as the statements one at a time leave them (each
    // row is written once per change, in the same order). A batch that is
    // not finished (its transaction failed) drops what it kept: the caller
    // rolls back and loads the lines it named again.
    class CLineFieldBatch
    {
    public:
        explicit CLineFieldBatch(CManager& manager);
        ~CLineFieldBatch();
        CLineFieldBatch(const CLineFieldBatch&) = delete;
        CLineFieldBatch& operator=(const CLineFieldBatch&) = delete;
        void Finish();

    private:
        CManager& m_manager;
        bool m_bFinished = false;
    };
    // Writes the kept amounts and approvals now.
    void WriteKeptLineFields();

    // Saved report definitions. Every change goes to the database first and
    // reaches the list only when the statement succeeded.
    virtual int AddReport(QString& undo, QString& redo, CReportList& reports, const QString& name, int reportType,
                          int rangeType, const CTime& start, const CTime& finish, const std::vector<int>* accountIds,
                          const std::vector<int>* categoryIds, int reportOwner, bool allAccounts, bool allCategories,
                          bool transactions, bool write);
    int AddReportFromInfo(CReportList& reports, const CReportInfo& info, QString& undo, QString& redo, bool write);
    virtual CReportInfo* FindReportByOwnerAndType(CReportList& reports, int reportOwner, int reportType);
    virtual CReportInfo* FindReportByName(CReportList& reports, const QString& name);
    virtual CReportInfo* FindReportById(CReportList& reports, int id);
    virtual void DeleteReport(CReportList& reports, const QString& name, QString& undo, QString& redo);
    void DeleteAllReports(CReportList& reports);
    void SortReportList(CReportList& reports);

    // Transactions: finding, inserting, deleting and moving them in the days
    // of the month list, with their rows and the accounts' day stores
    // (CManager_Transactions.cpp). Every edit writes the database first and
    // changes the days, the stores and the undo/redo texts only when its
    // statements succeeded. Transfers are converted with the calculator's
    // project (unconverted without one).
    // Wildcards of FindMatchingTransaction: the empty name, AnyValue for the
    // type and the ids, AnyAmount, and AnyTime() for the date and the time.
    static constexpr int AnyValue = -10;
    static constexpr double AnyAmount = -10.0;
    static CTime AnyTime() { return CTime(-10); }
    CTransaction* FindTransactionById(CMonthList& months, int id);
    CDay* FindDay(const CTime& date, CMonthList& months);
    CDay* FindDay(const CSimpleDate& date, CMonthList& months);
    CDay* FindDayOfTransaction(CMonthList& months, int id);
    // While it lives, FindDayOfTransaction answers for the transaction with
    // the day its owner gives, who has found that day already: the field
    // edits of a transaction look its day up again, and a walk over every
    // day before it costs a line late in a long period a walk over most of
    // the project. The day must hold the transaction, and the transaction
    // must stay on it while the scope lives.
    class CKnownDay
    {
    public:
        CKnownDay(CManager& manager, CDay& day, int id);
        ~CKnownDay();
        CKnownDay(const CKnownDay&) = delete;
        CKnownDay& operator=(const CKnownDay&) = delete;

    private:
        CManager& m_manager;
        CDay* m_pOuterDay;
        int m_nOuterId;
    };
    // While one lives, commands run one at a time through ExecuteCommand
    // (a dialog's undo and redo of one record) find the days of their
    // transactions through one index, as a replay of a record does, where
    // each would walk from the period's start. The index follows the
    // creates and deletes; Executed builds it again after any other
    // command that may change the days. Inside a replay it does nothing.
    class CIndexedCommands
    {
    public:
        CIndexedCommands(CManager& manager, QStringView commands);
        ~CIndexedCommands();
        CIndexedCommands(const CIndexedCommands&) = delete;
        CIndexedCommands& operator=(const CIndexedCommands&) = delete;
        void Executed(const CUndoCommand& command);

    private:
        CManager& m_manager;
        CTransactionDayIndex m_index;
        bool m_bActive = false;
    };
    CMonth* FindPreviousMonth(CMonthList& months, int year, int month);
    CMonth* FindNextMonth(CMonthList& months, int year, int month);
    CTransaction* FindMatchingTransaction(CMonthList& months, const QString& name, int type, double amount,
                                          const CTime& date, const CTime& time, int accountId, int targetAccountId,
                                          int categoryId);
    // The new transaction's id, or -1 when the day, the month list or the
    // account is missing. An id above 0 is kept, else the next free one is
    // taken.
    int InsertTransaction(CDay* pDay, const CTime& time, const QString& name, int type, CAccount* pAccount,
                          CCategory* pCategory, CAccount* pTargetAccount, double amount, const QString& currencySymbol,
                          bool checked, const QString& description, CMonthList* pMonths, int id, QString& undo,
                          QString& redo, bool write);
    // The same for a batch of many inserts under ids the caller gives: the
    // row goes through the batch's kept statement, the undo command into
    // the batch's builder, and the transaction waits in the placement for
    // its day (booked on its accounts at once).
    int InsertTransaction(CTransactionRowWriter& rows, CDayPlacement& placement, CDay* pDay, const CSimpleTime& time,
                          const QString& name, int type, CAccount* pAccount, CCategory* pCategory,
                          CAccount* pTargetAccount, double amount, bool checked, const QString& description,
                          CMonthList* pMonths, int id, CUndoTextBuilder& undo, QString& redo);
    // A copy of the transaction under its own id (when above 0), at its hour
    // and minute with 0 seconds.
    int AddTransactionToDay(CDay* pDay, const CTransaction* pTransaction, CMonthList* pMonths, QString& undo,
                            QString& redo, bool write);
    void DeleteTransaction(CDay* pDay, int id, QString& undo, QString& redo);
    void DeleteDayTransactions(CDay* pDay, QString& undo, QString& redo);
    void DeleteTransactionById(CMonthList& months, int id, QString& undo, QString& redo);
    // Deletes the transactions of every month that lies, by year and month,
    // before the project's start or after its finish, in one batch.
    void DeleteTransactionsOutsidePeriod(CMonthList& months, const CProject& project, QString& undo, QString& redo);
    // found and acknowledged are the calculator's two overrun lists; their
    // records of the transaction follow it to the target day.
    void MoveTransaction(CTransaction* pTransaction, CMonthList& months, CDay* pSource, CDay* pTarget,
                         CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo, QString& redo);
    void MoveTransactionToDate(CTransaction* pTransaction, CMonthList& months, const CTime& date,
                               CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo, QString& redo);
    // The same when the caller knows the day that holds the transaction:
    // that day is the source, with no walk through the project to find it.
    // A day that does not hold it is not trusted and the walk is made.
    void MoveTransactionFromDay(CTransaction* pTransaction, CDay* pSource, CMonthList& months, const CTime& date,
                                CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                QString& redo);
    void MoveTransactionByPeriod(CTransaction* pTransaction, CMonthList& months, int days, bool forward,
                                 CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                 QString& redo);
    // weekday: 1 Sunday to 7 Saturday.
    void MoveTransactionToWeekday(CTransaction* pTransaction, CMonthList& months, int weekday,
                                  CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                  QString& redo);
    // To the next day off (dayOff set) or working day, by the toolbox's
    // settings.
    void MoveTransactionToWorkday(CTransaction* pTransaction, CMonthList& months, bool dayOff,
                                  CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                  QString& redo);
    void AddTransactionStamp(CTransactionStampList& stamps, CTransaction* pTransaction, const CSimpleDate& date);

    // Single fields of a transaction that lies in a day of the month list
    // (CManager_TransactionFields.cpp). An equal value changes nothing and
    // records nothing. SetAccount and SetTargetAccount return false only when
    // the transaction, the new account or its day is missing.
    bool SetAccount(CTransaction* pTransaction, CAccount* pAccount, CMonthList& months, QString& undo, QString& redo);
    bool SetTargetAccount(CTransaction* pTransaction, CAccount* pTarget, CMonthList& months, QString& undo,
                          QString& redo);
    virtual void SetAmount(double amount, CTransaction* pTransaction, CDay* pDay, const CProject* pProject,
                           QString& undo, QString& redo);
    virtual void SetAmountById(double amount, CTransaction* pTransaction, CMonthList& months,
                               const CProject* pProject, QString& undo, QString& redo);
    void SetCategory(CCategory* pCategory, CTransaction* pTransaction, QString& undo, QString& redo);
    // pTarget: the target account when the new type is a transfer.
    void SetType(CDay* pDay, CTransaction* pTransaction, int type, CMonthList& months, QString& undo, QString& redo,
                 CAccount* pTarget);
    // A name longer than 60 characters is cut to its first 60.
    void SetName(CTransaction* pTransaction, const QString& name, QString& undo, QString& redo);
    void SetDescription(CTransaction* pTransaction, const QString& description, QString& undo, QString& redo);
    // The hour, minute and second of the time count.
    void SetTime(CTransaction* pTransaction, const CTime& time, QString& undo, QString& redo);
    void SetTime(CTransaction* pTransaction, const CSimpleTime& time, QString& undo, QString& redo);
    void SetChecked(CTransaction* pTransaction, bool checked, QString& undo, QString& redo);
    // Rewrites the row with the id (-1: the transaction's own) from the
    // transaction and the packed date; records nothing, books nothing.
    void UpdateTransactionRow(const CTransaction* pTransaction, int packedDate, int id = -1);

    // Acknowledged budget overruns (rows of the table "errors").
    void SetBudgetError(int transactionId, bool acknowledge, CBudgetErrorList& found, CBudgetErrorList& acknowledged,
                        QString& undo, QString& redo);
    CBudgetError* FindBudgetErrorInCalculator(CProjectCalculator* pCalculator, int transactionId);

    // Accounts, categories, the shopping list and day notes. Every edit
    // writes the database first and changes memory and the undo/redo texts
    // only when its statements succeeded.
    bool InsertAccount(const CAccount& account, CAccountList& accounts, const CProject& project, QString& undo,
                       QString& redo, bool withSql);
    // A code the currency list lacks gives the account the project's base
    // currency.
    // An id above 0 is kept, else the next one is taken.
    virtual void AddAccount(const QString& name, const QString& number, int type, const QString& currencyCode,
                            const QString& bankName, const QString& description, CAccountList& accounts,
                            CCurrencyList& currencies, const CProject& project, QString& undo, QString& redo,
                            bool withSql, int id = 0);
    virtual void DeleteAccount(int id, CAccountList& accounts, QString& undo, QString& redo);
    void DeleteAllAccounts(CAccountList& accounts);
    void EditAccount(CAccount* pAccount, const QString& name, const QString& description, const QString& bankName,
                     const QString& number, int type, QString& undo, QString& redo);
    void UpdateAccountRow(const CAccount* pAccount);
    // Converts with the calculator's project.
    void SetAccountCurrency(CAccount* pAccount, CCurrencyItem* pCurrency, CProjectCalculator* pCalculator,
                            CMonthList& months, QString& undo, QString& redo);
    void SetAccountCurrency(CAccount* pAccount, CCurrencyItem* pCurrency, const CProject* pProject,
                            CMonthList& months, QString& undo, QString& redo);
    void SetAccountOrder(const CAccountList& accounts);
    void ClearAccountList(CAccountList& accounts);
    virtual CAccount* FindAccount(const QString& name, int type, int currencyCode, CAccountList& accounts);
    virtual CAccount* FindAccountById(int id, CAccountList& accounts);
    virtual CAccount* FindAccountByName(const QString& name, CAccountList& accounts);
    // Whether any transaction books on the account or transfers to it: such an
    // account cannot go, or its transactions would point at nothing.
    static bool AccountIsUsed(const CAccount* pAccount, const CMonthList& months);
    // Whether a transaction or a shopping item names the category or one of
    // its subcategories; either list may be null.
    static bool CategoryIsUsed(const CCategory* pCategory, const CMonthList* pMonths, const CShopingList* pShoping);

    bool InsertCategory(const CCategory& category, CCategoryList& target, QString& undo, QString& redo, bool withSql);
    virtual bool AddCategoryByPath(const QString& path, int type, CCategoryList& categories, QString& undo,
                                   QString& redo, bool withSql);
    virtual CCategory* FindCategoryById(int id, CCategoryList& categories);
    // "Parent:Child" (or "Parent::Child", parts trimmed) or a top-level name.
    virtual CCategory* FindCategoryByPath(const QString& path, CCategoryList& categories);
    virtual void DeleteCategory(int id, CCategoryList& categories, QString& undo, QString& redo);
    void DeleteAllCategories(CCategoryList& categories);
    void RenameCategory(CCategory* pCategory, const QString& name, QString& undo, QString& redo);
    // parentName " " (or any name that finds no top-level category) for the
    // top level; type 2 takes the new parent's type. A duplicate name under
    // the new parent is refused through the notifier.
    void SetCategoryParentAndType(CCategoryList& categories, int id, const QString& parentName, int type,
                                  CLanguage* pLanguage, QString& undo, QString& redo);
    void MoveCategoryUpDown(CCategoryList& categories, int id, int up, QString& undo, QString& redo);
    void SetCategoryBudgets(CCategory* pCategory, int mode, const std::array<double, 12>& budgets, QString& undo,
                            QString& redo);
    void SetCategoryOrder(const CCategoryList& categories);
    void UpdateCategoryRow(const CCategory* pCategory);
    void ClearCategoryList(CCategoryList& categories);
    // Gives every category in memory the parent and the type its row holds,
    // moving it where it stands (whoever holds it still finds it) and
    // ordering the lists it moved in as the rows are ordered; writes
    // nothing. What follows a move the database refused part of the way: a
    // subcategory that went before its parent's row was refused is back
    // where the file keeps it.
    void ReloadCategoryPlaces(CCategoryList& categories);
    void CollectCategoryTransactions(CCategoryTransactionList& out, const CTime& from, const CTime& to,
                                     CMonthList& months, int categoryId);

    int AddShopingItem(CShopingList& items, CCategoryList& categories, const QString& name,
                       const QString& categoryPath, int priority, const QString& price, const QString& shop,
                       const QString& comments, QString& undo, QString& redo, bool write);
    int InsertShopingItem(const CShopingItem& item, CShopingList& items, QString& undo, QString& redo, bool write);
    void DeleteShopingItem(CShopingList& items, int id, QString& undo, QString& redo);
    CShopingItem* FindShopingItem(CShopingList& items, int id);
    void EditShopingItem(CShopingList& items, CCategoryList& categories, CShopingItem* pItem, const QString& name,
                         const QString& categoryPath, int priority, const QString& price, const QString& shop,
                         const QString& comments, QString& undo, QString& redo);
    void UpdateShopingItem(CShopingItem* pItem, CShopingList& items);
    // Writes each item's category path text again, after categories were
    // renamed or moved; records nothing, as the text follows the category.
    void WriteShopingCategoryTexts(const CShopingList& items);
    void SetShopingItemChecked(CShopingList& items, CShopingItem* pItem, bool checked, QString& undo, QString& redo);
    // Unchecked first, then higher priority, then name by character code;
    // stable.
    void SortShopingList(CShopingList& items);
    void SetDayNote(CDay* pDay, const QString& note, QString& undo, QString& redo);

    // Which account's statements brought an imported transfer in, and the
    // day each side's record gave it: a later statement of the other
    // account pairs its record with that side's, and a statement of the
    // same account never does. Part of the project's data, so an import's
    // Undo takes it back and its Redo puts it again (CManager_TransferSides.cpp).
    enum TransferSideKind
    {
        NoSide = 0,
        SourceSide = 1,
        TargetSide = 2,
        BothSides = 3
    };
    struct CTransferSide
    {
        int nSide = NoSide;
        // Packed dates (yyyymmdd) of the sending and the receiving account's
        // records; 0 when that side's record is not known.
        int nSourceDay = 0;
        int nTargetDay = 0;
        bool operator==(const CTransferSide&) const = default;
    };
    // Every transfer whose side an import kept, by transaction id.
    QHash<int, CTransferSide> LoadTransferSides();
    // Writes the side (NoSide removes the row) and records the change;
    // before is what the table holds for the id.
    void SetTransferSide(int transactionId, const CTransferSide& before, const CTransferSide& after, QString& undo,
                         QString& redo);
    // Makes the table, or gives a table of an older version its day columns.
    void EnsureTransferSideDays();

    // Who is told of refusals; not owned, may be null.
    void SetNotifier(CManagerNotifier* pNotifier) { m_pNotifier = pNotifier; }

    // Currencies, the project settings row and the project period
    // (CManager_Project.cpp). Currency codes reach the database only as
    // bound values.
    virtual CCurrencyItem* FindCurrencyByNumber(int code, CCurrencyList& currencies);
    virtual CCurrencyItem* FindCurrencyByCodeStr(const QString& codeStr, CCurrencyList& currencies);
    virtual void SetSingleProjectCurrency(CCurrencyList& currencies, const QString& codeStr);
    void InsertCurrency(const CCurrencyItem& currency, CCurrencyList& currencies, bool write);
    void SaveProjectSettings(const CProject& project);
    // Memory only: the project file's header carries both.
    void SetProjectPassword(CProject& project, const QString& digest, const QString& hint);
    // currencies: the settings' list of every known currency.
    void AddProjectCurrency(const QString& codeStr, CCurrencyList& currencies, CProject& project, QString& undo,
                            QString& redo);
    void RemoveProjectCurrency(const QString& codeStr, CCurrencyList& currencies, CProject& project, QString& undo,
                               QString& redo);
    void SetCurrencySymbol(const QString& codeStr, CCurrencyList& currencies, CProject& project,
                           const QString& symbol, QString& undo, QString& redo);
    // Only a currency the project holds can become its base.
    void SetBaseCurrency(const QString& codeStr, CCurrencyList& currencies, CProject& project, QString& undo,
                         QString& redo);
    // Changes the period in one database transaction: deletes what falls
    // outside it, builds the new months and moves every other transaction
    // into them. The caller's list object then holds the new months (the old
    // ones are released); the calculator's overruns are pointed at them. On
    // a failure the database and the period are as before, and the caller
    // loads the month list again.
    void ChangeProjectSettings(CMonthList& months, CProject& project, const CTime& start, const CTime& finish,
                               QString& undo, QString& redo);

    // Loading a project into memory (CManager_Load.cpp), in this order after
    // UpgradeDatabase. Nothing is written; rows that cannot be placed stay in
    // the database unloaded.
    void LoadCurrencies(CCurrencyList& currencies);
    void LoadProjectSettings(CProject& project, CCurrencyList& currencies);
    // Throws SQLite3Exception naming the damage when CProject::PeriodDamage
    // refuses the period.
    static void RefuseImplausiblePeriod(const CTime& start, const CTime& finish);
    // The tables every project database holds.
    static QStringList TableNames();
    // Appends every month from the start's to the finish's, with all days.
    void BuildMonths(const CTime& start, const CTime& finish, CMonthList& months);
    void LoadAccounts(CAccountList& accounts, CProject& project);
    void LoadCategories(CCategoryList& categories);
    void LoadTransactions(CMonthList& months, CAccountList& accounts, CCategoryList& categories);
    void LoadReports(CReportList& reports);
    void LoadBudgetErrors(CMonthList& months, CBudgetErrorList& acknowledged, CBudgetErrorList& found);
    void LoadNotes(CMonthList& months);
    void LoadShopingList(CShopingList& items, CCategoryList& categories);
    void ClearShopingList(CShopingList& items);
    void ClearReportList(CReportList& reports);
    void ClearCurrencyList(CCurrencyList& currencies);

    // Replaying undo/redo commands (CManager_Replay.cpp). Replay records no
    // new commands. A command that names a record that no longer exists, or
    // that has too few fields, does nothing. reports, pLanguage and shoping
    // may be null; the year, month and day of the shown position change
    // only with a period command.
    void ExecuteCommand(const CUndoCommand& command, CMonthList& months, CAccountList& accounts,
                        CCategoryList& categories, CProject& project, CSettings& settings, int& year, int& month,
                        int& day, CProjectCalculator* pCalculator, CReportList* pReports, CLanguage* pLanguage,
                        CShopingList* pShoping);
    // Cuts an undo or redo string into its commands and replays them in
    // order, parsed into work, inside one database transaction that is
    // rolled back when a statement fails (the caller then loads the project
    // again). Returns whether a period command replaced the months.
    bool ReplayCommands(const QString& commands, CUndoCommand& work, CMonthList& months, CAccountList& accounts,
                        CCategoryList& categories, CProject& project, CSettings& settings, int& year, int& month,
                        int& day, CProjectCalculator* pCalculator, CReportList* pReports, CLanguage* pLanguage,
                        CShopingList* pShoping);
    // What the last ReplayCommands changed: whether it only took, placed
    // and changed transactions, and the first and last day it did so on
    // (packed dates; first > last when it touched none). Such a replay
    // leaves every balance before the first day as it was.
    struct CReplayReach
    {
        bool bTransactionsOnly = false;
        // Whether it changed fields of transactions where they lie (which
        // counts as a change of transactions on their days).
        bool bFieldsChanged = false;
        qint32 nFirstDate = std::numeric_limits<qint32>::max();
        qint32 nLastDate = std::numeric_limits<qint32>::min();
    };
    const CReplayReach& LastReplayReach() const { return m_replayReach; }

    // A text field of a short undo/redo command, escaped.
    QString EscapeCommandField(const QString& text) const;

    // The table names statements may name.
    static bool IsProjectTable(const QString& table);

protected:
    // Statements travel as 8-bit text; values are bound, never joined in.
    int Execute(const QString& sql, const SQLite3Params& params = {});
    SQLite3Table Query(const QString& sql, const SQLite3Params& params = {});
    // A field of the current row as text ("" for NULL), integer or real, read
    // the way the C library reads numbers.
    QString FieldToText(const SQLite3Table& table, int column) const;
    int FieldToInt(const SQLite3Table& table, int column) const;
    double FieldToDouble(const SQLite3Table& table, int column) const;

    // Helpers of the transaction edits.
    const CProject* GetCalculatorProject() const;
    SQLite3Params TransactionRowValues(const CTransaction& transaction, int packedDate) const;
    void WriteNewTransactionRow(const CTransaction& transaction, int packedDate);
    // The memory half of an insert and of a delete: the day's list, the
    // day stores and the undo/redo texts.
    // Actions of many steps collect their undo commands in a builder, which
    // turns them round once; the forms on a plain text serve single steps.
    void PlaceTransaction(CDay& day, const CTransaction& transaction, QString& undo, QString& redo);
    void PlaceTransaction(CDay& day, const CTransaction& transaction, CUndoTextBuilder& undo, QString& redo);
    // What placing does besides the day's list: the texts and the booking.
    void RecordPlaced(const CDay& day, const CTransaction& transaction, CUndoTextBuilder& undo, QString& redo) const;
    void TakeTransaction(CDay& day, CTransactionList::iterator it, QString& undo, QString& redo);
    void TakeTransaction(CDay& day, CTransactionList::iterator it, CUndoTextBuilder& undo, QString& redo);
    void BookTransaction(const CTransaction& transaction, const CDay& day, double sign) const;
    void DeleteDaysTransactions(const std::vector<CDay*>& days, CUndoTextBuilder& undo, QString& redo);
    void DeleteDaysTransactions(const std::vector<CDay*>& days, QString& undo, QString& redo);
    void DeleteTransactionsOutsidePeriod(CMonthList& months, const CProject& project, CUndoTextBuilder& undo,
                                         QString& redo);
    int InsertTransactionAt(CDay* pDay, const CSimpleTime& time, const QString& name, int type, CAccount* pAccount,
                            CCategory* pCategory, CAccount* pTargetAccount, double amount, bool checked,
                            const QString& description, CMonthList* pMonths, int id, CUndoTextBuilder& undo,
                            QString& redo, bool write);
    // A period change's move of one transaction into the new months: its
    // row and record deleted, then inserted as AddTransactionToDay inserts
    // a copy of it. False when the copy could not be inserted.
    bool MoveIntoNewMonths(CDay& day, int id, CDay& target, CMonthList& newMonths, CUndoTextBuilder& undo,
                           QString& redo);
    // The same move with the rows written through the batch's kept
    // statements; without texts (a replayed change) no commands are written.
    bool MovePeriodTransaction(CDay& day, int id, CDay& target, CTransactionRowWriter& rows, CUndoTextBuilder* pUndo,
                               QString* pRedo);
    // The moves of one day's transactions, every one under its own id, with
    // no texts (CPeriodMoveTexts makes those). The old day is left as it is.
    void MovePeriodDay(const CDay& day, CDay& target, CTransactionRowWriter& rows);
    // ChangeProjectSettings, recording its commands only when given texts.
    void ChangePeriod(CMonthList& months, CProject& project, const CTime& start, const CTime& finish, QString* pUndo,
                      QString* pRedo);
    // The record an insert places in a day: hour, minute and second as
    // given, parentId and extraId -1, a target account only for a transfer.
    static CTransaction MakeDayTransaction(const CSimpleTime& time, const QString& name, int type, CAccount* pAccount,
                                           CCategory* pCategory, CAccount* pTargetAccount, double amount, bool checked,
                                           const QString& description, int id);
    // Loading transactions: the accounts and categories by id, a row as read,
    // the placing of every day at once and the placing row by row.
    using CAccountIndex = std::unordered_map<int, CAccount*>;
    using CCategoryIndex = std::unordered_map<int, CCategory*>;
    bool ReadTransactionRow(const CRowReader& row, const CAccountIndex& accounts, const CCategoryIndex& categories,
                            CTransaction& transaction) const;
    static CAccountIndex IndexAccounts(CAccountList& accounts);
    static CCategoryIndex IndexCategories(CCategoryList& categories);
    bool LoadTransactionsByDay(CMonthList& months, const CAccountIndex& accounts, const CCategoryIndex& categories);
    void LoadTransactionsOneByOne(CMonthList& months, const CAccountIndex& accounts,
                                  const CCategoryIndex& categories);
    void MoveToFoundDay(CTransaction* pTransaction, CMonthList& months, CDay* pSource, const CSimpleDate& target,
                        CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo, QString& redo);

    // Helpers of the loaders, the currency edits and the period change.
    // A field of the database as the text it stores, unescaped once (user
    // text) or twice (transaction names and descriptions).
    QString StoredText(const char* field) const;
    QString TwiceStoredText(const char* field) const;
    void WriteProjectSettingsRow(const CTime& start, const CTime& finish, const QString& baseCode,
                                 const QString& currencies);
    void RepointOverruns(CMonthList& months, CProjectCalculator* pCalculator);
    void ReplayTransactionField(const CUndoCommand& command, CDay& day, CTransaction& transaction,
                                CMonthList& months, CAccountList& accounts, CCategoryList& categories,
                                CProject& project);
    // A replayed "ct" or "dt" command, read in place; false for any other
    // command. The memory halves without texts: a replay records nothing.
    bool ReplayTransactionRecord(QStringView text, CRecordFields& fields, CMonthList& months, CAccountList& accounts,
                                 CCategoryList& categories, CTransactionRowWriter& rows);
    void ReplayPlaceTransaction(CDay& day, const CTransaction& transaction, CTransactionRowWriter& rows);
    void ReplayTakeTransaction(CDay& day, int id, CTransactionRowWriter& rows);
    void NoteReplayedDay(const CDay& day);
    // Tell the kept index, and a replay's own, of a line placed on the day,
    // taken from it, or given another id there; called once the day holds
    // the change.
    void NoteTransactionPlaced(CDay& day, int id, const QString& name);
    void NoteTransactionTaken(CDay& day, int id, const QString& name);
    void NoteTransactionRenamed(CDay& day, int from, int to);
    // FindDayOfTransaction, through the replay's index while one runs.
    CDay* ReplayFindDayOfTransaction(CMonthList& months, int id);
    // Whether a transaction carries the id, for a replayed create that
    // must not place a second one under it.
    bool ReplayIdIsTaken(CMonthList& months, int id);
    // Whether the transactions table holds a row of the id (its key).
    bool HasTransactionRow(int id);
    void ReplayCreateTransaction(const CUndoCommand& command, CMonthList& months, CAccountList& accounts,
                                 CCategoryList& categories);
    void ReplayEditTransaction(const CUndoCommand& command, CMonthList& months, CAccountList& accounts,
                               CCategoryList& categories);
    void ReplayCreateCategory(const CUndoCommand& command, CCategoryList& categories);
    void ReplayCreateReport(const CUndoCommand& command, CReportList& reports);
    void ReplayPeriod(const CUndoCommand& command, CMonthList& months, CAccountList& accounts, CProject& project,
                      int& year, int& month, int& day, CProjectCalculator* pCalculator);

    QByteArray ToAnsi(const QString& text) const;
    QString FromAnsi(const QByteArray& text) const;

    // Writes orderInList 1, 2, ... for the category ids in the order given.
    void StoreCategoryOrder(const std::vector<int>& ids);
    // The update statement of one shopping item's row.
    void WriteShopingItemRow(const CShopingItem& item);
    struct ParentAndType;
    bool MoveSubcategoriesFirst(CCategoryList& categories, CCategory* pCategory, const QString& parentName,
                                int parentType, CLanguage* pLanguage, QString& undo, QString& redo);
    // Lets go of a category about to be freed: what still names it points
    // at nothing or is dropped.
    void ForgetCategory(const CCategory* pCategory);
    // Lets go of an account about to be freed: the filter's entry of it
    // points at nothing.
    void ForgetAccount(const CAccount* pAccount);

    SQLite3DB m_db;
    QString m_strDbPath;
    CUtilFuncs* m_pUtilFuncs = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    // While ReplayCommands runs: where its creates and deletes find the
    // transactions of its month list.
    CTransactionDayIndex* m_pReplayIndex = nullptr;
    // The index kept with the month list below (see KeepDayIndexOf).
    CTransactionDayIndex m_keptIndex;
    // The first name of the same list's lines.
    CFirstTransactionName m_firstName;
    CMonthList* m_pKeptMonths = nullptr;
    // The kept index and first name being built by PrepareKeptDayIndex,
    // and the record of changes when the snapshots were taken.
    struct CPrepared
    {
        CTransactionDayIndex index;
        CFirstTransactionName firstName;
    };
    BackgroundWork::CResult<std::future<CPrepared>> m_prepared;
    CModelChanges::CMark m_preparedMark{};
    // What was prepared in place of the kept index and first name, where
    // it is still true; waits for it when it is still being built. Called
    // before the first change of a line is told to either: one told before
    // would make the prepared answers stale, and every one-line undo after
    // it would walk the period to find its line.
    void TakePrepared();
    // While ReplayCommands runs: the ids its deletes took, which no
    // transaction carries until a create places one under them again.
    std::unordered_set<int> m_replayTakenIds;
    // The row writer of a replay, which a replayed period command writes
    // through.
    CTransactionRowWriter* m_pReplayRows = nullptr;
    CReplayReach m_replayReach;
    // The day a CKnownDay gives for the transaction of that id.
    CDay* m_pKnownDay = nullptr;
    int m_nKnownId = 0;
    CManagerNotifier* m_pNotifier = nullptr;
    CMonthList* m_pCategoryMonths = nullptr;
    CShopingList* m_pCategoryShoping = nullptr;
    CAccountFilter* m_pAccountFilter = nullptr;
    CModelChanges m_changes;
    std::shared_ptr<CDayWatchRecord> m_pDayWatchRecord;
    int m_nTransactionDepth = 0;
    // By IdKind: the largest id each table has held since loading.
    std::array<int, 3> m_highestIds{};
    // The changes a CLineFieldBatch keeps: the column (LineField), the
    // line's id, its row hint (CTransaction::m_nRow) and the value as the
    // single statement binds it.
    enum LineField { LineAmount, LineChecked };
    struct CKeptLineField
    {
        LineField nField;
        int nId;
        int nRow;
        QByteArray value;
    };
    void WriteLineField(LineField field, const CTransaction& line, const QByteArray& value);
    std::vector<CKeptLineField> m_keptLineFields;
    // The ids kept of each column (by LineField): one statement gives each
    // row one value, so a second change of a row's column writes what is
    // kept first. The two columns are kept apart: a group edit that changes
    // both changes them line by line, and in one list every statement
    // would hold a single row.
    std::array<std::unordered_set<int>, 2> m_keptLineIds;
    int m_nLineFieldBatches = 0;
    // Set while a recorded field edit is replayed: the replayed record is
    // the edit's record, so the field setters make none of their own (for a
    // group edit's undo, 830 pairs of texts formatted only to be dropped).
    bool m_bNoFieldRecord = false;
    // The outermost batch joined a transaction a caller began.
    bool m_bJoinedTransaction = false;
    bool m_bLinesMayDiffer = false;
};
