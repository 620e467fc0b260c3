// Filling the in-memory model from the project database. A project database
// is a file from anyone: every number is read as far as it is a number (and
// a value that is not finite counts as 0), rows that name records that do not
// exist are skipped or fall back as each loader says, and nothing read here
// ever reaches a statement except as a bound value.
#include "core/CNumberText.h"
#include "core/CSimpleDate.h"
#include "core/CSimpleTime.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/SQLite3Exception.h"
#include "model/SQLite3Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// One query read row by row. The rows are the same as a whole-table read
// would give; the loaders write nothing while they read.
class CRowReader
{
public:
    CRowReader(SQLite3DB& db, const char* sql) : m_statement(db.Handle(), sql), m_query(m_statement.ExecQuery()) {}
    // A query with two integer parameters (a range).
    CRowReader(SQLite3DB& db, const char* sql, qint64 first, qint64 last)
        : m_statement(db.Handle(), sql), m_query(Bound(m_statement, first, last))
    {
    }

    bool AtEnd() const { return m_query.Eof(); }
    void Next() { m_query.NextRow(); }
    // The field's 8-bit text; null for SQL NULL.
    const char* Raw(int column) const { return m_query.FieldValue(column); }
    // A stored integer or real is taken as it is, without SQLite printing it
    // into a text first; it is the value the text gives (an integer clamped
    // to an int).
    int Int(int column) const
    {
        if (Type(column) == SQLITE_INTEGER)
            return int(std::clamp<qint64>(m_query.GetInt64Field(column), std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max()));
        return CNumberText::ToInt(Raw(column));
    }
    // An integer field as SQLite gives it.
    qint64 Int64(int column) const { return m_query.GetInt64Field(column); }
    // The field's storage class (SQLITE_INTEGER, ...); ask before reading
    // the field as text, which may change it.
    int Type(int column) const { return m_query.FieldDataType(column); }
    double Number(int column) const
    {
        const double value = Type(column) == SQLITE_FLOAT ? m_query.GetFloatField(column)
                                                          : CNumberText::ToDouble(Raw(column));
        return std::isfinite(value) ? value : 0.0;
    }
    CSimpleDate Date(int column) const
    {
        CSimpleDate date(0, 0, 0);
        date.SetPacked(Int(column));
        return date;
    }

private:
    static SQLite3Query Bound(SQLite3Statement& statement, qint64 first, qint64 last)
    {
        statement.BindInt64(1, first);
        statement.BindInt64(2, last);
        return statement.ExecQuery();
    }

    SQLite3Statement m_statement;
    SQLite3Query m_query;
};

