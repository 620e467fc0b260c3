/*
 * Checks the text tables of CLanguage: their exact English wording, chosen texts in five
 * languages, and the rules a translation has to follow. Expected texts come from two tab-separated
 * fixtures, which ReadFixture turns into maps by text number; TextIn then selects a language and
 * reads one entry of its table. Tests over a whole table collect the failing numbers and report
 * them together. Others cover switching, the independence of instances, access outside the table,
 * and the tables being ready while other globals are still being constructed.
 */
#include "core/CLanguage.h"
#include "tests/TestDataDir.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <climits>

namespace {

// A global of this unit reads the tables while it is constructed, as the
// global toolbox does. This unit is linked ahead of the core library, so with
// ordinary initialisation order it would run before the tables exist.
struct CEarlyReader
{
    QString january;
    QString product;
    // Runs before main. If the tables were not ready, the zeroed storage of the global would show
    // a null pointer; both strings then stay empty and the test fails with a message instead of
    // the program crashing here.
    CEarlyReader()
    {
        if (const QString* texts = g_language.m_pTexts) {
            january = texts[0];
            product = texts[177];
        }
    }
};
CEarlyReader s_earlyReader;

// The order is shared with kNames, with the columns of language-spots.tsv and with the January
// list in the switching test, so a new language goes into the same place in each. English stays
// first, because loops over the translations start at German, and LanguageCount stays last.
enum Language
{
    English,
    German,
    Portuguese,
    Spanish,
    Russian,
    LanguageCount
};

// English is reached through the default branch, as is a number outside the enum. A language added
// to the enum without a case here would therefore be tested against the English table.
void Select(CLanguage& language, int table)
{
    switch (table) {
    case German:
        language.SetGerman();
        break;
    case Portuguese:
        language.SetPortuguese();
        break;
    case Spanish:
        language.SetSpanish();
        break;
    case Russian:
        language.SetRussian();
        break;
    default:
        language.SetEnglish();
        break;
    }
}
const char* const kNames[LanguageCount] = {"English", "German", "Portuguese", "Spanish", "Russian"};

const QString kProductName = QStringLiteral("Corvane Tovrin");

// Fixture texts write a carriage return, line feed, tab and backslash as \r, \n, \t and \\.
QString Unescape(const QString& field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const QChar next = field[++i];
        text += next == u'r' ? QChar(u'\r') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return text;
}

// Each line: the text number, then one tab-separated text per column.
QMap<int, QStringList> ReadFixture(const char* name)
{
    // The file is read without text translation, so lines must end in a bare line feed; a carriage
    // return before it would stay in the last column.
    QFile file(TestDataDir() + QStringLiteral("/core/fixtures/") + QLatin1String(name));
    // qFatal ends the whole run, so a missing fixture cannot pass for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    QMap<int, QStringList> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Lines and columns are split before unescaping; the other way round, a line feed or tab
        // written as an escape inside a text would cut it in two.
        QStringList fields = line.split(u'\t');
        const int number = fields.takeFirst().toInt();
        for (QString& field : fields)
            field = Unescape(field);
        // A number listed twice keeps its later line.
        rows.insert(number, fields);
    }
    return rows;
}

// The English texts as listed for the program, by number; an empty entry is listed as empty.
const QMap<int, QString>& EnglishTexts()
{
    // Read once, at the first call, and kept for the rest of the run, so the returned reference
    // stays valid.
    static const QMap<int, QString> texts = [] {
        QMap<int, QString> result;
        const auto rows = ReadFixture("language-en.tsv");
        // A line holding a number and no tab has no columns left; value(0) then gives an empty
        // text where an index would be out of range.
        for (auto it = rows.begin(); it != rows.end(); ++it)
            result.insert(it.key(), it.value().value(0));
        return result;
    }();
    return texts;
}

// Leaves the object switched to the given table, which is why each read selects its language
// first. The number indexes the table directly and must lie between 0 and kTextCount - 1; only
// GetText accepts others.
QString TextIn(CLanguage& language, int table, int number)
{
    Select(language, table);
    return language.m_pTexts[number];
}

