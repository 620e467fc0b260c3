#include "core/Bounds.h"
#include "core/CNumberText.h"
#include "core/StoredText.h"
#include "model/CDayBalances.h"
#include "model/CManager.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Statement.h"
#include "model/TransactionBooking.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

// Every field edit compares first and does nothing for an equal value; then
// it writes the column, and only when the statement succeeded changes the
// record and the day stores and records its pair of commands.

namespace {

using TransactionBooking::AddToStore;
using TransactionBooking::ConvertOn;

int IdOf(const CAccount* pAccount)
{
    return pAccount ? pAccount->m_nId : -1;
}

int CurrencyOf(const CAccount* pAccount)
{
    return pAccount ? pAccount->GetCurrencyCode() : -1;
}

// The undo text gets "code id::old;" in front, the redo text "code id::new;"
// at its end. Built in place: a group edit records every line it changes,
// and the pieces of each record were strings of their own.
template <class View>
void Record(QString& undo, QString& redo, const char* code, int id, View oldValue, View newValue)
{
    char digits[12];
    const char* const end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    const QLatin1StringView codeText(code);
    const QLatin1StringView idText(digits, end - digits);
    const QLatin1StringView separator("::");
    QString piece;
    piece.reserve(codeText.size() + idText.size() + separator.size() + oldValue.size() + 1);
    piece.append(codeText).append(idText).append(separator).append(oldValue).append(u';');
    undo.prepend(piece);
    redo.append(codeText).append(idText).append(separator).append(newValue).append(u';');
}

void Record(QString& undo, QString& redo, const char* code, int id, const QString& oldValue, const QString& newValue)
{
    Record(undo, redo, code, id, QStringView(oldValue), QStringView(newValue));
}

constexpr int MaxNameLength = 60;

} // namespace

bool CManager::SetAccount(CTransaction* pTransaction, CAccount* pAccount, CMonthList& months, QString& undo,
                          QString& redo)
{
    if (!pTransaction || !pAccount)
        return false;
    CTransaction& t = *pTransaction;
    if (t.m_pAccount == pAccount)
        return true;
    const CDay* day = FindDayOfTransaction(months, t.m_nId);
    if (!day)
        return false;
    Execute(QStringLiteral("update transactions set accountid=? where id=?"),
            {CNumberText::Int(pAccount->m_nId), CNumberText::Int(t.m_nId)});

    CAccount* oldAccount = t.m_pAccount;
    const CSimpleDate& date = day->GetDate();
    const double a = t.IsIncome() ? -t.GetAmount() : t.GetAmount();
    AddToStore(oldAccount, date, a);
    AddToStore(pAccount, date, -a);
    if (t.IsTransfer() && t.m_pTargetAccount) {
        const CProject* project = GetCalculatorProject();
        const int targetCode = t.m_pTargetAccount->GetCurrencyCode();
        AddToStore(t.m_pTargetAccount, date,
                   -ConvertOn(project, t.GetAmount(), CurrencyOf(oldAccount), targetCode, date));
        AddToStore(t.m_pTargetAccount, date,
                   ConvertOn(project, t.GetAmount(), pAccount->GetCurrencyCode(), targetCode, date));
    }
    t.SetAccount(pAccount);
    m_changes.Note(CModelChanges::LineFields);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "sa ", t.m_nId, CNumberText::IntText(IdOf(oldAccount)),
               CNumberText::IntText(pAccount->m_nId));
    return true;
}

bool CManager::SetTargetAccount(CTransaction* pTransaction, CAccount* pTarget, CMonthList& months, QString& undo,
                                QString& redo)
{
    if (!pTransaction)
        return false;
    CTransaction& t = *pTransaction;
    if (t.m_pTargetAccount == pTarget)
        return true;
    const CDay* day = FindDayOfTransaction(months, t.m_nId);
    if (!day)
        return false;
    Execute(QStringLiteral("update transactions set targetAccountId=? where id=?"),
            {CNumberText::Int(IdOf(pTarget)), CNumberText::Int(t.m_nId)});

    CAccount* oldTarget = t.m_pTargetAccount;
    const CSimpleDate& date = day->GetDate();
    const CProject* project = GetCalculatorProject();
    if (oldTarget)
        AddToStore(oldTarget, date,
                   -ConvertOn(project, t.GetAmount(), t.GetCurrencyCode(), CurrencyOf(oldTarget), date));
    if (pTarget)
        AddToStore(pTarget, date, ConvertOn(project, t.GetAmount(), t.GetCurrencyCode(), CurrencyOf(pTarget), date));
    t.SetTargetAccount(pTarget);
    m_changes.Note(CModelChanges::LineFields);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "st ", t.m_nId, CNumberText::IntText(IdOf(oldTarget)), CNumberText::IntText(IdOf(pTarget)));
    return true;
}

