// Undo and redo strings of real edits on the fuzz target's small project:
// each edit runs on a fresh project, and both of its strings become seeds.

#include "../FuzzProject.h"
#include "SeedWriter.h"

#include <array>
#include <functional>

namespace {

using CEdit = std::function<void(CFuzzProject&, QString& undo, QString& redo)>;

// Edits copy this array and overwrite single entries, so all the others stay at -1.
const std::array<double, 12> kNoBudgets{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Builds a project for this edit alone, so the ids an edit looks up do not depend on the edits
// recorded before it. An edit that leaves a string empty still yields its file, with no bytes, and
// the writer counts it.
void Record(CSeedWriter& out, const QString& name, const CEdit& edit)
{
    CFuzzProject p;
    QString undo, redo;
    edit(p, undo, redo);
    out.Add(name + QStringLiteral("-undo"), undo.toUtf8());
    out.Add(name + QStringLiteral("-redo"), redo.toUtf8());
}

} // namespace

// Within a lambda the same two strings go through the whole chain of calls, except in the last
// one, where the preparing step has strings of its own. The order of the calls is therefore part
// of the seed.
CT_FUZZ_SEEDS(UndoCommands)
{
    Record(out, QStringLiteral("transaction"), [](CFuzzProject& p, QString& u, QString& r) {
        // The names hold a colon, quotes and a semicolon on purpose: records are built with "::"
        // between fields and ";" at the end, so such text has to come through escaping.
        p.Insert(2010, 2, 3, "Early: \"lunch\"", 1, 1, 2, -1, 12.5, &u, &r);
        p.Insert(2010, 5, 1, "Move; out", 2, 2, -1, 3, 75.0, &u, &r);
    });
    Record(out, QStringLiteral("fields"), [](CFuzzProject& p, QString& u, QString& r) {
        // The pointer is looked up once and used by all the setters, so no call in between may
        // remove transaction 2.
        CTransaction* t = p.manager.FindTransactionById(p.months, 2);
        p.manager.SetAmount(80.0, t, p.Day(2010, 3, 5), &p.project, u, r);
        p.manager.SetName(t, QStringLiteral("Lunch, bigger"), u, r);
        p.manager.SetDescription(t, QString(), u, r);
        p.manager.SetChecked(t, true, u, r);
        p.manager.SetTime(t, CSimpleTime(20, 15, 5), u, r);
        p.manager.SetCategory(p.manager.FindCategoryById(1, p.categories), t, u, r);
        p.manager.SetAccount(t, p.manager.FindAccountById(3, p.accounts), p.months, u, r);
        // The type changes last, after the transaction was moved to account 3, so account 2 passed
        // here is a different account.
        p.manager.SetType(p.Day(2010, 3, 5), t, 2, p.months, u, r, p.manager.FindAccountById(2, p.accounts));
    });
    Record(out, QStringLiteral("delete-transaction"), [](CFuzzProject& p, QString& u, QString& r) {
        p.manager.DeleteTransaction(p.Day(2010, 4, 1), 3, u, r);
    });
    Record(out, QStringLiteral("accounts"), [](CFuzzProject& p, QString& u, QString& r) {
        // "Bank: none" puts a single colon, half of the field separator, inside a field.
        p.manager.EditAccount(p.manager.FindAccountById(1, p.accounts), QStringLiteral("Cash box"),
                              QStringLiteral("at home"), QStringLiteral("Bank: none"), QStringLiteral("12/34"), 2, u, r);
        p.manager.SetAccountCurrency(p.manager.FindAccountById(3, p.accounts), p.project.FindCurrencyByCode("EUR"),
                                     &p.calculator, p.months, u, r);
        p.manager.DeleteAccount(2, p.accounts, u, r);
    });
    Record(out, QStringLiteral("categories"), [](CFuzzProject& p, QString& u, QString& r) {
        // The path comes first because the parent change below names its "Car".
        p.manager.AddCategoryByPath(QStringLiteral("Car:Fuel"), CCategory::Expense, p.categories, u, r, true);
        p.manager.RenameCategory(p.manager.FindCategoryById(2, p.categories), QStringLiteral("Lunches"), u, r);
        p.manager.SetCategoryParentAndType(p.categories, 2, QStringLiteral("Car"), 2, nullptr, u, r);
        p.manager.MoveCategoryUpDown(p.categories, 3, 1, u, r);
        std::array<double, 12> budgets = kNoBudgets;
        budgets[0] = 100;
        p.manager.SetCategoryBudgets(p.manager.FindCategoryById(1, p.categories), 1, budgets, u, r);
        // Deletion stands last, since the move above still needs category 3.
        p.manager.DeleteCategory(3, p.categories, u, r);
    });
    Record(out, QStringLiteral("notes-and-shopping"), [](CFuzzProject& p, QString& u, QString& r) {
        // The note mixes a semicolon, quotes and a line break in one field.
        p.manager.SetDayNote(p.Day(2010, 3, 5), QStringLiteral("Met Anna; paid \"twice\"\nok"), u, r);
        p.manager.AddShopingItem(p.shoping, p.categories, QStringLiteral("Bread"), QStringLiteral("Food : Lunch"), 2,
                                 QStringLiteral("2,50"), QStringLiteral("Baker"), QStringLiteral("fresh"), u, r, true);
        // Item 1 is checked before it is deleted; the other way round the lookup by id would have
        // nothing to find.
        p.manager.SetShopingItemChecked(p.shoping, p.manager.FindShopingItem(p.shoping, 1), true, u, r);
        p.manager.DeleteShopingItem(p.shoping, 1, u, r);
    });
    Record(out, QStringLiteral("currencies"), [](CFuzzProject& p, QString& u, QString& r) {
        // RUB is added first and removed last, when EUR has become the base currency, so the
        // currency removed is not the base.
        p.manager.AddProjectCurrency(QStringLiteral("RUB"), p.settings.currencyItems, p.project, u, r);
        p.manager.SetCurrencySymbol(QStringLiteral("EUR"), p.settings.currencyItems, p.project, QStringLiteral("EUR:"),
                                    u, r);
        p.manager.SetBaseCurrency(QStringLiteral("EUR"), p.settings.currencyItems, p.project, u, r);
        p.manager.RemoveProjectCurrency(QStringLiteral("RUB"), p.settings.currencyItems, p.project, u, r);
    });
    Record(out, QStringLiteral("period"), [](CFuzzProject& p, QString& u, QString& r) {
        // The new period, March 2010 to March 2011, still contains 5 March and 1 April 2010, the
        // days on which other edits look up transactions 2 and 3.
        p.manager.ChangeProjectSettings(p.months, p.project, CTime(2010, 3, 1, 0, 0, 0), CTime(2011, 3, 31, 0, 0, 0),
                                        u, r);
    });
    Record(out, QStringLiteral("report"), [](CFuzzProject& p, QString& u, QString& r) {
        // The list is passed by address, so it has to be a named local that outlives the call. The
        // report is deleted by its name, which must match the one it was added with.
        const std::vector<int> accountIds{1, 2};
        p.manager.AddReport(u, r, p.reports, QStringLiteral("My report"), 3, 1, CTime(2010, 3, 1, 0, 0, 0),
                            CTime(2010, 5, 31, 0, 0, 0), &accountIds, nullptr, 1, false, true, false, true);
        p.manager.DeleteReport(p.reports, QStringLiteral("My report"), u, r);
    });
    Record(out, QStringLiteral("budget-overrun"), [](CFuzzProject& p, QString& u, QString& r) {
        std::array<double, 12> budgets = kNoBudgets;
        budgets[2] = 10;
        // The budget change writes to strings of its own, so the seed holds the overrun command
        // alone.
        QString budgetUndo, budgetRedo;
        p.manager.SetCategoryBudgets(p.manager.FindCategoryById(2, p.categories), 1, budgets, budgetUndo, budgetRedo);
        // The new overruns are read from the calculator, so the balances must be computed after
        // the budget of 10 is set and before the list is looked at.
        p.Recalculate();
        // Calling front() on an empty list is undefined. Without an overrun both seeds of this
        // edit come out empty.
        if (!p.calculator.m_newOverruns.empty())
            p.manager.SetBudgetError(p.calculator.m_newOverruns.front().m_nTransactionId, true,
                                     p.calculator.m_newOverruns, p.calculator.m_acknowledgedOverruns, u, r);
    });
}
