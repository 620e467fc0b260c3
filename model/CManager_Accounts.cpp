/*
 * Keeps the list of accounts in memory in step with the accounts table. Inserting, deleting,
 * editing and changing the currency each write the row, change the account in memory, note the
 * kind of change in m_changes and build one command for undo and one for redo. Undo commands go in
 * front of the text and redo commands at its end, so a run of changes is undone last first and
 * redone in order. The account filter holds plain pointers into the list, so ForgetAccount has to
 * run before an account leaves it. ClearAccountList changes memory only, while UpdateAccountRow
 * and SetAccountOrder write only the table.
 */
#include "core/CNumberText.h"
#include "core/StoredText.h"
#include "model/CDayBalances.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "model/TransactionBooking.h"

#include <algorithm>

namespace {

using TransactionBooking::AddToStore;
using TransactionBooking::ConvertOn;

// The account's texts as the database stores them: the name, number and
// bank one line each.
void KeepAsStored(CAccount& account)
{
    for (QString* text : {&account.m_strName, &account.m_strNumber, &account.m_strBankName})
        *text = StoredText::OneLine(*text);
    account.m_strDescription = StoredText::Cleaned(account.m_strDescription);
}

} // namespace

// The caller has to set the id beforehand, as it goes into the row unchanged. Without withSql no
// row is written and no id is noted, but the account still joins the list and both commands are
// still built.
bool CManager::InsertAccount(const CAccount& given, CAccountList& accounts, const CProject& project, QString& undo,
                             QString& redo, bool withSql)
{
    // An account written now is kept as it is stored; one loaded keeps what
    // its row holds.
    CAccount account = given;
    if (withSql)
        KeepAsStored(account);
    if (withSql) {
        // A new account's order value is its id, which sorts it after every
        // account whose order has been stored (1 to n).
        Execute(QStringLiteral("insert into accounts (id, name, number, orderInList, type, currencyCode, bankName, "
                               "description ) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {CNumberText::Int(account.m_nId), EscapeSqlText(account.m_strName).toUtf8(),
                 EscapeSqlText(account.m_strNumber).toUtf8(), CNumberText::Int(account.m_nId),
                 CNumberText::Int(account.m_nType), account.GetCurrencyCodeText().toUtf8(),
                 EscapeSqlText(account.m_strBankName).toUtf8(), EscapeSqlText(account.m_strDescription).toUtf8()});
        NoteIdInUse(IdKind::Account, account.m_nId);
    }
    accounts.push_back(account);
    m_changes.Note(CModelChanges::Accounts);
    // The day balances are created on the list's own element, not on the local copy, which ends
    // with this method. They span the project's start to its finish.
    CAccount& added = accounts.back();
    added.CreateDayBalances(project.m_start, project.m_finish);

    const QString text = added.GetCommandText();
    undo.prepend(QStringLiteral("da ") + text);
    redo.append(QStringLiteral("ca ") + text);
    return true;
}

// Builds a fresh account with zero balances and leaves the storing to InsertAccount.
void CManager::AddAccount(const QString& name, const QString& number, int type, const QString& currencyCode,
                          const QString& bankName, const QString& description, CAccountList& accounts,
                          CCurrencyList& currencies, const CProject& project, QString& undo, QString& redo,
                          bool withSql, int id)
{
    CAccount account;
    account.m_strName = name;
    account.m_strNumber = number;
    account.m_nType = type;
    account.m_strBankName = bankName;
    account.m_strDescription = description;
    account.m_strCurrencyCode = currencyCode;
    // An import may name a currency the project does not have; the account
    // then keeps the project's base rather than no currency at all.
    account.m_pCurrency = FindCurrencyByCodeStr(currencyCode, currencies);
    if (!account.m_pCurrency)
        account.m_pCurrency = project.m_pBase;
    account.m_dOpeningBalance = 0.0;
    account.m_dCurrentBalance = 0.0;
    account.m_bShown = true;
    account.m_dTransactionCount = 0.0;
    // An id of 0 or less asks for a new one: if the highest id is 7, the account gets 8. A
    // positive id is taken as given, without a check here that it is free.
    account.m_nId = id > 0 ? id : GetMaxAccountId() + 1;
    InsertAccount(account, accounts, project, undo, redo, withSql);
}

