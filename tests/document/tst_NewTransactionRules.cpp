// The first transaction name the new-transaction sheet offers: the first in
// the order of a comparison without regard to case, the first met among
// names that compare equal, over names of every kind a project holds.

#include "document/CNewTransactionRules.h"

#include <QTest>

namespace {

// The names on the days of one month, in order, and the shopping items'.
struct CNames
{
    CMonthList months;
    CShopingList shopping;

    CNames(const QStringList& onDays, const QStringList& items)
    {
        CMonth& month = months.emplace_back();
        for (const QString& name : onDays) {
            CDay& day = month.m_days.emplace_back();
            day.m_transactions.emplace_back(int(month.m_days.size()), name);
        }
        for (const QString& name : items) {
            CShopingItem& item = shopping.emplace_back();
            item.m_strName = name;
        }
    }
};

// The first name as comparing every name with the first so far finds it.
const QString* FirstByComparing(const CNames& names)
{
    const QString* pFirst = nullptr;
    const auto take = [&](const QString& name) {
        if (!pFirst || name.compare(*pFirst, Qt::CaseInsensitive) < 0)
            pFirst = &name;
    };
    for (const CMonth& month : names.months)
        for (const CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions)
                take(t.m_strName);
    for (const CShopingItem& item : names.shopping)
        take(item.m_strName);
    return pFirst;
}

} // namespace

class tst_NewTransactionRules : public QObject
{
    Q_OBJECT

private slots:
    void theFirstNameIsTheComparisonsFirst_data()
    {
        QTest::addColumn<QStringList>("onDays");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("case apart, the first met") << QStringList{"rent", "Rent", "RENT", "salary"} << QStringList{};
        QTest::newRow("a shorter name first") << QStringList{"Food store", "food", "Fo"} << QStringList{};
        QTest::newRow("an empty name") << QStringList{"b", "", "a"} << QStringList{};
        QTest::newRow("the empty name after others") << QStringList{"b", "a", ""} << QStringList{};
        QTest::newRow("accents and other scripts")
            << QStringList{"Élan", "éclair", "Ärzte", "zebra", "Σοφία", "σοφός", "Straße", "STRASSE"} << QStringList{};
        QTest::newRow("the dotted capital I") << QStringList{"İstanbul", "ice", "Ice"} << QStringList{};
        QTest::newRow("a surrogate pair") << QStringList{"\U0001D400lpha", "\U0001D41Aeta", "zulu"} << QStringList{};
        QTest::newRow("digits and signs before letters") << QStringList{"apple", "1st", "#tag", " space"}
                                                         << QStringList{};
        QTest::newRow("a shopping item first") << QStringList{"milk", "Bread"} << QStringList{"apples", "Apples"};
        QTest::newRow("the same first letter throughout")
            << QStringList{"Bills", "bank", "Bakery", "bANK", "Ba", "bakery"} << QStringList{"Bakery"};
    }
    void theFirstNameIsTheComparisonsFirst()
    {
        QFETCH(QStringList, onDays);
        QFETCH(QStringList, items);
        const CNames names(onDays, items);
        const QString* pExpected = FirstByComparing(names);
        const QString first = NewTransactionRules::FirstTransactionName(names.months, names.shopping);
        QCOMPARE(first, pExpected ? *pExpected : QString());
        // The first met among equal names: the same text, not only an equal
        // one.
        if (pExpected)
            QVERIFY(first.isSharedWith(*pExpected) || first.isEmpty());
    }
};

QTEST_APPLESS_MAIN(tst_NewTransactionRules)
#include "tst_NewTransactionRules.moc"
