// Replaying undo and redo commands. Each command calls the same operation that
// made the recorded change, with scratch undo/redo texts, so replaying records
// nothing new. The lists of one undo list replay in order and always find the
// records they name; a command that does not (a record gone, too few fields,
// a value that is no number) does nothing rather than reach a record that is
// not there.
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CSimpleDate.h"
#include "core/CSimpleTime.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "model/CTransactionRowWriter.h"
#include "model/CUndoCommand.h"

#include <QScopedValueRollback>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <optional>

namespace {

// The fields each kind reads, as its writers always give them.
struct FieldCount
{
    int kind;
    int count;
};

const FieldCount s_fieldCounts[] = {
    {CUndoCommand::CreateTransaction, 13},
    {CUndoCommand::DeleteTransaction, 1},
    {CUndoCommand::EditTransaction, 26},
    {CUndoCommand::SetChecked, 2},
    {CUndoCommand::SetName, 2},
    {CUndoCommand::SetTime, 2},
    {CUndoCommand::SetAccount, 2},
    {CUndoCommand::SetTargetAccount, 2},
    {CUndoCommand::SetCategory, 2},
    {CUndoCommand::SetUnused, 1},
    {CUndoCommand::SetAmount, 2},
    {CUndoCommand::SetType, 2},
    {CUndoCommand::SetDescription, 2},
    {CUndoCommand::SetPeriod, 2},
    {CUndoCommand::CreateAccount, 7},
    {CUndoCommand::DeleteAccount, 1},
    {CUndoCommand::EditAccount, 6},
    {CUndoCommand::SetAccountCurrency, 2},
    {CUndoCommand::CreateCategory, 22},
    {CUndoCommand::DeleteCategory, 1},
    {CUndoCommand::AddCurrency, 1},
    {CUndoCommand::RemoveCurrency, 1},
    {CUndoCommand::SetCurrencySymbol, 2},
    {CUndoCommand::SetBaseCurrency, 1},
    {CUndoCommand::CreateReport, 12},
    {CUndoCommand::DeleteReport, 2},
    {CUndoCommand::RenameCategory, 2},
    {CUndoCommand::SetCategoryParent, 3},
    {CUndoCommand::MoveCategory, 2},
    {CUndoCommand::SetCategoryBudgets, 14},
    {CUndoCommand::SetBudgetError, 2},
    {CUndoCommand::SetDayNote, 2},
    {CUndoCommand::CreateShopingItem, 8},
    {CUndoCommand::DeleteShopingItem, 1},
    {CUndoCommand::EditShopingItem, 7},
    {CUndoCommand::SetShopingItemChecked, 2},
    {CUndoCommand::SetTransferSide, 4},
};

// The kinds that change one field of a transaction where it lies: none of
// them takes a transaction from its day or places one on another.
bool IsTransactionFieldKind(int kind)
{
    return kind >= CUndoCommand::SetChecked && kind <= CUndoCommand::SetDescription;
}

// The commands whose row a CLineFieldBatch writes later: an amount and an
// approval.
bool WritesKeptLineField(QStringView text)
{
    const int kind = CUndoCommand::KindOf(text);
    return kind == CUndoCommand::SetAmount || kind == CUndoCommand::SetChecked;
}

// Whether the command may change which day holds a transaction other than
// by a create, a delete or a new id the index is told of.
bool ChangesDaysOtherwise(int kind)
{
    return kind != CUndoCommand::CreateTransaction && kind != CUndoCommand::DeleteTransaction &&
           kind != CUndoCommand::EditTransaction && kind != CUndoCommand::SetTransferSide &&
           !IsTransactionFieldKind(kind);
}

bool HasEnoughFields(const CUndoCommand& command)
{
    for (const FieldCount& entry : s_fieldCounts)
        if (entry.kind == command.GetKind())
            return command.FieldCount() >= entry.count;
    return false;
}

int IntField(const CUndoCommand& command, int index)
{
    return CNumberText::ToInt(command.Field(index));
}

// A number that is not finite is no amount or budget.
std::optional<double> NumberField(const CUndoCommand& command, int index)
{
    const double value = CNumberText::ToDouble(command.Field(index));
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool FlagField(const CUndoCommand& command, int index, const char* flag)
{
    return command.Field(index) == QLatin1String(flag);
}

// A packed date that is a real calendar date.
std::optional<CSimpleDate> DateOfPacked(int packed)
{
    CSimpleDate date(0, 0, 0);
    date.SetPacked(packed);
    if (date.GetYear() < 1900 || date.GetMonth() < 1 || date.GetMonth() > 12 || date.GetDay() < 1 ||
        CSimpleDate(date.ToTime()) != date)
        return std::nullopt;
    return date;
}

std::optional<CSimpleDate> DateField(const CUndoCommand& command, int index)
{
    return DateOfPacked(IntField(command, index));
}

CSimpleTime TimeField(const CUndoCommand& command, int index)
{
    CSimpleTime time(0, 0, 0);
    time.SetPacked(IntField(command, index));
    return time;
}

} // namespace

bool CManager::AccountIsUsed(const CAccount* pAccount, const CMonthList& months)
{
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions)
                if (t.GetAccount() == pAccount || t.GetTargetAccount() == pAccount)
                    return true;
    return false;
}

