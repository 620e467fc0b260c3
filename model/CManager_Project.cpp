#include "core/CNumberText.h"
#include "core/CSimpleDate.h"
#include "core/StoredText.h"
#include "model/CManager.h"
#include "model/CPeriodMoveTexts.h"
#include "model/CProjectCalculator.h"
#include "model/CTransactionRowWriter.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Exception.h"

#include <QScopeGuard>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// How an apostrophe of a currency name is kept in the table currency.
const QLatin1String s_oneQuote("{&onequote;}");

QByteArray PackedDateText(const CTime& time)
{
    return CNumberText::Int(CSimpleDate(time).GetPacked());
}

// Every code followed by ";".
QString CurrenciesText(const CCurrencyList& currencies, const CCurrencyItem* pLeftOut = nullptr)
{
    QString text;
    for (const CCurrencyItem& item : currencies) {
        if (&item == pLeftOut)
            continue;
        text += item.codeStr;
        text += QLatin1Char(';');
    }
    return text;
}

// The accounts and categories a replay would find again under their ids, in
// the lists the balance engine works on, which are the document's; none
// known without them, or while every move is to be recorded.
std::optional<CPeriodMoveTexts::CFoundAgain> ReferencesFoundAgain(CManager& manager)
{
    const CProjectCalculator* pCalculator = manager.GetCalculator();
    if (CPeriodMoveTexts::RecordsEveryMove() || !pCalculator || !pCalculator->m_pAccounts ||
        !pCalculator->m_pCategories)
        return std::nullopt;
    CAccountList& accounts = *pCalculator->m_pAccounts;
    CCategoryList& categories = *pCalculator->m_pCategories;
    CPeriodMoveTexts::CFoundAgain found;
    for (CAccount& account : accounts)
        if (manager.FindAccountById(account.m_nId, accounts) == &account)
            found.accounts.push_back(&account);
    for (CCategory& category : categories) {
        if (manager.FindCategoryById(category.m_nId, categories) == &category)
            found.categories.push_back(&category);
        for (CCategory& sub : category.m_subcategories)
            if (manager.FindCategoryById(sub.m_nId, categories) == &sub)
                found.categories.push_back(&sub);
    }
    return found;
}

} // namespace

CCurrencyItem* CManager::FindCurrencyByNumber(int code, CCurrencyList& currencies)
{
    for (CCurrencyItem& item : currencies) {
        if (item.code == code)
            return &item;
    }
    return nullptr;
}

CCurrencyItem* CManager::FindCurrencyByCodeStr(const QString& codeStr, CCurrencyList& currencies)
{
    for (CCurrencyItem& item : currencies) {
        if (item.codeStr == codeStr)
            return &item;
    }
    return nullptr;
}

void CManager::SetSingleProjectCurrency(CCurrencyList& currencies, const QString& codeStr)
{
    for (CCurrencyItem& item : currencies)
        item.inProject = item.codeStr == codeStr;
}

void CManager::InsertCurrency(const CCurrencyItem& given, CCurrencyList& currencies, bool write)
{
    // A currency written now is kept as it is stored; one loaded keeps what
    // its row holds.
    CCurrencyItem currency = given;
    if (write) {
        currency.name = StoredText::OneLine(currency.name);
        currency.symbol = StoredText::OneLine(currency.symbol);
        QString storedName = currency.name;
        storedName.replace(QLatin1Char('\''), s_oneQuote);
        // The code text is stored as it is; it only ever travels bound.
        Execute(QStringLiteral("insert into currency (code, name, codeStr, symbol) values (?, ?, ?, ?)"),
                {CNumberText::Int(currency.code), EscapeSqlText(storedName).toUtf8(), currency.codeStr.toUtf8(),
                 EscapeSqlText(currency.symbol).toUtf8()});
    }
    currencies.push_back(std::move(currency));
    m_changes.Note(CModelChanges::Currencies);
}