namespace {

// The fields of a transaction row as stored, taken out of the statement,
// its two texts as the model holds them.
struct CStoredTransaction
{
    int id = 0;
    int type = 0;
    int parentId = 0;
    int accountId = 0;
    int targetId = 0;
    int categoryId = 0;
    int packedDate = 0;
    int packedTime = 0;
    int checked = 0;
    double amount = 0.0;
    QString name;
    QString description;
    // The row's number where the reading asked for it, else 0.
    qint64 row = 0;
    // Whether the reading made the row's record (see CRecordMaker).
    bool bRecord = false;
};

// How a loader turns a stored transaction text into the model's.
using CTextOfField = std::function<QString(const char*)>;
// Makes the record of a row as read, false for a row that gets none; called
// on the reading threads at once.
using CRecordMaker = std::function<bool(const CStoredTransaction&, CTransaction&)>;

// Pieces of a text cut at every run of the separator.
QStringList Pieces(const QString& text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

// Stored text changes on the way back only where it holds an escaped byte
// ("=XX") or a token ("__amp__", ...); most names hold neither.
bool NeedsUnescaping(QStringView text)
{
    return text.contains(QLatin1Char('=')) || text.contains(QLatin1Char('_'));
}

} // namespace

QString CManager::StoredText(const char* field) const
{
    // The field is only read while it is converted: no copy of it is made.
    if (!field)
        return QString();
    QString text = FromAnsi(QByteArray::fromRawData(field, qsizetype(std::strlen(field))));
    // Bytes without "=" and "_" convert to a text without them.
    if (!std::strpbrk(field, "=_"))
        return text;
    return NeedsUnescaping(text) ? UnescapeSqlText(text) : text;
}

QString CManager::TwiceStoredText(const char* field) const
{
    // Most names hold no escaped byte and no token: unescaped at most once.
    if (!field || !std::strpbrk(field, "=_"))
        return StoredText(field);
    QString text = StoredText(field);
    return NeedsUnescaping(text) ? UnescapeSqlText(text) : text;
}

void CManager::ClearShopingList(CShopingList& items)
{
    items.clear();
    m_changes.Note(CModelChanges::ShopingItems);
}

void CManager::ClearReportList(CReportList& reports)
{
    reports.clear();
    m_changes.Note(CModelChanges::Reports);
}

void CManager::ClearCurrencyList(CCurrencyList& currencies)
{
    currencies.clear();
    m_changes.Note(CModelChanges::Currencies);
}

void CManager::LoadCurrencies(CCurrencyList& currencies)
{
    ClearCurrencyList(currencies);
    for (CRowReader row(m_db, "select * from currency order by code"); !row.AtEnd(); row.Next()) {
        CCurrencyItem item;
        item.code = row.Int(0);
        item.name = StoredText(row.Raw(1));
        item.name.replace(QLatin1String("{&onequote;}"), QLatin1String("'"));
        item.codeStr = FromAnsi(QByteArray(row.Raw(2) ? row.Raw(2) : ""));
        item.symbol = StoredText(row.Raw(3));
        InsertCurrency(item, currencies, false);
    }
}

void CManager::LoadProjectSettings(CProject& project, CCurrencyList& currencies)
{
    CRowReader row(m_db, "select * from projectSettings");
    if (row.AtEnd())
        return;
    const CTime start = row.Date(1).ToTime();
    const CTime finish = row.Date(2).ToTime();
    RefuseImplausiblePeriod(start, finish);
    project.m_start = start;
    project.m_finish = finish;
    // The first item of each code, found in one pass: the settings row may
    // name many codes, and the list may be long.
    std::unordered_map<QString, CCurrencyItem*> byCode;
    byCode.reserve(currencies.size());
    for (CCurrencyItem& item : currencies)
        byCode.emplace(item.codeStr, &item);
    const auto find = [&byCode](const QString& code) -> CCurrencyItem* {
        const auto found = byCode.find(code);
        return found == byCode.end() ? nullptr : found->second;
    };
    const QString baseCode = FromAnsi(QByteArray(row.Raw(3) ? row.Raw(3) : ""));
    CCurrencyItem* pBase = find(baseCode);

    project.ClearCurrencies();
    m_changes.Note(CModelChanges::Currencies);
    for (const QString& code : Pieces(FromAnsi(QByteArray(row.Raw(5) ? row.Raw(5) : "")), QLatin1Char(';'))) {
        CCurrencyItem* pItem = find(code);
        if (!pItem)
            continue;
        project.m_currencies.push_back(*pItem);
        pItem->inProject = true;
        if (pBase && pItem->code == pBase->code)
            pItem->isBase = true;
    }
    // The base refers to the project's own element when the project holds
    // it, as after every later change of the base; the settings' list is
    // emptied and filled again on every load.
    project.m_pBase = pBase;
    if (pBase && project.FindCurrencyByCode(pBase->codeStr))
        project.SetBaseCurrency(pBase->codeStr);
}

void CManager::BuildMonths(const CTime& start, const CTime& finish, CMonthList& months)
{
    const int y0 = start.GetYear();
    const int m0 = start.GetMonth();
    const int y1 = finish.GetYear();
    const int m1 = finish.GetMonth();
    for (int year = y0; year <= y1; ++year) {
        const int first = year == y0 ? m0 : 1;
        const int last = year == y1 ? m1 : 12;
        for (int month = first; month <= last; ++month) {
            CMonth built;
            built.Set(m_pUtilFuncs ? m_pUtilFuncs->m_monthNames[size_t(month)] : QString(), 0, month, year, -1);
            built.BuildDays();
            months.push_back(built);
        }
    }
}

void CManager::LoadAccounts(CAccountList& accounts, CProject& project)
{
    ClearAccountList(accounts);
    QString undo;
    QString redo;
    for (CRowReader row(m_db, "select * from accounts order by orderInList"); !row.AtEnd(); row.Next()) {
        CAccount account;
        account.m_nId = row.Int(0);
        account.m_strName = StoredText(row.Raw(1));
        account.m_strNumber = StoredText(row.Raw(3));
        account.m_nType = row.Int(4);
        account.m_strCurrencyCode = FromAnsi(QByteArray(row.Raw(5) ? row.Raw(5) : ""));
        account.m_pCurrency = FindCurrencyByCodeStr(account.m_strCurrencyCode, project.m_currencies);
        // A code the project does not hold: every conversion needs the
        // account's currency, so it takes the base, as older files do.
        if (!account.m_pCurrency)
            account.m_pCurrency = project.m_pBase;
        account.m_strBankName = StoredText(row.Raw(6));
        account.m_strDescription = StoredText(row.Raw(7));
        undo.clear();
        redo.clear();
        InsertAccount(account, accounts, project, undo, redo, false);
    }
    NoteIdInUse(IdKind::Account, GetMaxAccountId());
}

void CManager::LoadCategories(CCategoryList& categories)
{
    ClearCategoryList(categories);
    QString undo;
    QString redo;
    for (CRowReader row(m_db, "select * from categories order by parentCategoryId, orderInList"); !row.AtEnd();
         row.Next()) {
        CCategory category;
        category.m_nId = row.Int(0);
        category.m_strName = StoredText(row.Raw(1));
        category.SetType(row.Int(2));
        category.m_nOrderInList = row.Int(3);
        const int parentId = row.Int(5);

        const double budget1 = row.Number(6);
        if (budget1 == -1.0) {
            category.m_nBudgetMode = CCategory::NoBudget;
        } else {
            category.m_budgets.push_back(budget1);
            const double budget2 = row.Number(7);
            if (budget2 == -1.0) {
                category.m_nBudgetMode = CCategory::SameEveryMonth;
            } else {
                for (int column = 7; column <= 17; ++column)
                    category.m_budgets.push_back(row.Number(column));
                category.m_nBudgetMode = CCategory::PerMonth;
            }
        }

        // Two levels only: a parent that is missing, the category itself or
        // a subcategory leaves the category at the top level.
        CCategory* pParent = parentId != -1 ? FindCategoryById(parentId, categories) : nullptr;
        if (pParent && (pParent->m_nId == category.m_nId || pParent->m_pParent))
            pParent = nullptr;
        undo.clear();
        redo.clear();
        if (pParent) {
            pParent->AttachSubcategory(&category);
            InsertCategory(category, pParent->m_subcategories, undo, redo, false);
        } else {
            InsertCategory(category, categories, undo, redo, false);
        }
    }
    NoteIdInUse(IdKind::Category, GetMaxCategoryId());
}

namespace {

// What the placing needs of a row as read, besides its record.
struct CTransactionRow
{
    qint32 packedDate = 0;
    // The stored checked text and start time, for the order of the ordered
    // query: unchecked before checked, then by start time and id.
    bool bChecked = false;
    qint32 startTime = 0;
    // The row's record, in the list of the records made until its day
    // takes it.
    CTransactionList::iterator record;
};

// The value of an integer field that is held exactly by an int.
bool ExactInt(const CRowReader& row, int column, int& value)
{
    if (row.Type(column) != SQLITE_INTEGER)
        return false;
    value = row.Int(column);
    return value != std::numeric_limits<int>::min() && value != std::numeric_limits<int>::max();
}

// The columns of the table as this program creates it (id to isChecked).
constexpr int kTransactionColumns = 14;

// The row's fields.
CStoredTransaction TakeTransactionRow(const CRowReader& row, const CTextOfField& textOf)
{
    CStoredTransaction stored;
    stored.id = row.Int(0);
    stored.name = textOf(row.Raw(1));
    stored.amount = row.Number(2);
    stored.description = textOf(row.Raw(3));
    stored.type = row.Int(4);
    stored.parentId = row.Int(5);
    stored.accountId = row.Int(6);
    stored.targetId = row.Int(7);
    stored.categoryId = row.Int(8);
    stored.packedDate = row.Int(11);
    stored.packedTime = row.Int(12);
    stored.checked = row.Int(13);
    return stored;
}

// The record of the id in an index of loaded records, or null.
template <class TIndex>
auto FindById(const TIndex& index, int id)
{
    const auto it = index.find(id);
    return it != index.end() ? it->second : nullptr;
}

// A placed transaction's place in its day's order: time of day as the day
// holds it, then id (ids are positive here, so both fit one key).
quint64 DayKey(const CTransaction& t)
{
    const quint64 seconds =
        quint64(t.GetTime().GetHour()) * 3600 + quint64(t.GetTime().GetMinute()) * 60 + quint64(t.GetTime().GetSecond());
    return (seconds << 32) | quint32(t.m_nId);
}

// The transaction table read by SQLite on threads of their own, a batch of
// rows at a time, while the caller makes transactions of the batches it has
// taken; the batches come in the table's own order, except that the rows of
// one date that follow each other are put in their day's order on the
// reading thread (when records are made). The table of a project
// this program made is cut into ranges of its row numbers, read each on a
// connection of its own by several threads at once; any other table is read
// whole on the caller's connection, which the reading thread alone then uses
// until Finish. The reading stops at the first row the loading by day cannot
// vouch for: an id that is not a positive integer, a start time that is not
// an exact integer, or a checked flag other than the texts "0" and "1".
class CTransactionTableReader
{
public:
    struct CBatch
    {
        std::vector<CStoredTransaction> rows;
        // The records made of the rows, in their order.
        CTransactionList records;
    };

