// What a project file must hold before the open project is let go of for
// it. A file that fails here is refused with the damage named, and the
// project that was open stays open with its path. Each rule refuses only
// what this program would misbehave with (crash, hang, take memory without
// bound, compute wrongly, or lose the user's changes), and says which
// beside it: a file that any version of the program wrote opens.

#include "document/CTovrinDoc.h"

#include "core/Bounds.h"
#include "core/CAmountText.h"
#include "core/CNumberText.h"
#include "core/CSimpleDate.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "model/CProject.h"
#include "model/CRateManager.h"
#include "model/SQLite3DB.h"
#include "model/SQLite3Exception.h"
#include "model/SQLite3Statement.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
#include <limits>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The loaders read the settings row up to its sixth column (the project's
// currencies).
constexpr int kSettingsColumns = 6;

// The column's value as the loaders take it: SQLite's integer of it, 0 for
// NULL.
QByteArray LoadedInt(const char* column)
{
    return QByteArray("coalesce(cast(") + column + " as integer), 0)";
}

// The first row of a one-row query, or nothing.
std::optional<std::pair<QString, QString>> FirstRow(SQLite3DB& db, const QByteArray& sql)
{
    SQLite3Table table = db.QueryTable(sql.constData());
    if (table.RowCount() < 1)
        return std::nullopt;
    table.SelectRow(0);
    return std::make_pair(QString::fromUtf8(table.FieldText(0)),
                          QString::fromUtf8(table.ColumnCount() > 1 ? table.FieldText(1) : ""));
}

// The id of a category whose chain of parents comes back to it, or -1.
// Each category is walked once: a chain that reaches a category already
// settled, the top (-1) or a missing parent ends there.
qint64 CategoryInCycle(SQLite3DB& db)
{
    SQLite3Table table =
        db.QueryTable(("select " + LoadedInt("id") + ", " + LoadedInt("parentCategoryId") + " from categories").constData());
    std::unordered_map<qint64, qint64> parentOf;
    for (int row = 0; row < table.RowCount(); ++row) {
        table.SelectRow(row);
        parentOf.emplace(QByteArray(table.FieldText(0)).toLongLong(), QByteArray(table.FieldText(1)).toLongLong());
    }
    enum State { Walking, Settled };
    std::unordered_map<qint64, State> state;
    for (const auto& [start, parent] : parentOf) {
        std::vector<qint64> path;
        qint64 id = start;
        while (true) {
            const auto known = state.find(id);
            if (known != state.end()) {
                if (known->second == Walking)
                    return id;
                break;
            }
            const auto up = parentOf.find(id);
            if (up == parentOf.end())
                break;
            state.emplace(id, Walking);
            path.push_back(id);
            id = up->second;
        }
        for (const qint64 walked : path)
            state[walked] = Settled;
    }
    return -1;
}

// Two rows of one id in the accounts, the categories or the transactions,
// or a category that is its own ancestor: the references the transactions'
// walk does not find. Empty when there is none.
QString OwnReferenceDamage(SQLite3DB& db)
{
    // Lost changes: records are changed and deleted by id, so an edit or a
    // delete of the one record the program shows changes or deletes the
    // other row too.
    for (const char* table : {"accounts", "categories", "transactions"}) {
        const QByteArray sql = QByteArray("select id from ") + table +
                               " where id is not null group by id having count(*) > 1 limit 1";
        if (const auto row = FirstRow(db, sql))
            return EngineTexts::Get(EngineTexts::RepeatedId).arg(QString::fromLatin1(table), row->first);
    }
    // Lost changes: a cycle loads as a category and its subcategory, and
    // deleting the subcategory deletes the categories whose parent it is,
    // the shown parent among them, which is gone at the next open.
    const qint64 cycle = CategoryInCycle(db);
    if (cycle != -1)
        return EngineTexts::Get(EngineTexts::CategoryOwnAncestor).arg(cycle);
    return QString();
}

// A transaction's account and target account; -1 names none where a
// transaction may have none. Wrong arithmetic: a row of a missing account is
// left out of every balance and total while it stays in the file, and a
// transfer to a missing account takes money out of its account into none.
// (A category that is missing only leaves the row without one, as income or
// expense by its type: that does no harm.)
struct CReference
{
    const char* column;
    bool bNoneAllowed;
    EngineTexts::Id text;
};
constexpr CReference s_references[] = {
    {"accountId", false, EngineTexts::MissingAccountReference},
    {"targetAccountId", true, EngineTexts::MissingAccountReference},
};
constexpr int kReferences = 2;

// The ids of a table as SQLite turns them into integers.
std::unordered_set<qint64> IdsOf(SQLite3DB& db, const char* table)
{
    std::unordered_set<qint64> ids;
    SQLite3Statement statement(db.Handle(), ("select " + LoadedInt("id") + " from " + table).constData());
    for (SQLite3Query query = statement.ExecQuery(); !query.Eof(); query.NextRow())
        ids.insert(query.GetInt64Field(0));
    return ids;
}

// The characters a stored text gives once its escapes are undone as the
// loaders undo them (the transactions' texts are escaped twice, the others
// once): every escape only lengthens a text, so a stored text within the
// bound is one.
qsizetype StoredTextLength(const char* stored, qsizetype bytes, qsizetype bound, int passes)
{
    if (bytes <= bound)
        return bytes;
    static const CManager decoder;
    QString text = QString::fromUtf8(stored, bytes);
    for (int pass = 0; pass < passes; ++pass)
        text = decoder.UnescapeSqlText(text);
    return text.size();
}

