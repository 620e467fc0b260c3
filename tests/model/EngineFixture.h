/*
 * Sets up a model in memory, ties it to a calculator and a manager, and gives tests the means to
 * edit it and take snapshots to compare. The constructor fills the model first, hands it to the
 * calculator, then hands the calculator to the manager. Add books through the manager; Rows shows
 * the database, Memory the transaction lists and Stores the day balances. A test can take these
 * snapshots, make an edit, pass the edit's undo text to Replay and compare again.
 */
#pragma once

// A small open project for the tests of the transaction edits, the balance
// engine and the budget check: the years 2010 and 2011 with their months and
// days, three accounts (EUR, USD and a hidden EUR one), a few categories, a
// project database in a temporary folder, and a calculator that the manager
// converts with. One EUR is worth 1.3 USD on every day.

#include "ProjectDump.h"
#include "core/CUtilFuncs.h"
#include "model/CDayBalances.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CRateManager.h"
#include "model/CUndoCommand.h"

#include <QTemporaryDir>

#include <memory>

class CEngineFixture
{
public:
    static constexpr int EurCode = 47;
    static constexpr int UsdCode = 144;
    static constexpr double EurToUsd = 1.3;

    // A rate store for every fixture of a test program: the file is large.
    static CRateManager& Rates()
    {
        // Statics are destroyed in reverse order, so the store goes before the folder that holds
        // its file. Both last for the whole program, and a rate changed through one fixture is
        // still there for the next.
        static QTemporaryDir folder;
        static CRateManager rates;
        if (!rates.IsOpen()) {
            rates.Open(folder.filePath("rates.dat"));
            // The store takes the inverse figure, 1 / 1.3 or about 0.769, filled forward from 1
            // January 2000, well before the project's first day.
            rates.SetRateFillForward(float(1.0 / EurToUsd), 1, 1, 2000, EurCode);
        }
        return rates;
    }

    explicit CEngineFixture(bool withDatabase = true) : m_pProject(std::make_unique<CProject>(nullptr))
    {
        CProject& p = *m_pProject;
        p.m_start = CTime(2010, 1, 1, 0, 0, 0);
        p.m_finish = CTime(2011, 12, 31, 23, 59, 59);
        p.m_currencies.push_back(Currency("EUR", EurCode));
        p.m_currencies.push_back(Currency("USD", UsdCode));
        p.SetBaseCurrency("EUR");
        // The currencies have to be in the project before the first AddAccount, which looks its
        // currency up there by code.
        p.SetRateManager(&Rates());
        for (int year = 2010; year <= 2011; ++year)
            for (int month = 1; month <= 12; ++month) {
                m_months.emplace_back();
                m_months.back().Set(QString(), 0, month, year, 0);
                m_months.back().BuildDays();
            }

        m_pEur = AddAccount(1, "Bank", "EUR", 1000.0, true);
        m_pUsd = AddAccount(2, "Dollars", "USD", 500.0, true);
        m_pHidden = AddAccount(3, "Hidden", "EUR", 200.0, false);

        m_pFood = AddCategory(10, "Food", CCategory::Expense);
        m_pBread = AddSubcategory(*m_pFood, 11, "Bread");
        m_pSalary = AddCategory(20, "Salary", CCategory::Income);
        m_pTravel = AddCategory(30, "Travel", CCategory::Expense);

        m_calc.Attach(&m_months, &m_accounts, &m_categories, m_pProject.get(), &m_filter);
        // Runs once, after the three accounts are in the list. An account that a test adds later
        // is not covered by this call.
        m_calc.CreateAccountDayBalances(*m_pProject, m_accounts);
        m_manager.SetUtilFuncs(&m_util);
        m_manager.SetCalculator(&m_calc);
        if (withDatabase)
            m_manager.CreateDatabase(m_folder.filePath("project.db"));
    }

    static CCurrencyItem Currency(const QString& code, int number)
    {
        CCurrencyItem item;
        item.codeStr = code;
        item.name = code;
        item.symbol = code;
        item.code = number;
        item.inProject = true;
        return item;
    }