    CTransactionTableReader(SQLite3DB& db, CTextOfField textOf, CRecordMaker makeRecord = nullptr)
        : m_textOf(std::move(textOf)), m_makeRecord(std::move(makeRecord))
    {
        PlanRanges(db);
        const size_t threads = m_ranges.empty() ? 1 : std::min(m_ranges.size(), kThreads);
        m_chunks.resize(std::max<size_t>(m_ranges.size(), 1));
        for (size_t t = 0; t < threads; ++t)
            m_threads.emplace_back([this, &db, t, threads] { Read(db, t, threads); });
    }
    ~CTransactionTableReader() { Stop(); }

    // The next batch, false once the reading has ended.
    bool Next(CBatch& batch)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (true) {
                m_changed.wait(lock, [this] {
                    return m_bOdd || m_bFailed || m_nTaking >= m_chunks.size() || !m_chunks[m_nTaking].ready.empty() ||
                           m_chunks[m_nTaking].bDone;
                });
                if (m_bOdd || m_bFailed || m_nTaking >= m_chunks.size())
                    return false;
                CChunk& chunk = m_chunks[m_nTaking];
                if (!chunk.ready.empty()) {
                    batch = std::move(chunk.ready.front());
                    chunk.ready.pop_front();
                    break;
                }
                // This range is read to its end: on to the next, which lets
                // a thread waiting to read further ahead go on.
                ++m_nTaking;
                m_changed.notify_all();
            }
        }
        m_changed.notify_all();
        return true;
    }

