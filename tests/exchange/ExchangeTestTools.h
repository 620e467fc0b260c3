/*
 * Builds a document on an emptied project, fills it through the manager's own add and insert
 * calls, and turns its contents back into string lists that a test can compare whole. A test first
 * calls UseLanguage, then makes a CProjectDoc, adds categories and accounts before the
 * transactions that name them, and hands ExportOptions or ImportTarget to the code under test.
 * After an import, the listing methods read the same document the target pointed at.
 * CScriptedChoice stands in for the user wherever a dialog would open. Locale and language are set
 * process-wide, so they stay in force for later tests until UseLanguage is called again.
 */
#pragma once

// What the export and import tests share: a document on a project of its
// own with pinned locale, number format and interface language, the small
// fixture project the golden files describe, a canonical listing of a
// project's categories, accounts and transactions, and a dialog factory that
// answers the account choice and records what it was asked.

#include "../document/DocumentTestTools.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CLocaleInfo.h"
#include "core/CUtilFuncs.h"
#include "tests/LanguageTestTools.h"
#include "exchange/CExportSelection.h"
#include "exchange/CImportTarget.h"
#include "model/CManager.h"
#include "model/CProject.h"

#include <QLocale>

#include <cmath>
#include <map>

#include <memory>

namespace ExchangeTest {

using namespace DocumentTest;

// The interface language and the user's locale: 0 English with "1,234.56",
// 1 German with "1.234,56".
inline void UseLanguage(int language, CSettings& settings)
{
    // Any value other than 1 gives the English setup.
    const bool german = language == 1;
    CLocaleInfo::SetUserDefault(CLocaleInfo(german ? QLocale(QLocale::German, QLocale::Germany)
                                                   : QLocale(QLocale::English, QLocale::UnitedStates)));
    // Separators, grouping and decimals are all set explicitly, so results don't depend on the
    // machine's own locale. ApplyNumberFormats comes after them because it works from these
    // fields.
    settings.SetThousandSeparator(german ? QStringLiteral(".") : QStringLiteral(","));
    settings.SetDecimalSeparator(german ? QStringLiteral(",") : QStringLiteral("."));
    settings.useThousand = true;
    settings.decimals = 2;
    settings.ApplyNumberFormats();
    SwitchLanguage(german ? 1 : 0);
}

// Answers the account choice with a name and records each question.
class CScriptedChoice : public CDialogFactory
{
public:
    // An entry in answersFor wins over strAnswer, even when that entry is an empty string, so one
    // account's question can be cancelled while the others are answered. With answersFor holding
    // "Visa" -> "Savings", a request for "Visa" returns IDOK with strChosenName "Savings", and a
    // request for "Cash" falls back to strAnswer. With nothing scripted the answer is empty and
    // the dialog reports IDCANCEL.
    CSelectAccountResult RunSelectAccount(const CSelectAccountRequest& request) override
    {
        ++nAsked;
        lastRequest = request;
        requests << request;
        const QString answer = answersFor.value(request.strFileAccount, strAnswer);
        CSelectAccountResult result;
        result.nModalResult = answer.isEmpty() ? IDCANCEL : IDOK;
        result.bAllNew = answer == AllNew();
        // The two marker answers must not leak out as account names. NoAccount therefore yields
        // IDOK with bAllNew false and an unset name, and AllNew yields IDOK with bAllNew true and
        // an unset name.
        if (answer != NoAccount() && answer != AllNew())
            result.strChosenName = answer;
        return result;
    }
    // Answers: OK with no account chosen (make this one); "All new".
    static QString NoAccount() { return QStringLiteral("<none>"); }
    static QString AllNew() { return QStringLiteral("<all new>"); }
    // An empty strFileAnswer means the user cancelled. The proposed path is recorded before
    // answering, so a test can check the suggested file name even for a cancelled dialog.
    CFileDialogResult RunSaveFileDialog(const CFileDialogRequest& request) override
    {
        savedRequests << request.strProposedPath;
        startFolders << request.strStartFolder;
        CFileDialogResult result;
        result.nModalResult = strFileAnswer.isEmpty() ? IDCANCEL : IDOK;
        result.strPath = strFileAnswer;
        return result;
    }
    // Answers from strOpenAnswer, separately from the save dialog, so one test can script an
    // export and an import. Only the start folder is recorded here; savedRequests holds save
    // dialogs alone.
    CFileDialogResult RunOpenFileDialog(const CFileDialogRequest& request) override
    {
        startFolders << request.strStartFolder;
        CFileDialogResult result;
        result.nModalResult = strOpenAnswer.isEmpty() ? IDCANCEL : IDOK;
        result.strPath = strOpenAnswer;
        return result;
    }
    QString strAnswer;
    // The answer to the question about an account the file names, by its
    // name; strAnswer for the others.
    QHash<QString, QString> answersFor;
    QString strFileAnswer;
    QString strOpenAnswer;
    QStringList savedRequests;
    // The start folder of every file dialog, in order.
    QStringList startFolders;
    // Grows together with requests, while lastRequest repeats the newest entry of that list.
    int nAsked = 0;
    CSelectAccountRequest lastRequest;
    QList<CSelectAccountRequest> requests;
};

// A document on a new project whose seeded accounts and categories are
// gone; the period can be widened for dates of other years.
class CProjectDoc
{
public:
    // The working database has to exist before its seeded accounts and categories can be deleted,
    // and the account filter is rebuilt last so that it is made from the emptied account list.
    explicit CProjectDoc(CSettings& settings)
    {
        pDoc = std::make_unique<CTestDoc>(settings);
        pDoc->CreateWorkingDatabase();
        pDoc->m_manager.DeleteAllAccounts(pDoc->m_accounts);
        pDoc->m_manager.DeleteAllCategories(pDoc->m_categories);
        pDoc->RebuildAccountFilter();
    }
    CTovrinDoc& Doc() { return *pDoc; }
    CManager& Manager() { return pDoc->m_manager; }

