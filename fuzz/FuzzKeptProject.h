#pragma once

// The small fuzz project (FuzzProject.h) kept for a whole fuzzing run and
// brought back after every input, so that an input costs what its own reading
// and replay cost rather than a new database and a year of days.
//
// The code under test runs on the project exactly as on a fresh one: no
// transaction of its own is held around an input. Afterwards the tables the
// input wrote are filled again from a copy taken when the project was built
// (same rows, same row ids), and the lists in memory get their values back in
// the very elements they had, so every pointer into them stays good. What
// cannot be brought back that way (a deleted account, category or currency,
// a statement left open) builds the project anew, as every input did before.
//
// With CT_FUZZ_CHECK_KEPT set (the replays under ctest set it) every input is
// followed by a comparison of the project brought back with a fresh one, rows
// and memory; a difference ends the program, since a fuzzer on a drifting
// project reports faults that no single input reproduces.

#include "FuzzProject.h"
#include "model/CDayBalances.h"

#include <QStringList>
#include <QTextStream>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

class CKeptProject
{
public:
    CKeptProject() : m_bCheck(std::getenv("CT_FUZZ_CHECK_KEPT") != nullptr) { Build(); }
    ~CKeptProject() { Drop(); }
    CKeptProject(const CKeptProject&) = delete;
    CKeptProject& operator=(const CKeptProject&) = delete;

    CFuzzProject& Project() { return *m_pProject; }

    // Whether the input wrote to the database or changed the lists: only
    // then is there anything to compute again or bring back. A change of
    // memory that wrote no row (a statement that matched none, a list the
    // data manager changes on its own) counts too.
    bool Changed() const
    {
        return sqlite3_total_changes64(Handle()) != m_nChangesBefore || m_nWrites != 0 ||
               m_pProject->accounts.size() != m_accounts.size() ||
               m_pProject->categories.size() != m_categories.size() || MemoryOf(*m_pProject) != m_nMemory;
    }

    // After an input: the project as it was built.
    void Restore()
    {
        if (Changed() && !(RestoreTables() && RestoreMemory())) {
            Drop();
            Build();
        }
        // Asking for an id notes the ids the table holds, written or not.
        RenewManager(*m_pProject);
        if (m_bCheck)
            Check();
    }

private:
    // One table of the database: its copy's statements.
    struct CTable
    {
        QByteArray name;
        sqlite3_stmt* pClear = nullptr;
        sqlite3_stmt* pFill = nullptr;
        bool bDirty = false;
    };
    // The elements of a category list, with those of their subcategories.
    struct CCategoryNodes
    {
        CCategory* pNode = nullptr;
        std::vector<CCategoryNodes> subs;
    };

    sqlite3* Handle() const { return m_pProject->manager.GetDatabase().Handle(); }

    void Build()
    {
        m_pProject = std::make_unique<CFuzzProject>();
        CFuzzProject& p = *m_pProject;
        // Amounts are read in the settings' number format, as the document's
        // toolbox reads them.
        p.util.m_pSettings = &p.settings;
        CopyTables();
        m_months = p.months;
        m_accounts = p.accounts;
        // The project's edits add to a day store in place: the copy keeps
        // stores of its own.
        for (CAccount& account : m_accounts)
            if (account.m_pDayBalances)
                account.m_pDayBalances = std::make_shared<CDayBalances>(*account.m_pDayBalances);
        m_accountNodes.clear();
        for (CAccount& account : p.accounts)
            m_accountNodes.push_back(&account);
        m_categories = p.categories;
        m_categoryNodes = NodesOf(p.categories);
        m_currencyNodes.clear();
        for (CCurrencyItem& currency : p.project.m_currencies)
            m_currencyNodes.push_back(&currency);
        m_currencies = p.project.m_currencies;
        m_pBase = p.project.m_pBase;
        m_start = p.project.m_start;
        m_finish = p.project.m_finish;
        m_currencyItems = p.settings.currencyItems;
        m_filter = p.filter;
        for (size_t kind = 0; kind < m_highestIds.size(); ++kind)
            m_highestIds[kind] = p.manager.GetFreshId(CManager::IdKind(kind)) - 1;
        if (m_bCheck && m_fresh.isEmpty())
            m_fresh = Fingerprint(p);
        m_nMemory = MemoryOf(p);
        m_nChangesBefore = sqlite3_total_changes64(Handle());
    }

