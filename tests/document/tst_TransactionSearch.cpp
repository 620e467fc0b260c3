// The search criteria over a small project: the name rule that ignores the
// case of a to z only, the period of whole days, the stored type, the exact
// amount comparisons, and the accounts (a transfer by its target too) and
// categories a found transaction must touch.

#include "tests/document/SearchTestTools.h"

#include <QTest>

using namespace SearchTest;

// Each search test builds its own fixture and project, and the other tests only call a function on
// a text, so no test depends on what another left behind.
class tst_TransactionSearch : public QObject
{
    Q_OBJECT

private slots:
    void capitalsChangeOnlyTheLettersAToZ_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "rent"
                               << "RENT";
        // The é stays small while the letters before it change, so "café" and "CAFÉ" still differ
        // afterwards, as "CAFé" and "CAFÉ". The search rows further down expect the same
        // distinction.
        QTest::newRow("accented stays") << "café"
                                        << "CAFé";
        QTest::newRow("capital accented stays") << "CAFÉ"
                                                << "CAFÉ";
        QTest::newRow("cyrillic stays") << "кофе"
                                        << "кофе";
        // Signs, digits and the underscore pass unchanged; only a and b are raised.
        QTest::newRow("digits and signs") << "a-1 b_2!"
                                          << "A-1 B_2!";
    }
    void capitalsChangeOnlyTheLettersAToZ()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TransactionSearch::CapitalLetters(text), expected);
    }

    // Accounts: "AB" both, "A", "B" or "" none. Categories: "all", or
    // "none" for the "-" row only. Types: the letters I, E, T switched on.
    void criteriaFindTheirTransactions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QStringList>("expected");
        // The empty text switches a criterion off in the name, period, types and comparison
        // columns. Accounts and categories have no such off state: their lists are always filled
        // in from the row.
        const QString n;
        // Names in the order the search must return them. The result is compared as a list, so
        // each expected list below keeps this order too.
        const QStringList all{"Salary", "Rent", "To savings", "Coffee shop", "café", "COFFEE", "CAFÉ"};
        QTest::newRow("no criterion: all in calendar order") << n << n << n << n << 0.0 << "AB"
                                                             << "all" << all;
        // The name may stand anywhere in the transaction's name, and the case of the typed word
        // does not matter either: "coffee" finds "Coffee shop" and "COFFEE".
        QTest::newRow("coffee in any case of a-z") << "coffee" << n << n << n << 0.0 << "AB"
                                                   << "all" << QStringList{"Coffee shop", "COFFEE"};
        QTest::newRow("é finds café, not CAFÉ") << "é" << n << n << n << 0.0 << "AB"
                                                << "all" << QStringList{"café"};
        QTest::newRow("É finds CAFÉ only") << "É" << n << n << n << 0.0 << "AB"
                                           << "all" << QStringList{"CAFÉ"};
        // The typed part ends before the letter in which the two names differ, so both match.
        QTest::newRow("caf finds both") << "caf" << n << n << n << 0.0 << "AB"
                                        << "all" << QStringList{"café", "CAFÉ"};
        // The minus is dropped when the amount is read, so the limit is 25. Rent, which is exactly
        // 25 by the next row, is not found: the comparison is strict.
        QTest::newRow("amount > 25 (typed -25)") << n << n << n << ">" << -25.0 << "AB"
                                                 << "all" << QStringList{"Salary", "To savings", "COFFEE", "CAFÉ"};
        QTest::newRow("amount = 25") << n << n << n << "=" << 25.0 << "AB"
                                     << "all" << QStringList{"Rent"};
        // Coffee shop is missing here and also from the two rows before, so its amount lies from
        // 4.5 up to, but not including, 25; only café is below 4.5.
        QTest::newRow("amount < 4.5 is strict") << n << n << n << "<" << 4.5 << "AB"
                                                << "all" << QStringList{"café"};
        // "To savings" appears here and in the next row as well, because a transfer touches two
        // accounts and either one is enough to find it.
        QTest::newRow("transfer found by its target alone") << n << n << n << n << 0.0 << "B"
                                                            << "all" << QStringList{"Rent", "To savings"};
        QTest::newRow("origin account alone")
            << n << n << n << n << 0.0 << "A"
            << "all" << QStringList{"Salary", "To savings", "Coffee shop", "café", "COFFEE", "CAFÉ"};
        // An empty account list means no account, not any account. The next row shows that a
        // matching name does not get round this.
        QTest::newRow("no account checked: nothing") << n << n << n << n << 0.0 << ""
                                                     << "all" << QStringList{};
        QTest::newRow("no account checked, name that matches: nothing") << "coffee" << n << n << n << 0.0 << ""
                                                                        << "all" << QStringList{};
        // This row searches with the single category id -1, which the transfer meets because it
        // has no category.
        QTest::newRow("only no category") << n << n << n << n << 0.0 << "AB"
                                          << "none" << QStringList{"To savings"};
        QTest::newRow("type transfer") << n << n << "T" << n << 0.0 << "AB"
                                       << "all" << QStringList{"To savings"};
        QTest::newRow("type income and transfer") << n << n << "IT" << n << 0.0 << "AB"
                                                  << "all" << QStringList{"Salary", "To savings"};
        QTest::newRow("period of one day") << n << "2025-03-05" << n << n << 0.0 << "AB"
                                           << "all" << QStringList{"Coffee shop", "café"};
        // Criteria narrow each other: café matches the name but is below 4.5, so only CAFÉ passes
        // both.
        QTest::newRow("name and amount together") << "caf" << n << n << ">" << 5.0 << "AB"
                                                  << "all" << QStringList{"CAFÉ"};
    }
    void criteriaFindTheirTransactions()
    {
        QFETCH(QString, name);
        QFETCH(QString, period);
        QFETCH(QString, types);
        QFETCH(QString, comparison);
        QFETCH(double, amount);
        QFETCH(QString, accounts);
        QFETCH(QString, categories);
        QFETCH(QStringList, expected);
        CSearchFixture f;
        f.AddCriteriaProject();

        CSearchCriteria criteria;
        criteria.bName = !name.isEmpty();
        criteria.strName = name;
        if (!period.isEmpty()) {
            const QDate day = QDate::fromString(period, Qt::ISODate);
            criteria.bPeriod = true;
            // Both ends are midnight of the same day, yet the row expects that day's transactions:
            // the end counts as a whole day, not as a moment.
            criteria.from = criteria.to = CTime(day.year(), day.month(), day.day(), 0, 0, 0);
        }
        if (!types.isEmpty()) {
            // With the type criterion on, all three switches are set from the letters: "IT" gives
            // income and transfer true and expense false.
            criteria.bType = true;
            criteria.bIncome = types.contains(u'I');
            criteria.bExpense = types.contains(u'E');
            criteria.bTransfer = types.contains(u'T');
        }
        if (!comparison.isEmpty()) {
            criteria.bAmount = true;
            criteria.strComparison = comparison;
            // The number goes back to text and through the reader for typed amounts, as -25.0 to
            // "-25" to 25.0, so the sign is lost in the code under test and not here.
            criteria.dAmount = TransactionSearch::ReadAmount(QString::number(amount));
        }
        // "AB" adds both ids, one letter adds one, and the empty text leaves the list empty.
        if (accounts.contains(u'A'))
            criteria.accountIds.push_back(f.A().m_nId);
        if (accounts.contains(u'B'))
            criteria.accountIds.push_back(f.B().m_nId);
        criteria.categoryIds = categories == QLatin1String("all") ? f.AllCategoryIds() : std::vector<int>{-1};

        const CFoundItems found = TransactionSearch::Find(*f.Doc().m_pMonths, criteria);
        QCOMPARE(Names(found), expected);
        // A found item must agree with the project: its date has to lead to the day that holds the
        // transaction, and its pointer has to be that very object. A copy with equal values would
        // fail.
        for (const CFoundItem& item : found) {
            QCOMPARE(item.nId, item.pTransaction->m_nId);
            CDay* pDay = f.Doc().m_manager.FindDay(CSimpleDate(item.nYear, item.nMonth, item.nDay), *f.Doc().m_pMonths);
            QVERIFY(pDay && pDay->FindTransaction(item.nId) == item.pTransaction);
        }
    }

    // The stored type counts, not the kind of the category.
    void typeIsTheStoredType()
    {
        CSearchFixture f;
        // An income filed under an expense category. Were the category's kind to decide, switching
        // expenses off would hide it.
        f.Add(QStringLiteral("Refund"), CTransaction::Income, 10, 2025, 2, 3, &f.A(), f.Parent(CCategory::Expense));
        CSearchCriteria criteria;
        criteria.bType = true;
        // Only this switch is changed, so the result also relies on income being on by default.
        criteria.bExpense = false;
        // Accounts and categories must be filled in even when only the type matters, since an
        // empty account list finds nothing.
        criteria.accountIds = f.AllAccountIds();
        criteria.categoryIds = f.AllCategoryIds();
        QCOMPARE(Names(TransactionSearch::Find(*f.Doc().m_pMonths, criteria)), QStringList{"Refund"});
    }

    void typedAmountsAreReadNeverNegative_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("negative") << "-25" << 25.0;
        QTest::newRow("decimals") << "12.50" << 12.5;
        QTest::newRow("no number") << "" << 0.0;
        // A lone sign reads as zero, like the empty text, so the reader yields a usable number for
        // unfinished input too.
        QTest::newRow("sign only") << "-" << 0.0;
    }
    void typedAmountsAreReadNeverNegative()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a small relative difference; against an expected 0.0 only zero
        // itself passes.
        QCOMPARE(TransactionSearch::ReadAmount(text), expected);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_TransactionSearch)
#include "tst_TransactionSearch.moc"
