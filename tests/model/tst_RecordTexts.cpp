/*
 * Checks the text form of model records in both directions: a record is built in memory, its
 * command text is compared with a literal, and parsing that text must give back the original field
 * values. The rows come from recordTexts_data, which builds the objects and stores plain strings,
 * so recordTexts itself never touches a model object. A transaction is checked differently, by
 * comparing its two ways of writing the same text with each other. The escape functions of three
 * classes are held to one shared result, because one parser reads what they write.
 */
#include "core/CCurrencyItem.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CShopingItem.h"
#include "model/CTransaction.h"
#include "model/CUndoCommand.h"

#include <QTest>

namespace {

// Holds characters that would be misread in a record text if written as they are: a colon is half
// of the field separator and a semicolon ends a command. Line breaks and both kinds of quotes are
// replaced as well.
const QString kHostile = "a:b;c\r\nd\"e'f";
// Carriage return and line feed are replaced one by one, so the pair gives two tokens in a row,
// with four underscores between their names.
const QString kHostileEscaped = "a__colon__b__semi_colon__c__end_line____new_line__d__quotex2__e__quotex1__f";

// Puts the separator between the copies only, so callers add the "::" on either side themselves.
// Repeat("-1.000000", 11) gives eleven values with ten separators.
QString Repeat(const QString& field, int count)
{
    QStringList fields;
    for (int i = 0; i < count; ++i)
        fields << field;
    return fields.join("::");
}

} // namespace

// The record texts of accounts, categories and shopping items: what undo and
// redo commands carry, and what the parser reads back from them.
class tst_RecordTexts : public QObject
{
    Q_OBJECT

private slots:
    void recordTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("fields");