    // A digest of what an input may change in memory, cheap enough for
    // every input: the lines, notes, accounts, categories, currencies and
    // lists, without the balances (which follow from them).
    static size_t MemoryOf(const CFuzzProject& p)
    {
        size_t seed = 0;
        const auto mix = [&seed](const auto& value) { seed = qHashMulti(seed, value); };
        mix(p.months.size());
        for (const CMonth& month : p.months) {
            mix(month.m_nYear * 100 + month.m_nMonth);
            mix(month.m_days.size());
            for (const CDay& day : month.m_days) {
                if (day.m_transactions.empty() && day.m_strNote.isEmpty())
                    continue;
                mix(day.GetDate().GetPacked());
                mix(day.m_strNote);
                for (const CTransaction& t : day.m_transactions) {
                    mix(t.m_nId);
                    mix(t.m_strName);
                    mix(t.m_strDescription);
                    mix(t.m_dAmount);
                    mix(t.m_nType);
                    mix(t.m_time.GetPacked());
                    mix(t.m_bChecked);
                    mix(t.m_nAccountId);
                    mix(t.m_nTargetAccountId);
                    mix(quintptr(t.m_pCategory));
                }
            }
        }
        for (const CAccount& a : p.accounts) {
            mix(a.m_nId);
            mix(a.m_strName);
            mix(a.m_strDescription);
            mix(a.m_strNumber);
            mix(a.m_strBankName);
            mix(a.m_nType);
            mix(quintptr(a.m_pCurrency));
            mix(a.m_strCurrencyCode);
        }
        MixCategories(seed, p.categories);
        for (const CCurrencyItem& c : p.project.m_currencies) {
            mix(c.codeStr);
            mix(c.symbol);
            mix(c.name);
        }
        for (const CCurrencyItem& c : p.settings.currencyItems) {
            mix(c.codeStr);
            mix(c.symbol);
            mix(c.inProject);
            mix(c.isBase);
        }
        mix(quintptr(p.project.m_pBase));
        mix(p.project.m_start.GetTime());
        mix(p.project.m_finish.GetTime());
        mix(p.reports.size());
        mix(p.shoping.size());
        mix(p.calculator.m_newOverruns.size());
        mix(p.calculator.m_acknowledgedOverruns.size());
        mix(p.year * 10000 + p.month * 100 + p.day);
        return seed;
    }
    static void MixCategories(size_t& seed, const CCategoryList& list)
    {
        for (const CCategory& c : list) {
            seed = qHashMulti(seed, c.m_nId, c.m_strName, c.m_nType, c.m_nOrderInList, c.m_nBudgetMode,
                              quintptr(c.m_pParent));
            for (double budget : c.m_budgets)
                seed = qHashMulti(seed, budget);
            MixCategories(seed, c.m_subcategories);
        }
    }

    void Drop()
    {
        for (CTable& table : m_tables) {
            sqlite3_finalize(table.pClear);
            sqlite3_finalize(table.pFill);
        }
        m_tables.clear();
        sqlite3_finalize(m_pSchemaVersion);
        m_pSchemaVersion = nullptr;
        if (m_pProject)
            sqlite3_update_hook(Handle(), nullptr, nullptr);
        m_pProject.reset();
    }