// The fields of a transaction's create or delete command, read in place: a
// period change's record holds two hundred thousand of them, each of which
// CUndoCommand::Parse would copy field by field. The fields are those that
// Parse gives (cut at ":", empty pieces skipped, each unescaped).
class CRecordFields
{
public:
    // False for a text too short to hold a command, as Parse reads it.
    bool Read(QStringView command)
    {
        m_nCount = 0;
        if (command.size() <= 3)
            return false;
        QStringView rest = command.sliced(3);
        if (rest.endsWith(QLatin1Char(';')))
            rest.chop(1);
        for (const QStringView token : rest.tokenize(u':', Qt::SkipEmptyParts)) {
            if (m_nCount < kKept) {
                // Only a field with a token, or the single blank, reads
                // differently once unescaped.
                // (A search for one character runs far faster than for two.)
                if ((token.contains(u'_') && token.contains(QLatin1String("__"))) || token == QLatin1String(" ")) {
                    m_unescaped[size_t(m_nCount)] = CUndoCommand::UnescapeField(token.toString());
                    m_fields[size_t(m_nCount)] = m_unescaped[size_t(m_nCount)];
                } else {
                    m_fields[size_t(m_nCount)] = token;
                }
            }
            ++m_nCount;
        }
        return true;
    }

    int Count() const { return m_nCount; }
    QStringView Field(int index) const { return index < m_nCount && index < kKept ? m_fields[size_t(index)] : u""; }
    int Int(int index) const { return CNumberText::ToInt(Field(index)); }

    // CManager::FindDay, with the month of the last date kept: the creates
    // of one record mostly fall into the months in turn. Valid while the
    // month list keeps its months, which creates and deletes do.
    CDay* FindDay(CMonthList& months, const CSimpleDate& date)
    {
        if (!m_bMonthKnown || m_nYear != date.GetYear() || m_nMonth != date.GetMonth()) {
            m_pMonth = nullptr;
            for (CMonth& month : months)
                if (month.m_nYear == date.GetYear() && month.m_nMonth == date.GetMonth()) {
                    m_pMonth = &month;
                    break;
                }
            m_nYear = date.GetYear();
            m_nMonth = date.GetMonth();
            m_bMonthKnown = true;
        }
        if (!m_pMonth)
            return nullptr;
        for (CDay& day : m_pMonth->m_days)
            if (day.GetDate().GetDay() == date.GetDay())
                return &day;
        return nullptr;
    }
    void ForgetMonths() { m_bMonthKnown = false; }

private:
    // More than any transaction command reads.
    static constexpr int kKept = 16;
    int m_nCount = 0;
    bool m_bMonthKnown = false;
    int m_nYear = 0;
    int m_nMonth = 0;
    CMonth* m_pMonth = nullptr;
    std::array<QStringView, kKept> m_fields;
    std::array<QString, kKept> m_unescaped;
};

