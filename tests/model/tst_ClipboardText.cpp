/*
 * Checks the text form in which transactions pass through the clipboard: a JSON document,
 * scrambled with a fixed key, that CClipboardText builds, writes and reads back. Some tests
 * compare with literal documents, one reads back what it wrote, and the hostileTexts table feeds
 * altered documents to Read. The account and category lists are filled once in initTestCase and
 * then shared, because Read turns ids into pointers to their elements.
 */
#include "core/BuiltInKeys.h"
#include "core/CTextScrambler.h"
#include "model/CClipboardText.h"
#include "model/CDay.h"

#include <QCryptographicHash>
#include <QMap>
#include <QTest>

#include <json/reader.h>

namespace {

// The document of a day without transactions, as jsoncpp's styled writer
// makes it, and that document scrambled with the clipboard key: each unit
// plus the key unit ("5" for the first 32 units, then key[i mod 32]) plus
// its position.
const char kEmptyDocument[] = "{\n   \"count\" : 0,\n   \"transactions\" : []\n}\n";
// The first unit is '{' 0x7b plus '5' 0x35 plus position 0, which gives 0xb0. At position 32 the
// key starts over with '5', so 'n' becomes 0x6e + 0x35 + 0x20 = 0xc3. There is no closing zero, so
// the length has to be passed along with the array.
const char16_t kEmptyDocumentScrambled[] = {0x00b0, 0x0040, 0x0057, 0x0058, 0x0059, 0x005c, 0x009e, 0x00ab, 0x00b2,
                                            0x00ac, 0x00b3, 0x0062, 0x0061, 0x007c, 0x0063, 0x0074, 0x0071, 0x0050,
                                            0x0067, 0x0068, 0x0069, 0x006c, 0x00bf, 0x00be, 0x00ae, 0x00bc, 0x00c2,
                                            0x00b1, 0x00b4, 0x00c6, 0x00bc, 0x00c3, 0x00c3, 0x00f6, 0x007a, 0x0076,
                                            0x00c2, 0x0078, 0x00b5, 0x00ba, 0x0093, 0x00dd, 0x0068};

// The members are in alphabetical order because jsoncpp keeps an object's members sorted by name.
// In the name, é is its two UTF-8 bytes and the equals sign is =3D, since a bare one would read as
// the start of an escape.
const char kOneTransactionDocument[] = R"({
   "count" : 1,
   "transactions" : [
      {
         "accountId" : 1,
         "amount" : 12.5,
         "categoryId" : 3,
         "checked" : true,
         "description" : "",
         "id" : 7,
         "name" : "Caf=C3=A9 =3D ok",
         "parentId" : 0,
         "rate" : 0.0,
         "targetAccountId" : -1,
         "timeH" : 8,
         "timeM" : 30,
         "timeS" : 5,
         "type" : 1
      }
   ]
}
)";

QString Scrambled(const QString& json)
{
    return CTextScrambler().Scramble(json, CClipboardText::MakeKey());
}

// One transaction object; the members given replace the defaults, an empty
// value leaves the member out.
QString Element(const QString& name, const QMap<QString, QString>& changes = {})
{
    // The values are raw JSON, which is why texts bring their own quotes; a row can pass 1e999 and
    // have it stand in the document unchanged. Without changes the element is one that Read
    // accepts.
    QMap<QString, QString> members{{"accountId", "1"},
                                   {"amount", "5.0"},
                                   {"categoryId", "-1"},
                                   {"checked", "false"},
                                   {"description", "\"\""},
                                   {"id", "1"},
                                   {"name", '"' + name + '"'},
                                   {"parentId", "0"},
                                   {"rate", "0.0"},
                                   {"targetAccountId", "-1"},
                                   {"timeH", "9"},
                                   {"timeM", "0"},
                                   {"timeS", "0"},
                                   {"type", "1"}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isEmpty())
            members.remove(it.key());
        else
            members[it.key()] = it.value();
    }
    QStringList parts;
    for (auto it = members.begin(); it != members.end(); ++it)
        parts << '"' + it.key() + "\" : " + it.value();
    return '{' + parts.join(", ") + '}';
}

