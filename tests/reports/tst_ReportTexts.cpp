// The whole text of every report kind, with and without transaction lists,
// under several settings, compared character for character with the text
// kept in golden/: a change made for speed or memory must not change a byte
// of what the viewer receives, nor the pictures it is asked to place.
//
// The golden texts were made once from the generator as it stood; with
// CT_GOLDEN_OUT set to a folder the test writes the texts it makes there, to
// show what differs.
#include "ReportFixture.h"
#include "tests/TestDataDir.h"

#include "controls/CRichContent.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// How a fixture is set up before its reports are made.
enum Setup
{
    English,    // every account and category shown, the whole period
    Filtered,   // an account and a category hidden, no row without category, a part of the period
    GermanEuro, // German texts and numbers, the base currency signed with the euro sign
};

// The fixture's project with more to show: a subcategory of an income,
// transfers (one checked), a transaction without category, one in the
// hidden account, names that need escaping, budgets, and the second year.
void AddMore(CReportFixture& f)
{
    CCategory* pBonus = CReportFixture::AddSubcategory(*f.m_pSalary, 21, QStringLiteral("Bonus"));
    const auto checked = [&](int id) {
        if (CTransaction* t = f.m_manager.FindTransactionById(f.m_months, id))
            t->m_bChecked = true;
    };
    checked(f.Add(f.Day(2010, 3, 8), QStringLiteral("To dollars"), CTransaction::Transfer, f.m_pEur, 50.0, nullptr,
                  f.m_pUsd));
    f.Add(f.Day(2010, 3, 9), QStringLiteral("From hidden"), CTransaction::Transfer, f.m_pHidden, 20.0, nullptr,
          f.m_pEur);
    checked(f.Add(f.Day(2010, 3, 10), QStringLiteral("Caf\u00e9 {x} \\ <Tag> \u20ac"), CTransaction::Expense, f.m_pEur,
                  7.25, f.m_pDrinks));
    f.Add(f.Day(2010, 3, 11), QStringLiteral("Loose"), CTransaction::Expense, f.m_pEur, 3.0);
    f.Add(f.Day(2010, 3, 12), QStringLiteral("Secret"), CTransaction::Expense, f.m_pHidden, 9.0, f.m_pFood);
    f.Add(f.Day(2010, 4, 2), QStringLiteral("Extra"), CTransaction::Income, f.m_pUsd, 130.0, pBonus);
    checked(f.Add(f.Day(2010, 4, 30), QStringLiteral("Refund"), CTransaction::Income, f.m_pEur, 12.5, f.m_pFood));
    f.Add(f.Day(2011, 2, 14), QStringLiteral("Flowers"), CTransaction::Expense, f.m_pUsd, 1234567.89, f.m_pFruit);
    f.Add(f.Day(2011, 12, 31), QStringLiteral("Year end"), CTransaction::Income, f.m_pEur, 2500.0, f.m_pSalary);
    f.m_pFood->m_nBudgetMode = CCategory::SameEveryMonth;
    f.m_pFood->m_budgets = {80.0};
    f.m_pFruit->m_nBudgetMode = CCategory::PerMonth;
    f.m_pFruit->m_budgets.assign(12, 15.0);
    f.m_pSalary->m_nBudgetMode = CCategory::SameEveryMonth;
    f.m_pSalary->m_budgets = {900.0};
}

void Apply(CReportFixture& f, Setup setup)
{
    if (setup == Filtered) {
        for (CAccountFilterEntry& e : f.m_filter)
            if (e.m_pAccount == f.m_pUsd)
                e.m_bShown = false;
        for (CCategoryFilterEntry& e : f.m_categoryFilter)
            if (e.m_pCategory == f.m_pTravel || !e.m_pCategory)
                e.m_bShown = false;
    }
    if (setup == GermanEuro) {
        g_language.SetGerman();
        f.m_settings.language = QStringLiteral("de");
        f.m_settings.SetDecimalSeparator(QStringLiteral(","));
        f.m_settings.SetThousandSeparator(QStringLiteral("."));
        f.m_settings.ApplyNumberFormats();
        f.m_util.ReloadTexts();
        f.m_pProject->FindCurrencyByCode(QStringLiteral("EUR"))->symbol = QStringLiteral("\u20ac");
    }
}