void CManager::SetAmount(double amount, CTransaction* pTransaction, CDay* pDay, const CProject* pProject, QString& undo,
                         QString& redo)
{
    if (!pTransaction || !pDay)
        return;
    CTransaction& t = *pTransaction;
    const double oldAmount = t.GetAmount();
    if (std::fabs(amount) == oldAmount)
        return;
    const QByteArray stored = CNumberText::Amount(std::fabs(amount));
    WriteLineField(LineAmount, t, stored);

    const CSimpleDate& date = pDay->GetDate();
    const bool income = t.IsIncome();
    const bool withTarget = t.IsTransfer() && t.m_pTargetAccount;
    auto book = [&](double signedAmount) {
        AddToStore(t.m_pAccount, date, signedAmount);
        if (withTarget)
            AddToStore(t.m_pTargetAccount, date,
                       -ConvertOn(pProject, signedAmount, t.GetCurrencyCode(), CurrencyOf(t.m_pTargetAccount), date));
    };
    t.SetAmount(amount);
    m_changes.Note(CModelChanges::LineFields);
    book(income ? -oldAmount : oldAmount);
    book(income ? amount : -amount);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "sv ", t.m_nId, QLatin1StringView(CNumberText::Amount(oldAmount)),
               QLatin1StringView(std::signbit(amount) ? CNumberText::Amount(amount) : stored));
}

void CManager::SetAmountById(double amount, CTransaction* pTransaction, CMonthList& months, const CProject* pProject,
                             QString& undo, QString& redo)
{
    if (!pTransaction)
        return;
    if (CDay* day = FindDayOfTransaction(months, pTransaction->m_nId))
        SetAmount(amount, pTransaction, day, pProject, undo, redo);
}

void CManager::SetCategory(CCategory* pCategory, CTransaction* pTransaction, QString& undo, QString& redo)
{
    if (!pTransaction)
        return;
    CTransaction& t = *pTransaction;
    if (t.m_pCategory == pCategory)
        return;
    const int newId = pCategory ? pCategory->m_nId : -1;
    Execute(QStringLiteral("update transactions set categoryId=? where id=?"),
            {CNumberText::Int(newId), CNumberText::Int(t.m_nId)});
    const int oldId = t.GetCategoryId();
    t.m_pCategory = pCategory;
    t.m_nCategoryId = newId;
    m_changes.Note(CModelChanges::LineFields);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "sc ", t.m_nId, CNumberText::IntText(oldId), CNumberText::IntText(newId));
}

// A change to a transfer sets the target first: the undo text then reads
// "sy" (back to the old type, which takes the target away itself) before
// "st", and the redo text "st" before "sy", so a replay that keeps the
// present target finds it. A change away from a transfer takes the target
// away after the type has changed, so its undo text reads "st" (the target
// back) before "sy" (the transfer back, which needs that target); in the
// other order the replayed "sy" would find no target and the transfer could
// not be restored.
void CManager::SetType(CDay* pDay, CTransaction* pTransaction, int type, CMonthList& months, QString& undo,
                       QString& redo, CAccount* pTarget)
{
    if (!pTransaction || !pDay)
        return;
    CTransaction& t = *pTransaction;
    const int oldType = t.m_nType;
    if (oldType == type)
        return;
    const bool toTransfer =
        type == CTransaction::Transfer && (oldType == CTransaction::Income || oldType == CTransaction::Expense);
    const bool fromTransfer =
        oldType == CTransaction::Transfer && (type == CTransaction::Income || type == CTransaction::Expense);
    if (toTransfer && !pTarget)
        return;
    // The target must lie in a day of the month list, or nothing changes.
    if ((toTransfer || fromTransfer) && !FindDayOfTransaction(months, t.m_nId))
        return;
    if (toTransfer && !SetTargetAccount(&t, pTarget, months, undo, redo))
        return;

    Execute(QStringLiteral("update transactions set type=? where id=?"),
            {CNumberText::Int(type), CNumberText::Int(t.m_nId)});
    double twice = 0.0;
    if (oldType == CTransaction::Income && (type == CTransaction::Expense || type == CTransaction::Transfer))
        twice = -t.GetAmount();
    if ((oldType == CTransaction::Expense || oldType == CTransaction::Transfer) && type == CTransaction::Income)
        twice = t.GetAmount();
    AddToStore(t.m_pAccount, pDay->GetDate(), twice);
    AddToStore(t.m_pAccount, pDay->GetDate(), twice);
    t.m_nType = type;
    m_changes.Note(CModelChanges::LineFields);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "sy ", t.m_nId, CNumberText::IntText(oldType), CNumberText::IntText(type));

    if (fromTransfer)
        SetTargetAccount(&t, nullptr, months, undo, redo);
}