// An id that is not in the list leaves the table, the list and both command texts untouched.
void CManager::DeleteAccount(int id, CAccountList& accounts, QString& undo, QString& redo)
{
    auto it = std::find_if(accounts.begin(), accounts.end(), [id](const CAccount& a) { return a.m_nId == id; });
    if (it == accounts.end())
        return;
    Execute(QStringLiteral("delete from accounts where id=?"), {CNumberText::Int(id)});
    // The command text has to be read while the element still exists; undo needs it to create the
    // account again.
    const QString text = it->GetCommandText();
    undo.prepend(QStringLiteral("ca ") + text);
    redo.append(QStringLiteral("da ") + text);
    // The filter is searched by the element's address, so this comes before the erase, after which
    // that address no longer stands for this account.
    ForgetAccount(&*it);
    it->FreeDayBalances();
    accounts.erase(it);
    m_changes.Note(CModelChanges::Accounts);
}

// Each pass deletes the front account, so the loop ends even if two accounts share an id. The
// commands go into local strings and are dropped, so the caller gets nothing to undo this with.
void CManager::DeleteAllAccounts(CAccountList& accounts)
{
    QString undo, redo;
    while (!accounts.empty())
        DeleteAccount(accounts.front().m_nId, accounts, undo, redo);
}

void CManager::EditAccount(CAccount* pAccount, const QString& name, const QString& description, const QString& bankName,
                           const QString& number, int type, QString& undo, QString& redo)
{
    if (!pAccount)
        return;
    // A scratch account takes the texts through KeepAsStored, so that the row and the account in
    // memory end up with the same cleaned texts.
    CAccount stored;
    stored.m_strName = name;
    stored.m_strDescription = description;
    stored.m_strNumber = number;
    stored.m_strBankName = bankName;
    KeepAsStored(stored);
    Execute(QStringLiteral("update accounts set name=?, description=?, number=?, bankName=?, type=? where id=?"),
            {EscapeSqlText(stored.m_strName).toUtf8(), EscapeSqlText(stored.m_strDescription).toUtf8(),
             EscapeSqlText(stored.m_strNumber).toUtf8(), EscapeSqlText(stored.m_strBankName).toUtf8(),
             CNumberText::Int(type), CNumberText::Int(pAccount->m_nId)});
    // Has to be read before the assignments below, or undo would carry the new values instead of
    // the old ones.
    const QString before = pAccount->GetCommandText();
    pAccount->m_strName = stored.m_strName;
    pAccount->m_strDescription = stored.m_strDescription;
    pAccount->m_strNumber = stored.m_strNumber;
    pAccount->m_strBankName = stored.m_strBankName;
    pAccount->m_nType = type;
    m_changes.Note(CModelChanges::AccountFields);
    undo.prepend(QStringLiteral("ea ") + before);
    redo.append(QStringLiteral("ea ") + pAccount->GetCommandText());
}

// Writes the account's fields as they stand in memory, except its place in the order. It cleans no
// texts, notes no change and builds no commands.
void CManager::UpdateAccountRow(const CAccount* pAccount)
{
    if (!pAccount)
        return;
    Execute(QStringLiteral("update accounts set name = ?, number = ?, type = ?, currencyCode = ?, bankName = ?, "
                           "description = ? where id=?"),
            {EscapeSqlText(pAccount->m_strName).toUtf8(), EscapeSqlText(pAccount->m_strNumber).toUtf8(),
             CNumberText::Int(pAccount->m_nType), pAccount->GetCurrencyCodeText().toUtf8(),
             EscapeSqlText(pAccount->m_strBankName).toUtf8(), EscapeSqlText(pAccount->m_strDescription).toUtf8(),
             CNumberText::Int(pAccount->m_nId)});
}

// Without a calculator the project is null: the currency still changes, but no transfer is booked
// anew.
void CManager::SetAccountCurrency(CAccount* pAccount, CCurrencyItem* pCurrency, CProjectCalculator* pCalculator,
                                  CMonthList& months, QString& undo, QString& redo)
{
    SetAccountCurrency(pAccount, pCurrency, pCalculator ? pCalculator->m_pProject : nullptr, months, undo, redo);
}