// An amount as the loaders read it, false when it is no finite number
// within the amount bound.
bool IsAmountInBounds(const SQLite3Query& query, int column)
{
    switch (query.FieldDataType(column)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
        return Bounds::IsAmountInBounds(query.GetFloatField(column));
    case SQLITE_NULL:
        return true;
    default:
        return Bounds::IsAmountInBounds(CNumberText::ToDouble(query.FieldValue(column)));
    }
}

// A value of an integer column is an integer: the program writes every one
// as digits, which the column stores as an integer.
bool IsInteger(const SQLite3Query& query, int column)
{
    return query.FieldDataType(column) == SQLITE_INTEGER;
}

// The row's value as the message quotes it: its text, cut short.
QString Quoted(const SQLite3Query& query, int column)
{
    if (query.FieldDataType(column) == SQLITE_NULL)
        return QStringLiteral("NULL");
    if (query.FieldDataType(column) == SQLITE_BLOB)
        return QStringLiteral("binary data");
    return QString::fromUtf8(query.GetStringField(column).left(40));
}

QString NeverWritten(const char* table, const char* column, const QString& id, const QString& value)
{
    return EngineTexts::Get(EngineTexts::ValueNeverWritten)
        .arg(QString::fromLatin1(table), QString::fromLatin1(column), id, value);
}

// The list of currencies in the project's settings row, when it is longer
// than the program writes: its length is read from the row's header
// (sqlite3_blob_bytes reads no byte of the value, which a text function
// would read whole first), and only its first characters are read to name
// it. Empty when it is within the bound, or no text.
QString CurrencyListDamage(SQLite3DB& db)
{
    SQLite3Table row = db.QueryTable("select rowid, id, typeof(currencies) from projectSettings limit 1");
    if (row.RowCount() < 1)
        return QString();
    row.SelectRow(0);
    const QByteArray type(row.FieldText(2));
    if (type != "text" && type != "blob")
        return QString();
    const qint64 nRowId = QByteArray(row.FieldText(0)).toLongLong();
    const QString id = QString::fromUtf8(row.FieldText(1));
    const auto bound =
        FirstRow(db, "select (select coalesce(sum(length(cast(codeStr as blob)) + 1), 0) from currency) + " +
                         QByteArray::number(Bounds::kMaxCurrencyRows * 4));
    sqlite3_blob* pBlob = nullptr;
    if (sqlite3_blob_open(db.Handle(), "main", "projectSettings", "currencies", nRowId, 0, &pBlob) != SQLITE_OK) {
        sqlite3_blob_close(pBlob);
        throw SQLite3Exception(sqlite3_errcode(db.Handle()), sqlite3_errmsg(db.Handle()));
    }
    const qint64 nBytes = sqlite3_blob_bytes(pBlob);
    QString damage;
    if (bound && nBytes > bound->first.toLongLong()) {
        // Enough bytes for the 40 characters a message shows.
        QByteArray first(int(std::min<qint64>(nBytes, 160)), '\0');
        if (sqlite3_blob_read(pBlob, first.data(), int(first.size()), 0) != SQLITE_OK)
            first.clear();
        damage = NeverWritten("projectSettings", "currencies", id, QString::fromUtf8(first).left(40));
    }
    sqlite3_blob_close(pBlob);
    return damage;
}

// The codes a list of the project's currencies names, counted as the loader
// cuts it (runs of ";" separate, no empty piece) and no further than the
// bound.
qint64 CurrencyCount(const QByteArray& list, qint64 bound)
{
    qint64 count = 0;
    bool inCode = false;
    for (const char c : list) {
        if (c == ';') {
            inCode = false;
        } else if (!inCode) {
            inCode = true;
            if (++count >= bound)
                break;
        }
    }
    return count;
}

// The shopping list's ids: an item is changed and deleted by its id, which
// the list reads as an int. An id stored as anything else (a text, a real,
// a number beyond an int) loads as another number, so every edit and delete
// of the item misses its row and is lost at the next open.
QString ShopingIdDamage(SQLite3DB& db)
{
    SQLite3Statement statement(db.Handle(), "select id from shoping");
    for (SQLite3Query query = statement.ExecQuery(); !query.Eof(); query.NextRow()) {
        if (IsInteger(query, 0) && query.GetInt64Field(0) >= std::numeric_limits<qint32>::min() &&
            query.GetInt64Field(0) <= std::numeric_limits<qint32>::max())
            continue;
        return NeverWritten("shoping", "id", Quoted(query, 0), Quoted(query, 0));
    }
    return QString();
}

// The text columns of a table, each with the longest text it takes.
struct CTextColumns
{
    const char* table;
    const char* idColumn;
    std::vector<std::pair<const char*, qsizetype>> columns;
};

// What a walk through transaction rows finds: for each reference the first
// row that breaks it (its id and the value), and the first row whose values
// the program never writes.
struct CTransactionFindings
{
    std::optional<std::pair<qint64, qint64>> firstBroken[kReferences];
    QString valueDamage;
};

// The columns of a transaction walk: the values (0 to 3), then the
// references (from kFirstReferenceColumn), as SQLite turns them into
// integers.
constexpr int kFirstReferenceColumn = 4;
QByteArray TransactionWalkSql(bool bRange)
{
    QByteArray sql = "select " + LoadedInt("id") + ", amount, name, description";
    for (const CReference& reference : s_references)
        sql += ", " + LoadedInt(reference.column);
    sql += " from transactions";
    if (bRange)
        sql += " where rowid between ?1 and ?2";
    return sql;
}