void CManager::SetName(CTransaction* pTransaction, const QString& name, QString& undo, QString& redo)
{
    // Kept as it is stored, so that the open project shows what the file
    // holds. The uncut name is compared: a long name set again is set again.
    const QString cleaned = StoredText::Cleaned(name);
    if (!pTransaction || pTransaction->m_strName == cleaned)
        return;
    CTransaction& t = *pTransaction;
    const QString stored = cleaned.left(MaxNameLength);
    Execute(QStringLiteral("update transactions set name=? where id=?"),
            {EscapeSqlText(EscapeSqlText(stored)).toUtf8(), CNumberText::Int(t.m_nId)});
    const QString oldName = t.m_strName;
    t.m_strName = stored;
    TakePrepared();
    m_firstName.RenamedOnSomeDay(oldName, stored);
    m_changes.Note(CModelChanges::LineTexts);
    m_changes.Note(CModelChanges::LineNames);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "sn ", t.m_nId, CUndoCommand::TextField(oldName), CUndoCommand::TextField(stored));
}

void CManager::SetDescription(CTransaction* pTransaction, const QString& typed, QString& undo, QString& redo)
{
    // A description longer than the bound would make the project refused
    // as damaged on its next open.
    const QString description = StoredText::Cleaned(typed.left(Bounds::kMaxTextLength));
    if (!pTransaction || pTransaction->m_strDescription == description)
        return;
    CTransaction& t = *pTransaction;
    Execute(QStringLiteral("update transactions set description=? where id=?"),
            {EscapeSqlText(EscapeSqlText(description)).toUtf8(), CNumberText::Int(t.m_nId)});
    const QString oldDescription = t.m_strDescription;
    t.m_strDescription = description;
    m_changes.Note(CModelChanges::LineTexts);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "so ", t.m_nId, CUndoCommand::TextField(oldDescription),
               CUndoCommand::TextField(description));
}

void CManager::SetTime(CTransaction* pTransaction, const CTime& time, QString& undo, QString& redo)
{
    SetTime(pTransaction, CSimpleTime(time), undo, redo);
}

void CManager::SetTime(CTransaction* pTransaction, const CSimpleTime& time, QString& undo, QString& redo)
{
    if (!pTransaction)
        return;
    CTransaction& t = *pTransaction;
    const qint32 oldPacked = t.GetTime().GetPacked();
    const qint32 newPacked = time.GetPacked();
    if (oldPacked == newPacked)
        return;
    Execute(QStringLiteral("update transactions set startTime=? where id=?"),
            {CNumberText::Int(newPacked), CNumberText::Int(t.m_nId)});
    t.SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
    m_changes.Note(CModelChanges::LineFields);
    if (!m_bNoFieldRecord)
        Record(undo, redo, "si ", t.m_nId, CNumberText::IntText(oldPacked), CNumberText::IntText(newPacked));
}

void CManager::SetChecked(CTransaction* pTransaction, bool checked, QString& undo, QString& redo)
{
    if (!pTransaction || pTransaction->m_bChecked == checked)
        return;
    CTransaction& t = *pTransaction;
    WriteLineField(LineChecked, t, checked ? QByteArray("1") : QByteArray("0"));
    if (!m_bNoFieldRecord)
        Record(undo, redo, "ss ", t.m_nId, CTransaction::BoolText(!checked), CTransaction::BoolText(checked));
    t.m_bChecked = checked;
    m_changes.Note(CModelChanges::LineTexts);
}

void CManager::UpdateTransactionRow(const CTransaction* pTransaction, int packedDate, int id)
{
    if (!pTransaction)
        return;
    SQLite3Params values = TransactionRowValues(*pTransaction, packedDate);
    values.append(CNumberText::Int(id == -1 ? pTransaction->m_nId : id));
    Execute(QStringLiteral("update transactions set id=?, name=?, amount=?, description=?, type=?, parentId=?, "
                           "accountId=?, targetAccountId=?, categoryId=?, vendorId=?, repeatRuleId=?, startDate=?, "
                           "startTime=?, isChecked=? where id=?"),
            values);
}

// ------------------------------------------------------------ kept fields

