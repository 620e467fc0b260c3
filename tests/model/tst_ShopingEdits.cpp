/*
 * Exercises shopping list edits and day notes through CManager, comparing the database rows, the
 * objects in memory and the undo and redo command texts after an edit. init gives each test a
 * fresh database, an empty item list and a small category tree, and the helpers Add and Find work
 * on those shared members. Items point into the category list, so the categories must outlive
 * them. Where an edit should do nothing, a statement log started after the setup shows that no SQL
 * ran.
 */
#include "ManagerTestTools.h"
#include "core/CUtilFuncs.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Exception.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The expected strings hold the columns in this order, joined by '|'. Ordering by id keeps them
// independent of the list's own sort order.
const char* const kItemRows =
    "select id, name, priority, checkState, shop, category, comments, price, transactionsId from shoping order by id";
const char* const kNoteRows = "select dayId, content from notes order by dayId";

// "checkState/priority/name" of every item in list order.
QStringList Order(const CShopingList& items)
{
    QStringList order;
    for (const CShopingItem& item : items)
        order << QString("%1/%2/%3").arg(item.m_nCheckState).arg(item.m_nPriority).arg(item.m_strName);
    return order;
}

} // namespace

class tst_ShopingEdits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before m_pManager, which is given its address, so it is destroyed after the
    // manager.
    CUtilFuncs m_util;
    // Numbers the database files, so each test starts on a new one: shoping-1.db, then
    // shoping-2.db.
    int m_nDb = 0;
    std::unique_ptr<CManager> m_pManager;
    CCategoryList m_categories;
    CShopingList m_items;

    // Adds an item with defaults for whatever a test does not care about and returns its id. The
    // command texts are dropped; a test that checks them calls AddShopingItem itself.
    int Add(const QString& name, const QString& path = "-", int priority = 1, const QString& price = "",
            const QString& shop = "", const QString& comments = "")
    {
        QString undo, redo;
        return m_pManager->AddShopingItem(m_items, m_categories, name, path, priority, price, shop, comments, undo,
                                          redo, true);
    }

    CShopingItem* Find(int id) { return m_pManager->FindShopingItem(m_items, id); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Food (1, expense) with Lunch (2).
    void init()
    {
        // Items go first because their m_pCategory points into m_categories.
        m_items.clear();
        m_categories.clear();
        m_pManager = std::make_unique<CManager>();
        m_pManager->SetUtilFuncs(&m_util);
        m_pManager->CreateDatabase(m_dir.filePath(QString("shoping-%1.db").arg(++m_nDb)));
        CCategory food;
        food.m_nId = 1;
        food.m_strName = "Food";
        food.m_nType = CCategory::Expense;
        m_categories.push_back(food);
        CCategory lunch;
        lunch.m_nId = 2;
        lunch.m_strName = "Lunch";
        // The parent is linked on the copy inside the list, since the local food disappears when
        // init ends. lunch is linked before it is copied in, so the copy carries the link and its
        // path reads Food : Lunch.
        m_categories.front().AttachSubcategory(&lunch);
        m_categories.front().m_subcategories.push_back(lunch);
    }

    void cleanup()
    {
        m_items.clear();
        m_pManager.reset();
    }

    void addWritesTheRowAndRecordsCommands()
    {
        // These texts stand for earlier commands. A new undo command goes in front and a new redo
        // command at the end, so undo runs backwards through the edits and redo forwards.
        QString undo = "u;", redo = "r;";
        const int id = m_pManager->AddShopingItem(m_items, m_categories, "Milk: 2 l", "Food : Lunch", 2, "1.50 €",
                                                  "Corner/Shop", "", undo, redo, true);
        QCOMPARE(id, 1);
        // Rows and commands escape differently: a colon is __dp__ in the row but __colon__ in the
        // command, and a slash is __ls__ in the row but stays plain in the command.
        QCOMPARE(Rows(*m_pManager, kItemRows),
                 QStringList{"1|Milk__dp__ 2 l|2|0|Corner__ls__Shop|Food __dp__ Lunch||1.50 =E2=82=AC|"});
        // The fields are id, priority, name, shop, category path, comments, price and check state.
        // Empty text is written as __empty__.
        const QString text = "1::2::Milk__colon__ 2 l::Corner/Shop::Food __colon__ Lunch::__empty__::1.50 €::0;";
        QCOMPARE(undo, "dh " + text + "u;");
        QCOMPARE(redo, "r;ch " + text);
        QCOMPARE(Find(1)->m_pCategory, &m_categories.front().m_subcategories.front());

        CUndoCommand parsed;
        // Parsing reverses the escapes: the last command of redo gives back the colon in the name
        // and turns __empty__ into empty text.
        parsed.Parse(CUndoCommand::SplitCommands(redo).last());
        QCOMPARE(parsed.GetKind(), int(CUndoCommand::CreateShopingItem));
        QCOMPARE(parsed.GetFields(),
                 (QStringList{"1", "2", "Milk: 2 l", "Corner/Shop", "Food : Lunch", "", "1.50 €", "0"}));
    }

    // Ids come from the table, not from the list in memory.
    void idsFollowTheTable()
    {
        QCOMPARE(Add("a"), 1);
        QCOMPARE(Add("b"), 2);
        m_items.clear();
        QCOMPARE(Add("c"), 3);
    }

    void anUnknownCategoryIsStoredAsNone()
    {
        // Hardware is not in m_categories, so the item gets no category, and both the row and the
        // command hold '-'.
        Add("Nails", "Hardware");
        QVERIFY(!m_items.front().m_pCategory);
        QCOMPARE(Rows(*m_pManager, "select category from shoping"), QStringList{"-"});
        QCOMPARE(m_items.front().GetCommandText(), QString("1::1::Nails::__empty__::-::__empty__::__empty__::0;"));
    }

    void insertWithoutWritingStillRecordsCommands()
    {
        CShopingItem item;
        item.m_nId = 7;
        item.m_strName = "Bread";
        QString undo, redo;
        // With false as the last argument the item joins the list and its commands are recorded,
        // but no row is inserted. The item keeps the id 7 it brought along.
        QCOMPARE(m_pManager->InsertShopingItem(item, m_items, undo, redo, false), 7);
        QVERIFY(Rows(*m_pManager, kItemRows).isEmpty());
        QCOMPARE(undo, QString("dh 7::1::Bread::__empty__::-::__empty__::__empty__::0;"));
        QCOMPARE(redo, QString("ch 7::1::Bread::__empty__::-::__empty__::__empty__::0;"));
        QCOMPARE(m_items.size(), size_t(1));
    }

    void deleteRemovesRowAndItem()
    {
        Add("a");
        Add("b");
        QString undo, redo;
        m_pManager->DeleteShopingItem(m_items, 1, undo, redo);
        QCOMPARE(Rows(*m_pManager, "select id from shoping"), QStringList{"2"});
        QCOMPARE(Order(m_items), QStringList{"0/1/b"});
        // Undoing a delete means creating the item again, so the undo command carries the full
        // text of the item that is gone from the list.
        QCOMPARE(undo, QString("ch 1::1::a::__empty__::-::__empty__::__empty__::0;"));
        QCOMPARE(redo, QString("dh 1::1::a::__empty__::-::__empty__::__empty__::0;"));
    }

    void deletingAnUnknownIdChangesNothing()
    {
        Add("a");
        CStatementLog log(*m_pManager);
        QString undo, redo;
        m_pManager->DeleteShopingItem(m_items, 5, undo, redo);
        m_pManager->DeleteShopingItem(m_items, -1, undo, redo);
        QVERIFY(log.All().isEmpty());
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QCOMPARE(m_items.size(), size_t(1));
        QVERIFY(!Find(-1));
        QVERIFY(!Find(5));
    }

    void editRecordsTheItemBeforeAndAfter()
    {
        Add("Milk", "Food", 1, "1", "Shop", "note");
        Add("Zebra", "-", 1);
        CShopingItem* milk = Find(1);
        QString undo, redo;
        // The path may be written without spaces: Food:Lunch finds the same category as Food :
        // Lunch.
        m_pManager->EditShopingItem(m_items, m_categories, milk, "Oat milk", "Food:Lunch", 0, "2", "Market",
                                    "it's \"fresh\"", undo, redo);
        QCOMPARE(Rows(*m_pManager, kItemRows).first(),
                 QString("1|Oat milk|0|0|Market|Food __dp__ Lunch|it__quotex1__s __quotex2__fresh__quotex2__|2|"));
        // Both commands are of the same kind, eh: undo holds the complete item as it was, redo as
        // it became.
        QCOMPARE(undo, QString("eh 1::1::Milk::Shop::Food::note::1::0;"));
        QCOMPARE(redo, QString("eh 1::0::Oat milk::Market::Food __colon__ Lunch::it__quotex1__s "
                               "__quotex2__fresh__quotex2__::2::0;"));
        // Lower priority now: the list is sorted again, the item kept.
        QCOMPARE(Order(m_items), (QStringList{"0/1/Zebra", "0/0/Oat milk"}));
        // The pointer taken before the edit still finds the item after the sort, so callers may
        // hold on to it across an edit.
        QCOMPARE(Find(1), milk);

        QString undo2, redo2;
        m_pManager->EditShopingItem(m_items, m_categories, nullptr, "x", "-", 0, "", "", "", undo2, redo2);
        QVERIFY(undo2.isEmpty() && redo2.isEmpty());
    }

    void updateWritesMemoryWithoutCommands()
    {
        Add("Milk");
        CShopingItem* milk = Find(1);
        // The caller changes the item first, and UpdateShopingItem then writes it as it stands. It
        // has no undo or redo parameters, so such a change leaves no command behind.
        milk->m_strShop = "100% organic";
        milk->m_nCheckState = 1;
        m_pManager->UpdateShopingItem(milk, m_items);
        QCOMPARE(Rows(*m_pManager, kItemRows), QStringList{"1|Milk|1|1|100__per__ organic|-|||"});
    }

    void checkingRecordsTheState()
    {
        Add("Milk");
        CShopingItem* milk = Find(1);
        QString undo, redo;
        m_pManager->SetShopingItemChecked(m_items, milk, true, undo, redo);
        QCOMPARE(Rows(*m_pManager, "select checkState from shoping"), QStringList{"1"});
        // Only the id and the state are recorded, and undo names the opposite state: checking
        // gives n for undo and y for redo.
        QCOMPARE(undo, QString("sh 1::n;"));
        QCOMPARE(redo, QString("sh 1::y;"));
        QCOMPARE(milk->m_nCheckState, 1);

        QString undo2, redo2;
        m_pManager->SetShopingItemChecked(m_items, milk, false, undo2, redo2);
        QCOMPARE(undo2, QString("sh 1::y;"));
        QCOMPARE(redo2, QString("sh 1::n;"));
        QCOMPARE(Rows(*m_pManager, "select checkState from shoping"), QStringList{"0"});
    }

    // Any state other than 0 counts as checked.
    void checkingAnAlreadyCheckedItemRecordsNothing()
    {
        Add("Milk");
        CShopingItem* milk = Find(1);
        milk->m_nCheckState = 2;
        CStatementLog log(*m_pManager);
        QString undo, redo;
        m_pManager->SetShopingItemChecked(m_items, milk, true, undo, redo);
        m_pManager->SetShopingItemChecked(m_items, nullptr, true, undo, redo);
        QVERIFY(log.All().isEmpty());
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("sorted");

        // Higher priorities come first. Names compare by character code, so B (66) goes before b
        // (98).
        QTest::newRow("unchecked, priority, name by code")
            << QStringList{"1/5/A", "0/1/b", "0/1/B", "0/3/z"} << QStringList{"0/3/z", "0/1/B", "0/1/b", "1/5/A"};
        QTest::newRow("checked by priority too")
            << QStringList{"1/1/a", "1/2/b", "0/0/c"} << QStringList{"0/0/c", "1/2/b", "1/1/a"};
        QTest::newRow("equal items keep their order") << QStringList{"0/1/same#1", "0/1/same#2", "0/2/first"}
                                                      << QStringList{"0/2/first", "0/1/same#1", "0/1/same#2"};
    }
    void sortOrder()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, sorted);
        for (const QString& spec : items) {
            CShopingItem item;
            item.m_nCheckState = spec.section('/', 0, 0).toInt();
            item.m_nPriority = spec.section('/', 1, 1).toInt();
            item.m_strName = spec.section('/', 2);
            m_items.push_back(item);
        }
        // Equal items are told apart by a suffix the comparison must not see.
        for (CShopingItem& item : m_items)
            if (item.m_strName.startsWith("same#")) {
                // The mark moves to the comments, where it survives the sort and is printed below
                // in place of the name.
                item.m_strComments = item.m_strName;
                item.m_strName = "same";
            }
        m_pManager->SortShopingList(m_items);
        QStringList order;
        for (const CShopingItem& item : m_items)
            order << QString("%1/%2/%3")
                         .arg(item.m_nCheckState)
                         .arg(item.m_nPriority)
                         .arg(item.m_strComments.isEmpty() ? item.m_strName : item.m_strComments);
        QCOMPARE(order, sorted);
    }

    void dayNotes()
    {
        CDay day;
        // The date becomes the key 20120315, that is 2012 * 10000 + 3 * 100 + 15.
        day.m_date = CSimpleDate(2012, 3, 15);

        QString undo, redo;
        m_pManager->SetDayNote(&day, "Pay rent", undo, redo);
        QCOMPARE(Rows(*m_pManager, kNoteRows), QStringList{"20120315|Pay rent"});
        QCOMPARE(undo, QString("cn 20120315::__empty__;"));
        QCOMPARE(redo, QString("cn 20120315::Pay rent;"));
        QCOMPARE(day.m_strNote, QString("Pay rent"));

        undo.clear();
        redo.clear();
        // A line break has two escapes as well, __n__ in the row and __new_line__ in the command.
        // Undo carries the note set just before.
        m_pManager->SetDayNote(&day, "Rent: paid\nin full", undo, redo);
        QCOMPARE(Rows(*m_pManager, kNoteRows), QStringList{"20120315|Rent__dp__ paid__n__in full"});
        QCOMPARE(undo, QString("cn 20120315::Pay rent;"));
        QCOMPARE(redo, QString("cn 20120315::Rent__colon__ paid__new_line__in full;"));

        // Clearing deletes the row and inserts none.
        undo.clear();
        redo.clear();
        CStatementLog log(*m_pManager);
        m_pManager->SetDayNote(&day, "", undo, redo);
        QCOMPARE(log.Changes(), QStringList{"delete from notes where dayId='20120315'"});
        QVERIFY(Rows(*m_pManager, kNoteRows).isEmpty());
        QCOMPARE(undo, QString("cn 20120315::Rent__colon__ paid__new_line__in full;"));
        QCOMPARE(redo, QString("cn 20120315::__empty__;"));
        QVERIFY(day.m_strNote.isEmpty());

        CUndoCommand parsed;
        // Undoing the clearing must bring back the colon and the line break, so the parsed field
        // is compared with the original text.
        parsed.Parse(CUndoCommand::SplitCommands(undo).first());
        QCOMPARE(parsed.GetKind(), int(CUndoCommand::SetDayNote));
        QCOMPARE(parsed.GetFields(), (QStringList{"20120315", "Rent: paid\nin full"}));
    }

    // A day note is kept to 64 KB, so that no edit makes a project its
    // next open refuses as damaged.
    void aLongNoteIsCutTo64KB()
    {
        CDay day;
        day.m_date = CSimpleDate(2012, 3, 16);
        QString undo, redo;
        // 70000 characters are cut to 64 * 1024 = 65536, in memory as well as in the row. Each n
        // is one byte in UTF-8, so characters and bytes agree here.
        m_pManager->SetDayNote(&day, QString(70000, u'n'), undo, redo);
        QCOMPARE(day.m_strNote.size(), qsizetype(65536));
        QCOMPARE(Rows(*m_pManager, "select length(content) from notes where dayId=20120316"), QStringList{"65536"});
    }

    void settingTheSameNoteRecordsNothing()
    {
        CDay day;
        day.m_date = CSimpleDate(2012, 3, 15);
        day.m_strNote = "same";
        CStatementLog log(*m_pManager);
        QString undo, redo;
        m_pManager->SetDayNote(&day, "same", undo, redo);
        m_pManager->SetDayNote(nullptr, "x", undo, redo);
        QVERIFY(log.All().isEmpty());
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    // A statement that fails leaves memory as the database is and records
    // no command.
    void failedWritesChangeNothingInMemory()
    {
        Add("Milk");
        CDay day;
        day.m_date = CSimpleDate(2012, 3, 15);
        day.m_strNote = "kept";
        // Without their tables the writes below fail inside SQLite, while milk, which Find looks
        // up in memory, can still be passed in.
        m_pManager->GetDatabase().Execute("drop table shoping;");
        m_pManager->GetDatabase().Execute("drop table notes;");
        CShopingItem* milk = Find(1);
        QString undo, redo;

        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, Add("Bread"));
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->EditShopingItem(m_items, m_categories, milk, "Oat", "-",
                                                                               3, "", "", "", undo, redo));
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->SetShopingItemChecked(m_items, milk, true, undo, redo));
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->DeleteShopingItem(m_items, 1, undo, redo));
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->SetDayNote(&day, "new", undo, redo));

        // One comparison covers four calls: Bread was not added, and Milk was not renamed, given
        // priority 3, checked or deleted.
        QCOMPARE(Order(m_items), QStringList{"0/1/Milk"});
        QCOMPARE(day.m_strNote, QString("kept"));
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        // A failed call may not leave a transaction open, or later writes would land inside it.
        QVERIFY(!m_pManager->InTransaction());
    }
};

QTEST_GUILESS_MAIN(tst_ShopingEdits)
#include "tst_ShopingEdits.moc"