// The count is written as given and not taken from the elements, so the two can disagree.
QString Document(const QString& count, const QStringList& elements)
{
    return "{\"count\" : " + count + ", \"transactions\" : [" + elements.join(", ") + "]}";
}

} // namespace

class tst_ClipboardText : public QObject
{
    Q_OBJECT

    CAccountList m_accounts;
    // Transactions, and the results of Read, point at elements of this list and of the accounts
    // above, so neither list may change after initTestCase.
    CCategoryList m_categories;

    CAccount* Account(int id)
    {
        for (CAccount& a : m_accounts)
            if (a.m_nId == id)
                return &a;
        return nullptr;
    }

private slots:
    // Accounts 1 and 2; category Food (3) with Lunch (4).
    void initTestCase()
    {
        for (int id : {1, 2}) {
            CAccount account;
            account.m_nId = id;
            m_accounts.push_back(account);
        }
        CCategory food;
        food.m_nId = 3;
        food.m_strName = "Food";
        food.m_nType = CCategory::Expense;
        m_categories.push_back(food);
        CCategory lunch;
        lunch.m_nId = 4;
        lunch.m_strName = "Lunch";
        // Attaching works on the stored Food, not the local one, and does not list the
        // subcategory; the next line does. The copy is made after attaching, so it carries what
        // that set in lunch.
        m_categories.front().AttachSubcategory(&lunch);
        m_categories.front().m_subcategories.push_back(lunch);
    }

    // Texts copied by one build must paste in the next.
    void keyIsPinned()
    {
        QCOMPARE(QByteArray(BuiltInKeys::kClipboardKeyText), QByteArray("Tovrin clip 5C"));
        QCOMPARE(qstrlen(BuiltInKeys::kClipboardKeyText), 14u);
        // The key is the MD5 of the text as 32 lower-case hexadecimal digits. This literal pins
        // the outcome, the comparison below the way it is derived.
        QCOMPARE(CClipboardText::MakeKey(), QString("5b63d346a74bc54e84ff4206c5f59b7a"));
        QCOMPARE(CClipboardText::MakeKey().toLatin1(),
                 QCryptographicHash::hash(QByteArray(BuiltInKeys::kClipboardKeyText), QCryptographicHash::Md5).toHex());
    }

    // Fixed units catch what a round trip cannot: a change made to both writing and reading would
    // still read its own output, but not a text copied earlier.
    void emptyDayKnownAnswer()
    {
        CDay day;
        QCOMPARE(CClipboardText::BuildClipboardJson(day), QString(kEmptyDocument));
        const QString scrambled = QString::fromUtf16(kEmptyDocumentScrambled, std::size(kEmptyDocumentScrambled));
        QCOMPARE(CClipboardText::WriteClipboardJson(day), scrambled);

        CTransactionList out;
        QVERIFY(CClipboardText::Read(scrambled, m_accounts, m_categories, out));
        QVERIFY(out.empty());
    }

    // Comparing the whole text also pins the member order, the indentation and the number format,
    // such as 12.5 and 0.0.
    void oneTransactionDocument()
    {
        CTransaction t;
        t.m_nId = 7;
        t.m_strName = QString::fromUtf8("Café = ok");
        t.SetAmount(12.5);
        t.m_nType = CTransaction::Expense;
        t.SetAccount(Account(1));
        t.m_bChecked = true;
        t.m_pCategory = &m_categories.front();
        t.SetTime(8, 30, 5);
        t.m_nExtraId = 99; // not part of the text
        QCOMPARE(CClipboardText::BuildClipboardJson(CTransactionList{t}), QString(kOneTransactionDocument));
    }