namespace {

// One statement for n rows of the column: the values in the order given,
// each row found by its id through the id's index, or, with row hints, by
// its number and then checked to hold the id. Each text is made once.
constexpr size_t kMostLineRows = 64;

const QByteArray& LineFieldsStatement(bool amount, size_t n, bool byRow)
{
    thread_local std::array<QByteArray, 2 * 2 * (kMostLineRows + 1)> made;
    QByteArray& sql = made[(size_t(amount) * 2 + size_t(byRow)) * (kMostLineRows + 1) + std::min(n, kMostLineRows)];
    if (!sql.isEmpty())
        return sql;
    const char* const column = amount ? "amount" : "isChecked";
    const char* const values = byRow ? "(?, ?, ?)" : "(?, ?)";
    sql = byRow ? "with v(row, id, value) as (values " : "with v(id, value) as (values ";
    sql += values;
    for (size_t i = 1; i < n; ++i) {
        sql += ", ";
        sql += values;
    }
    sql += ") update transactions set ";
    sql += column;
    // The unary plus keeps SQLite from searching the id's index for a row
    // it finds by its number.
    sql += byRow ? " = v.value from v where transactions.rowid = v.row and +transactions.id = v.id"
                 : " = v.value from v where transactions.id = v.id";
    return sql;
}

} // namespace

CManager::CLineFieldBatch::CLineFieldBatch(CManager& manager) : m_manager(manager)
{
    ++m_manager.m_nLineFieldBatches;
}

CManager::CLineFieldBatch::~CLineFieldBatch()
{
    if (--m_manager.m_nLineFieldBatches > 0 || m_bFinished)
        return;
    // Left by a failure: the lines in memory may hold what no row does.
    if (!m_manager.m_keptLineFields.empty())
        m_manager.m_bLinesMayDiffer = true;
    m_manager.m_keptLineFields.clear();
    for (auto& ids : m_manager.m_keptLineIds)
        ids.clear();
}

void CManager::CLineFieldBatch::Finish()
{
    m_bFinished = true;
    m_manager.WriteKeptLineFields();
}

void CManager::WriteLineField(LineField field, const CTransaction& line, const QByteArray& value)
{
    const int id = line.m_nId;
    if (m_nLineFieldBatches == 0) {
        Execute(field == LineAmount ? QStringLiteral("update transactions set amount=? where id=?")
                                    : QStringLiteral("update transactions set isChecked=? where id=?"),
                {value, CNumberText::Int(id)});
        return;
    }
    if (!m_keptLineIds[field].insert(id).second) {
        WriteKeptLineFields();
        m_keptLineIds[field].insert(id);
    }
    m_keptLineFields.push_back({field, id, line.m_nRow, value});
}

void CManager::WriteKeptLineFields()
{
    if (m_keptLineFields.empty())
        return;
    // Taken out first: a statement that fails leaves nothing kept.
    std::vector<CKeptLineField> kept;
    kept.swap(m_keptLineFields);
    for (auto& ids : m_keptLineIds)
        ids.clear();
    // Each column's changes together, in the order they came: a row's
    // columns are written apart from each other, whatever their order.
    std::stable_partition(kept.begin(), kept.end(),
                          [](const CKeptLineField& field) { return field.nField == LineAmount; });
    // Statements of 64, 32, ... 1 rows: a few texts, each prepared once.
    // Not longer: a change of the schema (a dialog's watch of the changed
    // days) has each prepared again at its next run, which costs what the
    // text holds.
    constexpr size_t kMostRows = kMostLineRows;
    size_t i = 0;
    while (i < kept.size()) {
        size_t run = i + 1;
        while (run < kept.size() && kept[run].nField == kept[i].nField)
            ++run;
        while (i < run) {
            size_t n = kMostRows;
            while (n > run - i)
                n /= 2;
            const bool amount = kept[i].nField == LineAmount;
            const bool hinted =
                std::all_of(kept.begin() + qsizetype(i), kept.begin() + qsizetype(i + n),
                            [](const CKeptLineField& field) { return field.nRow > 0; });
            // The ids of one statement differ (a second change of a row
            // starts another run): every hint was right when as many rows
            // changed as there are values. Otherwise the rows are written
            // by their ids, which gives the rows already written the same
            // values again.
            if (hinted) {
                SQLite3Statement& statement = m_db.Prepared(LineFieldsStatement(amount, n, true));
                for (size_t k = 0; k < n; ++k) {
                    statement.Bind(int(3 * k + 1), kept[i + k].nRow);
                    statement.Bind(int(3 * k + 2), kept[i + k].nId);
                    statement.Bind(int(3 * k + 3), kept[i + k].value);
                }
                if (statement.ExecDML() == int(n)) {
                    i += n;
                    continue;
                }
            }
            SQLite3Statement& statement = m_db.Prepared(LineFieldsStatement(amount, n, false));
            for (size_t k = 0; k < n; ++k) {
                statement.Bind(int(2 * k + 1), kept[i + k].nId);
                statement.Bind(int(2 * k + 2), kept[i + k].value);
            }
            statement.ExecDML();
            i += n;
        }
    }
}
