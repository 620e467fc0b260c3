// Every text a person types into the project (a line's name, an account's
// bank, a shopping item's comments, a currency's symbol, a report's
// name...) holding control characters, as a paste from another program
// may: the data manager's own setter keeps it in memory as the file stores
// it, so the lists show what the next open shows and no dialog has to
// remember to clean it.
#include "ManagerTestTools.h"
#include "core/CUtilFuncs.h"
#include "core/StoredText.h"
#include "model/CReportInfo.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// NUL, start of heading, escape, delete and two C1 controls among letters.
QString Typed()
{
    // The string is built from single QChars so the controls stay separate from the letters around
    // them. It is 15 characters long, six of them controls, with letters at both ends so that
    // trimming alone could not remove any. With one blank per control it reads "Tea", two blanks,
    // "x", blank, "y", blank, "z", two blanks, "end".
    return QStringLiteral("Tea") + QChar(0x00) + QChar(0x01) + u'x' + QChar(0x1b) + u'y' + QChar(0x7f) + u'z' +
           QChar(0x85) + QChar(0x9f) + QStringLiteral("end");
}

// A new project database over 2024 with one account in euros, one expense
// category, one line and one known currency.
struct CProjectFixture
{
    // The steps build on each other: the database comes first, then the currency and base
    // currency, the months over the project's dates, the account and the category. The transaction
    // comes last because it is given pointers to the day, the account and the category.
    explicit CProjectFixture(const QString& path)
    {
        manager.SetUtilFuncs(&util);
        manager.CreateDatabase(path);
        CCurrencyItem euro;
        euro.codeStr = QStringLiteral("EUR");
        euro.code = 47;
        euro.name = QStringLiteral("Euro");
        euro.symbol = QStringLiteral("E");
        euro.inProject = true;
        euro.isBase = true;
        manager.InsertCurrency(euro, currencies, true);
        // The euro now stands in two places in memory, the currency list and the project's own
        // list. The two currency symbol cases read one place each.
        project.m_currencies.push_back(euro);
        project.SetBaseCurrency(QStringLiteral("EUR"));
        project.m_start = CTime(2024, 1, 1, 0, 0, 0);
        project.m_finish = CTime(2024, 12, 31, 0, 0, 0);
        manager.BuildMonths(project.m_start, project.m_finish, months);
        manager.AddAccount(QStringLiteral("Cash"), QString(), 0, QStringLiteral("EUR"), QString(), QString(), accounts,
                           currencies, project, undo, redo, true, 1);
        manager.AddCategoryByPath(QStringLiteral("Food"), CCategory::Expense, categories, undo, redo, true);
        // This points into months, so months must not be rebuilt while the fixture is in use.
        day = manager.FindDay(CSimpleDate(2024, 3, 5), months);
        // The id is kept rather than a pointer, so the same line can be looked up both here and in
        // the months read back from the file.
        line = manager.InsertTransaction(day, CTime(2024, 3, 5, 9, 0, 0), QStringLiteral("Bread"), 1, &accounts.front(),
                                         &categories.front(), nullptr, 2.5, QString(), false, QString(), &months, -1,
                                         undo, redo, true);
    }

    // Looks the line up afresh on each call, because a case may put another id in line. The id
    // must be present in months, as the result is dereferenced at once.
    CTransaction& Line() { return *manager.FindTransactionById(months, line); }

    // The manager is given this object's address. Members are destroyed in reverse order, so
    // declaring util first lets it outlive the manager.
    CUtilFuncs util;
    CManager manager;
    CCurrencyList currencies;
    CProject project{nullptr};
    CMonthList months;
    CAccountList accounts;
    CCategoryList categories;
    CShopingList shoping;
    CReportList reports;
    CDay* day = nullptr;
    int line = -1;
    QString undo;
    QString redo;
};