    // Waits for the reading threads; throws what the reading threw.
    void Finish()
    {
        Stop();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // Whether the reading stopped at a row it cannot vouch for.
    bool StoppedAtOddRow() const { return m_bOdd; }

private:
    static constexpr size_t kBatchRows = 2048;
    // A batch holds a run of one date whole up to this length.
    static constexpr size_t kLongestBatch = 4 * kBatchRows;
    static constexpr size_t kBatchesAhead = 8;
    static constexpr size_t kThreads = 4;
    static constexpr qint64 kRangeRows = 8192;
    // How many ranges a thread may read ahead of the caller's.
    static constexpr size_t kRangesAhead = 2 * kThreads;

    struct CChunk
    {
        std::deque<CBatch> ready;
        bool bDone = false;
    };

    static bool Fits(const CRowReader& row)
    {
        int id = 0;
        int startTime = 0;
        const char* checked = nullptr;
        return ExactInt(row, 0, id) && id > 0 && ExactInt(row, 12, startTime) && row.Type(13) == SQLITE_TEXT &&
               (checked = row.Raw(13)) != nullptr && (std::strcmp(checked, "0") == 0 || std::strcmp(checked, "1") == 0);
    }

    // Ranges only for the table as this program creates it, whose row
    // numbers are its own; the layout is compared as stored.
    void PlanRanges(SQLite3DB& db)
    {
        const char* file = sqlite3_db_filename(db.Handle(), "main");
        if (!file || !*file)
            return;
        try {
            CRowReader layout(db, "select sql from sqlite_master where type = 'table' and name = 'transactions'");
            // SQLite keeps the statement without its closing semicolon.
            QByteArray expected(CManager::TransactionTableLayout());
            if (expected.endsWith(';'))
                expected.chop(1);
            if (layout.AtEnd() || !layout.Raw(0) || expected != layout.Raw(0))
                return;
            // One aggregate a query: SQLite then finds each at once, where
            // together (or with a count) they would cost a walk through the
            // table.
            CRowReader low(db, "select min(rowid) from transactions");
            CRowReader high(db, "select max(rowid) from transactions");
            if (low.AtEnd() || high.AtEnd() || low.Type(0) != SQLITE_INTEGER || high.Type(0) != SQLITE_INTEGER)
                return;
            const qint64 first = low.Int64(0);
            const qint64 last = high.Int64(0);
            // Row numbers the program gives count up from 1; others are read
            // whole, and no range reaches past the largest number there is.
            // The span of the numbers stands for the count: deleted rows
            // leave gaps, which only make some ranges read fewer rows.
            if (first < 0 || last < first || last - first < 2 * kRangeRows - 1)
                return;
            const qint64 ranges = std::min<qint64>((last - first) / kRangeRows + 1, 1024);
            const qint64 width = (last - first) / ranges + 1;
            for (qint64 from = first;; from += width) {
                const bool lastRange = last - from < width;
                m_ranges.emplace_back(from, lastRange ? last : from + width - 1);
                if (lastRange)
                    break;
            }
            m_strFile = QByteArray(file);
        } catch (const SQLite3Exception&) {
            m_ranges.clear();
        }
    }

    void Read(SQLite3DB& db, size_t thread, size_t threads)
    {
        try {
            if (m_ranges.empty()) {
                ReadRows(CRowReader(db, "select * from transactions"), 0, false);
            } else {
                SQLite3DB own;
                own.Open(m_strFile.constData());
                for (size_t k = thread; k < m_ranges.size(); k += threads) {
                    {
                        std::unique_lock<std::mutex> lock(m_mutex);
                        m_changed.wait(lock, [this, k] { return k < m_nTaking + kRangesAhead || m_bStop; });
                        if (m_bStop)
                            break;
                    }
                    // The table is this program's (PlanRanges): its
                    // columns, then the row's number.
                    if (!ReadRows(CRowReader(own, "select *, rowid from transactions where rowid between ?1 and ?2",
                                             m_ranges[k].first, m_ranges[k].second),
                                  k, true))
                        break;
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_failure)
                m_failure = std::current_exception();
            m_bFailed = true;
            m_changed.notify_all();
        }
    }

    // The rows of one range into its batches; false when the reading is to
    // stop.
    bool ReadRows(CRowReader&& row, size_t chunk, bool withRowNumber)
    {
        CBatch batch;
        for (; !row.AtEnd(); row.Next()) {
            if (!Fits(row)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bOdd = true;
                m_changed.notify_all();
                return false;
            }
            CStoredTransaction stored = TakeTransactionRow(row, m_textOf);
            if (withRowNumber)
                stored.row = row.Int64(kTransactionColumns);
            // A full batch ends where the date changes, so that a run of
            // rows of one date lies in one batch (a very long run is cut).
            if (batch.rows.size() >= kBatchRows &&
                (stored.packedDate != batch.rows.back().packedDate || batch.rows.size() >= kLongestBatch)) {
                OrderRuns(batch);
                if (!Hand(std::move(batch), chunk))
                    return false;
                batch = CBatch();
            }
            batch.rows.push_back(std::move(stored));
            if (m_makeRecord) {
                CStoredTransaction& made = batch.rows.back();
                CTransaction& record = batch.records.emplace_back();
                made.bRecord = m_makeRecord(made, record);
                if (!made.bRecord)
                    batch.records.pop_back();
            }
        }
        OrderRuns(batch);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStop || m_bOdd)
            return false;
        if (!batch.rows.empty())
            m_chunks[chunk].ready.push_back(std::move(batch));
        m_chunks[chunk].bDone = true;
        m_changed.notify_all();
        return true;
    }

    // Puts the records of each run of rows of one date in the day's order
    // (time of day, then id), here on the reading thread: the caller's days
    // then take each run as it is. The rows that made a record follow the
    // same order; those that made none go to the end of the batch.
    static void OrderRuns(CBatch& batch)
    {
        if (batch.records.empty())
            return;
        // The run, the day's key and the place of every row with a record.
        std::vector<std::tuple<quint32, quint64, quint32>> order;
        std::vector<CTransactionList::iterator> recordOf(batch.rows.size());
        order.reserve(batch.records.size());
        auto record = batch.records.begin();
        quint32 run = 0;
        for (size_t k = 0; k < batch.rows.size(); ++k) {
            if (k > 0 && batch.rows[k].packedDate != batch.rows[k - 1].packedDate)
                ++run;
            if (!batch.rows[k].bRecord)
                continue;
            order.emplace_back(run, DayKey(*record), quint32(k));
            recordOf[k] = record++;
        }
        if (std::is_sorted(order.begin(), order.end()) && order.size() == batch.rows.size())
            return;
        std::sort(order.begin(), order.end());
        CTransactionList records;
        std::vector<CStoredTransaction> rows;
        rows.reserve(batch.rows.size());
        for (const auto& [runOf, key, k] : order) {
            records.splice(records.end(), batch.records, recordOf[k]);
            rows.push_back(std::move(batch.rows[k]));
        }
        for (CStoredTransaction& stored : batch.rows)
            if (!stored.bRecord)
                rows.push_back(std::move(stored));
        batch.records.swap(records);
        batch.rows.swap(rows);
    }

    // Hands a full batch over once the caller is not too far behind; false
    // when the reading is to stop.
    bool Hand(CBatch&& batch, size_t chunk)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this, chunk] {
            return chunk > m_nTaking || m_chunks[chunk].ready.size() < kBatchesAhead || m_bStop || m_bOdd;
        });
        if (m_bStop || m_bOdd)
            return false;
        m_chunks[chunk].ready.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

    const CTextOfField m_textOf;
    const CRecordMaker m_makeRecord;
    std::vector<std::pair<qint64, qint64>> m_ranges;
    QByteArray m_strFile;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CChunk> m_chunks;
    // The range the caller takes its batches from.
    size_t m_nTaking = 0;
    bool m_bOdd = false;
    bool m_bFailed = false;
    bool m_bStop = false;
    std::exception_ptr m_failure;
    // Last: the threads start once everything they use is made.
    std::vector<std::thread> m_threads;
};

} // namespace

