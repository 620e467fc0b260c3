/*
 * Generates a reproducible project in memory and can store it as rows of a project database. The
 * constructor builds in dependency order: period and currencies, rates, months with their days,
 * accounts, categories, and last the transactions, which point at accounts and categories and are
 * placed in the days. Lookup tables of raw pointers into the member lists tie these steps
 * together, so a list must not move its elements once their addresses are taken. Writing walks the
 * same lists through the manager's database handle and leaves the project unchanged.
 */
#include "bench/CLargeProject.h"

#include "core/CNumberText.h"
#include "model/CManager.h"
#include "model/SQLite3Statement.h"

#include <random>
#include <vector>

CLargeProject::CLargeProject(const Size& size) : m_size(size), m_pProject(std::make_unique<CProject>(nullptr))
{
    // The last year is inclusive: 10 years from 2010 end on 31 December 2019.
    const int lastYear = FirstYear + size.years - 1;
    m_pProject->m_start = CTime(FirstYear, 1, 1, 0, 0, 0);
    m_pProject->m_finish = CTime(lastYear, 12, 31, 23, 59, 59);
    const char* codes[] = {"EUR", "USD", "RUB"};
    for (int i = 0; i < 3; ++i)
        m_pProject->m_currencies.push_back(CCurrencyItem{codes[i], codes[i], codes[i], true, i == 0, CurrencyCodes[i]});
    m_pProject->SetBaseCurrency("EUR");

    // One rate per month, filled forward over the rest of the period.
    m_rates.Open(m_folder.filePath("rates.dat"));
    // The project is handed the address of a member, so this object has to outlive the rate
    // lookups even after BenchDocument::TakeOver has swapped the project into a document.
    m_pProject->SetRateManager(&m_rates);
    for (int year = FirstYear; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // Months are numbered from 1 over the whole period, so January 2011 is step 13 and
            // gives 0.763 for code 47 and 33.25 for code 120. The remainders make the rates climb
            // and fall back, at steps 50 and 40 for the first time. Going through the months in
            // ascending order matters, because a fill from an earlier month would overwrite the
            // later ones.
            const int step = (year - FirstYear) * 12 + month;
            m_rates.SetRateFillForward(0.75f + 0.001f * float(step % 50), 1, month, year, 47);
            m_rates.SetRateFillForward(30.0f + 0.25f * float(step % 40), 1, month, year, 120);
        }
    }

    for (int year = FirstYear; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            m_months.emplace_back();
            m_months.back().Set(QString(), 0, month, year, 0);
            m_months.back().BuildDays();
        }
    }

    // Pointers are collected only now that all three currencies are in their list; the accounts
    // keep them.
    std::vector<CCurrencyItem*> currencies;
    for (CCurrencyItem& c : m_pProject->m_currencies)
        currencies.push_back(&c);
    std::vector<CAccount*> accounts;
    for (int i = 0; i < size.accounts; ++i) {
        m_accounts.emplace_back();
        CAccount& a = m_accounts.back();
        a.m_nId = i + 1;
        a.m_strName = QString("Account %1").arg(i + 1);
        a.m_pCurrency = currencies[size_t(i % 3)];
        a.m_strCurrencyCode = a.m_pCurrency->codeStr;
        a.m_dOpeningBalance = 1000.0 * (i + 1);
        accounts.push_back(&a);
        // Every fifth account gets false: of 20 accounts, those with ids 5, 10, 15 and 20.
        m_filter.emplace_back(&a, i % 5 != 4);
    }

    std::vector<CCategory*> expenses;
    std::vector<CCategory*> incomes;
    for (int i = 0; i < 10; ++i) {
        m_categories.emplace_back();
        CCategory& c = m_categories.back();
        // Steps of ten leave room for the subcategories: category 0 has id 1 and its subcategories
        // 2 to 4, category 1 has id 11 and 12 to 14.
        c.m_nId = i * 10 + 1;
        c.m_strName = QString("Category %1").arg(i);
        c.SetType(i < 7 ? CCategory::Expense : CCategory::Income);
        for (int j = 1; j <= 3; ++j) {
            c.m_subcategories.emplace_back();
            CCategory& sub = c.m_subcategories.back();
            sub.m_nId = c.m_nId + j;
            sub.m_strName = QString("Sub %1").arg(j);
            c.AttachSubcategory(&sub);
        }
        // A subcategory joins the pool of its parent's kind, which gives 28 expense entries (7 ×
        // 4) and 12 income entries (3 × 4) to draw from.
        auto& kind = c.IsExpense() ? expenses : incomes;
        kind.push_back(&c);
        for (CCategory& sub : c.m_subcategories)
            kind.push_back(&sub);
    }

    std::vector<CDay*> days;
    for (CMonth& m : m_months) {
        for (CDay& d : m.m_days)
            days.push_back(&d);
    }
    // The sequence of draws is part of the result: adding, removing or reordering a pick changes
    // what follows it, and figures no longer compare with earlier runs.
    std::mt19937 random(20100101);
    // Gives an index from 0 to n - 1. n must not be 0, since n - 1 would wrap round to the largest
    // size_t.
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    for (int id = 1; id <= size.transactions; ++id) {
        CTransaction t(id, QString("Transaction %1").arg(id));
        // Of ten equally likely values, 0 makes a transfer, 1 and 2 an income and 3 to 9 an
        // expense, so roughly 10, 20 and 70 percent.
        const size_t kind = pick(10);
        t.SetAccount(accounts[pick(accounts.size())]);
        // Whole cents from 0.01 to 500.00.
        t.SetAmount(double(1 + pick(50000)) / 100.0);
        t.SetTime(int(pick(24)), int(pick(60)), 0);
        if (kind == 0) {
            t.m_nType = CTransaction::Transfer;
            CAccount* target = accounts[pick(accounts.size())];
            // Ids start at 1, so an account's id is also the index of the next account. With 20
            // accounts, id 3 leads to index 3 (id 4), and id 20 wraps to index 0 (id 1).
            if (target == t.GetAccount())
                target = accounts[(size_t(target->m_nId) % accounts.size())];
            t.SetTargetAccount(target);
            ++m_nTransfers;
        } else if (kind <= 2) {
            t.m_nType = CTransaction::Income;
            t.m_pCategory = incomes[pick(incomes.size())];
        } else {
            t.m_nType = CTransaction::Expense;
            t.m_pCategory = expenses[pick(expenses.size())];
        }
        days[pick(days.size())]->m_transactions.push_back(t);
    }
    m_nTransactions = size.transactions;
}