// The "%" sequences in order, e.g. "%s", "%d", or a lone "%" at the end.
QStringList Placeholders(const QString& text)
{
    QStringList found;
    // Takes one character after the percent sign if there is one: "%s of %d" gives "%s" and "%d",
    // "100%" gives "%". Of a longer form such as "%.2f" only "%." would be compared.
    static const QRegularExpression percent(QStringLiteral("%.?"));
    for (auto it = percent.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Line breaks count as space here, so for a text that opens with three CR LF pairs the result is
// those six characters. A text of nothing but spaces comes back whole, from here and from
// TrailingSpace.
QString LeadingSpace(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.left(i);
}

QString TrailingSpace(const QString& text)
{
    qsizetype i = text.size();
    // For "  to  " the index walks from 6 down to 4, and the last two spaces are returned.
    while (i > 0 && text[i - 1].isSpace())
        --i;
    return text.mid(i);
}

// Makes breaks visible so that each entry of a failure list stays on one line. The replacing is
// done on a copy, since replace changes the string it is called on.
QString Shown(const QString& text)
{
    QString shown = text;
    return shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

} // namespace

class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    // The values were captured before main; reading g_language here instead would prove nothing
    // about the order of construction.
    void globalTablesAreReadyForOtherGlobals()
    {
        QCOMPARE(s_earlyReader.january, QStringLiteral("January"));
        QCOMPARE(s_earlyReader.product, kProductName);
    }

    void startsInEnglish()
    {
        // A fresh object, because m_language keeps whatever language an earlier test selected.
        CLanguage language;
        QCOMPARE(language.m_pTexts[0], QStringLiteral("January"));
        QCOMPARE(language.m_pTexts[177], kProductName);
    }

    void englishTextsAreExactlyAsListed_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        const auto& texts = EnglishTexts();
        // Guards against a cut-down fixture, with which the test would pass on few rows or none.
        QVERIFY(texts.size() > 300);
        for (auto it = texts.begin(); it != texts.end(); ++it)
            QTest::addRow("text %d", it.key()) << it.key() << it.value();
    }
    void englishTextsAreExactlyAsListed()
    {
        QFETCH(int, number);
        QFETCH(QString, expected);
        QCOMPARE(TextIn(m_language, English, number), expected);
    }

    // Quirks that an editor or a tidy-up could lose, pinned once more without the fixture.
    void quirksAreKeptLiterally_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("21th") << int(English) << 321 << QStringLiteral("Every 21th");
        QTest::newRow("22th") << int(English) << 322 << QStringLiteral("Every 22th");
        QTest::newRow("23th") << int(English) << 323 << QStringLiteral("Every 23th");
        QTest::newRow("31th") << int(English) << 331 << QStringLiteral("Every 31th");
        QTest::newRow("leading space of 39") << int(English) << 39 << QStringLiteral(" already exists.");
        QTest::newRow("trailing space of 86")
            << int(English) << 86 << QStringLiteral("Please enter a date value from ");
        QTest::newRow("spaces of 87") << int(English) << 87 << QStringLiteral(" to ");
        QTest::newRow("double spaces of 136") << int(English) << 136 << QStringLiteral("  to  ");
        QTest::newRow("breaks of 103") << int(English) << 103 << QStringLiteral("\r\n\r\n\r\nConnecting to server...");
        QTest::newRow("quote of 79") << int(English) << 79
                                     << QStringLiteral("\".\r\nThis account is used by one of existing transactions.");
        // Weekdays are numbered from Sunday: 24 is Sunday, 28 Thursday and 30 Saturday.
        QTest::newRow("Russian Thursday") << int(Russian) << 28 << QStringLiteral("Черверг");
        QTest::newRow("Russian Sunday") << int(Russian) << 24 << QStringLiteral("Воскресение");
        QTest::newRow("German Saturday") << int(German) << 30 << QStringLiteral("Sonnabend");
        QTest::newRow("German wait") << int(German) << 191 << QStringLiteral("Bitte Wartezeit…");
        QTest::newRow("Spanish password")
            << int(Spanish) << 172 << QStringLiteral("Ud ha intoducido contraseña incorrecta. Repita su tentativa.");
    }
    void quirksAreKeptLiterally()
    {
        QFETCH(int, table);
        QFETCH(int, number);
        QFETCH(QString, expected);
        QCOMPARE(TextIn(m_language, table, number), expected);
    }

    void spotTextsInEveryLanguage_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        const auto rows = ReadFixture("language-spots.tsv");
        QVERIFY(rows.size() > 40);
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            // Makes sure that each line has a column for each language before the loop below
            // indexes them by enum value.
            QCOMPARE(it.value().size(), int(LanguageCount));
            for (int table = 0; table < LanguageCount; ++table)
                QTest::addRow("%s %d", kNames[table], it.key()) << table << it.key() << it.value()[table];
        }
    }
    void spotTextsInEveryLanguage()
    {
        QFETCH(int, table);
        QFETCH(int, number);
        QFETCH(QString, expected);
        QCOMPARE(TextIn(m_language, table, number), expected);
    }

    // No test slot is called everyLanguage, so QtTest does not run this by itself; the data slots
    // that need one row per language call it.
    void everyLanguage_data()
    {
        QTest::addColumn<int>("table");
        for (int table = 0; table < LanguageCount; ++table)
            QTest::newRow(kNames[table]) << table;
    }

    // An entry that English leaves empty (or does not list) is empty; one it fills is filled.
    void entriesAreFilledExactlyWhereEnglishIsFilled_data() { everyLanguage_data(); }
    void entriesAreFilledExactlyWhereEnglishIsFilled()
    {
        QFETCH(int, table);
        const auto& english = EnglishTexts();
        QStringList wrong;
        // Walks the whole table and not just the listed numbers, so a text that appears under an
        // unlisted number is found too, in English as well.
        for (int n = 0; n < CLanguage::kTextCount; ++n) {
            const bool filled = !english.value(n).isEmpty();
            const QString text = TextIn(m_language, table, n);
            // Wrong in both directions: empty where English has a text, or filled where English
            // has none.
            if (text.isEmpty() == filled)
                wrong << QString::number(n);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("entries: ") + wrong.join(u',')));
    }

    void productNameIsTheSameInEveryLanguage_data() { everyLanguage_data(); }
    void productNameIsTheSameInEveryLanguage()
    {
        QFETCH(int, table);
        QCOMPARE(TextIn(m_language, table, 177), kProductName);
    }

    // The budget and file messages and the shopping tab stay English in three tables.
    void budgetAndFileTextsAreTranslatedOnlyInRussian_data()
    {
        QTest::addColumn<int>("number");
        // The same numbers stand in keptEnglish further down; once one of these texts is
        // translated, both lists have to change.
        for (int n : {297, 299, 300, 301, 302, 303, 304, 305})
            QTest::addRow("text %d", n) << n;
    }
    void budgetAndFileTextsAreTranslatedOnlyInRussian()
    {
        QFETCH(int, number);
        const QString english = EnglishTexts().value(number);
        // A number missing from the fixture would give an empty expected text, so the comparisons
        // below need this check to mean anything.
        QVERIFY(!english.isEmpty());
        for (int table : {German, Portuguese, Spanish})
            QCOMPARE(TextIn(m_language, table, number), english);
        const QString russian = TextIn(m_language, Russian, number);
        QVERIFY(!russian.isEmpty());
        QVERIFY(russian != english);
    }

    // Callers fill "%s"/"%d" in the English order and join texts around user
    // items, so a translation must keep both exactly.
    void translationsKeepPlaceholdersBreaksAndOuterSpaces_data()
    {
        QTest::addColumn<int>("table");
        // Starts after English, which is the source the others are measured against.
        for (int table = German; table < LanguageCount; ++table)
            QTest::newRow(kNames[table]) << table;
    }
    void translationsKeepPlaceholdersBreaksAndOuterSpaces()
    {
        QFETCH(int, table);
        const auto& english = EnglishTexts();
        QStringList wrong;
        for (auto it = english.begin(); it != english.end(); ++it) {
            const QString& source = it.value();
            const QString text = TextIn(m_language, table, it.key());
            QString plain = text;
            // With the pairs taken out, a carriage return or line feed that remains stood alone:
            // "a\r\nb\nc" becomes "ab\nc" and is reported. Counting pairs alone would miss it.
            plain.remove(QStringLiteral("\r\n"));
            const bool loneBreak = plain.contains(u'\r') || plain.contains(u'\n');
            // The lists are compared in order, so "%d %s" for "%s %d" fails although it holds the
            // same placeholders. For breaks the number counts, not the place between the words.
            if (Placeholders(text) != Placeholders(source) ||
                text.count(QStringLiteral("\r\n")) != source.count(QStringLiteral("\r\n")) ||
                LeadingSpace(text) != LeadingSpace(source) || TrailingSpace(text) != TrailingSpace(source) || loneBreak)
                wrong << QStringLiteral("%1 \"%2\"").arg(it.key()).arg(Shown(text));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // A text equal to the English one is either given so or a word the
    // language really uses the same way; anything else is a forgotten translation.
    void translationsAreNotLeftInEnglish_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QList<int>>("sameAsEnglish");
        // Added to three of the rows but not to the Russian one, where these texts are translated.
        const QList<int> keptEnglish = {297, 299, 300, 301, 302, 303, 304, 305};
        QTest::newRow("German") << int(German)
                                << (QList<int>{69, 70, 100, 161, 170, 179, 217, 227, 242, 251, 307} + keptEnglish);
        QTest::newRow("Portuguese") << int(Portuguese) << (QList<int>{53, 179, 242, 307} + keptEnglish);
        QTest::newRow("Spanish") << int(Spanish) << (QList<int>{53, 164, 227, 242, 307} + keptEnglish);
        QTest::newRow("Russian") << int(Russian) << QList<int>{};
    }
    void translationsAreNotLeftInEnglish()
    {
        QFETCH(int, table);
        QFETCH(QList<int>, sameAsEnglish);
        // Symbols, the product name and the calendar names the tables give in every language.
        QSet<int> allowed(sameAsEnglish.begin(), sameAsEnglish.end());
        allowed.unite({93, 102, 177, 211});
        // The spot texts are compared word for word in their own test, so an entry that equals
        // English there is intended. keys() returns its own list, which outlives the temporary map
        // during the loop.
        for (int n : ReadFixture("language-spots.tsv").keys())
            allowed.insert(n);
        const auto& english = EnglishTexts();
        QStringList wrong;
        for (auto it = english.begin(); it != english.end(); ++it) {
            // Entries that English leaves empty are skipped, as two empty texts are equal without
            // anything being forgotten.
            if (!it.value().isEmpty() && !allowed.contains(it.key()) &&
                TextIn(m_language, table, it.key()) == it.value())
                wrong << QStringLiteral("%1 \"%2\"").arg(it.key()).arg(Shown(it.value()));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void switchingTheLanguageMovesTheCurrentTableAndBack()
    {
        CLanguage language;
        const QString* english = language.m_pTexts;
        QList<const QString*> tables;
        const QStringList januaries = {QStringLiteral("January"), QStringLiteral("Januar"), QStringLiteral("Janeiro"),
                                       QStringLiteral("Enero"), QStringLiteral("Январь")};
        for (int table = 0; table < LanguageCount; ++table) {
            Select(language, table);
            QCOMPARE(language.m_pTexts[0], januaries[table]);
            // load() takes the plain pointer out of the atomic member. The addresses must differ,
            // so each language has a table of its own and none is overwritten by a switch.
            QVERIFY(!tables.contains(language.m_pTexts.load()));
            tables << language.m_pTexts.load();
        }
        // Russian was selected last in the loop, so this is a Russian text. Being a copy, it must
        // stay unchanged after the switch to English below.
        const QString heldText = language.m_pTexts[71];
        language.SetEnglish();
        QCOMPARE(language.m_pTexts.load(), english);
        QCOMPARE(language.m_pTexts[71], QStringLiteral("Today"));
        QCOMPARE(heldText, QStringLiteral("Сегодня"));
        language.SetRussian();
        // Selecting a language again leads back to the same table, not to a new one.
        QCOMPARE(language.m_pTexts.load(), tables[Russian]);
    }

    // The current table belongs to the object: switching one to German leaves the other at its
    // initial English.
    void instancesSwitchIndependently()
    {
        CLanguage first;
        CLanguage second;
        first.SetGerman();
        QCOMPARE(first.m_pTexts[71], QStringLiteral("Heute"));
        QCOMPARE(second.m_pTexts[71], QStringLiteral("Today"));
        QVERIFY(first.m_pTexts.load() != second.m_pTexts.load());
    }

    void getTextAnswersEmptyOutsideTheTable_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 0 << QStringLiteral("Январь");
        QTest::newRow("Thursday") << 28 << QStringLiteral("Черверг");
        QTest::newRow("product") << 177 << kProductName;
        // Number 399 is inside the table but empty, so its answer looks the same as the one for
        // 400, just past the end.
        QTest::newRow("last entry") << 399 << QString();
        QTest::newRow("minus one") << -1 << QString();
        QTest::newRow("one past the end") << 400 << QString();
        QTest::newRow("far past the end") << 100000 << QString();
        QTest::newRow("smallest int") << INT_MIN << QString();
        QTest::newRow("largest int") << INT_MAX << QString();
    }
    void getTextAnswersEmptyOutsideTheTable()
    {
        QFETCH(int, number);
        QFETCH(QString, expected);
        CLanguage language;
        // With a language other than the initial one, the filled rows also show that GetText reads
        // the current table.
        language.SetRussian();
        QCOMPARE(language.GetText(number), expected);
    }

private:
    // Shared by the table tests and left in the last language selected, so it is read through
    // TextIn; tests that look at the state of an object create their own.
    CLanguage m_language;
};

QTEST_GUILESS_MAIN(tst_Language)
#include "tst_Language.moc"