// The transaction row at the reader, its references resolved; false for a
// row whose account is not loaded (it stays in the database unloaded: the
// account decides the transaction's account id and its booking).
bool CManager::ReadTransactionRow(const CRowReader& row, const CAccountIndex& accounts,
                                  const CCategoryIndex& categories, CTransaction& transaction) const
{
    const CStoredTransaction stored =
        TakeTransactionRow(row, [this](const char* field) { return TwiceStoredText(field); });
    CAccount* pAccount = FindById(accounts, stored.accountId);
    if (!pAccount)
        return false;
    transaction.m_nId = stored.id;
    transaction.m_strName = stored.name;
    transaction.SetAmount(stored.amount);
    transaction.m_strDescription = stored.description;
    transaction.m_nType = stored.type;
    transaction.m_nParentId = stored.parentId;
    transaction.SetAccount(pAccount);
    transaction.SetTargetAccount(FindById(accounts, stored.targetId));
    transaction.m_pCategory = FindById(categories, stored.categoryId);
    int hour = 0;
    int minute = 0;
    int second = 0;
    SimplePacking::Unpack(stored.packedTime, hour, minute, second);
    transaction.SetTime(hour, minute, second);
    transaction.m_bChecked = stored.checked != 0;
    return true;
}

// The first account and category of each id, as the lookups by id find
// them, without a walk through the lists for every row.
CManager::CAccountIndex CManager::IndexAccounts(CAccountList& accounts)
{
    CAccountIndex accountOf;
    for (CAccount& account : accounts)
        accountOf.emplace(account.m_nId, &account);
    return accountOf;
}

CManager::CCategoryIndex CManager::IndexCategories(CCategoryList& categories)
{
    CCategoryIndex categoryOf;
    for (CCategory& category : categories) {
        categoryOf.emplace(category.m_nId, &category);
        for (CCategory& sub : category.m_subcategories)
            categoryOf.emplace(sub.m_nId, &sub);
    }
    return categoryOf;
}