    // A copy of every table, with its row ids, in a database attached beside
    // the project's; the statements that fill a table from it again are made
    // once. Every write to a table marks it.
    void CopyTables()
    {
        sqlite3* db = Handle();
        Exec(db, "attach database ':memory:' as ct_kept");
        for (const QByteArray& name :
             Query(db, "select name from main.sqlite_master where type='table' order by name")) {
            const QByteArray quoted = '"' + name + '"';
            QByteArray columns;
            for (const QByteArray& column : Query(db, "select name from pragma_table_info('" + name + "', 'main')"))
                columns += ", \"" + column + '"';
            Exec(db,
                 "create table ct_kept." + quoted + " as select rowid as ct_rowid" + columns + " from main." + quoted);
            CTable table;
            table.name = name;
            table.pClear = Prepare(db, "delete from main." + quoted);
            table.pFill = Prepare(db, "insert into main." + quoted + "(rowid" + columns + ") select ct_rowid" +
                                          columns + " from ct_kept." + quoted + " order by ct_rowid");
            m_tables.push_back(table);
        }
        m_nSchemaVersion = SchemaVersion(db);
        m_nWrites = 0;
        m_bUnknownWrite = false;
        sqlite3_update_hook(db, &CKeptProject::OnWrite, this);
    }

    static void OnWrite(void* self, int, const char* database, const char* table, sqlite3_int64)
    {
        auto* kept = static_cast<CKeptProject*>(self);
        if (qstrcmp(database, "main") != 0)
            return;
        ++kept->m_nWrites;
        bool known = false;
        for (CTable& t : kept->m_tables)
            if (t.name == table) {
                t.bDirty = true;
                known = true;
            }
        // A write to a table the copy does not hold cannot be undone.
        kept->m_bUnknownWrite = kept->m_bUnknownWrite || !known;
    }

    // The written tables filled from their copies. A statement left open, a
    // write to a table of its own, or a table's layout changed: false.
    bool RestoreTables()
    {
        sqlite3* db = Handle();
        if (m_pProject->manager.IsTransactionOpen() || m_bUnknownWrite || SchemaVersion(db) != m_nSchemaVersion)
            return false;
        // A delete of a whole table is not told to the hook, so writes the
        // hook did not see mean every table.
        const bool all = sqlite3_total_changes64(db) - m_nChangesBefore != m_nWrites;
        bool ok = true;
        for (CTable& table : m_tables)
            if (table.bDirty || all)
                ok = Step(table.pClear) && Step(table.pFill) && ok;
        // The refills are writes too.
        for (CTable& table : m_tables)
            table.bDirty = false;
        m_nWrites = 0;
        m_nChangesBefore = sqlite3_total_changes64(db);
        return ok;
    }

    // The lists' values put back into the elements they had; false when an
    // account, category or currency that something points at is gone.
    bool RestoreMemory()
    {
        CFuzzProject& p = *m_pProject;
        if (!KeepsFirst(p.accounts, m_accountNodes) || !KeepsFirst(p.project.m_currencies, m_currencyNodes) ||
            !KeepsCategories(p.categories, m_categoryNodes))
            return false;
        // Lists are assigned element by element, in place. Nothing outside
        // the month list points at its days once the engine's overruns are
        // gone, so a list a new period replaced takes the copy's months as
        // well.
        p.months = m_months;
        RestoreAccounts(p.accounts);
        p.project.m_currencies = m_currencies;
        RestoreCategories(p.categories, m_categories, nullptr);
        p.project.m_pBase = m_pBase;
        p.project.m_start = m_start;
        p.project.m_finish = m_finish;
        p.settings.currencyItems = m_currencyItems;
        p.filter = m_filter;
        p.reports.clear();
        p.shoping.clear();
        p.work = CUndoCommand();
        p.year = 2010;
        p.month = 6;
        p.day = 15;
        // The built project has no budgets, hence no overruns; the engine
        // keeps nothing else an input could read before it calculates.
        p.calculator.m_newOverruns.clear();
        p.calculator.m_acknowledgedOverruns.clear();
        p.calculator.m_busy = 0;
        p.calculator.Attach(&p.months, &p.accounts, &p.categories, &p.project, &p.filter);
        return true;
    }

