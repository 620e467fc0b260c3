// What a project file must hold before the open project is let go of for
// it. A file that fails here is refused with the damage named, and the
// project that was open stays open with its path.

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

#include <atomic>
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
    for (const char* table : {"accounts", "categories", "transactions"}) {
        const QByteArray sql = QByteArray("select id from ") + table +
                               " where id is not null group by id having count(*) > 1 limit 1";
        if (const auto row = FirstRow(db, sql))
            return EngineTexts::Get(EngineTexts::RepeatedId).arg(QString::fromLatin1(table), row->first);
    }
    const qint64 cycle = CategoryInCycle(db);
    if (cycle != -1)
        return EngineTexts::Get(EngineTexts::CategoryOwnAncestor).arg(cycle);
    return QString();
}

// A transaction's account, target account and category; -1 names none
// where a transaction may have none.
struct CReference
{
    const char* column;
    bool bNoneAllowed;
    EngineTexts::Id text;
};
constexpr CReference s_references[] = {
    {"accountId", false, EngineTexts::MissingAccountReference},
    {"targetAccountId", true, EngineTexts::MissingAccountReference},
    {"categoryId", true, EngineTexts::MissingCategoryReference},
};
constexpr int kReferences = 3;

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

// Bytes that no text the program writes holds: NUL and the control
// characters other than tab, line feed and carriage return.
bool IsBinary(const char* bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
            return true;
    }
    return false;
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