void CManager::LoadTransactions(CMonthList& months, CAccountList& accounts, CCategoryList& categories)
{
    const CAccountIndex accountOf = IndexAccounts(accounts);
    const CCategoryIndex categoryOf = IndexCategories(categories);
    if (!LoadTransactionsByDay(months, accountOf, categoryOf))
        LoadTransactionsOneByOne(months, accountOf, categoryOf);
    NoteIdInUse(IdKind::Transaction, GetMaxTransactionId());
    m_bLinesMayDiffer = false;
}

void CManager::ReloadTransactionRows(CMonthList& months, CAccountList& accounts, CCategoryList& categories,
                                     const std::vector<int>& ids)
{
    const CAccountIndex accountOf = IndexAccounts(accounts);
    const CCategoryIndex categoryOf = IndexCategories(categories);
    // Nothing here is written: the texts are dropped.
    QString undo;
    QString redo;
    for (const int id : ids) {
        std::optional<CTransaction> stored;
        int packedDate = 0;
        for (CRowReader row(m_db, "select * from transactions where id between ? and ?", id, id); !row.AtEnd();
             row.Next()) {
            CTransaction read;
            if (!stored && ReadTransactionRow(row, accountOf, categoryOf, read)) {
                stored = std::move(read);
                packedDate = row.Int(11);
            }
        }
        CDay* pTarget = nullptr;
        if (stored) {
            CSimpleDate date(0, 0, 0);
            date.SetPacked(packedDate);
            // A row outside the months of the period stays unloaded.
            pTarget = FindDay(date, months);
        }
        if (CDay* pDay = FindDayOfTransaction(months, id)) {
            const auto it = std::find_if(pDay->m_transactions.begin(), pDay->m_transactions.end(),
                                         [id](const CTransaction& t) { return t.m_nId == id; });
            if (it != pDay->m_transactions.end()) {
                if (pTarget == pDay) {
                    // The day's own position values stay with the line.
                    stored->m_fRate = it->m_fRate;
                    stored->m_nExtraId = it->m_nExtraId;
                    if (stored->GetCommandText(packedDate) == it->GetCommandText(packedDate))
                        continue;
                    // Changed where it is, so that whoever holds the line
                    // still finds it.
                    BookTransaction(*it, *pDay, -1.0);
                    const QString previousName = it->m_strName;
                    *it = *stored;
                    BookTransaction(*it, *pDay, +1.0);
                    TakePrepared();
                    m_firstName.Renamed(*pDay, previousName, it->m_strName);
                    m_changes.Note(CModelChanges::Lines);
                    m_changes.Note(CModelChanges::LineFields);
                    m_changes.Note(CModelChanges::LineTexts);
                    m_changes.Note(CModelChanges::LineNames);
                    pDay->SortTransactions();
                    continue;
                }
                TakeTransaction(*pDay, it, undo, redo);
            }
        }
        if (pTarget)
            PlaceTransaction(*pTarget, *stored, undo, redo);
    }
}