void CManager::WriteProjectSettingsRow(const CTime& start, const CTime& finish, const QString& baseCode,
                                       const QString& currencies)
{
    // "04" is what the settings row always carries once the project has been
    // saved; the next opening's upgrade step looks for it.
    Execute(QStringLiteral("update projectSettings set startDate = ?, finishDate = ?, baseCurrency = ?, "
                           "projectVersion = ?, currencies = ? where id = ?"),
            {PackedDateText(start), PackedDateText(finish), baseCode.toUtf8(), QByteArray("04"), currencies.toUtf8(),
             QByteArray("1")});
}

void CManager::SaveProjectSettings(const CProject& project)
{
    WriteProjectSettingsRow(project.m_start, project.m_finish, project.m_pBase ? project.m_pBase->codeStr : QString(),
                            CurrenciesText(project.m_currencies));
}

void CManager::SetProjectPassword(CProject& project, const QString& digest, const QString& hint)
{
    project.m_strPassword = digest;
    project.m_strHint = hint;
}

void CManager::AddProjectCurrency(const QString& codeStr, CCurrencyList& currencies, CProject& project, QString& undo,
                                  QString& redo)
{
    if (project.FindCurrencyByCode(codeStr))
        return;
    CCurrencyItem* pItem = FindCurrencyByCodeStr(codeStr, currencies);
    if (!pItem)
        return;

    WriteProjectSettingsRow(project.m_start, project.m_finish, project.m_pBase ? project.m_pBase->codeStr : QString(),
                            CurrenciesText(project.m_currencies) + pItem->codeStr + QLatin1Char(';'));

    pItem->inProject = true;
    CCurrencyItem added;
    added.codeStr = pItem->codeStr;
    added.name = pItem->name;
    added.symbol = pItem->symbol;
    added.inProject = pItem->inProject;
    added.code = pItem->code;
    project.m_currencies.push_back(added);
    m_changes.Note(CModelChanges::Currencies);

    undo.prepend(QStringLiteral("du ") + codeStr + QLatin1Char(';'));
    redo.append(QStringLiteral("ac ") + codeStr + QLatin1Char(';'));
}

void CManager::RemoveProjectCurrency(const QString& codeStr, CCurrencyList& currencies, CProject& project,
                                     QString& undo, QString& redo)
{
    CCurrencyItem* pOwn = project.FindCurrencyByCode(codeStr);
    if (!pOwn)
        return;

    const bool isBase = project.m_pBase == pOwn;
    WriteProjectSettingsRow(project.m_start, project.m_finish,
                            project.m_pBase && !isBase ? project.m_pBase->codeStr : QString(),
                            CurrenciesText(project.m_currencies, pOwn));

    if (CCurrencyItem* pItem = FindCurrencyByCodeStr(codeStr, currencies))
        pItem->inProject = false;
    // Takes the base reference away with the element, so it never dangles.
    project.RemoveCurrency(codeStr);
    m_changes.Note(CModelChanges::Currencies);

    undo.prepend(QStringLiteral("ac ") + codeStr + QLatin1Char(';'));
    redo.append(QStringLiteral("du ") + codeStr + QLatin1Char(';'));
}

void CManager::SetCurrencySymbol(const QString& codeStr, CCurrencyList& currencies, CProject& project,
                                 const QString& typed, QString& undo, QString& redo)
{
    const QString symbol = StoredText::OneLine(typed);
    CCurrencyItem* pItem = FindCurrencyByCodeStr(codeStr, currencies);
    if (!pItem || pItem->symbol == symbol)
        return;

    Execute(QStringLiteral("update currency set symbol=? where codeStr=?"),
            {EscapeSqlText(symbol).toUtf8(), pItem->codeStr.toUtf8()});

    const QString old = pItem->symbol;
    pItem->symbol = symbol;
    if (CCurrencyItem* pOwn = project.FindCurrencyByCode(pItem->codeStr))
        pOwn->symbol = symbol;

    undo.prepend(QStringLiteral("ec ") + pItem->codeStr + QStringLiteral("::") + CUndoCommand::TextField(old) +
                 QLatin1Char(';'));
    redo.append(QStringLiteral("ec ") + pItem->codeStr + QStringLiteral("::") + CUndoCommand::TextField(symbol) +
                QLatin1Char(';'));
}