    // The data manager remembers every id it has seen, so that an import never
    // gives out one an undo record may name; kept, it would give the next
    // input other ids than a fresh project does. A new manager takes over the
    // connection and is told the ids the built project held.
    void RenewManager(CFuzzProject& p) const
    {
        SQLite3DB connection;
        connection.Swap(p.manager.GetDatabase());
        const QString path = p.manager.GetDatabasePath();
        p.manager.~CManager();
        new (&p.manager) CManager();
        p.manager.GetDatabase().Swap(connection);
        p.manager.SetDatabasePath(path);
        p.manager.SetUtilFuncs(&p.util);
        p.manager.SetCalculator(&p.calculator);
        p.UseLists(p.manager);
        for (size_t kind = 0; kind < m_highestIds.size(); ++kind)
            p.manager.NoteIdInUse(CManager::IdKind(kind), m_highestIds[kind]);
    }

    // Each account's day store gets the copy's values, in the store itself
    // when the account alone holds it.
    void RestoreAccounts(CAccountList& accounts) const
    {
        auto it = accounts.begin();
        for (const CAccount& saved : m_accounts) {
            CAccount& account = *it++;
            std::shared_ptr<CDayBalances> store = std::move(account.m_pDayBalances);
            account = saved;
            if (!saved.m_pDayBalances)
                store.reset();
            else if (store && store.use_count() == 1)
                *store = *saved.m_pDayBalances;
            else
                store = std::make_shared<CDayBalances>(*saved.m_pDayBalances);
            account.m_pDayBalances = std::move(store);
        }
    }

    // Whether the list begins with the elements it had; those added after
    // them are removed.
    template <typename T> static bool KeepsFirst(std::list<T>& list, const std::vector<T*>& nodes)
    {
        if (list.size() < nodes.size())
            return false;
        auto it = list.begin();
        for (T* node : nodes)
            if (&*it++ != node)
                return false;
        list.erase(it, list.end());
        return true;
    }

    static std::vector<CCategoryNodes> NodesOf(CCategoryList& list)
    {
        std::vector<CCategoryNodes> nodes;
        for (CCategory& category : list)
            nodes.push_back({&category, NodesOf(category.m_subcategories)});
        return nodes;
    }

    static bool KeepsCategories(CCategoryList& list, const std::vector<CCategoryNodes>& nodes)
    {
        std::vector<CCategory*> own;
        for (const CCategoryNodes& node : nodes)
            own.push_back(node.pNode);
        if (!KeepsFirst(list, own))
            return false;
        auto it = list.begin();
        for (const CCategoryNodes& node : nodes)
            if (!KeepsCategories((it++)->m_subcategories, node.subs))
                return false;
        return true;
    }

    // A category's copy assignment makes new subcategories; in place, field
    // by field, the elements stay.
    static void RestoreCategories(CCategoryList& list, const CCategoryList& saved, CCategory* pParent)
    {
        auto it = list.begin();
        for (const CCategory& s : saved) {
            CCategory& c = *it++;
            c.m_nType = s.m_nType;
            c.m_nOrderInList = s.m_nOrderInList;
            c.m_strName = s.m_strName;
            c.m_nId = s.m_nId;
            c.m_bShown = s.m_bShown;
            c.m_dIncomeAmount = s.m_dIncomeAmount;
            c.m_dExpenseAmount = s.m_dExpenseAmount;
            c.m_dTransactionCount = s.m_dTransactionCount;
            c.m_pParent = pParent;
            c.m_budgets = s.m_budgets;
            c.m_nBudgetMode = s.m_nBudgetMode;
            RestoreCategories(c.m_subcategories, s.m_subcategories, &c);
        }
    }