// The first damage of a transaction row's own values: an amount that is no
// number within the bound, or a text longer than its bound. Empty when the
// row is sound.
//
// What a row's other columns hold is not checked, for the program copes with
// all of it: a date outside the period's months, or of no real day, finds no
// day and stays in the table unloaded, as the period's own edges leave rows;
// any type, time, checked flag or further id is read as a number, and the
// control characters of texts that older imports stored only show.
QString TransactionValueDamage(const SQLite3Query& query)
{
    const auto id = [&query] { return QString::number(query.GetInt64Field(0)); };
    // Wrong arithmetic: an infinite or huge amount turns every balance after
    // it into an infinity or NaN, and sums beyond the bound lose the cents.
    if (!IsAmountInBounds(query, 1))
        return EngineTexts::Get(EngineTexts::AmountOutOfBoundsInRow)
            .arg(QStringLiteral("transactions"), id(), QString::number(Bounds::kMaxAmount, 'f', 0));
    // A hang: a text is laid out whole wherever it shows (the grid's cells,
    // the lists, the reports) on every paint, and one of megabytes stops the
    // window for seconds at each. Names take the text bound, not the name
    // box's 60: earlier versions let the transaction list take longer names
    // and imports any length, and a file this program wrote must open.
    for (const auto& [column, limit] :
         {std::pair<int, qsizetype>{2, Bounds::kMaxTextLength}, std::pair<int, qsizetype>{3, Bounds::kMaxTextLength}}) {
        const char* text = query.FieldValue(column);
        if (!text)
            continue;
        const qsizetype bytes = qsizetype(std::strlen(text));
        if (StoredTextLength(text, bytes, limit, 2) > limit)
            return EngineTexts::Get(EngineTexts::TextTooLong).arg(QStringLiteral("transactions"), id()).arg(limit);
    }
    return QString();
}

// The existing accounts that transaction rows are checked against.
struct CTransactionRules
{
    std::unordered_set<qint64> accounts;
};

// Walks the rows of the statement in its order. The walk ends at the first
// row that names a missing account, which decides the check; until then
// each reference keeps the first row that breaks it, and the values are
// checked until the first damaged row.
CTransactionFindings WalkTransactions(SQLite3Statement& statement, const CTransactionRules& rules)
{
    CTransactionFindings found;
    const std::unordered_set<qint64>* const idsOfReference[kReferences] = {&rules.accounts, &rules.accounts};
    for (SQLite3Query query = statement.ExecQuery(); !query.Eof() && !found.firstBroken[0]; query.NextRow()) {
        if (found.valueDamage.isEmpty())
            found.valueDamage = TransactionValueDamage(query);
        for (int k = 0; k < kReferences; ++k) {
            if (found.firstBroken[k])
                continue;
            const qint64 value = query.GetInt64Field(kFirstReferenceColumn + k);
            if ((s_references[k].bNoneAllowed && value == -1) || idsOfReference[k]->count(value))
                continue;
            found.firstBroken[k] = std::make_pair(query.GetInt64Field(0), value);
        }
    }
    return found;
}

// The findings of consecutive stretches of rows as one walk through them
// all would find them.
CTransactionFindings JoinFindings(const std::vector<CTransactionFindings>& stretches)
{
    CTransactionFindings joined;
    for (const CTransactionFindings& found : stretches) {
        for (int k = 0; k < kReferences; ++k)
            if (!joined.firstBroken[k])
                joined.firstBroken[k] = found.firstBroken[k];
        if (joined.valueDamage.isEmpty())
            joined.valueDamage = found.valueDamage;
        if (joined.firstBroken[0])
            break;
    }
    return joined;
}

// The walk through the transaction table. A table of the layout this
// program creates, with no index of its own, is walked in stretches of its
// row numbers, each on a connection of its own, by several threads while the
// caller goes on with the other checks; stretches of row numbers in order
// are the rows in the order one walk through the table gives. Any other
// table is walked whole on the caller's connection when the findings are
// asked for.
class CTransactionWalk
{
public:
    // nStretchRows: the fewest row numbers a stretch covers; 0 walks whole.
    CTransactionWalk(SQLite3DB& db, const QString& databasePath, CTransactionRules rules, qint64 nStretchRows)
        : m_db(db), m_rules(std::move(rules))
    {
        if (nStretchRows > 0)
            PlanStretches(nStretchRows);
        const size_t threads = std::min(m_stretches.size(), kThreads);
        m_found.resize(m_stretches.size());
        m_failures.resize(m_stretches.size());
        for (size_t t = 0; t < threads; ++t)
            m_threads.emplace_back([this, databasePath] { WalkStretches(databasePath); });
    }
    ~CTransactionWalk()
    {
        // A check that ends early starts no further stretch.
        m_next = m_stretches.size();
        Join();
    }
    CTransactionWalk(const CTransactionWalk&) = delete;
    CTransactionWalk& operator=(const CTransactionWalk&) = delete;

    // What the walk found; throws what the walk of the first stretch that
    // failed threw.
    CTransactionFindings Findings()
    {
        if (m_stretches.empty()) {
            SQLite3Statement statement(m_db.Handle(), TransactionWalkSql(false).constData());
            return WalkTransactions(statement, m_rules);
        }
        Join();
        for (const std::exception_ptr& failure : m_failures)
            if (failure)
                std::rethrow_exception(failure);
        return JoinFindings(m_found);
    }

private:
    // Beside the loading's own readers and the check of the pages: a few,
    // so that the check and the loading together keep to a machine's
    // cores.
    static constexpr size_t kThreads = 3;
    static constexpr qint64 kStretchesPerThread = 4;