    // Call this before adding transactions dated outside the current period, since AddTransaction
    // needs an existing day for its date. The day balances are created anew and then filled, in
    // that order, because the set of days has changed. The undo and redo texts are required by the
    // manager but dropped here, as in the other helpers.
    void WidenPeriod(const CTime& start, const CTime& finish)
    {
        QString undo;
        QString redo;
        Manager().ChangeProjectSettings(*pDoc->m_pMonths, *pDoc->m_pProject, start, finish, undo, redo);
        pDoc->m_calculator.CreateAccountDayBalances(*pDoc->m_pProject, pDoc->m_accounts);
        pDoc->m_calculator.FillDayBalances();
    }

    // Creates the account in the project's base currency and then looks it up by name, so names
    // should be unique within a test. The returned pointer refers to an account held by the
    // document; the caller must not delete it.
    CAccount* AddAccount(const QString& name, int type, const QString& number = QString(),
                         const QString& bank = QString(), const QString& notes = QString())
    {
        QString undo;
        QString redo;
        CProject& project = *pDoc->m_pProject;
        Manager().AddAccount(name, number, type, project.m_pBase->codeStr, bank, notes, pDoc->m_accounts,
                             project.m_currencies, project, undo, redo, true);
        return Manager().FindAccountByName(name, pDoc->m_accounts);
    }

    // An account in the currency of the code, which the project takes in
    // first when it does not hold it yet.
    CAccount* AddAccountIn(const QString& name, int type, const QString& code)
    {
        QString undo;
        QString redo;
        CProject& project = *pDoc->m_pProject;
        // The currency goes in first because the account is created against the project's own
        // currency list. A code the project already holds is not added a second time.
        if (!project.FindCurrencyByCode(code))
            Manager().AddProjectCurrency(code, pDoc->m_pSettings->currencyItems, project, undo, redo);
        Manager().AddAccount(name, QString(), type, code, QString(), QString(), pDoc->m_accounts,
                             project.m_currencies, project, undo, redo, true);
        return Manager().FindAccountByName(name, pDoc->m_accounts);
    }