    // Everything an input may change, as text: the rows of every table and
    // the lists' values, pointers by what they point at.
    QString Fingerprint(CFuzzProject& p)
    {
        QString text;
        QTextStream out(&text);
        sqlite3* db = Handle();
        for (const CTable& table : m_tables) {
            out << "table " << table.name << '\n';
            sqlite3_stmt* rows = Prepare(db, "select rowid, * from main.\"" + table.name + "\" order by rowid");
            while (sqlite3_step(rows) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                    const unsigned char* value = sqlite3_column_text(rows, i);
                    out << (value ? reinterpret_cast<const char*>(value) : "NULL") << '|';
                }
                out << '\n';
            }
            sqlite3_finalize(rows);
        }
        const auto name = [](const auto* p) { return p ? p->m_strName : QStringLiteral("-"); };
        const auto code = [](const CCurrencyItem* c) { return c ? c->codeStr : QStringLiteral("-"); };
        for (const CMonth& month : p.months) {
            out << "month " << month.m_strName << month.m_nDayCount << month.m_nMonth << month.m_nYear
                << month.m_nFirstWeekday << '\n';
            for (const CSaldo& saldo : month.m_balances)
                out << " saldo " << saldo.GetKind() << saldo.GetAccountId() << ' ' << saldo.GetAmount() << '\n';
            for (const CDay& day : month.m_days) {
                out << " day " << day.GetDate().GetPacked() << ' ' << day.m_nWeekday << day.m_nTransactionCount
                    << day.m_strNote << ' ' << day.m_dOpeningBalance << ' ' << day.m_dClosingBalance << ' '
                    << day.m_dChange << ' ' << day.m_dExpense << ' ' << day.m_dIncome << ' ' << day.m_dCategoryNet
                    << ' ' << day.m_dCategoryIncome << ' ' << day.m_dCategoryExpense << day.m_nOverBudget
                    << day.m_nHasOverrun << '\n';
                for (const CTransaction& t : day.m_transactions)
                    out << "  t " << t.m_fRate << t.m_nOverBudget << ' ' << t.m_dAmount << ' ' << t.m_time.GetPacked()
                        << ' ' << t.m_nId << t.m_nType << t.m_nAccountId << t.m_nTargetAccountId << t.m_strDescription
                        << t.m_strName << t.m_bChecked << t.m_nParentId << t.m_nExtraId << t.m_nCategoryId
                        << name(t.m_pCategory) << name(t.m_pAccount) << name(t.m_pTargetAccount) << '\n';
            }
        }
        for (const CAccount& a : p.accounts) {
            out << "account " << a.m_nId << a.m_strName << a.m_strDescription << a.m_strNumber << a.m_strBankName
                << a.m_nType << code(a.m_pCurrency) << a.m_strCurrencyCode << ' ' << a.m_dOpeningBalance << ' '
                << a.m_dCurrentBalance << a.m_bShown << ' ' << a.m_dTransactionCount << '\n';
            if (const CDayBalances* store = a.GetDayBalances())
                for (qint64 slot = 0; slot < store->GetSlotCount(); ++slot)
                    out << store->GetValueAtSlot(slot) << ' ';
            out << '\n';
        }
        FingerprintCategories(out, p.categories, 0);
        out << "project " << p.project.m_strName << p.project.m_start.GetTime() << ' ' << p.project.m_finish.GetTime()
            << code(p.project.m_pBase) << '\n';
        for (const CCurrencyItem& c : p.project.m_currencies)
            out << " currency " << c.symbol << c.codeStr << c.name << c.inProject << c.isBase << c.code << '\n';
        for (const CCurrencyItem& c : p.settings.currencyItems)
            out << " known " << c.symbol << c.codeStr << c.name << c.inProject << c.isBase << c.code << '\n';
        for (const CAccountFilterEntry& entry : p.filter)
            out << " filter " << name(entry.m_pAccount) << entry.m_bShown << '\n';
        // The ids an import would give out next.
        for (size_t kind = 0; kind < m_highestIds.size(); ++kind)
            out << "fresh id " << p.manager.GetFreshId(CManager::IdKind(kind)) << '\n';
        out << "lists " << p.reports.size() << ' ' << p.shoping.size() << ' ' << p.calculator.m_newOverruns.size()
            << ' ' << p.calculator.m_acknowledgedOverruns.size() << ' ' << p.year << p.month << p.day << '\n';
        out.flush();
        return text;
    }

    static void FingerprintCategories(QTextStream& out, const CCategoryList& list, int depth)
    {
        for (const CCategory& c : list) {
            out << "category " << depth << c.m_nType << c.m_nOrderInList << c.m_strName << c.m_nId << c.m_bShown << ' '
                << c.m_dIncomeAmount << ' ' << c.m_dExpenseAmount << ' ' << c.m_dTransactionCount
                << (c.m_pParent ? c.m_pParent->m_strName : QStringLiteral("-")) << c.m_nBudgetMode;
            for (double budget : c.m_budgets)
                out << ' ' << budget;
            out << '\n';
            FingerprintCategories(out, c.m_subcategories, depth + 1);
        }
    }

    void Check()
    {
        if (Fingerprint(*m_pProject) == m_fresh)
            return;
        std::fprintf(stderr, "The kept fuzz project differs from a fresh one after this input:\n%s\n---\n%s\n",
                     qPrintable(Fingerprint(*m_pProject)), qPrintable(m_fresh));
        std::abort();
    }

    static void Exec(sqlite3* db, const QByteArray& sql)
    {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db, sql);
    }
    static sqlite3_stmt* Prepare(sqlite3* db, const QByteArray& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            Fail(db, sql);
        return statement;
    }
    static QList<QByteArray> Query(sqlite3* db, const QByteArray& sql)
    {
        QList<QByteArray> values;
        sqlite3_stmt* statement = Prepare(db, sql);
        while (sqlite3_step(statement) == SQLITE_ROW)
            values << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values;
    }
    static bool Step(sqlite3_stmt* statement)
    {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc == SQLITE_DONE;
    }
    int SchemaVersion(sqlite3* db)
    {
        if (!m_pSchemaVersion)
            m_pSchemaVersion = Prepare(db, "pragma main.schema_version");
        const int version = sqlite3_step(m_pSchemaVersion) == SQLITE_ROW ? sqlite3_column_int(m_pSchemaVersion, 0) : -1;
        sqlite3_reset(m_pSchemaVersion);
        return version;
    }
    [[noreturn]] static void Fail(sqlite3* db, const QByteArray& sql)
    {
        std::fprintf(stderr, "kept fuzz project: %s: %s\n", sql.constData(), sqlite3_errmsg(db));
        std::abort();
    }

    const bool m_bCheck;
    std::unique_ptr<CFuzzProject> m_pProject;
    std::vector<CTable> m_tables;
    sqlite3_stmt* m_pSchemaVersion = nullptr;
    int m_nSchemaVersion = 0;
    // Rows written since the project was last brought back, as the hook saw them.
    sqlite3_int64 m_nWrites = 0;
    bool m_bUnknownWrite = false;
    sqlite3_int64 m_nChangesBefore = 0;
    // MemoryOf the project as built.
    size_t m_nMemory = 0;
    CMonthList m_months;
    CAccountList m_accounts;
    std::vector<CAccount*> m_accountNodes;
    CCategoryList m_categories;
    std::vector<CCategoryNodes> m_categoryNodes;
    CCurrencyList m_currencies;
    std::vector<CCurrencyItem*> m_currencyNodes;
    CCurrencyItem* m_pBase = nullptr;
    CTime m_start;
    CTime m_finish;
    std::list<CCurrencyItem> m_currencyItems;
    CAccountFilter m_filter;
    std::array<int, 3> m_highestIds{};
    QString m_fresh;
};