void CManager::SetBaseCurrency(const QString& codeStr, CCurrencyList& currencies, CProject& project, QString& undo,
                               QString& redo)
{
    CCurrencyItem* pItem = FindCurrencyByCodeStr(codeStr, currencies);
    if (!pItem || (project.m_pBase && pItem->code == project.m_pBase->code))
        return;
    // A base the project does not hold would leave the flags of the list
    // naming one base and the project keeping another.
    if (!project.FindCurrencyByCode(pItem->codeStr))
        return;

    const QString old = project.m_pBase ? project.m_pBase->codeStr : QString();
    WriteProjectSettingsRow(project.m_start, project.m_finish, pItem->codeStr, CurrenciesText(project.m_currencies));

    for (CCurrencyItem& item : currencies)
        item.isBase = false;
    pItem->isBase = true;
    project.SetBaseCurrency(pItem->codeStr);
    if (project.m_pBase)
        project.m_pBase->isBase = true;

    undo.prepend(QStringLiteral("bc ") + old + QLatin1Char(';'));
    redo.append(QStringLiteral("bc ") + pItem->codeStr + QLatin1Char(';'));
}

void CManager::ChangeProjectSettings(CMonthList& months, CProject& project, const CTime& start, const CTime& finish,
                                     QString& undo, QString& redo)
{
    ChangePeriod(months, project, start, finish, &undo, &redo);
}

