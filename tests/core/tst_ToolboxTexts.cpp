/*
 * Checks the texts that a toolbox copies out of a language object: month and weekday names,
 * currency rows and currency signs. The expected names and rows are read from fixture files, and
 * the toolbox arrays are compared with them index by index. All tests share g_language, which is
 * set back to English after each one. A toolbox keeps its copies when the language changes, until
 * ReloadTexts is called.
 */
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "tests/TestDataDir.h"

#include <QFile>
#include <QMap>
#include <QTest>

namespace {

QString FixturePath(const char* name)
{
    return TestDataDir() + QStringLiteral("/core/fixtures/") + QString::fromLatin1(name);
}

// The English texts as listed: "number<TAB>text" per line.
QMap<int, QString> EnglishTexts()
{
    QMap<int, QString> texts;
    QFile f(FixturePath("language-en.tsv"));
    // A file that cannot be opened gives an empty map; the size check in the calling test turns
    // that into a failure.
    if (!f.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Skips lines without a number before the tab, including the empty piece after a final
        // line break. Only the first tab separates, so later ones stay in the text.
        if (tab > 0)
            texts.insert(line.left(tab).toInt(), QString::fromUtf8(line.mid(tab + 1)));
    }
    return texts;
}

// The currency list as written: lines "- 0 ALL Albanian Lek; 1 DZD ...; 9 BBD Barbados Dollar."
QMap<int, QString> CurrencyRows()
{
    QMap<int, QString> rows;
    QFile f(FixturePath("currency-rows.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (QString line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // Drops the "- " at the start of the line.
        line = line.mid(2);
        // Removes only the full stop that closes the line; those inside a name, as in "U.S.
        // Dollar", stay.
        if (line.endsWith(u'.'))
            line.chop(1);
        for (const QString& entry : line.split(QStringLiteral("; "))) {
            const QStringList parts = entry.split(u' ');
            // "0 ALL Albanian Lek" becomes key 0 with "ALL", a tab and "Albanian Lek". The name is
            // joined again because it may contain spaces. A number listed twice would replace the
            // earlier entry and show up as a wrong count.
            rows.insert(parts.at(0).toInt(), parts.at(1) + u'\t' + parts.mid(2).join(u' '));
        }
    }
    return rows;
}

} // namespace

class tst_ToolboxTexts : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, also a failed one, so a language switch in one test cannot reach the
    // next.
    void cleanup() { g_language.SetEnglish(); }

    void namesComeFromTheEnglishTable()
    {
        const QMap<int, QString> en = EnglishTexts();
        // Guards against a missing fixture, for which every lookup below would give an empty
        // string.
        QVERIFY(en.size() > 40);
        CUtilFuncs toolbox(&g_language);
        QCOMPARE(toolbox.m_monthNames[0], QStringLiteral("Error"));
        QCOMPARE(toolbox.m_monthNames[1], QStringLiteral("January"));
        QCOMPARE(toolbox.m_monthNames[12], QStringLiteral("December"));
        QCOMPARE(toolbox.m_weekdayNames[1], QStringLiteral("Sunday"));
        QCOMPARE(toolbox.m_weekdayNames[7], QStringLiteral("Saturday"));
        // The arrays count from 1 and keep "Error" at index 0, while the table counts from 0:
        // months are texts 0 to 11, their short forms 12 to 23, weekdays 24 to 30 and their short
        // forms 31 to 37.
        for (int k = 1; k <= 12; ++k) {
            QCOMPARE(toolbox.m_monthNames[k], en.value(k - 1));
            QCOMPARE(toolbox.m_monthShortNames[k], en.value(k + 11));
        }
        for (int k = 1; k <= 7; ++k) {
            QCOMPARE(toolbox.m_weekdayNames[k], en.value(k + 23));
            QCOMPARE(toolbox.m_weekdayShortNames[k], en.value(k + 30));
        }
        QCOMPARE(toolbox.m_monthShortNames[0], QStringLiteral("Error"));
        QCOMPARE(toolbox.m_weekdayNames[0], QStringLiteral("Error"));
        QCOMPARE(toolbox.m_weekdayShortNames[0], QStringLiteral("Error"));
        QVERIFY(toolbox.m_pSettings == nullptr);
        QVERIFY(toolbox.m_pLanguage == &g_language);
    }