void CLargeProject::WriteDatabase(CManager& manager, const QString& path) const
{
    // Has to come first, as WriteRows takes the handle of the database the manager has open.
    manager.CreateDatabase(path);
    WriteRows(manager);
}

// Rows are only inserted, so ids already present would clash; SaveLargeProject empties the tables
// concerned beforehand.
void CLargeProject::WriteRows(CManager& manager) const
{
    sqlite3* db = manager.GetDatabase().Handle();
    manager.BeginTransaction();

    SQLite3Statement currency(db, "insert into currency (code, name, codeStr, symbol) values (?, ?, ?, ?)");
    for (const CCurrencyItem& c : m_pProject->m_currencies) {
        currency.Bind(1, CNumberText::Int(c.code));
        currency.Bind(2, manager.EscapeSqlText(c.name).toUtf8());
        currency.Bind(3, c.codeStr.toUtf8());
        currency.Bind(4, manager.EscapeSqlText(c.symbol).toUtf8());
        currency.ExecDML();
        // SQLite accepts new bindings only on a statement that has been reset, hence the bind,
        // execute, reset cycle in all the loops here.
        currency.Reset();
    }
    manager.SaveProjectSettings(*m_pProject);

    SQLite3Statement account(db, "insert into accounts (id, name, number, orderInList, type, currencyCode, "
                                 "bankName, description) values (?, ?, '', ?, ?, ?, '', '')");
    for (const CAccount& a : m_accounts) {
        account.Bind(1, CNumberText::Int(a.m_nId));
        account.Bind(2, manager.EscapeSqlText(a.m_strName).toUtf8());
        // The id doubles as the list position, which keeps the accounts in the order they were
        // generated.
        account.Bind(3, CNumberText::Int(a.m_nId));
        account.Bind(4, CNumberText::Int(a.m_nType));
        account.Bind(5, a.m_pCurrency->codeStr.toUtf8());
        account.ExecDML();
        account.Reset();
    }

    // Without column names the values must match the table's columns in number and order. Bind
    // numbers count only the question marks, so Bind 5, the parent, fills the sixth column.
    SQLite3Statement category(db, "insert into categories values (?, ?, ?, ?, 'ffffffff', ?, -1, -1, -1, -1, -1, "
                                  "-1, -1, -1, -1, -1, -1, -1)");
    auto insertCategory = [&](const CCategory& c) {
        category.Bind(1, CNumberText::Int(c.m_nId));
        category.Bind(2, manager.EscapeSqlText(c.m_strName).toUtf8());
        category.Bind(3, CNumberText::Int(c.m_nType));
        category.Bind(4, CNumberText::Int(c.m_nId));
        // Top-level categories store -1 as parent, which sorts before the real ids when rows are
        // read by parentCategoryId.
        category.Bind(5, CNumberText::Int(c.m_pParent ? c.m_pParent->m_nId : -1));
        category.ExecDML();
        category.Reset();
    };
    for (const CCategory& c : m_categories) {
        insertCategory(c);
        for (const CCategory& sub : c.m_subcategories)
            insertCategory(sub);
    }

    SQLite3Statement transaction(db, "insert into transactions values (?, ?, ?, ?, ?, -1, ?, ?, ?, -1, -1, ?, ?, ?)");
    for (const CMonth& m : m_months) {
        for (const CDay& d : m.m_days) {
            for (const CTransaction& t : d.m_transactions) {
                transaction.Bind(1, CNumberText::Int(t.m_nId));
                // Bound text is not parsed as SQL, so whatever the escaping adds stays in the row.
                // Transaction texts are stored escaped twice, the other names once.
                transaction.Bind(2, manager.EscapeSqlText(manager.EscapeSqlText(t.m_strName)).toUtf8());
                transaction.Bind(3, CNumberText::Amount(t.GetAmount()));
                transaction.Bind(4, manager.EscapeSqlText(manager.EscapeSqlText(t.m_strDescription)).toUtf8());
                transaction.Bind(5, CNumberText::Int(t.m_nType));
                transaction.Bind(6, CNumberText::Int(t.m_nAccountId));
                transaction.Bind(7, CNumberText::Int(t.m_nTargetAccountId));
                transaction.Bind(8, CNumberText::Int(t.GetCategoryId()));
                // The date comes from the day that holds the transaction; the transaction supplies
                // just its time.
                transaction.Bind(9, CNumberText::Int(d.GetDate().GetPacked()));
                transaction.Bind(10, CNumberText::Int(t.GetTime().GetPacked()));
                transaction.Bind(11, QByteArray(t.m_bChecked ? "1" : "0"));
                transaction.ExecDML();
                transaction.Reset();
            }
        }
    }
    manager.CommitTransaction();
}