void CManager::ExecuteCommand(const CUndoCommand& command, CMonthList& months, CAccountList& accounts,
                              CCategoryList& categories, CProject& project, CSettings& settings, int& year, int& month,
                              int& day, CProjectCalculator* pCalculator, CReportList* pReports, CLanguage* pLanguage,
                              CShopingList* pShoping)
{
    if (!HasEnoughFields(command))
        return;
    const int kind = command.GetKind();
    QString undo;
    QString redo;

    // The transaction kinds 1101 to 1110 work on the transaction of field 0
    // in the day that holds it. A replay's index finds the day, and the
    // edits called are told it rather than look it up again.
    if (IsTransactionFieldKind(kind)) {
        const int id = IntField(command, 0);
        CDay* pDay = ReplayFindDayOfTransaction(months, id);
        CTransaction* pTransaction = pDay ? pDay->FindTransaction(id) : nullptr;
        if (!pTransaction)
            return;
        const CKnownDay known(*this, *pDay, id);
        ReplayTransactionField(command, *pDay, *pTransaction, months, accounts, categories, project);
        if (m_pReplayIndex)
            NoteReplayedDay(*pDay);
        return;
    }

    switch (kind) {
    case CUndoCommand::CreateTransaction:
        ReplayCreateTransaction(command, months, accounts, categories);
        break;
    case CUndoCommand::DeleteTransaction: {
        const int id = IntField(command, 0);
        if (CDay* pDay = ReplayFindDayOfTransaction(months, id))
            DeleteTransaction(pDay, id, undo, redo);
        break;
    }
    case CUndoCommand::EditTransaction:
        ReplayEditTransaction(command, months, accounts, categories);
        break;
    case CUndoCommand::SetPeriod:
        ReplayPeriod(command, months, accounts, project, year, month, day, pCalculator);
        break;
    case CUndoCommand::CreateAccount: {
        if (FindAccountById(IntField(command, 0), accounts))
            break;
        CAccount account;
        account.m_nId = IntField(command, 0);
        account.m_strName = command.Field(1);
        account.m_strDescription = command.Field(2);
        account.m_strNumber = command.Field(3);
        account.m_strBankName = command.Field(4);
        account.m_nType = IntField(command, 5);
        account.m_strCurrencyCode = command.Field(6);
        account.m_pCurrency = FindCurrencyByCodeStr(command.Field(6), project.m_currencies);
        if (!account.m_pCurrency)
            account.m_pCurrency = project.m_pBase;
        InsertAccount(account, accounts, project, undo, redo, true);
        break;
    }
    case CUndoCommand::DeleteAccount: {
        // Transactions point at their accounts: an account still in use stays.
        const CAccount* pAccount = FindAccountById(IntField(command, 0), accounts);
        if (pAccount && !CManager::AccountIsUsed(pAccount, months))
            DeleteAccount(pAccount->m_nId, accounts, undo, redo);
        break;
    }
    case CUndoCommand::EditAccount:
        if (CAccount* pAccount = FindAccountById(IntField(command, 0), accounts))
            EditAccount(pAccount, command.Field(1), command.Field(2), command.Field(4), command.Field(3),
                        IntField(command, 5), undo, redo);
        break;
    case CUndoCommand::SetAccountCurrency: {
        CAccount* pAccount = FindAccountById(IntField(command, 0), accounts);
        CCurrencyItem* pCurrency = FindCurrencyByCodeStr(command.Field(1), project.m_currencies);
        if (!pAccount || !pCurrency)
            break;
        if (pCalculator)
            SetAccountCurrency(pAccount, pCurrency, pCalculator, months, undo, redo);
        else
            SetAccountCurrency(pAccount, pCurrency, &project, months, undo, redo);
        break;
    }
    case CUndoCommand::CreateCategory:
        ReplayCreateCategory(command, categories);
        break;
    case CUndoCommand::DeleteCategory: {
        CCategory* pCategory = FindCategoryById(IntField(command, 0), categories);
        if (!pCategory || CategoryIsUsed(pCategory, &months, pShoping))
            break;
        CCategoryList& list = pCategory->m_pParent ? pCategory->m_pParent->m_subcategories : categories;
        DeleteCategory(pCategory->m_nId, list, undo, redo);
        break;
    }
    case CUndoCommand::AddCurrency:
        AddProjectCurrency(command.Field(0), settings.currencyItems, project, undo, redo);
        break;
    case CUndoCommand::RemoveCurrency: {
        // Accounts point at the project's currencies, and the base must stay.
        const CCurrencyItem* pOwn = project.FindCurrencyByCode(command.Field(0));
        if (!pOwn || pOwn == project.m_pBase)
            break;
        bool used = false;
        for (const CAccount& account : accounts)
            used = used || account.m_pCurrency == pOwn;
        if (!used)
            RemoveProjectCurrency(command.Field(0), settings.currencyItems, project, undo, redo);
        break;
    }
    case CUndoCommand::SetCurrencySymbol:
        SetCurrencySymbol(command.Field(0), settings.currencyItems, project, command.Field(1), undo, redo);
        break;
    case CUndoCommand::SetBaseCurrency:
        SetBaseCurrency(command.Field(0), settings.currencyItems, project, undo, redo);
        break;
    case CUndoCommand::CreateReport:
        if (pReports)
            ReplayCreateReport(command, *pReports);
        break;
    case CUndoCommand::DeleteReport:
        if (pReports)
            DeleteReport(*pReports, command.Field(1), undo, redo);
        break;
    case CUndoCommand::RenameCategory:
        if (CCategory* pCategory = FindCategoryById(IntField(command, 0), categories))
            RenameCategory(pCategory, command.Field(1), undo, redo);
        break;
    case CUndoCommand::SetCategoryParent:
        if (FindCategoryById(IntField(command, 0), categories)) {
            // An empty name stands for no parent, which the edit reads as one
            // blank.
            const QString parent = command.Field(1).isEmpty() ? QStringLiteral(" ") : command.Field(1);
            SetCategoryParentAndType(categories, IntField(command, 0), parent, IntField(command, 2), pLanguage, undo,
                                     redo);
        }
        break;
    case CUndoCommand::MoveCategory:
        if (FindCategoryById(IntField(command, 0), categories))
            MoveCategoryUpDown(categories, IntField(command, 0), FlagField(command, 1, "U") ? 1 : 0, undo, redo);
        break;
    case CUndoCommand::SetCategoryBudgets: {
        CCategory* pCategory = FindCategoryById(IntField(command, 0), categories);
        if (!pCategory)
            break;
        std::array<double, 12> budgets{};
        for (int i = 0; i < 12; ++i) {
            const std::optional<double> value = NumberField(command, 2 + i);
            if (!value)
                return;
            budgets[size_t(i)] = *value;
        }
        SetCategoryBudgets(pCategory, IntField(command, 1), budgets, undo, redo);
        break;
    }
    case CUndoCommand::SetBudgetError:
        if (pCalculator) {
            RepointOverruns(months, pCalculator);
            SetBudgetError(IntField(command, 0), FlagField(command, 1, "Y"), pCalculator->m_newOverruns,
                           pCalculator->m_acknowledgedOverruns, undo, redo);
        }
        break;
    case CUndoCommand::SetTransferSide: {
        const int id = IntField(command, 0);
        CTransferSide after{IntField(command, 1), IntField(command, 2), IntField(command, 3)};
        // The replay's own texts are dropped: the row is written whatever
        // it holds now.
        if (id > 0 && after.nSide >= NoSide && after.nSide <= BothSides)
            SetTransferSide(id, CTransferSide{-1, 0, 0}, after, undo, redo);
        break;
    }
    case CUndoCommand::SetDayNote:
        if (const std::optional<CSimpleDate> date = DateField(command, 0))
            if (CDay* pDay = FindDay(*date, months))
                SetDayNote(pDay, command.Field(1), undo, redo);
        break;
    case CUndoCommand::CreateShopingItem: {
        if (!pShoping || FindShopingItem(*pShoping, IntField(command, 0)))
            break;
        CShopingItem item;
        item.m_nId = IntField(command, 0);
        item.m_nPriority = IntField(command, 1);
        item.m_strName = command.Field(2);
        item.m_strShop = command.Field(3);
        item.m_pCategory = FindCategoryByPath(command.Field(4), categories);
        item.m_strComments = command.Field(5);
        item.m_strPrice = command.Field(6);
        item.m_nCheckState = IntField(command, 7);
        InsertShopingItem(item, *pShoping, undo, redo, true);
        break;
    }
    case CUndoCommand::DeleteShopingItem:
        if (pShoping)
            DeleteShopingItem(*pShoping, IntField(command, 0), undo, redo);
        break;
    case CUndoCommand::EditShopingItem:
        if (pShoping)
            if (CShopingItem* pItem = FindShopingItem(*pShoping, IntField(command, 0)))
                EditShopingItem(*pShoping, categories, pItem, command.Field(2), command.Field(4), IntField(command, 1),
                                command.Field(6), command.Field(3), command.Field(5), undo, redo);
        break;
    case CUndoCommand::SetShopingItemChecked:
        if (pShoping)
            if (CShopingItem* pItem = FindShopingItem(*pShoping, IntField(command, 0)))
                SetShopingItemChecked(*pShoping, pItem, FlagField(command, 1, "y"), undo, redo);
        break;
    default:
        break;
    }
}