// The rows are read in the table's own order, which costs SQLite no sort,
// and every day is ordered once. The result is the one of placing the rows
// one by one in the ordered query's order: each day ends ordered by time of
// day and id, and its transactions are booked in query order, so that the
// balances add up in the same order to the same bits. That holds when ids
// are positive and unique within their minute, start times are integers and
// checked flags are the texts "0" and "1", as the program writes them; a
// table with anything else returns false before anything is changed, and
// the caller places the rows one by one.
bool CManager::LoadTransactionsByDay(CMonthList& months, const CAccountIndex& accounts,
                                     const CCategoryIndex& categories)
{
    // Every record is made once into a list node, which its day then takes
    // as it is (or, where the table's order does not allow that, moves into
    // a node of its own).
    CTransactionList made;
    // Not sized beforehand: counting the rows would cost SQLite a walk
    // through the whole table on this thread.
    std::vector<CTransactionRow> rows;
    // Each row's record is made by the reading, in a list node its day will
    // hold. Rows of one date that follow each other in the table (as in a
    // project written day by day) come in the day's order already (the
    // reading put them so), so that the day can take them as they are;
    // being read one after the other, their records lie together in memory
    // for every later walk through the day.
    // SQLite reads the table on threads of their own meanwhile, and the
    // records are made there too: the indexes are only read.
    const auto makeRecord = [&accounts, &categories](const CStoredTransaction& stored, CTransaction& record) {
        CAccount* pAccount = FindById(accounts, stored.accountId);
        if (!pAccount)
            return false;
        int hour = 0;
        int minute = 0;
        int second = 0;
        SimplePacking::Unpack(stored.packedTime, hour, minute, second);
        record = MakeDayTransaction(CSimpleTime(hour, minute, 0), stored.name, stored.type, pAccount,
                                    FindById(categories, stored.categoryId), FindById(accounts, stored.targetId),
                                    stored.amount, stored.checked != 0, stored.description, stored.id);
        // A number beyond an int is no hint.
        record.m_nRow = stored.row > 0 && stored.row <= std::numeric_limits<int>::max() ? int(stored.row) : 0;
        return true;
    };
    CTransactionTableReader reader(
        m_db, [this](const char* field) { return TwiceStoredText(field); }, makeRecord);
    for (CTransactionTableReader::CBatch batch; reader.Next(batch);) {
        auto record = batch.records.begin();
        made.splice(made.end(), batch.records);
        for (const CStoredTransaction& stored : batch.rows) {
            if (!stored.bRecord)
                continue;
            // The checked text is "0" or "1" and the start time an exact
            // integer here, as the reader made sure.
            rows.push_back({stored.packedDate, stored.checked != 0, stored.packedTime, record++});
        }
    }
    reader.Finish();
    if (reader.StoppedAtOddRow())
        return false;

    // The rows of every day of the period; rows of other dates are skipped
    // and stay in the database.
    std::unordered_map<qint32, CDay*> dayOf;
    std::unordered_map<CDay*, std::vector<quint32>> rowsOf;
    // Rows of one date mostly follow each other: the day is looked up once
    // for each run of them.
    std::vector<quint32>* pRunIndexes = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        const qint32 packed = rows[i].packedDate;
        if (i == 0 || packed != rows[i - 1].packedDate) {
            auto known = dayOf.find(packed);
            if (known == dayOf.end()) {
                CSimpleDate date(0, 0, 0);
                date.SetPacked(packed);
                known = dayOf.emplace(packed, FindDay(date, months)).first;
            }
            pRunIndexes = known->second ? &rowsOf[known->second] : nullptr;
        }
        if (pRunIndexes)
            pRunIndexes->push_back(quint32(i));
    }

    // Each day's rows in the day's order, checked before any day changes: a day that already holds transactions or two records of the
    // same minute and id leave the order to the one-by-one placing.
    struct CPlacing
    {
        CDay* pDay;
        // The day's key and query row of each record.
        std::vector<std::pair<quint64, quint32>> placed;
    };
    std::vector<CPlacing> placings;
    placings.reserve(rowsOf.size());
    for (auto& [pDay, indexes] : rowsOf) {
        if (!pDay->m_transactions.empty())
            return false;
        CPlacing placing{pDay, {}};
        placing.placed.reserve(indexes.size());
        for (quint32 i : indexes)
            placing.placed.emplace_back(DayKey(*rows[i].record), i);
        // The records of a run were made in this order already.
        if (!std::is_sorted(placing.placed.begin(), placing.placed.end()))
            std::sort(placing.placed.begin(), placing.placed.end());
        for (size_t k = 1; k < placing.placed.size(); ++k)
            if (placing.placed[k - 1].first == placing.placed[k].first)
                return false;
        placings.push_back(std::move(placing));
    }

    // The records go into their days in the day's order and are booked in
    // the ordered query's: unchecked before checked, then by start time and
    // id. A day whose records were made one after the other in its order
    // takes them as they are; any other day's records are moved into nodes
    // made one after the other, so that they lie together for every later
    // walk through the day.
    std::vector<std::pair<const CTransactionRow*, const CTransaction*>> queryOrder;
    for (CPlacing& placing : placings) {
        CDay& day = *placing.pDay;
        queryOrder.clear();
        const quint32 first = placing.placed.front().second;
        bool bRun = true;
        for (size_t k = 0; k < placing.placed.size() && bRun; ++k)
            bRun = placing.placed[k].second == first + k;
        if (bRun)
            day.m_transactions.splice(day.m_transactions.end(), made, rows[first].record,
                                      std::next(rows[placing.placed.back().second].record));
        else
            for (const auto& [key, i] : placing.placed)
                rows[i].record = day.m_transactions.insert(day.m_transactions.end(), std::move(*rows[i].record));
        for (const auto& [key, i] : placing.placed)
            queryOrder.emplace_back(&rows[i], &*rows[i].record);
        std::sort(queryOrder.begin(), queryOrder.end(), [](const auto& a, const auto& b) {
            if (a.first->bChecked != b.first->bChecked)
                return b.first->bChecked;
            if (a.first->startTime != b.first->startTime)
                return a.first->startTime < b.first->startTime;
            return a.second->m_nId < b.second->m_nId;
        });
        for (const auto& record : queryOrder)
            BookTransaction(*record.second, day, +1.0);
        day.m_nTransactionCount += int(placing.placed.size());
    }
    return true;
}