    void PlanStretches(qint64 nStretchRows)
    {
        QByteArray expected(CManager::TransactionTableLayout());
        if (expected.endsWith(';'))
            expected.chop(1);
        const auto layout =
            FirstRow(m_db, "select sql from sqlite_master where type = 'table' and name = 'transactions'");
        if (!layout || layout->first.toUtf8() != expected)
            return;
        // An index of its own may give the walk its order.
        const auto indexes =
            FirstRow(m_db, "select count(*) from sqlite_master where type = 'index' and tbl_name = 'transactions'"
                           " and sql is not null");
        if (!indexes || indexes->first != QLatin1String("0"))
            return;
        // One aggregate a query: SQLite finds each at once.
        SQLite3Statement low(m_db.Handle(), "select min(rowid) from transactions");
        SQLite3Statement high(m_db.Handle(), "select max(rowid) from transactions");
        SQLite3Query lowRow = low.ExecQuery();
        SQLite3Query highRow = high.ExecQuery();
        if (lowRow.Eof() || highRow.Eof() || lowRow.FieldDataType(0) != SQLITE_INTEGER ||
            highRow.FieldDataType(0) != SQLITE_INTEGER)
            return;
        const qint64 first = lowRow.GetInt64Field(0);
        const qint64 last = highRow.GetInt64Field(0);
        // Row numbers the program gives count up from 1; others are walked
        // whole. The span of the numbers stands for the count: deleted rows
        // leave gaps, which only make some stretches shorter.
        if (first < 0 || last < first || (last - first) / 2 < nStretchRows)
            return;
        const qint64 stretches =
            std::min<qint64>((last - first) / nStretchRows + 1, qint64(kThreads) * kStretchesPerThread);
        // Rounded up, so the stretches cover the span without overflowing
        // past the largest number.
        const qint64 width = (last - first) / stretches + 1;
        for (qint64 from = first;; from += width) {
            const bool lastStretch = last - from < width;
            m_stretches.emplace_back(from, lastStretch ? last : from + width - 1);
            if (lastStretch)
                break;
        }
    }

    void WalkStretches(const QString& databasePath)
    {
        SQLite3DB own;
        std::exception_ptr opening;
        try {
            own.Open(QFile::encodeName(databasePath).constData());
        } catch (...) {
            opening = std::current_exception();
        }
        for (size_t k = m_next++; k < m_stretches.size(); k = m_next++) {
            if (opening) {
                m_failures[k] = opening;
                continue;
            }
            try {
                SQLite3Statement statement(own.Handle(), TransactionWalkSql(true).constData());
                statement.BindInt64(1, m_stretches[k].first);
                statement.BindInt64(2, m_stretches[k].second);
                m_found[k] = WalkTransactions(statement, m_rules);
            } catch (...) {
                m_failures[k] = std::current_exception();
            }
        }
    }