// A packed date (yyyymmdd) of a real calendar day.
bool IsRealDay(qint64 packed)
{
    if (packed <= 0 || packed > 99991231)
        return false;
    const int year = int(packed / 10000);
    const int month = int(packed / 100 % 100);
    const int day = int(packed % 100);
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > days[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day < 29 || leap;
}

// A packed time of day (hhmmss) of a real moment.
bool IsRealTime(qint64 packed)
{
    return packed >= 0 && packed <= 235959 && packed / 100 % 100 < 60 && packed % 100 < 60;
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

// What a transaction's own columns may hold beyond its amount, date and
// text bounds: a type of the three, a time of day, a checked flag of "0"
// or "1", a day inside the project's period and integer ids; its name and
// description are texts. Empty when the row is sound.
QString TransactionColumnDamage(const SQLite3Query& query, qint32 periodStart, qint32 periodFinish)
{
    const QString id = QString::number(query.GetInt64Field(0));
    for (const auto& [column, name] : {std::pair<int, const char*>{3, "name"}, {4, "description"}}) {
        const QByteArray bytes = query.GetStringField(column);
        if (query.FieldDataType(column) == SQLITE_BLOB || IsBinary(bytes.constData(), bytes.size()))
            return EngineTexts::Get(EngineTexts::TextNotText).arg(QStringLiteral("transactions"), id);
    }
    const qint64 date = query.GetInt64Field(2);
    if (date < periodStart || date > periodFinish)
        return NeverWritten("transactions", "startDate", id, QString::number(date));
    if (!IsInteger(query, 5) || query.GetInt64Field(5) < 0 || query.GetInt64Field(5) > 2)
        return NeverWritten("transactions", "type", id, Quoted(query, 5));
    if (!IsInteger(query, 6) || !IsRealTime(query.GetInt64Field(6)))
        return NeverWritten("transactions", "startTime", id, Quoted(query, 6));
    const QByteArray checked = query.GetStringField(7);
    if (query.FieldDataType(7) == SQLITE_NULL || query.FieldDataType(7) == SQLITE_BLOB ||
        (checked != "0" && checked != "1"))
        return NeverWritten("transactions", "isChecked", id, Quoted(query, 7));
    for (const auto& [column, name] :
         {std::pair<int, const char*>{8, "parentId"}, {9, "vendorId"}, {10, "repeatRuleId"}}) {
        if (!IsInteger(query, column))
            return NeverWritten("transactions", name, id, Quoted(query, column));
    }
    return QString();
}

// A column of a small table and the values the program writes there: an
// integer within the range, or (bReal) a finite number within the amount
// bound, or (bDay) an integer that packs a real day.
struct CColumnRule
{
    const char* table;
    const char* idColumn;
    const char* column;
    qint64 nMin;
    qint64 nMax;
    bool bReal = false;
    bool bDay = false;
};

constexpr qint64 kAnyInt = std::numeric_limits<qint32>::max();
// The largest value a repeat rule's parameter holds: a packed date.
constexpr qint64 kPackedDateMax = 99991231;

// The tables the program writes little or nothing into, column by column:
// day notes, the shopping list, and the tables no version fills (rates,
// repeat rules, reminders), where a row holds what such a row would mean.
QString SmallTableDamage(SQLite3DB& db)
{
    static const std::vector<CColumnRule> rules = [] {
        std::vector<CColumnRule> list = {
            {"notes", "dayId", "dayId", 0, 0, false, true},
            {"shoping", "id", "id", -kAnyInt, kAnyInt},
            {"shoping", "id", "priority", 0, 2},
            {"shoping", "id", "checkState", 0, 1},
            {"rates", "id", "id", -kAnyInt, kAnyInt},
            {"rates", "id", "code", 0, 999},
            {"rates", "id", "rate", 0, 0, true},
            {"rates", "id", "date", 0, 0, false, true},
            {"reminders", "id", "id", -kAnyInt, kAnyInt},
            {"reminders", "id", "transactionId", -kAnyInt, kAnyInt},
            {"repeatRules", "id", "id", -kAnyInt, kAnyInt},
            {"repeatRules", "id", "repeatType", 0, 4},
            {"repeatRules", "id", "repeatCount", 0, kPackedDateMax},
            {"repeatRules", "id", "repeatToDate", 0, kPackedDateMax},
        };
        static const QByteArray params[16] = {"paramInt1",  "paramInt2",  "paramInt3",  "paramInt4",
                                              "paramInt5",  "paramInt6",  "paramInt7",  "paramInt8",
                                              "paramInt9",  "paramInt10", "paramInt11", "paramInt12",
                                              "paramInt13", "paramInt14", "paramInt15", "paramInt16"};
        for (const QByteArray& param : params)
            list.push_back({"repeatRules", "id", param.constData(), 0, kPackedDateMax});
        return list;
    }();
    for (const CColumnRule& rule : rules) {
        const QByteArray sql = QByteArray("select ") + rule.idColumn + ", " + rule.column + " from " + rule.table;
        SQLite3Statement statement(db.Handle(), sql.constData());
        for (SQLite3Query query = statement.ExecQuery(); !query.Eof(); query.NextRow()) {
            bool sound = false;
            if (rule.bReal) {
                const int type = query.FieldDataType(1);
                sound = (type == SQLITE_FLOAT || type == SQLITE_INTEGER) &&
                        Bounds::IsAmountInBounds(query.GetFloatField(1));
            } else if (IsInteger(query, 1)) {
                const qint64 value = query.GetInt64Field(1);
                sound = rule.bDay ? IsRealDay(value) : value >= rule.nMin && value <= rule.nMax;
            }
            if (!sound)
                return NeverWritten(rule.table, rule.column, Quoted(query, 0), Quoted(query, 1));
        }
    }
    // A price is free text; one that is a plain number is an amount within
    // the bound, as the shopping list takes it.
    SQLite3Statement prices(db.Handle(), "select id, price from shoping");
    static const CManager decoder;
    for (SQLite3Query query = prices.ExecQuery(); !query.Eof(); query.NextRow()) {
        if (query.FieldDataType(1) != SQLITE_TEXT)
            continue;
        const QByteArray stored = query.GetStringField(1);
        if (stored.size() > Bounds::kMaxTextLength)
            continue; // the text bound names it
        if (!CAmountText::IsFreeTextInBounds(decoder.UnescapeSqlText(QString::fromUtf8(stored))))
            return NeverWritten("shoping", "price", Quoted(query, 0), Quoted(query, 1));
    }
    return QString();
}

// The text columns of a table, each with the longest text it takes, and
// whether bytes no text holds make the row damaged.
struct CTextColumns
{
    const char* table;
    const char* idColumn;
    std::vector<std::pair<const char*, qsizetype>> columns;
    bool bRefuseBinary;
};

// What a walk through transaction rows finds: for each reference the first
// row that breaks it (its id and the value), and the first row whose values
// the program never writes.
struct CTransactionFindings
{
    std::optional<std::pair<qint64, qint64>> firstBroken[kReferences];
    QString valueDamage;
};

// The columns of a transaction walk: the values (0 to 10), then the
// references (11 to 13), as SQLite turns them into integers.
QByteArray TransactionWalkSql(bool bRange)
{
    QByteArray sql = "select " + LoadedInt("id") + ", amount, " + LoadedInt("startDate") +
                     ", name, description, type, startTime, isChecked, parentId, vendorId, repeatRuleId";
    for (const CReference& reference : s_references)
        sql += ", " + LoadedInt(reference.column);
    sql += " from transactions";
    if (bRange)
        sql += " where rowid between ?1 and ?2";
    return sql;
}

// The first damage of a transaction row's own values: an amount that is no
// number within the bound, a date of no real day, a text longer than its
// bound, and what TransactionColumnDamage names. Empty when the row is
// sound.
QString TransactionValueDamage(const SQLite3Query& query, qint32 periodStart, qint32 periodFinish)
{
    const auto id = [&query] { return QString::number(query.GetInt64Field(0)); };
    if (!IsAmountInBounds(query, 1))
        return EngineTexts::Get(EngineTexts::AmountOutOfBoundsInRow)
            .arg(QStringLiteral("transactions"), id(), QString::number(Bounds::kMaxAmount, 'f', 0));
    const qint64 date = query.GetInt64Field(2);
    if (!IsRealDay(date))
        return EngineTexts::Get(EngineTexts::DateOfNoDay).arg(id()).arg(date);
    // Names take the text bound here, not the name box's 60: earlier
    // versions let the transaction list take longer names and imports any
    // length, and a file this program wrote must open.
    for (const auto& [column, limit] :
         {std::pair<int, qsizetype>{3, Bounds::kMaxTextLength}, std::pair<int, qsizetype>{4, Bounds::kMaxTextLength}}) {
        const char* text = query.FieldValue(column);
        if (!text)
            continue;
        const qsizetype bytes = qsizetype(std::strlen(text));
        if (StoredTextLength(text, bytes, limit, 2) > limit)
            return EngineTexts::Get(EngineTexts::TextTooLong).arg(QStringLiteral("transactions"), id()).arg(limit);
    }
    return TransactionColumnDamage(query, periodStart, periodFinish);
}

// The existing accounts and categories, and the period, that transaction
// rows are checked against.
struct CTransactionRules
{
    std::unordered_set<qint64> accounts;
    std::unordered_set<qint64> categories;
    qint32 periodStart = 0;
    qint32 periodFinish = 0;
};

// Walks the rows of the statement in its order. The walk ends at the first
// row that names a missing account, which decides the check; until then
// each reference keeps the first row that breaks it, and the values are
// checked until the first damaged row.
CTransactionFindings WalkTransactions(SQLite3Statement& statement, const CTransactionRules& rules)
{
    CTransactionFindings found;
    const std::unordered_set<qint64>* const idsOfReference[kReferences] = {&rules.accounts, &rules.accounts,
                                                                           &rules.categories};
    for (SQLite3Query query = statement.ExecQuery(); !query.Eof() && !found.firstBroken[0]; query.NextRow()) {
        if (found.valueDamage.isEmpty())
            found.valueDamage = TransactionValueDamage(query, rules.periodStart, rules.periodFinish);
        for (int k = 0; k < kReferences; ++k) {
            if (found.firstBroken[k])
                continue;
            const qint64 value = query.GetInt64Field(11 + k);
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

// A row of the tables other than the transactions whose values the program
// never writes: an amount that is no number within the bound, a text longer
// than its bound or holding binary data, a report whose id lists are no lists
// of ids. Empty when there is none.
QString OtherValueDamage(SQLite3DB& db)
{
    const QString bound = QString::number(Bounds::kMaxAmount, 'f', 0);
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
          {"description", Bounds::kMaxTextLength}},
         false},
        {"categories", "id", {{"name", Bounds::kMaxTextLength}}, false},
        {"notes", "dayId", {{"content", Bounds::kMaxTextLength}}, true},
        {"shoping",
         "id",
         {{"name", Bounds::kMaxTextLength},
          {"shop", Bounds::kMaxTextLength},
          {"category", Bounds::kMaxTextLength},
          {"comments", Bounds::kMaxTextLength},
          {"price", Bounds::kMaxTextLength},
          {"transactionsId", Bounds::kMaxTextLength}},
         true},
        {"reports", "id", {{"name", Bounds::kMaxTextLength}}, false},
    };
    for (const CTextColumns& table : texts) {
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
                if (table.bRefuseBinary && (type == SQLITE_BLOB || IsBinary(bytes.constData(), bytes.size())))
                    return EngineTexts::Get(EngineTexts::TextNotText).arg(QString::fromLatin1(table.table), id);
                const qsizetype limit = table.columns[size_t(k)].second;
                if (StoredTextLength(bytes.constData(), bytes.size(), limit, 1) > limit)
                    return EngineTexts::Get(EngineTexts::TextTooLong)
                        .arg(QString::fromLatin1(table.table), id)
                        .arg(limit);
            }
        }
    }

    const QString small = SmallTableDamage(db);
    if (!small.isEmpty())
        return small;

    // A report's account and category lists: ids, each ended by ";".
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

// A table whose rows nothing else bounds, holding more than the program
// takes: loading it would fill the memory (and a list kept in order grows
// slower with every row). Empty when none does.
QString RowCountDamage(SQLite3DB& db)
{
    const std::pair<const char*, qint64> bounded[] = {{"shoping", Bounds::kMaxShoppingRows},
                                                      {"currency", Bounds::kMaxCurrencyRows}};
    for (const auto& [table, bound] : bounded) {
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
        for (const QString& name : CManager::TableNames())
            if (!present.contains(name))
                return EngineTexts::Get(EngineTexts::DatabaseLacksTable).arg(name);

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
        rules.categories = IdsOf(db, "categories");
        rules.periodStart = start.GetPacked();
        rules.periodFinish = finish.GetPacked();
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
        const QString values = OtherValueDamage(db);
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
