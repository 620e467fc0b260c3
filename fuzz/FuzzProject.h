/*
 * Builds ready-made project data in memory, in two sizes. The smaller fixture fills its lists
 * directly, with no manager or database behind them. The larger one sends currencies, accounts,
 * categories and transactions through its manager, so that the database and the lists are filled
 * by the same calls, and then runs the calculator over the result. Its later steps lean on earlier
 * ones: transactions look up days, accounts and categories by date or id, so those must exist
 * first. It also pins the process-wide clock for as long as it lives.
 */
#pragma once

// A small open project for the fuzz targets and their seeds, built the way
// the document builds one: a working database in memory, three currencies,
// three accounts, a two-level category tree and a few transactions in 2010.

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CAccountFilterEntry.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CReportInfo.h"
#include "model/CShopingItem.h"
#include "model/CUndoCommand.h"
#include "platform/CClock.h"

#include <QString>

namespace FuzzProject {

inline CCurrencyItem Currency(const char* codeStr, int code, const char* name, const char* symbol)
{
    CCurrencyItem item;
    item.codeStr = QString::fromLatin1(codeStr);
    item.code = code;
    item.name = QString::fromLatin1(name);
    item.symbol = QString::fromLatin1(symbol);
    return item;
}

// Passing a parent does not put the category into the parent's list: the caller still has to add
// the returned value to m_subcategories, as both fixtures do.
inline CCategory Category(int id, const char* name, int type, CCategory* pParent = nullptr)
{
    CCategory category;
    category.m_nId = id;
    category.m_strName = QString::fromLatin1(name);
    category.SetType(type);
    if (pParent)
        pParent->AttachSubcategory(&category);
    return category;
}

} // namespace FuzzProject

// Accounts and categories alone, for the readers that resolve ids in them.
struct CFuzzLists
{
    CProject project{nullptr};
    CAccountList accounts;
    CCategoryList categories;

    CFuzzLists()
    {
        project.m_currencies.push_back(FuzzProject::Currency("USD", 144, "US Dollar", "$"));
        project.m_currencies.push_back(FuzzProject::Currency("EUR", 47, "Euro", "E"));
        // Both currencies are already in the project here, because each account keeps a pointer to
        // one of them. Odd ids take the front one and even ids the back one, so accounts 1 and 3
        // are in USD and account 2 is in EUR.
        for (int id = 1; id <= 3; ++id) {
            CAccount account;
            account.m_nId = id;
            account.m_strName = QStringLiteral("Account %1").arg(id);
            account.m_nType = id;
            account.m_pCurrency = id % 2 ? &project.m_currencies.front() : &project.m_currencies.back();
            accounts.push_back(account);
        }
        categories.push_back(FuzzProject::Category(1, "Food", CCategory::Expense));
        categories.back().m_subcategories.push_back(
            FuzzProject::Category(2, "Lunch", CCategory::Expense, &categories.back()));
        // The category ids are 1, 2 and 4, so id 3 names an account here but no category. In
        // CFuzzProject, Salary has id 3 instead.
        categories.push_back(FuzzProject::Category(4, "Salary", CCategory::Income));
    }
};

// The whole project with its engines, as the document holds it.
struct CFuzzProject
{
    // Declared before the manager that is given its address, so it is destroyed after it.
    CUtilFuncs util{&g_language};
    CManager manager;
    CSettings settings;
    CProject project{nullptr};
    CMonthList months;
    CAccountList accounts;
    CCategoryList categories;
    CAccountFilter filter;
    // Declared after the lists it is attached to, so it is destroyed before them.
    CProjectCalculator calculator;
    CReportList reports;
    CShopingList shoping;
    CUndoCommand work;
    // The date handed to Replay as the current one; it starts out equal to the day the clock is
    // fixed to.
    int year = 2010;
    int month = 6;
    int day = 15;