QString GoldenName(Setup setup, int kind, bool includeTransactions)
{
    static const char* const kSetups[] = {"english", "filtered", "german"};
    return QStringLiteral("%1-kind%2%3.txt")
        .arg(QLatin1String(kSetups[setup]))
        .arg(kind)
        .arg(includeTransactions ? QStringLiteral("-transactions") : QString());
}

// What the viewer gets: the text, then each picture's tag, whether it goes
// in place of every occurrence, and its size.
QString Describe(const CRichContent& content)
{
    QString out = content.text;
    out += QStringLiteral("\n== pictures\n");
    for (const CRichPlacing& p : content.placings)
        out += QStringLiteral("%1 %2 %3x%4\n")
                   .arg(p.text.mid(1), p.every ? QStringLiteral("every") : QStringLiteral("first"))
                   .arg(p.image.width())
                   .arg(p.image.height());
    return out;
}

} // namespace

class tst_ReportTexts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { g_language.SetEnglish(); }

    void everyReportGivesTheGoldenText_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("includeTransactions");
        static const char* const kSetups[] = {"english", "filtered", "german"};
        for (int setup : {English, Filtered, GermanEuro})
            for (int kind = 0; kind <= 5; ++kind)
                for (bool include : {false, true}) {
                    // Only these kinds list transactions under categories.
                    if (include && kind != 0 && kind != 2 && kind != 5)
                        continue;
                    QTest::addRow("%s, kind %d%s", kSetups[setup], kind, include ? ", transactions" : "")
                        << setup << kind << include;
                }
    }

    void everyReportGivesTheGoldenText()
    {
        QFETCH(int, setup);
        QFETCH(int, kind);
        QFETCH(bool, includeTransactions);
        CReportFixture f;
        AddMore(f);
        Apply(f, Setup(setup));
        CTime start = f.m_pProject->m_start;
        CTime finish = f.m_pProject->m_finish;
        if (setup == Filtered) {
            start = CTime(2010, 3, 6, 15, 0, 0);
            finish = CTime(2010, 4, 30, 8, 0, 0);
        }

        // As the reports window makes a report, for a content; and as a
        // report without a viewer, whose text is returned with its tags as
        // they are.
        CRichContent content;
        f.m_generator.m_pContent = &content;
        const QString returned = f.m_generator.Generate(kind, start, finish, &f.m_months, includeTransactions);
        f.m_generator.m_pContent = nullptr;
        QCOMPARE(returned, content.text);
        const QString plain = f.m_generator.Generate(kind, start, finish, &f.m_months, includeTransactions);
        QCOMPARE(CReportGenerator::MarkPictureTags(plain), content.text);

        // The day the report was made is the one thing that changes.
        const CTime today = CTime::GetCurrentTime();
        QString actual = Describe(content);
        actual.replace(CReportGenerator::EscapeValue(
                           f.m_util.FormatLongDateNoWeekday(today.GetMonth(), today.GetDay(), today.GetYear())),
                       QStringLiteral("(today)"));

        const QString name = GoldenName(Setup(setup), kind, includeTransactions);
        const QString out = qEnvironmentVariable("CT_GOLDEN_OUT");
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            QFile file(QDir(out).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(actual.toUtf8());
        }
        QFile golden(TestDataDir() + QStringLiteral("/reports/golden/") + name);
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(name));
        const QString expected = QString::fromUtf8(golden.readAll());
        if (actual != expected) {
            qsizetype at = 0;
            while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
                ++at;
            QFAIL(qPrintable(QStringLiteral("%1 differs at %2: made \"%3\", golden \"%4\"")
                                 .arg(name)
                                 .arg(at)
                                 .arg(actual.mid(std::max<qsizetype>(0, at - 40), 120),
                                      expected.mid(std::max<qsizetype>(0, at - 40), 120))));
        }
    }
};

QTEST_MAIN(tst_ReportTexts)
#include "tst_ReportTexts.moc"