// The same project read from its file, each list by its own loader.
struct CLoaded
{
    // Reads through the fixture's manager but into new, empty lists, so the texts found here come
    // from the loaders. Order matters: months are built before transactions and notes are placed
    // in them, and accounts and categories are loaded before the lists that are given them.
    explicit CLoaded(CProjectFixture& f) : project(nullptr)
    {
        f.manager.LoadCurrencies(currencies);
        // The project's currencies are copied from the fixture, not read from the file. A check of
        // a stored symbol must therefore use the currencies list above; this copy would only
        // compare memory with itself.
        project.m_currencies = f.project.m_currencies;
        project.SetBaseCurrency(QStringLiteral("EUR"));
        project.m_start = f.project.m_start;
        project.m_finish = f.project.m_finish;
        f.manager.BuildMonths(project.m_start, project.m_finish, months);
        f.manager.LoadAccounts(accounts, project);
        f.manager.LoadCategories(categories);
        f.manager.LoadTransactions(months, accounts, categories);
        f.manager.LoadNotes(months);
        f.manager.LoadShopingList(shoping, categories);
        f.manager.LoadReports(reports);
    }

    CCurrencyList currencies;
    CProject project;
    CMonthList months;
    CAccountList accounts;
    CCategoryList categories;
    CShopingList shoping;
    CReportList reports;
};

// One field a person types: the setter that takes the text, and where the
// text then stands in memory and in the loaded project.
struct CField
{
    // Also the name of the test row, so it should differ from case to case.
    const char* name;
    // Takes the whole fixture because a setter needs its lists and undo texts, and may replace its
    // line id.
    std::function<void(CProjectFixture&, const QString&)> set;
    std::function<QString(CProjectFixture&)> inMemory;
    // Gets the fixture too, since the line and category cases find their object in the loaded
    // lists by the id the fixture holds.
    std::function<QString(CProjectFixture&, CLoaded&)> loaded;
};

// The front item is the right one because each shopping case starts from a fixture with an empty
// list and adds exactly one item.
const CShopingItem& Item(const CShopingList& items)
{
    return items.front();
}

// Searches whichever months it is given, so the fixture's manager can find the line in the loaded
// ones. The id must exist there.
CTransaction& LineOf(CMonthList& months, CManager& manager, int id)
{
    return *manager.FindTransactionById(months, id);
}

// The fixture's own account comes first, so the one a case adds is expected last, both in memory
// and after loading.
const CAccount& Added(const CAccountList& accounts)
{
    return accounts.back();
}

// Matches by id, so the order of the loaded list does not matter. An unknown id yields the last
// category, which means the list must not be empty.
const CCategory& Category(const CCategoryList& categories, int id)
{
    for (const CCategory& category : categories)
        if (category.m_nId == id)
            return category;
    return categories.back();
}