// Every row placed like an insert without writing, in the ordered query's
// order, date by date.
void CManager::LoadTransactionsOneByOne(CMonthList& months, const CAccountIndex& accounts,
                                        const CCategoryIndex& categories)
{
    struct Row
    {
        qint32 packedDate;
        CTransaction transaction;
    };
    std::vector<Row> rows;
    for (CRowReader row(m_db, "select * from transactions order by isChecked, startTime, id"); !row.AtEnd();
         row.Next()) {
        Row read{row.Int(11), CTransaction()};
        if (ReadTransactionRow(row, accounts, categories, read.transaction))
            rows.push_back(std::move(read));
    }
    // By date, in query order within a date.
    std::vector<std::pair<qint32, quint32>> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].packedDate, quint32(i));
    std::sort(order.begin(), order.end());

    QString undo;
    QString redo;
    CDay* pDay = nullptr;
    for (size_t i = 0; i < order.size(); ++i) {
        const Row& row = rows[order[i].second];
        if (i == 0 || order[i].first != order[i - 1].first) {
            CSimpleDate date(0, 0, 0);
            date.SetPacked(row.packedDate);
            // A date outside the months of the period has no day: the row
            // stays in the database unloaded.
            pDay = FindDay(date, months);
        }
        if (!pDay)
            continue;
        undo.clear();
        redo.clear();
        const int newId = AddTransactionToDay(pDay, &row.transaction, &months, undo, redo, false);
        if (newId == -1 || newId == row.transaction.m_nId)
            continue;
        if (CTransaction* pPlaced = pDay->FindTransaction(newId)) {
            pPlaced->m_nId = row.transaction.m_nId;
            NoteTransactionRenamed(*pDay, newId, pPlaced->m_nId);
        }
    }
}

void CManager::LoadReports(CReportList& reports)
{
    ClearReportList(reports);
    QString undo;
    QString redo;
    for (CRowReader row(m_db, "select * from reports order by reportOwner, name, id"); !row.AtEnd(); row.Next()) {
        CReportInfo report;
        report.m_nId = row.Int(0);
        report.m_strName = StoredText(row.Raw(1));
        report.m_nReportType = row.Int(2);
        report.m_nRangeType = row.Int(3);
        report.m_nReportOwner = row.Int(4);
        report.SetDates(row.Date(5).ToTime(), row.Date(6).ToTime());
        report.m_bAllAccounts = row.Int(7) != 0;
        report.m_bAllCategories = row.Int(8) != 0;
        for (const QString& piece : Pieces(FromAnsi(QByteArray(row.Raw(9) ? row.Raw(9) : "")), QLatin1Char(';')))
            report.m_accountIds.push_back(CNumberText::ToInt(piece));
        for (const QString& piece : Pieces(FromAnsi(QByteArray(row.Raw(10) ? row.Raw(10) : "")), QLatin1Char(';')))
            report.m_categoryIds.push_back(CNumberText::ToInt(piece));
        report.m_bTransactions = row.Int(11) != 0;
        if (report.m_nReportType < 0 || report.m_nReportType > 5)
            continue;
        undo.clear();
        redo.clear();
        const int provisionalId = AddReportFromInfo(reports, report, undo, redo, false);
        if (CReportInfo* pAdded = FindReportById(reports, provisionalId))
            pAdded->m_nId = report.m_nId;
    }
}

void CManager::LoadNotes(CMonthList& months)
{
    for (CRowReader row(m_db, "select * from notes"); !row.AtEnd(); row.Next()) {
        CDay* pDay = FindDay(row.Date(0), months);
        if (pDay)
            pDay->m_strNote = StoredText(row.Raw(1));
    }
}

void CManager::LoadBudgetErrors(CMonthList& months, CBudgetErrorList& acknowledged, CBudgetErrorList& found)
{
    acknowledged.clear();
    m_changes.Note(CModelChanges::Overruns);
    // Where each transaction lies, the first day holding its id, built once:
    // looking every row up through all days would cost a pass over the
    // whole project per row.
    std::unordered_map<int, std::pair<CDay*, CTransaction*>> placed;
    bool indexed = false;
    for (CRowReader row(m_db, "select * from errors"); !row.AtEnd(); row.Next()) {
        if (!indexed) {
            for (CMonth& month : months)
                for (CDay& day : month.m_days)
                    for (CTransaction& transaction : day.m_transactions)
                        placed.emplace(transaction.m_nId, std::make_pair(&day, &transaction));
            indexed = true;
        }
        const int id = row.Int(0);
        const auto it = placed.find(id);
        if (it == placed.end())
            continue;
        auto [pDay, pTransaction] = it->second;
        const CBudgetError error(pTransaction, pDay, pTransaction->m_pCategory, row.Number(1), row.Number(2), 1);
        const auto sameId = [id](const CBudgetError& e) { return e.m_nTransactionId == id; };
        if (std::none_of(acknowledged.begin(), acknowledged.end(), sameId))
            acknowledged.push_back(error);
        found.remove_if(sameId);
    }
}

void CManager::LoadShopingList(CShopingList& items, CCategoryList& categories)
{
    ClearShopingList(items);
    for (CRowReader row(m_db, "select * from shoping"); !row.AtEnd(); row.Next()) {
        CShopingItem item;
        item.m_nId = row.Int(0);
        item.m_strName = StoredText(row.Raw(1));
        item.m_nPriority = row.Int(2);
        item.m_nCheckState = CNumberText::ToInt(StoredText(row.Raw(3)));
        item.m_strShop = StoredText(row.Raw(4));
        item.m_pCategory = FindCategoryByPath(StoredText(row.Raw(5)), categories);
        item.m_strComments = StoredText(row.Raw(6));
        item.m_strPrice = StoredText(row.Raw(7));
        items.push_back(std::move(item));
    }
    // Sorted once: the sort is stable, so the list is the one that adding
    // the rows one by one gives.
    SortShopingList(items);
}