    // The pointer to the new element goes into the filter and back to the caller, and the
    // constructor keeps it while adding more accounts, so the list must not move its elements when
    // it grows. An empty currency code gives an account with no currency.
    CAccount* AddAccount(int id, const QString& name, const QString& currency, double opening, bool shown)
    {
        m_accounts.emplace_back();
        CAccount& a = m_accounts.back();
        a.m_nId = id;
        a.m_strName = name;
        a.m_pCurrency = currency.isEmpty() ? nullptr : m_pProject->FindCurrencyByCode(currency);
        a.m_dOpeningBalance = opening;
        a.m_bShown = shown;
        m_filter.emplace_back(&a, shown);
        return &a;
    }

    CCategory* AddCategory(int id, const QString& name, int type)
    {
        m_categories.emplace_back();
        CCategory& c = m_categories.back();
        c.m_nId = id;
        c.m_strName = name;
        c.SetType(type);
        return &c;
    }

    static CCategory* AddSubcategory(CCategory& parent, int id, const QString& name)
    {
        // The element is placed in the parent's list before it is attached, so the parent is given
        // the address the subcategory will keep. Attaching a local object would leave a dangling
        // pointer.
        parent.m_subcategories.emplace_back();
        CCategory& sub = parent.m_subcategories.back();
        sub.m_nId = id;
        sub.m_strName = name;
        parent.AttachSubcategory(&sub);
        return &sub;
    }

    CAccount* AccountById(int id)
    {
        for (CAccount& a : m_accounts)
            if (a.m_nId == id)
                return &a;
        return nullptr;
    }

    // Looks at each category and then at its subcategories, so id 11 is found through Food. The
    // result is null for an unknown id, which Replay passes on as no category.
    CCategory* CategoryById(int id)
    {
        for (CCategory& c : m_categories) {
            if (c.m_nId == id)
                return &c;
            if (CCategory* sub = c.FindSubcategory(id))
                return sub;
        }
        return nullptr;
    }

    CDay* Day(int year, int month, int day) { return m_manager.FindDay(CSimpleDate(year, month, day), m_months); }

    // A new transaction through the manager, written to the database.
    int Add(CDay* day, const QString& name, int type, CAccount* account, double amount, CCategory* category = nullptr,
            CAccount* target = nullptr, CSimpleTime time = CSimpleTime(9, 0, 0), int id = 0, QString* undo = nullptr,
            QString* redo = nullptr)
    {
        QString u, r;
        // The day argument says where the transaction goes; the date in the CTime is only a
        // carrier for the clock time and lies outside the project's period. Undo and redo texts
        // the caller did not ask for end in the local strings. The result is the new transaction's
        // id.
        return m_manager.InsertTransaction(day, CTime(2009, 1, 1, time.GetHour(), time.GetMinute(), time.GetSecond()),
                                           name, type, account, category, target, amount, QString(), false, QString(),
                                           &m_months, id, undo ? *undo : u, redo ? *redo : r, true);
    }

    double Store(const CAccount* account, int year, int month, int day) const
    {
        return account->GetDayBalances()->GetValue(CSimpleDate(year, month, day));
    }

    QStringList Rows() { return ProjectDump::Rows(m_manager, "select * from transactions order by id"); }

    // Every transaction of every day, in list order.
    QStringList Memory() const
    {
        // The day's count is kept apart from its list, so it is written beside each transaction:
        // an edit that restores the list but not the count still shows as a difference.
        QStringList out;
        for (const CMonth& month : m_months)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    out << ProjectDump::TransactionText(t, day) + QString("|count %1").arg(day.m_nTransactionCount);
        return out;
    }

    // Every account's day store on every day of the period.
    QList<double> Stores() const
    {
        // Runs by account, then by date: 730 days for each account, 2190 values for the three,
        // with the second account starting at index 730. Every account needs a day store here, as
        // the pointer is not checked.
        QList<double> out;
        for (const CAccount& a : m_accounts)
            for (const CMonth& month : m_months)
                for (const CDay& day : month.m_days)
                    out << a.GetDayBalances()->GetValue(day.GetDate());
        return out;
    }