        {
            // No currency is set, yet the text ends in USD, the code written for an account
            // without one. Empty strings are written as __empty__ and come back as empty fields,
            // so three in a row keep their places.
            CAccount account;
            account.m_nId = 1;
            account.m_strName = "A";
            QTest::newRow("account: adjacent empty fields, no currency")
                << account.GetCommandText() << "1::A::__empty__::__empty__::__empty__::0::USD;"
                << QStringList{"1", "A", "", "", "", "0", "USD"};
        }
        {
            // Declared before the account because the account holds only its address. Of the whole
            // item, just the code RUB goes into the text.
            CCurrencyItem rouble{"R", "RUB", "Rouble", true, false, 120};
            CAccount account;
            account.m_nId = 12;
            account.m_strName = kHostile;
            account.m_strDescription = "d";
            account.m_strNumber = "";
            account.m_strBankName = "b";
            account.m_nType = CAccount::CreditCard;
            account.m_pCurrency = &rouble;
            QTest::newRow("account: escaped text, one empty field")
                << account.GetCommandText() << "12::" + kHostileEscaped + "::d::__empty__::b::4::RUB;"
                << QStringList{"12", kHostile, "d", "", "b", "4", "RUB"};
        }
        {
            // The 4 appears twice in the text: first the transaction count, a double written
            // without decimals, then the parent's id. In the top-level rows below the same two
            // places read 0 and -1. The single budget fills the first of twelve slots and the
            // other eleven are padded with -1.000000.
            CCategory parent;
            parent.m_nId = 4;
            CCategory bonus;
            bonus.m_nId = 5;
            bonus.m_strName = "";
            bonus.m_pParent = &parent;
            bonus.m_bShown = false;
            bonus.m_dIncomeAmount = 12.5;
            bonus.m_dExpenseAmount = 3.25;
            bonus.m_dTransactionCount = 4.0;
            bonus.m_nBudgetMode = CCategory::SameEveryMonth;
            bonus.m_budgets = {200.0};
            bonus.m_nOrderInList = 7;
            QTest::newRow("category: one budget, empty name")
                << bonus.GetCommandText()
                << "5::__empty__::0::n::12.500000::3.250000::4::4::200.000000::" + Repeat("-1.000000", 11) + "::1::7;"
                << QStringList{"5", "", "0", "n", "12.500000", "3.250000", "4", "4", "200.000000"} +
                       QStringList(11, "-1.000000") + QStringList{"1", "7"};
        }
        {
            CCategory food;
            food.m_nId = 1;
            food.m_strName = kHostile;
            food.m_nType = CCategory::Expense;
            food.m_nBudgetMode = CCategory::PerMonth;
            for (int m = 1; m <= 12; ++m)
                food.m_budgets.push_back(m * 1.5);
            QStringList budgets;
            for (int m = 1; m <= 12; ++m)
                budgets << QString::number(m * 1.5, 'f', 6);
            QTest::newRow("category: monthly budgets, top level")
                << food.GetCommandText()
                << "1::" + kHostileEscaped + "::1::y::0.000000::0.000000::0::-1::" + budgets.join("::") + "::2::0;"
                << QStringList{"1", kHostile, "1", "y", "0.000000", "0.000000", "0", "-1"} + budgets +
                       QStringList{"2", "0"};
        }
        {
            CCategory food;
            food.m_nId = 1;
            food.m_strName = "Food";
            // An amount is stored but the budget mode stays at its default, so the text has
            // -1.000000 in all twelve slots and mode 0. Without a mode the 9.0 is not written.
            food.m_budgets = {9.0};
            QTest::newRow("category: no budget writes -1 throughout")
                << food.GetCommandText()
                << "1::Food::0::y::0.000000::0.000000::0::-1::" + Repeat("-1.000000", 12) + "::0::0;"
                << QStringList{"1", "Food", "0", "y", "0.000000", "0.000000", "0", "-1"} +
                       QStringList(12, "-1.000000") + QStringList{"0", "0"};
        }
        {
            // With just the id set, the priority comes out as 1 and the missing category as a
            // dash, not as __empty__.
            CShopingItem item;
            item.m_nId = 3;
            QTest::newRow("shopping item: runs of empty fields")
                << item.GetCommandText() << "3::1::__empty__::__empty__::-::__empty__::__empty__::0;"
                << QStringList{"3", "1", "", "", "-", "", "", "0"};
        }
        {
            CCategory food;
            food.m_nId = 1;
            food.m_strName = "Food";
            CCategory lunch;
            lunch.m_strName = "Lunch";
            lunch.m_pParent = &food;
            CShopingItem item;
            item.m_nId = 4;
            item.m_nPriority = 2;
            item.m_nCheckState = 1;
            item.m_strName = kHostile;
            item.m_strShop = "s";
            // The category travels as its display text, parent and child joined by " : ". That
            // colon is escaped like one typed by a user, giving Food __colon__ Lunch.
            item.m_pCategory = &lunch;
            item.m_strComments = "c";
            item.m_strPrice = "1,50";
            QTest::newRow("shopping item: subcategory display text")
                << item.GetCommandText() << "4::2::" + kHostileEscaped + "::s::Food __colon__ Lunch::c::1,50::1;"
                << QStringList{"4", "2", kHostile, "s", "Food : Lunch", "c", "1,50", "1"};
        }
    }
    // A transaction's record text, made whole or appended to a text (the
    // engine's placing and a period change append it): the same characters.
    void transactionTextAppendedIsTheSame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<double>("amount");
        // False leaves both accounts and the category unset, so the text must also come out the
        // same when there is nothing to take ids from.
        QTest::addColumn<bool>("accounts");
        QTest::newRow("plain") << "Rent"
                               << "May" << 1250.5 << true;
        QTest::newRow("empty texts, no accounts") << ""
                                                  << "" << 0.0 << false;
        QTest::newRow("hostile texts") << kHostile << kHostile << 0.000001 << true;
        QTest::newRow("largest amount") << "x"
                                        << "" << 1e15 << true;
    }
    void transactionTextAppendedIsTheSame()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(double, amount);
        QFETCH(bool, accounts);
        CAccount from;
        from.m_nId = 3;
        CAccount to;
        to.m_nId = 9;
        CCategory food;
        food.m_nId = 14;
        CTransaction t;
        t.m_nId = 1000001;
        t.m_strName = name;
        t.m_strDescription = description;
        t.m_nType = CTransaction::Transfer;
        t.SetAmount(amount);
        t.m_bChecked = true;
        t.m_nParentId = -1;
        t.m_nExtraId = 7;
        if (accounts) {
            t.SetAccount(&from);
            t.SetTargetAccount(&to);
            t.m_pCategory = &food;
        }
        // Starting from a text that is not empty shows that AppendCommandText adds to its argument
        // and does not replace it. The day is packed as year times 10000 plus month times 100 plus
        // day.
        QString appended = QStringLiteral("dt ");
        t.AppendCommandText(appended, 20261216);
        QCOMPARE(appended, QStringLiteral("dt ") + t.GetCommandText(20261216));
    }

    void recordTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QStringList, fields);
        QCOMPARE(text, expected);
        CUndoCommand parsed;
        // The record text holds only fields, while a command starts with a two-letter code and a
        // blank, so a dummy code goes in front. The code plays no part in the comparison.
        parsed.Parse("xx " + text);
        QCOMPARE(parsed.GetFields(), fields);
    }

    void escapingIsTheSameForEveryRecord()
    {
        QCOMPARE(CAccount::EscapeField(kHostile), kHostileEscaped);
        QCOMPARE(CCategory::EscapeField(kHostile), kHostileEscaped);
        QCOMPARE(CShopingItem::EscapeField(kHostile), kHostileEscaped);
        QCOMPARE(CCategory::BoolText(true), QString("y"));
        QCOMPARE(CCategory::BoolText(false), QString("n"));
    }
};

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_RecordTexts)
#include "tst_RecordTexts.moc"