// Builds the table of cases, one entry for each text and way of setting it. It is built anew on
// each call in the same order, so an index taken from one call names the same case in the next. A
// new typed field is covered by adding an entry here.
std::vector<CField> Fields()
{
    using F = CProjectFixture;
    // The helpers are captured by value in the entries below, because the std::function objects
    // outlive this function's locals.
    const auto addItem = [](F& f, const QString& name, const QString& price, const QString& shop,
                            const QString& comments) {
        f.manager.AddShopingItem(f.shoping, f.categories, name, QStringLiteral("Food"), 1, price, shop, comments,
                                 f.undo, f.redo, true);
    };
    // Adds an item with plain texts first and then edits it, so the typed text passes only through
    // the edit setter. The quantity goes from 1 to 2 in each case.
    const auto editItem = [addItem](F& f, const QString& name, const QString& shop, const QString& comments) {
        addItem(f, QStringLiteral("Milk"), QStringLiteral("1"), QStringLiteral("Corner"), QString());
        f.manager.EditShopingItem(f.shoping, f.categories, &f.shoping.front(), name, QStringLiteral("Food"), 2,
                                  QStringLiteral("1"), shop, comments, f.undo, f.redo);
    };
    const auto addAccount = [](F& f, const QString& number, const QString& bank) {
        f.manager.AddAccount(QStringLiteral("Bank"), number, 0, QStringLiteral("EUR"), bank, QString(), f.accounts,
                             f.currencies, f.project, f.undo, f.redo, true, 2);
    };
    // Changes the fixture's first account. The description case passes "Cash" again as the name,
    // so only the description carries the typed text.
    const auto editAccount = [](F& f, const QString& name, const QString& description) {
        f.manager.EditAccount(&f.accounts.front(), name, description, QString(), QString(), 0, f.undo, f.redo);
    };
    const auto report = [](F& f, const QString& name) {
        f.manager.AddReport(f.undo, f.redo, f.reports, name, 1, 0, f.project.m_start, f.project.m_finish, nullptr,
                            nullptr, 1, true, true, false, true);
    };
    return {
        {"line name, new",
         [](F& f, const QString& t) {
             // Storing the new id in line makes Line() and LineOf() read this transaction instead
             // of the fixture's "Bread".
             f.line = f.manager.InsertTransaction(f.day, CTime(2024, 3, 5, 10, 0, 0), t, 1, &f.accounts.front(),
                                                  nullptr, nullptr, 1.0, QString(), false, QString(), &f.months, -1,
                                                  f.undo, f.redo, true);
         },
         [](F& f) { return f.Line().m_strName; },
         [](F& f, CLoaded& l) { return LineOf(l.months, f.manager, f.line).m_strName; }},
        {"line name, changed", [](F& f, const QString& t) { f.manager.SetName(&f.Line(), t, f.undo, f.redo); },
         [](F& f) { return f.Line().m_strName; },
         [](F& f, CLoaded& l) { return LineOf(l.months, f.manager, f.line).m_strName; }},
        {"line description", [](F& f, const QString& t) { f.manager.SetDescription(&f.Line(), t, f.undo, f.redo); },
         [](F& f) { return f.Line().m_strDescription; },
         [](F& f, CLoaded& l) { return LineOf(l.months, f.manager, f.line).m_strDescription; }},
        {"day note", [](F& f, const QString& t) { f.manager.SetDayNote(f.day, t, f.undo, f.redo); },
         [](F& f) { return f.day->m_strNote; },
         [](F& f, CLoaded& l) { return f.manager.FindDay(CSimpleDate(2024, 3, 5), l.months)->m_strNote; }},
        {"account number, new", [addAccount](F& f, const QString& t) { addAccount(f, t, QString()); },
         [](F& f) { return Added(f.accounts).m_strNumber; },
         [](F&, CLoaded& l) { return Added(l.accounts).m_strNumber; }},
        {"account bank, new", [addAccount](F& f, const QString& t) { addAccount(f, QString(), t); },
         [](F& f) { return Added(f.accounts).m_strBankName; },
         [](F&, CLoaded& l) { return Added(l.accounts).m_strBankName; }},
        {"account name, changed", [editAccount](F& f, const QString& t) { editAccount(f, t, QString()); },
         [](F& f) { return f.accounts.front().m_strName; },
         [](F&, CLoaded& l) { return l.accounts.front().m_strName; }},
        {"account description, changed",
         [editAccount](F& f, const QString& t) { editAccount(f, QStringLiteral("Cash"), t); },
         [](F& f) { return f.accounts.front().m_strDescription; },
         [](F&, CLoaded& l) { return l.accounts.front().m_strDescription; }},
        {"category name, new",
         [](F& f, const QString& t) {
             // The text is given as a category path, and the new category is then read from the
             // back of the list. Its id, not its position, finds it again after loading.
             f.manager.AddCategoryByPath(t, CCategory::Income, f.categories, f.undo, f.redo, true);
         },
         [](F& f) { return f.categories.back().m_strName; },
         [](F& f, CLoaded& l) { return Category(l.categories, f.categories.back().m_nId).m_strName; }},
        {"category name, renamed",
         [](F& f, const QString& t) { f.manager.RenameCategory(&f.categories.front(), t, f.undo, f.redo); },
         [](F& f) { return f.categories.front().m_strName; },
         [](F& f, CLoaded& l) { return Category(l.categories, f.categories.front().m_nId).m_strName; }},
        {"shopping name, new", [addItem](F& f, const QString& t) { addItem(f, t, QString(), QString(), QString()); },
         [](F& f) { return Item(f.shoping).m_strName; }, [](F&, CLoaded& l) { return Item(l.shoping).m_strName; }},
        {"shopping price, new",
         [addItem](F& f, const QString& t) { addItem(f, QStringLiteral("Tea"), t, QString(), QString()); },
         [](F& f) { return Item(f.shoping).m_strPrice; }, [](F&, CLoaded& l) { return Item(l.shoping).m_strPrice; }},
        {"shopping shop, new",
         [addItem](F& f, const QString& t) { addItem(f, QStringLiteral("Tea"), QString(), t, QString()); },
         [](F& f) { return Item(f.shoping).m_strShop; }, [](F&, CLoaded& l) { return Item(l.shoping).m_strShop; }},
        {"shopping comments, new",
         [addItem](F& f, const QString& t) { addItem(f, QStringLiteral("Tea"), QString(), QString(), t); },
         [](F& f) { return Item(f.shoping).m_strComments; },
         [](F&, CLoaded& l) { return Item(l.shoping).m_strComments; }},
        {"shopping name, changed",
         [editItem](F& f, const QString& t) { editItem(f, t, QStringLiteral("Corner"), QString()); },
         [](F& f) { return Item(f.shoping).m_strName; }, [](F&, CLoaded& l) { return Item(l.shoping).m_strName; }},
        {"shopping shop, changed",
         [editItem](F& f, const QString& t) { editItem(f, QStringLiteral("Milk"), t, QString()); },
         [](F& f) { return Item(f.shoping).m_strShop; }, [](F&, CLoaded& l) { return Item(l.shoping).m_strShop; }},
        {"shopping comments, changed",
         [editItem](F& f, const QString& t) { editItem(f, QStringLiteral("Milk"), QStringLiteral("Corner"), t); },
         [](F& f) { return Item(f.shoping).m_strComments; },
         [](F&, CLoaded& l) { return Item(l.shoping).m_strComments; }},
        {"currency symbol",
         [](F& f, const QString& t) {
             f.manager.SetCurrencySymbol(QStringLiteral("EUR"), f.currencies, f.project, t, f.undo, f.redo);
         },
         [](F& f) { return f.currencies.front().symbol; }, [](F&, CLoaded& l) { return l.currencies.front().symbol; }},
        {"currency symbol, the project's own",
         [](F& f, const QString& t) {
             // The same call as in the case before, but the memory side is read from the project's
             // own copy. The file side stays the loaded currency list, since the loaded project's
             // currencies come from the fixture.
             f.manager.SetCurrencySymbol(QStringLiteral("EUR"), f.currencies, f.project, t, f.undo, f.redo);
         },
         [](F& f) { return f.project.GetBaseCurrencySymbol(); },
         [](F&, CLoaded& l) { return l.currencies.front().symbol; }},
        {"report name", [report](F& f, const QString& t) { report(f, t); },
         [](F& f) { return f.reports.back().m_strName; }, [](F&, CLoaded& l) { return l.reports.back().m_strName; }},
    };
}

} // namespace