bool CManager::ReplayCommands(const QString& commands, CUndoCommand& work, CMonthList& months, CAccountList& accounts,
                              CCategoryList& categories, CProject& project, CSettings& settings, int& year, int& month,
                              int& day, CProjectCalculator* pCalculator, CReportList* pReports, CLanguage* pLanguage,
                              CShopingList* pShoping)
{
    bool monthsReplaced = false;
    bool categoryNamesChanged = false;
    // Creates and deletes keep the index true; any other command may change
    // the days in other ways, and the index is built again when needed. The
    // document's months keep theirs from one record to the next.
    CTransactionDayIndex ownIndex;
    const bool kept = &months == m_pKeptMonths;
    CTransactionDayIndex& index = kept ? m_keptIndex : ownIndex;
    if (kept) {
        TakePrepared();
        index.Check(months);
    }
    index.StartCommands(commands);
    m_pReplayIndex = &index;
    m_replayTakenIds.clear();
    m_replayReach = CReplayReach();
    m_replayReach.bTransactionsOnly = true;
    try {
        RunInTransaction([&] {
            // One command at a time: a period change's record holds hundreds
            // of thousands, and a list of them all would copy the record.
            // Creates and deletes of transactions, nearly all of a period
            // change's record, are read in place and run through kept
            // statements; the command parsed into work is then only the
            // last one, which stays in it as if every one had been parsed.
            CTransactionRowWriter rows(*this);
            rows.RememberRows();
            m_pReplayRows = &rows;
            // A group edit's record gives hundreds of lines an amount: those
            // rows are written together, and any other command writes only
            // after them.
            CLineFieldBatch kept(*this);
            CRecordFields fields;
            QStringView lastInPlace;
            for (const QStringView text : QStringView(commands).tokenize(u';', Qt::SkipEmptyParts)) {
                if (!WritesKeptLineField(text))
                    WriteKeptLineFields();
                if (ReplayTransactionRecord(text, fields, months, accounts, categories, rows)) {
                    lastInPlace = text;
                    continue;
                }
                lastInPlace = QStringView();
                rows.Flush();
                work.Parse(text.toString());
                const bool fieldOnly = IsTransactionFieldKind(work.GetKind());
                if (fieldOnly) {
                    m_replayReach.bFieldsChanged = true;
                } else {
                    m_replayReach.bTransactionsOnly = false;
                    // Any other command may place a transaction under an id.
                    m_replayTakenIds.clear();
                    fields.ForgetMonths();
                }
                // A period command writes its rows through this writer and
                // tells it of its other statements; any other command may
                // change rows behind it.
                if (work.GetKind() != CUndoCommand::SetPeriod)
                    rows.Forget();
                ExecuteCommand(work, months, accounts, categories, project, settings, year, month, day, pCalculator,
                               pReports, pLanguage, pShoping);
                const int kind = work.GetKind();
                if (ChangesDaysOtherwise(kind))
                    index.Invalidate();
                if (kind == CUndoCommand::SetPeriod)
                    monthsReplaced = true;
                if (kind == CUndoCommand::RenameCategory || kind == CUndoCommand::SetCategoryParent)
                    categoryNamesChanged = true;
            }
            kept.Finish();
            rows.Flush();
            if (categoryNamesChanged && pShoping)
                WriteShopingCategoryTexts(*pShoping);
            if (!lastInPlace.isNull())
                work.Parse(lastInPlace.toString());
        });
    } catch (...) {
        // Memory may hold part of the record, which the caller restores by
        // loading the project again.
        index.Invalidate();
        m_pReplayIndex = nullptr;
        m_replayTakenIds.clear();
        m_pReplayRows = nullptr;
        m_replayReach = CReplayReach();
        throw;
    }
    m_pReplayIndex = nullptr;
    m_pReplayRows = nullptr;
    m_replayTakenIds.clear();
    return monthsReplaced;
}