    // Bytes above 0x7F become an equals sign and two upper-case hexadecimal digits, which leaves
    // plain ASCII. The range rows sit where UTF-8 grows by a byte: U+07FF still takes two, DF BF,
    // and U+0800 is the first to take three, E0 A0 80.
    void stringsAreEscapedUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("plain") << "Rent" << QByteArray("Rent");
        QTest::newRow("equals sign") << "a=b" << QByteArray("a=3Db");
        QTest::newRow("two UTF-8 bytes") << QString::fromUtf8("é") << QByteArray("=C3=A9");
        QTest::newRow("two bytes, last of the range") << QString(QChar(0x7FF)) << QByteArray("=DF=BF");
        QTest::newRow("three UTF-8 bytes") << QString::fromUtf8("€") << QByteArray("=E2=82=AC");
        QTest::newRow("three bytes, first of the range") << QString(QChar(0x800)) << QByteArray("=E0=A0=80");
        QTest::newRow("quotes stay for JSON to escape") << "say \"hi\"" << QByteArray("say \"hi\"");
    }
    void stringsAreEscapedUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, json);
        const Json::Value value = CClipboardText::ToJsonString(text);
        QVERIFY(value.isString());
        QCOMPARE(QByteArray::fromStdString(value.asString()), json);
    }

    // The amount -40.25 reaches the object as 40.25, so its sign is not passed on. A missing
    // category is written as -1 rather than left out, which keeps the number of members at 14.
    void transferWithoutCategoryAndANegativeEntry()
    {
        CTransaction t;
        t.m_nType = CTransaction::Transfer;
        t.SetAmount(-40.25);
        t.SetAccount(Account(1));
        t.SetTargetAccount(Account(2));
        t.m_fRate = 1.5f;
        const Json::Value object = CClipboardText::ToJson(t);
        QCOMPARE(object["amount"].asDouble(), 40.25);
        QCOMPARE(object["categoryId"].asInt(), -1);
        QCOMPARE(object["targetAccountId"].asInt(), 2);
        QCOMPARE(object["rate"].asDouble(), 1.5);
        QCOMPARE(int(object.size()), 14);
        QVERIFY(!object.isMember("extraId"));
    }

    // The texts mix what two layers escape: equals signs and non-ASCII letters in the first,
    // quotes, the line feed and the backslash in JSON. Reading has to undo both, in reverse order.
    void twoTransactionsOfADayRoundTrip()
    {
        CDay day;
        CTransaction lunch;
        lunch.m_nId = 11;
        lunch.m_strName = QString::fromUtf8("Lunch = café €");
        lunch.m_strDescription = "with \"Bob\"\nand Ann's; ok: yes\\";
        lunch.SetAmount(12.34);
        lunch.m_nType = CTransaction::Expense;
        lunch.m_nParentId = 5;
        lunch.SetAccount(Account(1));
        lunch.m_pCategory = &m_categories.front().m_subcategories.front();
        lunch.m_bChecked = true;
        lunch.m_fRate = 0.25f;
        lunch.SetTime(12, 5, 59);
        CTransaction transfer;
        transfer.m_nId = 12;
        transfer.m_strName = "To savings";
        transfer.m_nType = CTransaction::Transfer;
        transfer.SetAmount(100.0);
        transfer.SetAccount(Account(1));
        transfer.SetTargetAccount(Account(2));
        transfer.SetTime(18, 0, 0);
        day.m_transactions = {lunch, transfer};

        const QString text = CClipboardText::WriteClipboardJson(day);
        CTransactionList out;
        QVERIFY(CClipboardText::Read(text, m_accounts, m_categories, out));
        QCOMPARE(out.size(), size_t(2));
        const CTransaction& a = out.front();
        QCOMPARE(a.m_strName, lunch.m_strName);
        QCOMPARE(a.m_strDescription, lunch.m_strDescription);
        QCOMPARE(a.m_dAmount, 12.34);
        QCOMPARE(a.m_nType, int(CTransaction::Expense));
        QCOMPARE(a.m_nParentId, 5);
        // The text holds accounts and categories only as ids. Read looks them up in the lists it
        // is given, so the addresses match; for category 4 it must also search below Food.
        QCOMPARE(a.GetAccount(), Account(1));
        QVERIFY(!a.GetTargetAccount());
        QCOMPARE(a.m_pCategory, &m_categories.front().m_subcategories.front());
        QCOMPARE(a.GetCategoryId(), 4);
        QVERIFY(a.m_bChecked);
        QCOMPARE(a.m_fRate, 0.25f);
        QCOMPARE(a.m_time, CSimpleTime(12, 5, 59));
        // The text does hold the id 11, but reading drops it.
        QCOMPARE(a.m_nId, 0); // the insert gives the id
        const CTransaction& b = out.back();
        QCOMPARE(b.m_strName, QString("To savings"));
        QCOMPARE(b.m_nType, int(CTransaction::Transfer));
        QCOMPARE(b.GetAccount(), Account(1));
        QCOMPARE(b.GetTargetAccount(), Account(2));
        QCOMPARE(b.m_nTargetAccountId, 2);
        QVERIFY(!b.m_pCategory);
        QCOMPARE(b.m_time, CSimpleTime(18, 0, 0));

        // The same transactions copied twice give the same text.
        QCOMPARE(CClipboardText::WriteClipboardJson(day), text);
    }

    // The same document is accepted under the right key, as the size limit row of hostileTexts
    // shows, so only the key can cause this refusal.
    void anotherKeyDoesNotPaste()
    {
        const QString text =
            CTextScrambler().Scramble(Document("1", {Element("a")}), "0123456789abcdef0123456789abcdef");
        CTransactionList out;
        QVERIFY(!CClipboardText::Read(text, m_accounts, m_categories, out));
        QVERIFY(out.empty());
    }

    // Any program can put text on the clipboard; none of these can make a
    // paste read beyond its array, take a number that is no number or an
    // account the project lacks, or crash.
    void hostileTexts_data()
    {
        // This is the answer of Read for the text as a whole. False means that the document is
        // refused; true with fewer names than elements means that single elements were skipped or
        // lay beyond the count.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QStringList>("names");

        const QStringList none;
        const QString a = Element("a"), b = Element("b"), c = Element("c");
        auto row = [](const char* name, const QString& json, bool parsed, const QStringList& names) {
            QTest::newRow(name) << Scrambled(json) << parsed << names;
        };
        // Read takes the smaller of the count and the array size: 2 of 3 elements here, and 1 of 1
        // for the count of 5 below. A negative count takes none and is still no failure.
        row("count below the array", Document("2", {a, b, c}), true, {"a", "b"});
        row("count beyond the array", Document("5", {a}), true, {"a"});
        row("huge count", Document("2147483647", {a, b}), true, {"a", "b"});
        row("negative count", Document("-5", {a}), true, none);
        row("missing count reads as 0", "{\"transactions\" : [" + a + "]}", true, none);
        // A missing count is tolerated, but one that is no int refuses the whole text.
        row("count beyond int", Document("1e300", {a}), false, none);
        row("count as text", Document("\"1\"", {a}), false, none);
        row("transactions not an array", "{\"count\" : 1, \"transactions\" : {\"0\" : " + a + "}}", false, none);
        row("root is an array", "[" + a + "]", false, none);
        row("element not an object", Document("2", {"5", a}), true, {"a"});
        // JSON has no infinity or NaN: the reader refuses what would become
        // one, so the whole text is left.
        row("infinite amount", Document("1", {Element("x", {{"amount", "1e999"}})}), false, none);
        row("negative infinite amount", Document("1", {Element("x", {{"amount", "-1e999"}})}), false, none);
        row("NaN amount", Document("1", {Element("x", {{"amount", "NaN"}})}), false, none);
        row("amount as text", Document("1", {Element("x", {{"amount", "\"12\""}})}), true, none);
        // Amounts far beyond any household's money are skipped, the others
        // still paste.
        row("huge amount", Document("2", {Element("x", {{"amount", "1e308"}}), a}), true, {"a"});
        // The limit is exclusive and applies to the magnitude: 10000000000000 and -1e14 are
        // skipped, while 9999999999999.5 is kept.
        row("amount at ten trillion", Document("1", {Element("x", {{"amount", "10000000000000"}})}), true, none);
        row("negative huge amount", Document("1", {Element("x", {{"amount", "-1e14"}})}), true, none);
        row("amount just below ten trillion", Document("1", {Element("y", {{"amount", "9999999999999.5"}})}), true,
            {"y"});
        // 1e39 is a valid double but lies above the largest float, about 3.4e38, and m_fRate is a
        // float.
        row("rate beyond a float", Document("1", {Element("x", {{"rate", "1e39"}})}), true, none);
        row("unknown account", Document("1", {Element("x", {{"accountId", "99"}})}), true, none);
        row("missing account", Document("1", {Element("x", {{"accountId", ""}})}), true, none);
        // 3000000000 is above the largest 32-bit int, 2147483647, so the range must be checked
        // before the value is used as an id.
        row("account id beyond int", Document("1", {Element("x", {{"accountId", "3000000000"}})}), true, none);
        row("transfer to an unknown account", Document("1", {Element("x", {{"type", "2"}, {"targetAccountId", "99"}})}),
            true, none);
        row("transfer to a known account", Document("1", {Element("t", {{"type", "2"}, {"targetAccountId", "2"}})}),
            true, {"t"});
        // An unknown account drops the element, while an unknown category drops only the category,
        // since a transaction may do without one.
        row("unknown category reads as none", Document("1", {Element("u", {{"categoryId", "99"}})}), true, {"u"});
        row("type out of range", Document("1", {Element("x", {{"type", "7"}})}), true, none);
        row("hour out of range", Document("1", {Element("x", {{"timeH", "25"}})}), true, none);
        row("negative second", Document("1", {Element("x", {{"timeS", "-1"}})}), true, none);
        row("name as number", Document("1", {Element("x", {{"name", "5"}})}), true, none);
        row("checked as number", Document("1", {Element("x", {{"checked", "1"}})}), true, none);
        row("bad elements between good ones", Document("3", {a, Element("x", {{"accountId", "99"}}), c}), true,
            {"a", "c"});
        row("not JSON", "hello", false, none);
        // A recursive parser uses stack for each open bracket; 100000 of them still have to end in
        // a plain false.
        row("deep nesting", QString(100000, '[') + QString(100000, ']'), false, none);

        QTest::newRow("empty") << QString() << false << none;
        QTest::newRow("unscrambled JSON") << Document("1", {a}) << false << none;

        // A document padded to the limit still pastes; one unit more is
        // not read at all.
        const QString valid = Document("1", {a});
        // JSON allows blanks after the document, and scrambling gives one unit for each unit, so
        // the text has exactly kMaxTextLength units before and after it.
        const QString atLimit = valid + QString(CClipboardText::kMaxTextLength - valid.size(), ' ');
        QTest::newRow("at the size limit") << Scrambled(atLimit) << true << QStringList{"a"};
        QTest::newRow("oversized") << Scrambled(atLimit + ' ') << false << none;
    }
    void hostileTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(QStringList, names);
        CTransactionList out;
        // Read must drop what the list held, whether it succeeds or fails; otherwise this entry
        // would show up among the names.
        out.push_back(CTransaction(1, "left over"));
        QCOMPARE(CClipboardText::Read(text, m_accounts, m_categories, out), parsed);
        QStringList read;
        for (const CTransaction& t : out) {
            read << t.m_strName;
            // These rules hold for each transaction that Read lets through, whatever the text
            // said: an account is set, a transfer has its target, the amount is finite, and a
            // category id other than -1 comes with its category object.
            QVERIFY(t.GetAccount());
            QVERIFY(!t.IsTransfer() || t.GetTargetAccount());
            QVERIFY(std::isfinite(t.m_dAmount));
            QVERIFY(t.m_nCategoryId == -1 || t.m_pCategory);
        }
        QCOMPARE(read, names);
    }
};

QTEST_GUILESS_MAIN(tst_ClipboardText)
#include "tst_ClipboardText.moc"