    void theGlobalToolboxHasItsNamesFromTheStart()
    {
        // Nothing here builds or reloads this global toolbox, so its texts must have been filled
        // before main, which needs g_language to be ready by then.
        QCOMPARE(g_utilFuncs.m_monthNames[1], QStringLiteral("January"));
        QCOMPARE(g_utilFuncs.m_weekdayShortNames[0], QStringLiteral("Error"));
        QCOMPARE(g_utilFuncs.m_currencyRows[148], QStringLiteral("USD\tU.S. Dollar"));
        QVERIFY(g_utilFuncs.m_pLanguage == &g_language);
    }

    void namesChangeOnlyWhenReloaded()
    {
        CUtilFuncs toolbox(&g_language);
        // Switches only the language object; the toolbox still holds the English copies.
        g_language.SetGerman();
        QCOMPARE(toolbox.m_monthNames[3], QStringLiteral("March"));
        QCOMPARE(toolbox.m_weekdayShortNames[7], QStringLiteral("Sat"));
        toolbox.ReloadTexts();
        QCOMPARE(toolbox.m_monthNames[3], QString::fromUtf8("März"));
        QCOMPARE(toolbox.m_weekdayShortNames[7], QStringLiteral("Sa."));

        // A reload after a switch equals a fresh toolbox of that language.
        g_language.SetRussian();
        toolbox.ReloadTexts();
        // Built after the switch, so it shows what a constructor gives for the current language;
        // ReloadTexts must leave nothing behind from the earlier one.
        const CUtilFuncs fresh(&g_language);
        QVERIFY(toolbox.m_monthNames == fresh.m_monthNames);
        QVERIFY(toolbox.m_monthShortNames == fresh.m_monthShortNames);
        QVERIFY(toolbox.m_weekdayNames == fresh.m_weekdayNames);
        QVERIFY(toolbox.m_weekdayShortNames == fresh.m_weekdayShortNames);
        QCOMPARE(toolbox.m_weekdayNames[5], QString::fromUtf8("Черверг"));
    }

    void withoutALanguageEverythingIsEmpty()
    {
        const CUtilFuncs toolbox;
        // Even index 0 is empty here, because "Error" too is filled in only when there is a
        // language.
        for (const QString& s : toolbox.m_monthNames)
            QVERIFY(s.isEmpty());
        for (const QString& s : toolbox.m_weekdayShortNames)
            QVERIFY(s.isEmpty());
        for (const QString& s : toolbox.m_currencyRows)
            QVERIFY(s.isEmpty());
        for (const QString& s : toolbox.m_currencySigns)
            QVERIFY(s.isEmpty());
        QVERIFY(toolbox.m_pSettings == nullptr);
        // The conversions work all the same.
        QCOMPARE(CUtilFuncs::EncodeEscapedUtf8(QStringLiteral("a=b")), QStringLiteral("a=3Db"));
    }

    void currencyRowsAreTheListedOnes()
    {
        const QMap<int, QString> expected = CurrencyRows();
        // Checked first, since a lost or repeated number in the fixture would otherwise look like
        // a fault in the toolbox.
        QCOMPARE(expected.size(), 159);
        const CUtilFuncs toolbox(&g_language);
        QCOMPARE(int(toolbox.m_currencyRows.size()), 159);
        for (int row = 0; row < 159; ++row)
            QCOMPARE(toolbox.m_currencyRows[row], expected.value(row));
        QCOMPARE(toolbox.m_currencyRows[50], QStringLiteral("GMD\tGambian Dalasi"));
        QCOMPARE(toolbox.m_currencyRows[60], QStringLiteral("HUF\tHungarian Forint"));
        // The list holds the same currency twice, at 48 and 85. Removing one would shift the index
        // of each row after it, and a search by text cannot tell the two apart.
        QCOMPARE(toolbox.m_currencyRows[48], toolbox.m_currencyRows[85]);
    }

    void currencySigns()
    {
        const CUtilFuncs toolbox(&g_language);
        // The order matters as much as the characters, because each sign is compared at its own
        // index.
        const char16_t expected[] = {0x0024, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x0E3F,
                                     0x20A3, 0x20A4, 0x20A7, 0x20AA, 0x20AB, 0x20AC};
        QCOMPARE(int(toolbox.m_currencySigns.size()), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(toolbox.m_currencySigns[i], QString(QChar(expected[i])));
    }
};

QTEST_GUILESS_MAIN(tst_ToolboxTexts)
#include "tst_ToolboxTexts.moc"