bool CManager::ReplayTransactionRecord(QStringView text, CRecordFields& fields, CMonthList& months,
                                       CAccountList& accounts, CCategoryList& categories, CTransactionRowWriter& rows)
{
    // The code as CUndoCommand::Parse reads it: the first two characters.
    const QStringView code = text.left(2);
    const bool create = code == QLatin1String("ct");
    if ((!create && code != QLatin1String("dt")) || !fields.Read(text))
        return false;

    if (!create) {
        // What ExecuteCommand does for "dt".
        if (fields.Count() < 1)
            return true;
        const int id = fields.Int(0);
        // The command names the day it was written for, where the
        // transaction mostly still is: found there, it is the one the walk
        // over every day would find, as an id is the transactions table's
        // primary key and so one transaction at most carries it.
        CDay* pNamed = nullptr;
        if (fields.Count() >= 13)
            if (const std::optional<CSimpleDate> date = DateOfPacked(fields.Int(12)))
                pNamed = fields.FindDay(months, *date);
        CDay* pDay = pNamed && pNamed->FindTransaction(id) ? pNamed : ReplayFindDayOfTransaction(months, id);
        if (pDay) {
            ReplayTakeTransaction(*pDay, id, rows);
            // No other transaction carries the id now, until one is placed
            // under it: a create of it (a drag undone puts the line back)
            // needs no walk to learn that.
            if (!pDay->FindTransaction(id))
                m_replayTakenIds.insert(id);
        }
        return true;
    }

    // What ReplayCreateTransaction does: the insert under a provisional id
    // and the rewrite of that row under the recorded id, time and parent
    // leave the row that one insert of the restored transaction writes, and
    // the day sorted as it is after placing it.
    if (fields.Count() < 13)
        return true;
    CAccount* pAccount = FindAccountById(fields.Int(4), accounts);
    const std::optional<CSimpleDate> date = DateOfPacked(fields.Int(12));
    const double amount = CNumberText::ToDouble(fields.Field(3));
    if (!pAccount || !date || !std::isfinite(amount))
        return true;
    CDay* pDay = fields.FindDay(months, *date);
    if (!pDay)
        return true;
    const int id = fields.Int(0);
    if (!m_replayTakenIds.count(id) && ReplayIdIsTaken(months, id))
        return true;
    const int targetId = fields.Int(5);
    CAccount* pTarget = targetId == -1 ? nullptr : FindAccountById(targetId, accounts);
    const int categoryId = fields.Int(10);
    CCategory* pCategory = categoryId == -1 ? nullptr : FindCategoryById(categoryId, categories);
    CSimpleTime time(0, 0, 0);
    time.SetPacked(fields.Int(11));

    CTransaction restored =
        MakeDayTransaction(time, fields.Field(1).toString(), fields.Int(2), pAccount, pCategory, pTarget, amount,
                           fields.Field(7) == QLatin1String("y"), fields.Field(6).toString(), id);
    restored.SetParentId(fields.Int(8));
    ReplayPlaceTransaction(*pDay, restored, rows);
    m_replayTakenIds.erase(id);
    return true;
}