    // A colon in the path separates parent and subcategory, as in "Food:Fruit". Budgets take
    // effect only with a mode other than NoBudget; with the default mode the array is ignored.
    CCategory* AddCategory(const QString& path, int type, int mode = CCategory::NoBudget,
                           std::array<double, 12> budgets = {})
    {
        QString undo;
        QString redo;
        Manager().AddCategoryByPath(path, type, pDoc->m_categories, undo, redo, true);
        CCategory* pCategory = Manager().FindCategoryByPath(path, pDoc->m_categories);
        if (mode != CCategory::NoBudget)
            Manager().SetCategoryBudgets(pCategory, mode, budgets, undo, redo);
        return pCategory;
    }

    // Account, category and target are given by name and resolved here, so they must have been
    // added before. An empty category or target is passed on as null, which is how a transaction
    // without a category or a non-transfer is expressed. The caller picks the id, which keeps ids
    // predictable in expected output.
    void AddTransaction(int id, const CTime& when, const QString& name, int type, const QString& account,
                        const QString& category, const QString& target, double amount, bool approved,
                        const QString& notes)
    {
        QString undo;
        QString redo;
        CManager& m = Manager();
        CDay* pDay = m.FindDay(when, *pDoc->m_pMonths);
        // QVERIFY marks the test as failed and returns from this helper only; the calling code
        // carries on without the transaction.
        QVERIFY(pDay);
        m.InsertTransaction(pDay, when, name, type, m.FindAccountByName(account, pDoc->m_accounts),
                            category.isEmpty() ? nullptr : m.FindCategoryByPath(category, pDoc->m_categories),
                            target.isEmpty() ? nullptr : m.FindAccountByName(target, pDoc->m_accounts), amount,
                            QString(), approved, notes, pDoc->m_pMonths.get(), id, undo, redo, true);
    }

    // The small project the golden files describe.
    void BuildFixture()
    {
        // The short initializer passes 1500 for the first element and zero for the other eleven.
        AddCategory(QStringLiteral("Salary"), CCategory::Income, CCategory::SameEveryMonth, {1500});
        AddCategory(QStringLiteral("Food"), CCategory::Expense, CCategory::PerMonth,
                    {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210});
        // Added after its parent "Food" and without a budget, so the listing shows a budgeted
        // parent next to an unbudgeted child.
        AddCategory(QStringLiteral("Food:Fruit"), CCategory::Expense);
        // The commas, double quotes and line break in the fixture's texts are characters that a
        // delimited text format has to quote or escape.
        AddCategory(QStringLiteral("Gifts, cards"), CCategory::Expense);
        AddAccount(QStringLiteral("Cash"), CAccount::Cash);
        AddAccount(QStringLiteral("Checking"), CAccount::Checking, QStringLiteral("12-34"),
                   QStringLiteral("First Bank"), QStringLiteral("Salary, rent"));
        AddAccount(QStringLiteral("Visa"), CAccount::CreditCard, QStringLiteral("4000"), QStringLiteral("Card Co"));
        AddAccount(QStringLiteral("Reserve"), CAccount::Other, QString(), QString(), QStringLiteral("Kept \"aside\""));
        AddAccount(QStringLiteral("Savings"), CAccount::Saving);
        // Ids do not follow the calendar: the November entries have 1000 to 1002, the later
        // December ones 7 and 8. Output ordered by id would therefore differ from output ordered
        // by date.
        AddTransaction(1000, CTime(2024, 11, 5, 9, 0, 0), QStringLiteral("Pay, November"), CTransaction::Income,
                       QStringLiteral("Checking"), QStringLiteral("Salary"), QString(), 2345.67, true,
                       QStringLiteral("Monthly \"pay\""));
        AddTransaction(1001, CTime(2024, 11, 6, 14, 30, 0), QString(), CTransaction::Expense, QStringLiteral("Cash"),
                       QStringLiteral("Food:Fruit"), QString(), 12.5, false, QString());
        // A transfer has a target account and no category: 200 leaves Checking and arrives in
        // Cash.
        AddTransaction(1002, CTime(2024, 11, 7, 10, 0, 0), QStringLiteral("Cash, withdrawal"), CTransaction::Transfer,
                       QStringLiteral("Checking"), QString(), QStringLiteral("Cash"), 200, true, QStringLiteral("ATM"));
        AddTransaction(7, CTime(2024, 12, 1, 19, 15, 0), QStringLiteral("Dinner"), CTransaction::Expense,
                       QStringLiteral("Visa"), QStringLiteral("Food"), QString(), 1000, false,
                       QStringLiteral("Line1\nLine2: x"));
        // An income without a category, which covers the null category in exports and listings.
        AddTransaction(8, CTime(2024, 12, 2, 12, 0, 0), QStringLiteral("Found coin"), CTransaction::Income,
                       QStringLiteral("Reserve"), QString(), QString(), 5, true, QString());
    }