    // Runs an undo or redo string through the manager's operations, the way
    // the command replay does it for the transaction commands, with scratch
    // texts.
    void Replay(const QString& commands)
    {
        for (const QString& text : CUndoCommand::SplitCommands(commands)) {
            CUndoCommand c;
            c.Parse(text);
            QString u, r;
            const int id = c.Field(0).toInt();
            // Looked up afresh for each command, because an earlier one in the same text may have
            // created or deleted the transaction.
            CTransaction* t = m_manager.FindTransactionById(m_months, id);
            switch (c.GetKind()) {
            case CUndoCommand::CreateTransaction: {
                CAccount* account = AccountById(c.Field(4).toInt());
                // Field 12 is a packed date: 20110315 gives 20110315 / 10000 = 2011, 201103 % 100
                // = 3 and 20110315 % 100 = 15.
                CDay* day =
                    Day(c.Field(12).toInt() / 10000, c.Field(12).toInt() / 100 % 100, c.Field(12).toInt() % 100);
                if (!account || !day)
                    break;
                // Inserted with id 0 and at midnight; the returned id is only a temporary one, and
                // the recorded id, time and parent are put in below.
                const int newId = m_manager.InsertTransaction(
                    day, CTime(2009, 1, 1, 0, 0, 0), c.Field(1), c.Field(2).toInt(), account,
                    CategoryById(c.Field(10).toInt()), AccountById(c.Field(5).toInt()), c.Field(3).toDouble(),
                    QString(), c.Field(7) == "y", c.Field(6), &m_months, 0, u, r, true);
                CTransaction* created = day->FindTransaction(newId);
                // The transaction takes back the id it had, so later commands that name it can
                // find it. Its row was written under newId, so the update is given that id to find
                // the row and comes last, when the object holds all its restored values.
                created->m_nId = id;
                CSimpleTime time;
                time.SetPacked(c.Field(11).toInt());
                created->SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
                created->m_nParentId = c.Field(8).toInt();
                m_manager.UpdateTransactionRow(created, day->GetDate().GetPacked(), newId);
                break;
            }
            case CUndoCommand::DeleteTransaction:
                m_manager.DeleteTransactionById(m_months, id, u, r);
                break;
            case CUndoCommand::SetChecked:
                m_manager.SetChecked(t, c.Field(1) == "y", u, r);
                break;
            case CUndoCommand::SetName:
                m_manager.SetName(t, c.Field(1), u, r);
                break;
            case CUndoCommand::SetDescription:
                m_manager.SetDescription(t, c.Field(1), u, r);
                break;
            case CUndoCommand::SetTime: {
                CSimpleTime time;
                time.SetPacked(c.Field(1).toInt());
                m_manager.SetTime(t, time, u, r);
                break;
            }
            case CUndoCommand::SetAccount:
                m_manager.SetAccount(t, AccountById(c.Field(1).toInt()), m_months, u, r);
                break;
            case CUndoCommand::SetTargetAccount:
                m_manager.SetTargetAccount(t, AccountById(c.Field(1).toInt()), m_months, u, r);
                break;
            case CUndoCommand::SetCategory:
                m_manager.SetCategory(CategoryById(c.Field(1).toInt()), t, u, r);
                break;
            case CUndoCommand::SetAmount:
                m_manager.SetAmountById(c.Field(1).toDouble(), t, m_months, m_pProject.get(), u, r);
                break;
            case CUndoCommand::SetType:
                // The target account is an argument of its own here, so the present one is passed
                // to keep it through the change of type.
                m_manager.SetType(m_manager.FindDayOfTransaction(m_months, id), t, c.Field(1).toInt(), m_months, u, r,
                                  t ? t->GetTargetAccount() : nullptr);
                break;
            default:
                break;
            }
        }
    }

    // Members are destroyed from the last to the first: the manager goes before the calculator and
    // helper it was given, the calculator before the lists it was attached to, and the folder
    // last, after everything that may use the database file in it. Keep this order when adding
    // members.
    QTemporaryDir m_folder;
    std::unique_ptr<CProject> m_pProject;
    CMonthList m_months;
    CAccountList m_accounts;
    CCategoryList m_categories;
    CAccountFilter m_filter;
    CProjectCalculator m_calc;
    CUtilFuncs m_util;
    CManager m_manager;
    CAccount* m_pEur = nullptr;
    CAccount* m_pUsd = nullptr;
    CAccount* m_pHidden = nullptr;
    CCategory* m_pFood = nullptr;
    CCategory* m_pBread = nullptr;
    CCategory* m_pSalary = nullptr;
    CCategory* m_pTravel = nullptr;
};