void CManager::ReplayTransactionField(const CUndoCommand& command, CDay& day, CTransaction& transaction,
                                      CMonthList& months, CAccountList& accounts, CCategoryList& categories,
                                      CProject& project)
{
    QString undo;
    QString redo;
    const QScopedValueRollback<bool> noRecord(m_bNoFieldRecord, true);
    switch (command.GetKind()) {
    case CUndoCommand::SetChecked:
        SetChecked(&transaction, FlagField(command, 1, "y"), undo, redo);
        break;
    case CUndoCommand::SetName:
        SetName(&transaction, command.Field(1), undo, redo);
        break;
    case CUndoCommand::SetTime:
        SetTime(&transaction, TimeField(command, 1), undo, redo);
        break;
    case CUndoCommand::SetAccount:
        if (CAccount* pAccount = FindAccountById(IntField(command, 1), accounts))
            SetAccount(&transaction, pAccount, months, undo, redo);
        break;
    case CUndoCommand::SetTargetAccount: {
        const int targetId = IntField(command, 1);
        CAccount* pTarget = targetId == -1 ? nullptr : FindAccountById(targetId, accounts);
        if (targetId == -1 || pTarget)
            SetTargetAccount(&transaction, pTarget, months, undo, redo);
        break;
    }
    case CUndoCommand::SetCategory: {
        const int categoryId = IntField(command, 1);
        CCategory* pCategory = categoryId == -1 ? nullptr : FindCategoryById(categoryId, categories);
        if (categoryId == -1 || pCategory)
            SetCategory(pCategory, &transaction, undo, redo);
        break;
    }
    case CUndoCommand::SetAmount:
        if (const std::optional<double> amount = NumberField(command, 1))
            SetAmount(*amount, &transaction, &day, &project, undo, redo);
        break;
    case CUndoCommand::SetType:
        SetType(&day, &transaction, IntField(command, 1), months, undo, redo, transaction.GetTargetAccount());
        break;
    case CUndoCommand::SetDescription:
        SetDescription(&transaction, command.Field(1), undo, redo);
        break;
    default:
        break;
    }
}

void CManager::ReplayCreateTransaction(const CUndoCommand& command, CMonthList& months, CAccountList& accounts,
                                       CCategoryList& categories)
{
    CAccount* pAccount = FindAccountById(IntField(command, 4), accounts);
    const std::optional<CSimpleDate> date = DateField(command, 12);
    const std::optional<double> amount = NumberField(command, 3);
    if (!pAccount || !date || !amount)
        return;
    // A day outside the present period has nowhere to take the transaction.
    CDay* pDay = FindDay(*date, months);
    if (!pDay)
        return;
    const int id = IntField(command, 0);
    // The recorded id is restored below; a transaction that already carries
    // it is another one, which the restored row would collide with.
    if (ReplayIdIsTaken(months, id))
        return;
    const int targetId = IntField(command, 5);
    CAccount* pTarget = targetId == -1 ? nullptr : FindAccountById(targetId, accounts);
    const int categoryId = IntField(command, 10);
    CCategory* pCategory = categoryId == -1 ? nullptr : FindCategoryById(categoryId, categories);
    const CSimpleTime time = TimeField(command, 11);

    QString undo;
    QString redo;
    const CTime at(date->GetYear(), date->GetMonth(), date->GetDay(), time.GetHour(), time.GetMinute(),
                   time.GetSecond());
    const int newId =
        InsertTransaction(pDay, at, command.Field(1), IntField(command, 2), pAccount, pCategory, pTarget, *amount,
                          QString(), FlagField(command, 7, "y"), command.Field(6), &months, 0, undo, redo, true);
    CTransaction* pPlaced = newId == -1 ? nullptr : pDay->FindTransaction(newId);
    if (!pPlaced)
        return;
    // The row is rewritten first, so that memory changes only when it went.
    CTransaction restored(*pPlaced);
    restored.m_nId = id;
    restored.SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
    restored.SetParentId(IntField(command, 8));
    UpdateTransactionRow(&restored, pDay->GetDate().GetPacked(), newId);
    pPlaced->m_nId = restored.m_nId;
    NoteTransactionRenamed(*pDay, newId, restored.m_nId);
    pPlaced->SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
    pPlaced->SetParentId(restored.m_nParentId);
    pDay->SortTransactions();
}