    // The options hold plain pointers into this document, so the CProjectDoc must outlive them.
    // The account choice is a text taken from g_language at the time of the call, so set the
    // language first.
    CExportOptions ExportOptions()
    {
        CExportOptions options;
        options.pProject = pDoc->m_pProject.get();
        options.pAccounts = &pDoc->m_accounts;
        options.pCategories = &pDoc->m_categories;
        options.pMonths = pDoc->m_pMonths.get();
        options.pUtilFuncs = &g_utilFuncs;
        options.pLanguage = &g_language;
        options.strAccountChoice = CExportOptions::AllAccountsChoice(g_language);
        return options;
    }

    // The pointers lead to the live document, not to a copy: whatever is imported through the
    // target shows up in Transactions, Categories and Accounts afterwards. The CProjectDoc must
    // outlive the target.
    CImportTarget ImportTarget()
    {
        CImportTarget target;
        target.pManager = &Manager();
        target.pProject = pDoc->m_pProject.get();
        target.pAccounts = &pDoc->m_accounts;
        target.pCategories = &pDoc->m_categories;
        target.pMonths = pDoc->m_pMonths.get();
        target.pSettings = pDoc->m_pSettings;
        target.pCalculator = &pDoc->m_calculator;
        target.pUtilFuncs = &g_utilFuncs;
        target.pLanguage = &g_language;
        return target;
    }

    // One line per transaction in calendar order: date, time, title, type,
    // account, target, category, amount, approved, notes.
    QStringList Transactions()
    {
        // The time is a plain number without leading zeros: 9:00 gives 900 and 14:30 gives 1430. A
        // missing account shows as "?" and a missing target as "-". Notes are copied as they are,
        // so a note with a line break stays one list entry. Within a day, transactions keep their
        // stored order.
        QStringList lines;
        for (CMonth& month : *pDoc->m_pMonths)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions)
                    lines << QStringLiteral("%1 %2|%3|%4|%5|%6|%7|%8|%9|%10")
                                 .arg(day.GetDate().GetPacked())
                                 .arg(t.GetTime().GetHour() * 100 + t.GetTime().GetMinute())
                                 .arg(t.m_strName)
                                 .arg(t.m_nType)
                                 .arg(t.m_pAccount ? t.m_pAccount->m_strName : QStringLiteral("?"))
                                 .arg(t.m_pTargetAccount ? t.m_pTargetAccount->m_strName : QStringLiteral("-"))
                                 .arg(g_utilFuncs.GetCategoryDisplayName(t.m_pCategory))
                                 .arg(QString::number(t.GetAmount(), 'f', 2))
                                 .arg(t.m_bChecked ? QStringLiteral("+") : QStringLiteral("-"))
                                 .arg(t.m_strDescription);
        return lines;
    }