    void Join()
    {
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

    SQLite3DB& m_db;
    const CTransactionRules m_rules;
    std::vector<std::pair<qint64, qint64>> m_stretches;
    std::vector<CTransactionFindings> m_found;
    std::vector<std::exception_ptr> m_failures;
    std::atomic<size_t> m_next{0};
    // Last: the threads start once everything they use is made.
    std::vector<std::thread> m_threads;
};

// The message of the first broken reference the walk found, or empty.
QString BrokenReference(const CTransactionFindings& found)
{
    for (int k = 0; k < kReferences; ++k)
        if (found.firstBroken[k])
            return EngineTexts::Get(s_references[k].text)
                .arg(QString::number(found.firstBroken[k]->first), QString::number(found.firstBroken[k]->second));
    return QString();
}

// A row of the tables other than the transactions that the program would
// misbehave with: an amount that is no number within the bound, a text
// longer than its bound, a shopping item whose id is no int, a report whose
// id lists are no lists of ids. Empty when there is none.
QString OtherValueDamage(SQLite3DB& db, bool bShoping)
{
    const QString bound = QString::number(Bounds::kMaxAmount, 'f', 0);
    // Wrong arithmetic, as a transaction's amount: the budget check adds
    // the budgets up.
    for (int budget = 1; budget <= 12; ++budget) {
        const QByteArray column = "budget" + QByteArray::number(budget);
        SQLite3Statement statement(db.Handle(),
                                   ("select " + LoadedInt("id") + ", " + column + " from categories").constData());
        for (SQLite3Query query = statement.ExecQuery(); !query.Eof(); query.NextRow())
            if (!IsAmountInBounds(query, 1))
                return EngineTexts::Get(EngineTexts::AmountOutOfBoundsInRow)
                    .arg(QStringLiteral("categories"), QString::number(query.GetInt64Field(0)), bound);
    }

    const CTextColumns texts[] = {
        {"accounts",
         "id",
         {{"name", Bounds::kMaxTextLength},
          {"number", Bounds::kMaxTextLength},
          {"bankName", Bounds::kMaxTextLength},
          {"description", Bounds::kMaxTextLength}}},
        {"categories", "id", {{"name", Bounds::kMaxTextLength}}},
        {"notes", "dayId", {{"content", Bounds::kMaxTextLength}}},
        {"shoping",
         "id",
         {{"name", Bounds::kMaxTextLength},
          {"shop", Bounds::kMaxTextLength},
          {"category", Bounds::kMaxTextLength},
          {"comments", Bounds::kMaxTextLength},
          {"price", Bounds::kMaxTextLength},
          {"transactionsId", Bounds::kMaxTextLength}}},
        {"reports", "id", {{"name", Bounds::kMaxTextLength}}},
    };
    // A hang, as a transaction's text (TransactionValueDamage). Control
    // characters and other bytes are no harm: they only show.
    for (const CTextColumns& table : texts) {
        if (!bShoping && QByteArray(table.table) == "shoping")
            continue;
        QByteArray sql = "select " + LoadedInt(table.idColumn);
        for (const auto& column : table.columns)
            sql += QByteArray(", ") + column.first;
        sql += QByteArray(" from ") + table.table;
        SQLite3Statement statement(db.Handle(), sql.constData());
        for (SQLite3Query query = statement.ExecQuery(); !query.Eof(); query.NextRow()) {
            for (int k = 0; k < int(table.columns.size()); ++k) {
                const int column = k + 1;
                const int type = query.FieldDataType(column);
                if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                    continue;
                const QString id = QString::number(query.GetInt64Field(0));
                const QByteArray bytes = query.GetStringField(column);
                const qsizetype limit = table.columns[size_t(k)].second;
                if (StoredTextLength(bytes.constData(), bytes.size(), limit, 1) > limit)
                    return EngineTexts::Get(EngineTexts::TextTooLong)
                        .arg(QString::fromLatin1(table.table), id)
                        .arg(limit);
            }
        }
    }

    const QString shoping = bShoping ? ShopingIdDamage(db) : QString();
    if (!shoping.isEmpty())
        return shoping;

    // A report's account and category lists: ids, each ended by ";". Wrong
    // figures: a piece that is no id reads as 0, the id of a real account or
    // category, and the report then sums a record nobody chose.
    static const QRegularExpression idList(QStringLiteral("^;*(-?[0-9]{1,10};+)*(-?[0-9]{1,10})?$"));
    SQLite3Statement reports(db.Handle(), ("select " + LoadedInt("id") + ", accountsId, categoriesId from reports")
                                              .constData());
    for (SQLite3Query query = reports.ExecQuery(); !query.Eof(); query.NextRow()) {
        for (int column : {1, 2}) {
            if (query.FieldDataType(column) == SQLITE_NULL)
                continue;
            const QByteArray bytes = query.GetStringField(column);
            const QString text = QString::fromLatin1(bytes);
            if (query.FieldDataType(column) == SQLITE_BLOB || bytes.size() > Bounds::kMaxTextLength ||
                !idList.match(text).hasMatch())
                return EngineTexts::Get(EngineTexts::IdListNotIds)
                    .arg(QString::number(query.GetInt64Field(0)), text.left(40));
        }
    }
    return QString();
}

// A table's layout as its definition gives it: the columns in order, each
// with its type and rules, the columns of the primary key, and the rules
// of the table's own (checks, unique columns, options after the columns).
// Spacing, comments, letter case and the quoting of names are left out, and
// a primary key reads the same whether its column or the table names it:
// definitions that differ only in those, as database tools rewrite them,
// lay the table out alike.
struct CTableLayout
{
    std::vector<std::pair<QByteArray, QByteArray>> columns;
    std::vector<QByteArray> key;
    std::vector<QByteArray> rules;
    bool operator==(const CTableLayout&) const = default;
};

bool IsWordByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// What marks a quoted name among the tokens: SQLite reads a quoted word as
// a name, never as a keyword ("primary" "key" is part of a type, no key;
// "not" null is a nullable column), so it never matches one.
constexpr char kQuotedName = '\x01';

// A token that stands for a name, as the name: its quotes do not matter.
QByteArray NameOf(const QByteArray& token)
{
    return token.startsWith(kQuotedName) ? token.mid(1) : token;
}

// The definition's tokens as SQLite reads them: words in lower case,
// quoted names in lower case marked as names, string literals as written,
// every other sign on its own.
std::vector<QByteArray> DefinitionTokens(const QByteArray& sql)
{
    std::vector<QByteArray> tokens;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const char c = sql.at(i);
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            while (i < n && sql.at(i) != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == '"' || c == '`' || c == '[' || c == '\'') {
            // A doubled closing quote stands for itself inside the quotes.
            const char close = c == '[' ? ']' : c;
            QByteArray text;
            for (++i; i < n; ++i) {
                if (sql.at(i) != close) {
                    text += sql.at(i);
                } else if (close != ']' && i + 1 < n && sql.at(i + 1) == close) {
                    text += close;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            tokens.push_back(c == '\'' ? "'" + text + "'" : kQuotedName + text.toLower());
        } else if (IsWordByte(c)) {
            const qsizetype start = i;
            while (i < n && IsWordByte(sql.at(i)))
                ++i;
            tokens.push_back(sql.mid(start, i - start).toLower());
        } else {
            tokens.push_back(QByteArray(1, c));
            ++i;
        }
    }
    return tokens;
}

QByteArray Joined(std::vector<QByteArray>::const_iterator first, std::vector<QByteArray>::const_iterator last)
{
    QByteArray joined;
    for (auto it = first; it != last; ++it)
        joined += (joined.isEmpty() ? "" : " ") + *it;
    return joined;
}

// The layout of a CREATE TABLE statement, or nothing when it has no list
// of columns.
std::optional<CTableLayout> TableLayout(const QByteArray& sql)
{
    const std::vector<QByteArray> tokens = DefinitionTokens(sql);
    auto open = std::find(tokens.begin(), tokens.end(), QByteArray("("));
    if (open == tokens.end())
        return std::nullopt;
    // The items of the list: columns and the table's rules, cut at the
    // commas outside parentheses.
    std::vector<std::vector<QByteArray>> items(1);
    int depth = 1;
    auto it = open + 1;
    for (; it != tokens.end(); ++it) {
        if (*it == "(")
            ++depth;
        else if (*it == ")" && --depth == 0)
            break;
        if (depth == 1 && *it == ",")
            items.emplace_back();
        else
            items.back().push_back(*it);
    }
    if (it == tokens.end())
        return std::nullopt;
    CTableLayout layout;
    static const QSet<QByteArray> tableRules = {"constraint", "primary", "unique", "check", "foreign"};
    for (const std::vector<QByteArray>& item : items) {
        if (item.empty())
            return std::nullopt;
        const bool keyOfTable =
            item.size() > 3 && item[0] == "primary" && item[1] == "key" && item[2] == "(" && item.back() == ")";
        if (keyOfTable) {
            std::vector<QByteArray> names(1);
            for (auto part = item.begin() + 3; part != item.end() - 1; ++part) {
                if (*part == ",")
                    names.emplace_back();
                else
                    names.back() += (names.back().isEmpty() ? "" : " ") + NameOf(*part);
            }
            layout.key.insert(layout.key.end(), names.begin(), names.end());
        } else if (tableRules.contains(item.front())) {
            layout.rules.push_back(Joined(item.begin(), item.end()));
        } else {
            static const QByteArray primaryKey[] = {"primary", "key"};
            std::vector<QByteArray> rest(item.begin() + 1, item.end());
            const auto primary = std::search(rest.begin(), rest.end(), std::begin(primaryKey), std::end(primaryKey));
            if (primary != rest.end()) {
                layout.key.push_back(NameOf(item.front()));
                rest.erase(primary, primary + 2);
            }
            layout.columns.emplace_back(NameOf(item.front()), Joined(rest.begin(), rest.end()));
        }
    }
    if (it + 1 != tokens.end())
        layout.rules.push_back(Joined(it + 1, tokens.end()));
    return layout;
}

// The layouts each of the program's tables may have: the one this program
// creates, and for the reports also that of earlier versions, without the
// last column (the upgrade adds it where this program's definition has it).
// SQLite itself writes the definitions, as it wrote them into every project
// file.
const std::unordered_map<QString, std::vector<CTableLayout>>& OwnLayouts()
{
    static const std::unordered_map<QString, std::vector<CTableLayout>> layouts = [] {
        std::unordered_map<QString, std::vector<CTableLayout>> own;
        CManager manager;
        manager.CreateDatabase(QStringLiteral(":memory:"));
        SQLite3Table tables =
            manager.GetDatabase().QueryTable("select name, sql from sqlite_master where type = 'table'");
        for (int row = 0; row < tables.RowCount(); ++row) {
            tables.SelectRow(row);
            const QString name = QString::fromUtf8(tables.FieldText(0));
            CTableLayout layout = *TableLayout(QByteArray(tables.FieldText(1)));
            own[name].push_back(layout);
            if (name == QLatin1String("reports")) {
                layout.columns.pop_back();
                own[name].push_back(layout);
            }
        }
        return own;
    }();
    return layouts;
}

// Whether an index of one of the program's tables only speeds reads up: not
// unique, over plain columns, over every row. The indexes a table's own
// definition makes (its primary key) come with the definition.
bool IsHarmlessIndex(SQLite3DB& db, const QByteArray& table, const QByteArray& index)
{
    SQLite3Statement list(db.Handle(), "select \"unique\", partial from pragma_index_list(?1) where name = ?2");
    list.Bind(1, table);
    list.Bind(2, index);
    SQLite3Query entry = list.ExecQuery();
    if (entry.Eof() || entry.GetInt64Field(0) != 0 || entry.GetInt64Field(1) != 0)
        return false;
    SQLite3Statement columns(db.Handle(), "select count(*) from pragma_index_xinfo(?1) where key = 1 and cid < 0");
    columns.Bind(1, index);
    SQLite3Query expressions = columns.ExecQuery();
    return !expressions.Eof() && expressions.GetInt64Field(0) == 0;
}

// A database of the fourth format, which the upgrade brings up to date.
bool IsFourthFormat(SQLite3DB& db)
{
    const auto version = FirstRow(db, "select " + LoadedInt("projectVersion") + " from projectSettings limit 1");
    return version && version->first == QLatin1String("4");
}

// What the database defines besides the rows, where the program would
// misbehave with it; empty when there is none.
QString DefinitionDamage(SQLite3DB& db)
{
    const auto& own = OwnLayouts();
    SQLite3Table objects = db.QueryTable("select type, name, tbl_name, sql from sqlite_master");
    for (int row = 0; row < objects.RowCount(); ++row) {
        objects.SelectRow(row);
        const QByteArray type(objects.FieldText(0));
        const QString name = QString::fromUtf8(objects.FieldText(1));
        const QByteArray table(objects.FieldText(2));
        const char* sql = objects.FieldText(3);
        // Lost and wrong data: a trigger runs statements of the file's
        // choosing on the program's own changes (deleting every row on
        // the first edit, rewriting each new amount to 1e300).
        if (type == "trigger")
            return EngineTexts::Get(EngineTexts::TriggerInDatabase).arg(name);
        // A failed open: when the upgrade adds the reports' last column,
        // SQLite checks every view and fails on one that names a table or
        // column it lacks. No version of the program makes a view.
        if (type == "view")
            return EngineTexts::Get(EngineTexts::ViewInDatabase).arg(name);
        const bool ownTable = own.count(QString::fromUtf8(table)) > 0;
        // Failed changes: a unique index refuses the second transaction of
        // a name, and one over an expression or some rows evaluates it on
        // every change of the table, which fails when it fails.
        if (type == "index" && sql && ownTable && !IsHarmlessIndex(db, table, QByteArray(objects.FieldText(1))))
            return EngineTexts::Get(EngineTexts::IndexInDatabase).arg(name);
        // Zeros and failed changes: the loaders read each row by the
        // position of its columns, so columns in another order load as
        // other values (every amount as 0); a type, a default, a CHECK or
        // a conflict rule of the file's own turns the program's writes
        // into others or refuses them.
        const auto accepted = own.find(name);
        if (type == "table" && accepted != own.end()) {
            const std::optional<CTableLayout> layout = TableLayout(sql ? QByteArray(sql) : QByteArray());
            if (!layout ||
                std::find(accepted->second.begin(), accepted->second.end(), *layout) == accepted->second.end())
                return EngineTexts::Get(EngineTexts::TableNotLaidOut).arg(name);
        }
    }
    return QString();
}

// A table whose rows nothing else bounds, holding more than the program
// takes: loading it would fill the memory (and a list kept in order grows
// slower with every row). Empty when none does.
QString RowCountDamage(SQLite3DB& db)
{
    const std::pair<const char*, qint64> bounded[] = {{"shoping", Bounds::kMaxShoppingRows},
                                                      {"currency", Bounds::kMaxCurrencyRows}};
    for (const auto& [table, bound] : bounded) {
        // A database of the fourth format has no shopping list yet: the
        // upgrade makes it, empty.
        SQLite3Statement exists(db.Handle(), "select 1 from sqlite_master where type = 'table' and name = ?1");
        exists.Bind(1, QByteArray(table));
        if (exists.ExecQuery().Eof())
            continue;
        // Counted no further than the bound: a huge table is refused
        // without being read whole.
        const QByteArray sql = QByteArray("select count(*) from (select 1 from ") + table + " limit " +
                               QByteArray::number(bound + 1) + ")";
        SQLite3Table count = db.QueryTable(sql.constData());
        count.SelectRow(0);
        if (QByteArray(count.FieldText(0)).toLongLong() > bound)
            return EngineTexts::Get(EngineTexts::TooManyRows).arg(QString::fromLatin1(table)).arg(bound);
    }
    return QString();
}

// Which of the database's checks to run: all of them; the pages alone (a
// walk through every page of the file); all but the pages; or only those
// that read no more than a few rows (the tables, the settings and the size
// they ask for).
enum class CChecks
{
    All,
    Pages,
    Rows,
    FewRows
};

// The first damage the checks find, in the order the whole check takes them,
// or empty.
QString DatabaseDamage(const QString& databasePath, CChecks checks = CChecks::All,
                       qint64 nStretchRows = CTovrinDoc::kCheckStretchRows)
{
    SQLite3DB db;
    try {
        db.Open(QFile::encodeName(databasePath).constData());
        if (checks == CChecks::All || checks == CChecks::Pages) {
            SQLite3Table check = db.QueryTable("pragma quick_check");
            if (check.RowCount() < 1)
                return EngineTexts::Get(EngineTexts::DatabaseDamagedPages);
            check.SelectRow(0);
            if (QByteArray(check.FieldText(0)) != "ok")
                return EngineTexts::Get(EngineTexts::DatabaseDamagedPages);
            if (checks == CChecks::Pages)
                return QString();
        }

        SQLite3Table tables = db.QueryTable("select name from sqlite_master where type = 'table'");
        QSet<QString> present;
        for (int row = 0; row < tables.RowCount(); ++row) {
            tables.SelectRow(row);
            present.insert(QString::fromUtf8(tables.FieldText(0)));
        }
        // A failed load: the loaders read every table. A database of the
        // fourth format has no shopping list yet; the upgrade makes it.
        const bool shopingComes = !present.contains(QStringLiteral("shoping")) &&
                                  present.contains(QStringLiteral("projectSettings")) && IsFourthFormat(db);
        for (const QString& name : CManager::TableNames())
            if (!present.contains(name) && !(shopingComes && name == QLatin1String("shoping")))
                return EngineTexts::Get(EngineTexts::DatabaseLacksTable).arg(name);
        const QString definitions = DefinitionDamage(db);
        if (!definitions.isEmpty())
            return definitions;

        // Memory and time without bound: the loader splits the list of the
        // project's currencies into codes, which takes seconds and a
        // gigabyte for a list of a hundred million characters (one long
        // code, or runs of separators) that a small file packs. The program
        // writes each code of the currency table once, each with its ";";
        // the list's length is taken from its row's header, before a byte
        // of it is read, with room for as many three-letter codes as the
        // list may name.
        const QString tooLong = CurrencyListDamage(db);
        if (!tooLong.isEmpty())
            return tooLong;

        // Lost changes: the project's period and currencies are stored by
        // updating its settings row; without one every such change is gone
        // at the next open.
        SQLite3Table settings = db.QueryTable("select * from projectSettings");
        if (settings.RowCount() < 1 || settings.ColumnCount() < kSettingsColumns)
            return EngineTexts::Get(EngineTexts::DatabaseLacksSettings);
        settings.SelectRow(0);
        CSimpleDate start(0, 0, 0);
        CSimpleDate finish(0, 0, 0);
        start.SetPacked(CNumberText::ToInt(settings.FieldText(1)));
        finish.SetPacked(CNumberText::ToInt(settings.FieldText(2)));
        const QString period = CProject::PeriodDamage(start.ToTime(), finish.ToTime());
        if (!period.isEmpty())
            return EngineTexts::Get(EngineTexts::InItsSettings).arg(period);
        // Memory and time without bound: the loader gives the project a
        // copy of a currency for every code its list names, a repeated code
        // each time again, so a small file names millions. The program
        // names each currency of the project once, and the currency table
        // holds no more than its bound.
        const QByteArray currencies(settings.FieldText(5));
        if (CurrencyCount(currencies, Bounds::kMaxCurrencyRows + 1) > Bounds::kMaxCurrencyRows)
            return NeverWritten("projectSettings", "currencies", QString::fromUtf8(settings.FieldText(0)),
                                QString::fromUtf8(currencies.left(40)));

        // Before the open project is let go of: a file small on disk may
        // still ask for more balances than memory holds.
        SQLite3Table accounts = db.QueryTable("select count(*) from accounts");
        accounts.SelectRow(0);
        const QString size = CProject::SizeDamage(QByteArray(accounts.FieldText(0)).toLongLong(), start.ToTime(),
                                                  finish.ToTime());
        if (!size.isEmpty())
            return size;
        const QString rows = RowCountDamage(db);
        if (!rows.isEmpty())
            return rows;
        if (checks == CChecks::FewRows)
            return QString();
        // The transactions are walked meanwhile: the references of their
        // own tables come first, then the transactions' references, then
        // the values of every table, the transactions' first.
        CTransactionRules rules;
        rules.accounts = IdsOf(db, "accounts");
        CTransactionWalk walk(db, databasePath, std::move(rules), nStretchRows);
        const QString own = OwnReferenceDamage(db);
        if (!own.isEmpty())
            return own;
        const CTransactionFindings found = walk.Findings();
        const QString references = BrokenReference(found);
        if (!references.isEmpty())
            return references;
        if (!found.valueDamage.isEmpty())
            return found.valueDamage;
        const QString values = OtherValueDamage(db, present.contains(QStringLiteral("shoping")));
        if (!values.isEmpty())
            return values;
    } catch (const SQLite3Exception& error) {
        if (error.errorCode() == SQLITE_CORRUPT)
            return EngineTexts::Get(EngineTexts::DatabaseDamagedPagesDetail)
                .arg(QString::fromUtf8(error.errorMessage()));
        return EngineTexts::Get(EngineTexts::DatabaseUnreadable).arg(QString::fromUtf8(error.errorMessage()));
    }
    return QString();
}

// A rate store has exactly the size of a whole store and starts with the
// header 2000, 1, 1; anything else reads as 0 for every rate and cannot be
// saved again.
bool IsRateStore(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != CRateManager::FileBytes)
        return false;
    char header[CRateManager::HeaderBytes];
    if (file.read(header, sizeof header) != qint64(sizeof header))
        return false;
    return qFromLittleEndian<qint32>(header) == 2000 && qFromLittleEndian<qint32>(header + 4) == 1 &&
           qFromLittleEndian<qint32>(header + 8) == 1;
}

} // namespace