CManager::CIndexedCommands::CIndexedCommands(CManager& manager, QStringView commands) : m_manager(manager)
{
    if (manager.m_pReplayIndex)
        return;
    m_index.ExpectCommands(commands);
    manager.m_pReplayIndex = &m_index;
    manager.m_replayTakenIds.clear();
    m_bActive = true;
}

CManager::CIndexedCommands::~CIndexedCommands()
{
    if (!m_bActive)
        return;
    m_manager.m_pReplayIndex = nullptr;
    m_manager.m_replayTakenIds.clear();
}

void CManager::CIndexedCommands::Executed(const CUndoCommand& command)
{
    if (!m_bActive)
        return;
    // As the replay of a record treats them.
    const int kind = command.GetKind();
    if (!IsTransactionFieldKind(kind))
        m_manager.m_replayTakenIds.clear();
    if (ChangesDaysOtherwise(kind))
        m_index.Invalidate();
}

CDay* CManager::ReplayFindDayOfTransaction(CMonthList& months, int id)
{
    return m_pReplayIndex ? m_pReplayIndex->Find(months, id) : FindDayOfTransaction(months, id);
}

bool CManager::ReplayIdIsTaken(CMonthList& months, int id)
{
    // Once built, the index answers. Before, the table's key does: every
    // transaction in memory has its row (an edit changes memory only after
    // its statement succeeded), and a row of the id without a transaction
    // in memory would refuse the restored row anyway; a walk over every day
    // would look at every line to learn that an id is free. A delete the
    // replay's row writer holds back is of an id the replay took, which is
    // not asked about.
    if (m_pReplayIndex && m_pReplayIndex->IsBuilt())
        return m_pReplayIndex->Find(months, id) != nullptr;
    return HasTransactionRow(id);
}

void CManager::ReplayEditTransaction(const CUndoCommand& command, CMonthList& months, CAccountList& accounts,
                                     CCategoryList& categories)
{
    const std::optional<CSimpleDate> date = DateField(command, 12);
    CDay* pDay = date ? FindDay(*date, months) : nullptr;
    CTransaction* pTransaction = pDay ? pDay->FindTransaction(IntField(command, 0)) : nullptr;
    CAccount* pAccount = FindAccountById(IntField(command, 17), accounts);
    const std::optional<double> amount = NumberField(command, 16);
    if (!pTransaction || !pAccount || !amount)
        return;
    const int targetId = IntField(command, 18);
    const int categoryId = IntField(command, 23);

    CTransaction edited(*pTransaction);
    edited.m_nId = IntField(command, 13);
    edited.m_strName = command.Field(14);
    edited.m_nType = IntField(command, 15);
    edited.SetAmount(*amount);
    edited.SetAccount(pAccount);
    edited.SetTargetAccount(targetId == -1 ? nullptr : FindAccountById(targetId, accounts));
    edited.m_strDescription = command.Field(19);
    edited.m_bChecked = FlagField(command, 20, "y");
    edited.m_nParentId = IntField(command, 21);
    edited.m_nExtraId = IntField(command, 22);
    edited.m_pCategory = categoryId == -1 ? nullptr : FindCategoryById(categoryId, categories);
    const CSimpleTime time = TimeField(command, 24);
    edited.SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
    UpdateTransactionRow(&edited, pDay->GetDate().GetPacked(), IntField(command, 0));
    const int previousId = pTransaction->m_nId;
    const QString previousName = pTransaction->m_strName;
    *pTransaction = edited;
    TakePrepared();
    m_firstName.Renamed(*pDay, previousName, edited.m_strName);
    m_changes.Note(CModelChanges::LineFields);
    m_changes.Note(CModelChanges::LineTexts);
    m_changes.Note(CModelChanges::LineNames);
    NoteTransactionRenamed(*pDay, previousId, edited.m_nId);
}