    // "name=balance" of every account in its own currency: its incomes
    // less its expenses and the transfers out of it, plus the transfers
    // into it converted at the project's rate of their day, each to the
    // cent as a file writes it. A transaction counts as income or expense
    // as the balances count it: by its category's kind.
    QStringList ConvertedBalances()
    {
        // For the fixture, Checking gets 2345.67 - 200 = 2145.67 and Cash gets -12.50 + 200 =
        // 187.50, both accounts being in the base currency.
        const CProject& project = *pDoc->m_pProject;
        std::map<QString, double> totals;
        // Starting every account at zero keeps accounts without transactions in the result, such
        // as "Savings=0.00". The map is keyed by name, so the lines come out sorted by name
        // whatever the order of the accounts.
        for (const CAccount& account : pDoc->m_accounts)
            totals[account.m_strName] = 0.0;
        for (CMonth& month : *pDoc->m_pMonths)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions) {
                    // Anything that is not income is subtracted, which also covers the outgoing
                    // side of a transfer. Each transaction must have an account here.
                    totals[t.m_pAccount->m_strName] += (t.IsIncome() ? 1.0 : -1.0) * t.GetAmount();
                    if (t.m_nType == CTransaction::Transfer && t.m_pTargetAccount) {
                        const CSimpleDate& d = day.GetDate();
                        const double converted =
                            project.Convert(t.GetAmount(), t.m_pAccount->GetCurrencyCode(),
                                            t.m_pTargetAccount->GetCurrencyCode(), d.GetYear(), d.GetMonth(),
                                            d.GetDay());
                        // Rounding happens per transfer, not on the sum: three transfers
                        // converting to 1.004 each add 3.00, whereas rounding their total of 3.012
                        // would give 3.01.
                        totals[t.m_pTargetAccount->m_strName] += std::round(converted * 100.0) / 100.0;
                    }
                }
        QStringList lines;
        // The second rounding removes the binary error that builds up while adding cents as
        // doubles.
        for (const auto& [name, total] : totals)
            lines << name + u'=' + QString::number(std::round(total * 100.0) / 100.0, 'f', 2);
        return lines;
    }

    // "name|type|mode|budgets" per category, subcategories after their parent.
    QStringList Categories()
    {
        QStringList lines;
        // Formats one category for both levels; the twelve budgets become a space-separated list
        // with two decimals, such as "100.00 110.00" and so on for Food.
        const auto line = [&](const CCategory& c) {
            QStringList budgets;
            for (double b : c.m_budgets)
                budgets << QString::number(b, 'f', 2);
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(g_utilFuncs.GetCategoryDisplayName(&c))
                         .arg(c.GetType())
                         .arg(c.m_nBudgetMode)
                         .arg(budgets.join(u' '));
        };
        // Two levels are listed, each parent directly followed by its own subcategories, in the
        // document's order.
        for (const CCategory& c : pDoc->m_categories) {
            line(c);
            for (const CCategory& sub : c.m_subcategories)
                line(sub);
        }
        return lines;
    }

    // "name|type|number|bank|notes|currency" per account.
    QStringList Accounts()
    {
        QStringList lines;
        // Accounts appear in the document's order, unlike in ConvertedBalances. The last four
        // texts go in through one multi-argument call, which replaces them in a single pass, so a
        // percent sign in one of them is not taken as a marker for the next.
        for (const CAccount& a : pDoc->m_accounts)
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(a.m_strName)
                         .arg(a.m_nType)
                         .arg(a.m_strNumber, a.m_strBankName, a.m_strDescription, a.GetCurrencyCodeText());
        return lines;
    }

    // Owns the document and is set in the constructor. References from Doc and Manager, and
    // account or category pointers from the helpers, end with this object.
    std::unique_ptr<CTestDoc> pDoc;
};

inline QByteArray ReadBytes(const QString& path)
{
    // Opened without text mode, so line endings arrive exactly as written and can be compared byte
    // for byte. A file that can't be opened gives the marker text, which keeps it distinct from an
    // existing but empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace ExchangeTest