    CFuzzProject()
    {
        // Today lies in the period, whenever the program runs.
        CClock::SetFixed(CTime(2010, 6, 15, 12, 0, 0).GetTime());
        manager.SetUtilFuncs(&util);
        // SQLite keeps a database of this name in memory, so no file is written.
        manager.CreateDatabase(QStringLiteral(":memory:"));
        manager.SetCalculator(&calculator);
        UseLists(manager);
        // These go into the settings' list, from which the project then takes currencies by code.
        // Only USD and EUR are added to the project, so RUB stays known to the settings alone.
        for (const CCurrencyItem& c : {FuzzProject::Currency("EUR", 47, "Euro", "E"),
                                       FuzzProject::Currency("USD", 144, "US Dollar", "$"),
                                       FuzzProject::Currency("RUB", 120, "Ruble", "R")})
            manager.InsertCurrency(c, settings.currencyItems, true);
        project.m_start = CTime(2010, 1, 1, 0, 0, 0);
        project.m_finish = CTime(2010, 12, 31, 0, 0, 0);
        QString undo, redo;
        manager.AddProjectCurrency(QStringLiteral("USD"), settings.currencyItems, project, undo, redo);
        manager.AddProjectCurrency(QStringLiteral("EUR"), settings.currencyItems, project, undo, redo);
        manager.SetBaseCurrency(QStringLiteral("USD"), settings.currencyItems, project, undo, redo);
        // The months must be built from the period before the first Insert, which looks up its day
        // in them.
        manager.BuildMonths(project.m_start, project.m_finish, months);
        calculator.Attach(&months, &accounts, &categories, &project, &filter);
        manager.SaveProjectSettings(project);

        // Accounts come after the project's currencies, since AddAccount searches those for the
        // code.
        AddAccount(1, "Cash", "USD");
        AddAccount(2, "Euro account", "EUR");
        AddAccount(3, "Spare", "USD");
        manager.InsertCategory(FuzzProject::Category(1, "Food", CCategory::Expense), categories, undo, redo, true);
        // Food must still be the last category when this pointer is taken; Lunch is then inserted
        // into its subcategories.
        CCategory* food = &categories.back();
        manager.InsertCategory(FuzzProject::Category(2, "Lunch", CCategory::Expense, food), food->m_subcategories,
                               undo, redo, true);
        manager.InsertCategory(FuzzProject::Category(3, "Salary", CCategory::Income), categories, undo, redo, true);
        // After the name come type, account, category, target account and amount. An id of -1
        // matches no account or category here. "To euros" is the one line with a target: 300 from
        // account 1, in USD, to account 2, in EUR.
        Insert(2010, 1, 20, "Pay", 0, 1, 3, -1, 2000.0);
        Insert(2010, 3, 5, "Lunch", 1, 1, 2, -1, 60.0);
        Insert(2010, 4, 1, "To euros", 2, 1, -1, 2, 300.0);
        Insert(2010, 6, 15, "Ticket", 1, 2, 1, -1, 45.0);
        Recalculate();
    }
    // The clock is shared by the whole process, so destroying one of these projects unpins the
    // date for any other still alive.
    ~CFuzzProject() { CClock::UseSystemClock(); }
    // The manager and calculator hold addresses of this object's members, so a copy's would point
    // into the original.
    CFuzzProject(const CFuzzProject&) = delete;
    CFuzzProject& operator=(const CFuzzProject&) = delete;

    CDay* Day(int y, int m, int d) { return manager.FindDay(CSimpleDate(y, m, d), months); }

    // As the document tells its data manager: replays find their lines
    // through the index kept with the months, and a category that a line
    // or a shopping item names is never deleted.
    void UseLists(CManager& m)
    {
        // The manager is a parameter, so one other than the member can be tied to these same
        // lists.
        m.KeepDayIndexOf(&months);
        m.SetCategoryUsers(&months, &shoping);
    }

    // The id doubles as the account type, and the undo and redo texts are dropped.
    void AddAccount(int id, const char* name, const char* code)
    {
        CAccount account;
        account.m_nId = id;
        account.m_strName = QString::fromLatin1(name);
        account.m_nType = id;
        account.m_pCurrency = project.FindCurrencyByCode(QString::fromLatin1(code));
        QString undo, redo;
        manager.InsertAccount(account, accounts, project, undo, redo, true);
    }

    // Returns what InsertTransaction returns. The undo and redo commands reach the caller only
    // through the optional pointers; otherwise they land in locals and are lost. Balances are not
    // refreshed here, so call Recalculate afterwards.
    int Insert(int y, int m, int d, const char* name, int type, int accountId, int categoryId, int targetId,
               double amount, QString* pUndo = nullptr, QString* pRedo = nullptr)
    {
        QString undo, redo;
        return manager.InsertTransaction(Day(y, m, d), CTime(y, m, d, 9, 30, 0), QString::fromLatin1(name), type,
                                         manager.FindAccountById(accountId, accounts),
                                         manager.FindCategoryById(categoryId, categories),
                                         manager.FindAccountById(targetId, accounts), amount, QString(), false,
                                         QStringLiteral("about ") + QString::fromLatin1(name), &months, 0,
                                         pUndo ? *pUndo : undo, pRedo ? *pRedo : redo, true);
    }

    // What the document does after every change, undo and redo.
    void Recalculate()
    {
        // The filter holds the accounts' addresses, so it is rebuilt from the current list each
        // time, with every account switched on, before the calculator runs.
        filter.clear();
        for (CAccount& a : accounts)
            filter.push_back(CAccountFilterEntry{&a, true});
        calculator.m_pMonths = &months;
        calculator.CreateAccountDayBalances(project, accounts);
        calculator.FillDayBalances();
        calculator.Recalculate(false);
        calculator.Start(CProjectCalculator::CFinishedNotice(), &months, 1);
    }

    // Does not call Recalculate itself; that is left to the caller.
    void Replay(const QString& commands)
    {
        manager.ReplayCommands(commands, work, months, accounts, categories, project, settings, year, month, day,
                               &calculator, &reports, &g_language, &shoping);
    }
};