void CManager::ReplayCreateCategory(const CUndoCommand& command, CCategoryList& categories)
{
    const int id = IntField(command, 0);
    if (FindCategoryById(id, categories))
        return;
    CCategory category;
    category.m_nId = id;
    category.m_strName = command.Field(1);
    category.SetType(IntField(command, 2));
    category.m_bShown = FlagField(command, 3, "y");
    category.m_dIncomeAmount = NumberField(command, 4).value_or(0.0);
    category.m_dExpenseAmount = NumberField(command, 5).value_or(0.0);
    category.m_dTransactionCount = IntField(command, 6);
    const int mode = IntField(command, 20);
    const int budgetCount = mode == CCategory::SameEveryMonth ? 1 : mode == CCategory::PerMonth ? 12 : 0;
    for (int i = 0; i < budgetCount; ++i) {
        const std::optional<double> value = NumberField(command, 8 + i);
        if (!value)
            return;
        category.m_budgets.push_back(*value);
    }
    category.m_nBudgetMode = qint16(budgetCount == 0 ? CCategory::NoBudget : mode);
    category.m_nOrderInList = IntField(command, 21);

    // Two levels only: without its parent, or under a subcategory, the
    // category comes back at the top level.
    const int parentId = IntField(command, 7);
    CCategory* pParent = parentId == -1 ? nullptr : FindCategoryById(parentId, categories);
    if (pParent && pParent->m_pParent)
        pParent = nullptr;
    QString undo;
    QString redo;
    if (pParent) {
        pParent->AttachSubcategory(&category);
        InsertCategory(category, pParent->m_subcategories, undo, redo, true);
    } else {
        InsertCategory(category, categories, undo, redo, true);
    }
}

void CManager::ReplayCreateReport(const CUndoCommand& command, CReportList& reports)
{
    CReportInfo report;
    report.m_nId = IntField(command, 0);
    report.m_strName = command.Field(1);
    report.m_nReportType = IntField(command, 2);
    report.m_nRangeType = IntField(command, 3);
    const std::optional<CSimpleDate> start = DateField(command, 4);
    const std::optional<CSimpleDate> finish = DateField(command, 5);
    if (!start || !finish)
        return;
    report.SetDates(start->ToTime(), finish->ToTime());
    report.m_bAllAccounts = FlagField(command, 6, "1");
    for (const QString& piece : command.Field(7).split(QLatin1Char(','), Qt::SkipEmptyParts))
        report.m_accountIds.push_back(CNumberText::ToInt(piece));
    report.m_bAllCategories = FlagField(command, 8, "1");
    for (const QString& piece : command.Field(9).split(QLatin1Char(','), Qt::SkipEmptyParts))
        report.m_categoryIds.push_back(CNumberText::ToInt(piece));
    report.m_bTransactions = FlagField(command, 10, "1");
    report.m_nReportOwner = IntField(command, 11);
    QString undo;
    QString redo;
    AddReportFromInfo(reports, report, undo, redo, true);
}

void CManager::ReplayPeriod(const CUndoCommand& command, CMonthList& months, CAccountList& accounts, CProject& project,
                            int& year, int& month, int& day, CProjectCalculator* pCalculator)
{
    const std::optional<CSimpleDate> startDate = DateField(command, 0);
    const std::optional<CSimpleDate> finishDate = DateField(command, 1);
    // A period that ends before it starts would delete every transaction.
    if (!startDate || !finishDate || startDate->GetPacked() > finishDate->GetPacked())
        return;
    const CTime start = startDate->ToTime();
    const CTime finish = finishDate->ToTime();
    // The window records only periods it has let through; one it would refuse
    // (centuries long, before 1970) would build millions of days here.
    if (!CProject::PeriodDamage(start, finish).isEmpty()
        || !CProject::SizeDamage(qint64(accounts.size()), start, finish).isEmpty())
        return;

    // Nested in the replay's own batch the change joins it; a caller that
    // opened a plain "begin transaction" of its own has it committed first,
    // because the change groups its statements in a transaction.
    const bool plainTransactionOpen = !InTransaction() && IsTransactionOpen();
    if (plainTransactionOpen)
        m_db.Execute("commit transaction");

    // A replay records nothing: the change writes no commands at all.
    ChangePeriod(months, project, start, finish, nullptr, nullptr);
    if (pCalculator) {
        RepointOverruns(months, pCalculator);
        pCalculator->m_pMonths = &months;
        pCalculator->CreateAccountDayBalances(project, accounts);
        pCalculator->FillDayBalances();
    }

    const CTime shown(year, month, day, 0, 0, 0);
    const CTime now = CTime::GetCurrentTime();
    if (!(start <= shown && shown <= finish)) {
        if (start <= now && now <= finish) {
            year = now.GetYear();
            month = now.GetMonth();
            day = now.GetDay();
        } else {
            year = start.GetYear();
            month = start.GetMonth();
            day = 1;
        }
    }

    if (plainTransactionOpen)
        m_db.Execute("begin transaction");
}