void CManager::ChangePeriod(CMonthList& months, CProject& project, const CTime& start, const CTime& finish,
                            QString* pUndo, QString* pRedo)
{
    const bool record = pUndo && pRedo;
    const QString oldStart = QString::fromLatin1(PackedDateText(project.m_start));
    const QString oldFinish = QString::fromLatin1(PackedDateText(project.m_finish));
    const QString newStart = QString::fromLatin1(PackedDateText(start));
    const QString newFinish = QString::fromLatin1(PackedDateText(finish));
    const CTime previousStart = project.m_start;
    const CTime previousFinish = project.m_finish;

    // The commands of the whole change are recorded only when it went
    // through. Its undo commands come in the order they are made and are
    // turned round once at the end.
    CUndoTextBuilder changeUndo;
    QString changeRedo;
    CMonthList newMonths;
    // The old days with transactions and their new days, in the order of
    // the old months; the workers making the commands read them until they
    // are joined, also when the change fails.
    std::vector<CPeriodMoveTexts::CDayMove> moves;
    CPeriodMoveTexts moveTexts;
    project.m_start = start;
    project.m_finish = finish;
    try {
        // One database transaction for the whole change: the deletions, the
        // moves and the settings row stand or fall together.
        RunInTransaction([&] {
            CTransactionRowWriter ownRows(*this);
            CTransactionRowWriter& rows = m_pReplayRows ? *m_pReplayRows : ownRows;
            DeleteTransactionsOutsidePeriod(months, project, changeUndo, changeRedo);
            // The deletions ran statements of their own.
            if (!changeUndo.IsEmpty())
                rows.Forget();
            BuildMonths(project.m_start, project.m_finish, newMonths);
            // Notes keep their rows whatever the period; the new days show
            // those that fall into it, as loading the project would.
            LoadNotes(newMonths);
            bool keepIds = true;
            for (CMonth& month : months) {
                for (CDay& day : month.m_days) {
                    if (day.m_transactions.empty())
                        continue;
                    if (CDay* pTarget = FindDay(day.GetDate(), newMonths))
                        moves.emplace_back(&day, pTarget);
                    for (const CTransaction& t : day.m_transactions)
                        keepIds = keepIds && (t.m_nId > 0 || !t.GetAccount());
                }
            }
            if (keepIds) {
                // Every transaction moves under its own id, so the commands
                // can be written apart from the moves, beside them.
                if (record) {
                    const std::optional<CPeriodMoveTexts::CFoundAgain> found = ReferencesFoundAgain(*this);
                    moveTexts.Start(moves, found ? &*found : nullptr);
                }
                // Every edit writes its row before it changes memory; only
                // after a rollback can a line hold what its row does not.
                rows.TrustRowsInMemory(!LinesMayDifferFromFile());
                const auto untrust = qScopeGuard([&] { rows.TrustRowsInMemory(false); });
                for (const auto& [pDay, pTarget] : moves) {
                    MovePeriodDay(*pDay, *pTarget, rows);
                    pTarget->SortTransactions();
                }
                moveTexts.Finish();
            } else {
                // A transaction without an id of its own takes the next
                // free one as it is moved, so each command is made with
                // its move. A transaction without an account could not be
                // inserted again: its row stays, unloaded, as loading the
                // project would leave it.
                std::vector<int> ids;
                for (const auto& [pDay, pTarget] : moves) {
                    ids.clear();
                    for (const CTransaction& t : pDay->m_transactions)
                        if (t.GetAccount())
                            ids.push_back(t.m_nId);
                    for (int id : ids)
                        if (!MovePeriodTransaction(*pDay, id, *pTarget, rows, record ? &changeUndo : nullptr,
                                                   record ? &changeRedo : nullptr))
                            throw SQLite3Exception(SQLite3Exception::WrapperError, "Transaction not moved");
                    pTarget->SortTransactions();
                }
            }
            SaveProjectSettings(project);
        });
    } catch (...) {
        // The database is back at the old period; the month list may have
        // lost transactions on the way, which the caller restores by loading
        // the project again.
        project.m_start = previousStart;
        project.m_finish = previousFinish;
        throw;
    }

    // The caller's list object now holds the new months; the old months are
    // released with the local list.
    months.swap(newMonths);
    NoteMonthsReplaced();
    RepointOverruns(months, m_pCalculator);
    if (!record)
        return;

    // The period command stands in front of the moves' commands, the last
    // move's first, and those of the deletions.
    changeUndo.PrependTo(*pUndo);
    *pUndo = moveTexts.UndoText(
        QString(QStringLiteral("sp ") + oldStart + QStringLiteral("::") + oldFinish + QStringLiteral("::;")), *pUndo);
    QString movesRedo = moveTexts.TakeRedoText(
        QString(QStringLiteral("sp ") + newStart + QStringLiteral("::") + newFinish + QStringLiteral("::;")));
    if (!changeRedo.isEmpty())
        movesRedo = changeRedo + movesRedo;
    if (pRedo->isEmpty())
        *pRedo = std::move(movesRedo);
    else
        *pRedo += movesRedo;
}

void CManager::RepointOverruns(CMonthList& months, CProjectCalculator* pCalculator)
{
    if (!pCalculator || (pCalculator->m_newOverruns.empty() && pCalculator->m_acknowledgedOverruns.empty()))
        return;
    // Overruns point at days and transactions, which a period change
    // releases and a replayed delete takes away: they follow their
    // transactions by id, and those whose transaction is gone point at
    // nothing.
    std::unordered_map<int, std::pair<CDay*, CTransaction*>> placed;
    for (CMonth& month : months)
        for (CDay& day : month.m_days)
            for (CTransaction& transaction : day.m_transactions)
                placed.emplace(transaction.m_nId, std::make_pair(&day, &transaction));
    for (CBudgetErrorList* pList : {&pCalculator->m_newOverruns, &pCalculator->m_acknowledgedOverruns}) {
        for (CBudgetError& error : *pList) {
            const auto it = placed.find(error.m_nTransactionId);
            error.m_pDay = it != placed.end() ? it->second.first : nullptr;
            error.m_pTransaction = it != placed.end() ? it->second.second : nullptr;
        }
    }
    pCalculator->m_newOverruns.remove_if([](const CBudgetError& e) { return !e.m_pTransaction; });
    m_changes.Note(CModelChanges::Overruns);
}