class tst_TypedTexts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before each use, so the rows open typed-1.db, typed-2.db and so on, and no row finds
    // a database left by another.
    int m_nDb = 0;

private slots:
    // A failure here makes Qt Test skip the test functions, which all need the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void aTypedTextIsKeptAsTheFileKeepsIt_data()
    {
        // The row carries an index instead of the CField itself, which would have to be declared
        // to Qt's meta-type system.
        QTest::addColumn<int>("field");
        const std::vector<CField> fields = Fields();
        for (size_t i = 0; i < fields.size(); ++i)
            QTest::newRow(fields[i].name) << int(i);
    }
    void aTypedTextIsKeptAsTheFileKeepsIt()
    {
        QFETCH(int, field);
        // Copied, because the vector returned by Fields() is gone at the end of this statement and
        // a reference into it would dangle.
        const CField f = Fields()[size_t(field)];
        CProjectFixture project(m_dir.filePath(QStringLiteral("typed-%1.db").arg(++m_nDb)));
        f.set(project, Typed());
        // Read before anything is loaded, so it shows what the setter alone left in memory.
        const QString inMemory = f.inMemory(project);
        CLoaded loaded(project);
        const QString fromFile = f.loaded(project, loaded);

        // Equality alone is not enough: it would also hold if both sides kept the raw controls or
        // both lost the text. The checks after it rule that out.
        QCOMPARE(inMemory, fromFile);
        // Controls do not show in a log, so a failure prints the UTF-8 bytes in hex: a kept escape
        // appears as 1b, a kept U+0085 as c2 85.
        QVERIFY2(StoredText::IsClean(inMemory), qPrintable(inMemory.toUtf8().toHex(' ')));
        // Each control character became one blank; the letters stay.
        QCOMPARE(inMemory, StoredText::Cleaned(Typed()));
        // The expected text above comes from Cleaned() itself, so this check asks for the first
        // and last letters independently of it.
        QVERIFY(inMemory.contains(QStringLiteral("Tea")) && inMemory.endsWith(QStringLiteral("end")));
    }
};

QTEST_GUILESS_MAIN(tst_TypedTexts)
#include "tst_TypedTexts.moc"