// A transfer gives its target the amount converted from the source
// account's currency into the target's, so changing the currency of either
// side changes what the target received from that day on; what the source
// gave stays as it was.
void CManager::SetAccountCurrency(CAccount* pAccount, CCurrencyItem* pCurrency, const CProject* pProject,
                                  CMonthList& months, QString& undo, QString& redo)
{
    if (!pAccount || !pCurrency || pAccount->m_pCurrency == pCurrency)
        return;
    const QString previousCode = pAccount->GetCurrencyCodeText();
    Execute(QStringLiteral("update accounts set currencyCode=? where id=?"),
            {pCurrency->codeStr.toUtf8(), CNumberText::Int(pAccount->m_nId)});

    // Both codes are fixed before the loop, while the account still has its old currency; the loop
    // needs the old one to take back what was booked.
    const int oldCode = pAccount->GetCurrencyCode();
    const int newCode = pCurrency->code;
    // Transfers to or from the account book their converted side anew; a
    // transfer with a side missing books nothing on it.
    for (CMonth& month : months) {
        for (CDay& day : month.m_days) {
            const CSimpleDate& date = day.m_date;
            for (const CTransaction& t : day.m_transactions) {
                CAccount* pSource = t.GetAccount();
                CAccount* pTarget = t.GetTargetAccount();
                if (!pProject || !t.IsTransfer() || !pSource || !pTarget)
                    continue;
                // The old conversion is taken back and the new one added, both on the transfer's
                // own day. If 100 came to 90 at the target before and comes to 120 now, -90 and
                // +120 raise it by 30.
                if (pSource == pAccount) {
                    const int targetCode = pTarget->GetCurrencyCode();
                    AddToStore(pTarget, date, -ConvertOn(pProject, t.m_dAmount, oldCode, targetCode, date));
                    AddToStore(pTarget, date, ConvertOn(pProject, t.m_dAmount, newCode, targetCode, date));
                }
                // Here the account is the receiver, so the source's currency stays fixed and the
                // correction goes to the account itself.
                if (pTarget == pAccount) {
                    const int sourceCode = pSource->GetCurrencyCode();
                    AddToStore(pAccount, date, -ConvertOn(pProject, t.m_dAmount, sourceCode, oldCode, date));
                    AddToStore(pAccount, date, ConvertOn(pProject, t.m_dAmount, sourceCode, newCode, date));
                }
            }
        }
    }
    // The code text goes along: the account choices of every dialog show it.
    pAccount->m_pCurrency = pCurrency;
    pAccount->m_strCurrencyCode = pCurrency->codeStr;
    m_changes.Note(CModelChanges::AccountFields);

    // For account 5 going from USD to EUR, undo gets "sr 5::USD;" and redo "sr 5::EUR;".
    const QString id = CNumberText::IntText(pAccount->m_nId);
    undo.prepend(QStringLiteral("sr ") + id + QStringLiteral("::") + previousCode + QLatin1Char(';'));
    redo.append(QStringLiteral("sr ") + id + QStringLiteral("::") + pCurrency->codeStr + QLatin1Char(';'));
}

// Numbers the rows by their place in the list: ids 7, 3, 5 get the orders 1, 2, 3. One transaction
// holds all the updates.
void CManager::SetAccountOrder(const CAccountList& accounts)
{
    RunInTransaction([&] {
        int order = 1;
        for (const CAccount& account : accounts)
            Execute(QStringLiteral("update accounts set orderInList=? where id=?"),
                    {CNumberText::Int(order++), CNumberText::Int(account.m_nId)});
    });
}

// Empties the list without deleting rows or building commands, unlike DeleteAllAccounts.
void CManager::ClearAccountList(CAccountList& accounts)
{
    for (CAccount& account : accounts) {
        ForgetAccount(&account);
        account.FreeDayBalances();
    }
    accounts.clear();
    m_changes.Note(CModelChanges::Accounts);
}

// Matching entries stay in the filter with a null pointer, so its length does not change and its
// readers have to expect null. The search runs to the end, which covers an account that has
// several entries.
void CManager::ForgetAccount(const CAccount* pAccount)
{
    if (!m_pAccountFilter)
        return;
    for (CAccountFilterEntry& entry : *m_pAccountFilter)
        if (entry.m_pAccount == pAccount)
            entry.m_pAccount = nullptr;
}

// Name, currency and type must all match; the first match in list order wins. The result points
// into the list, so it must not be used after that account is removed.
CAccount* CManager::FindAccount(const QString& name, int type, int currencyCode, CAccountList& accounts)
{
    for (CAccount& account : accounts)
        if (account.m_strName == name && account.GetCurrencyCode() == currencyCode && account.m_nType == type)
            return &account;
    return nullptr;
}

CAccount* CManager::FindAccountById(int id, CAccountList& accounts)
{
    for (CAccount& account : accounts)
        if (account.m_nId == id)
            return &account;
    return nullptr;
}

// The comparison is exact, including upper and lower case. Where accounts share a name, the first
// in the list is returned; FindAccount can tell them apart by type and currency.
CAccount* CManager::FindAccountByName(const QString& name, CAccountList& accounts)
{
    for (CAccount& account : accounts)
        if (account.m_strName == name)
            return &account;
    return nullptr;
}