// The checks that walk the whole database, run on threads of their own (one
// for the pages, one for the rows) while the project loads; their answer is
// the one the whole check gives in one go.
class CTovrinDoc::CDeferredOpenCheck
{
public:
    explicit CDeferredOpenCheck(const QString& databasePath)
        : m_pages(
              std::async(std::launch::async, [databasePath] { return DatabaseDamage(databasePath, CChecks::Pages); })),
          m_rows(std::async(std::launch::async, [databasePath] { return DatabaseDamage(databasePath, CChecks::Rows); }))
    {
    }
    // Waits for both; the damage found, empty when there is none.
    QString Damage()
    {
        const QString pages = m_pages.get();
        const QString rows = m_rows.get();
        return pages.isEmpty() ? rows : pages;
    }

private:
    std::future<QString> m_pages;
    std::future<QString> m_rows;
};

QString CTovrinDoc::DatabaseDamageOf(const QString& databasePath, qint64 nStretchRows)
{
    return DatabaseDamage(databasePath, CChecks::All, nStretchRows);
}

void CTovrinDoc::StartDeferredOpenCheck(const QString& databasePath)
{
    m_pDeferredCheck = std::make_shared<CDeferredOpenCheck>(databasePath);
}

QString CTovrinDoc::FinishDeferredOpenCheck()
{
    if (!m_pDeferredCheck)
        return QString();
    const QString damage = m_pDeferredCheck->Damage();
    m_pDeferredCheck.reset();
    return damage;
}

bool CTovrinDoc::CheckUnpackedProject(const QString& databasePath, const QString& rateStorePath, QString& damage,
                                      bool* pbRatesReplaced) const
{
    if (pbRatesReplaced)
        *pbRatesReplaced = false;
    // The checks of a few rows come first: a file that fails them is
    // checked whole at once, so that it is named as it always was.
    damage = DatabaseDamage(databasePath, CChecks::FewRows);
    if (!damage.isEmpty())
        damage = DatabaseDamage(databasePath);
    if (!damage.isEmpty())
        return false;
    if (IsRateStore(rateStorePath))
        return true;
    const QString shipped = ShippedRateStorePath();
    QFile::remove(rateStorePath);
    if (shipped.isEmpty() || !QFile::copy(shipped, rateStorePath)) {
        damage = EngineTexts::Get(EngineTexts::DefaultRatesNotCopied);
        return false;
    }
    // The copy keeps the shipped file's permissions; the project's store is
    // written on every close.
    QFile::setPermissions(rateStorePath, QFile::permissions(rateStorePath) | QFileDevice::WriteOwner);
    if (pbRatesReplaced)
        *pbRatesReplaced = true;
    return true;
}
