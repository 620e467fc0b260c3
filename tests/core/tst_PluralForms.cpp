// The plural form each interface language gives a count, and the variant of
// a counted text a language file's resources pick by it.
#include "core/CLanguageResources.h"
#include "core/PluralForms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum Language
{
    English,
    German,
    Portuguese,
    Spanish,
    Russian
};

} // namespace

class tst_PluralForms : public QObject
{
    Q_OBJECT

private slots:
    // Per language, the counts where its forms change: 0 and 1, the teens,
    // the twenties and past a hundred, where only the last two digits count
    // in Russian.
    void formOfEveryCount_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<int>>("forms");
        const QList<qint64> counts = {0, 1, 2, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111, 112, 1001, 1000000};
        const QList<int> oneOnlyForOne = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("English") << int(English) << counts << oneOnlyForOne;
        QTest::newRow("German") << int(German) << counts << oneOnlyForOne;
        QTest::newRow("Spanish") << int(Spanish) << counts << oneOnlyForOne;
        QTest::newRow("Portuguese") << int(Portuguese) << counts
                                    << QList<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("Russian") << int(Russian) << counts
                                 << QList<int>{2, 0, 1, 1, 2, 2, 2, 2, 0, 1, 2, 0, 2, 2, 0, 2};
        // A language the program does not know counts as English does.
        QTest::newRow("unknown") << -1 << counts << oneOnlyForOne;
    }
    void formOfEveryCount()
    {
        QFETCH(int, language);
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<int>, forms);
        QList<int> found;
        for (const qint64 n : counts)
            found << PluralForms::Form(language, n);
        QCOMPARE(found, forms);
        for (const int form : forms)
            QVERIFY(form < PluralForms::FormCount(language));
    }

    void countedPicksTheVariant_data()
    {
        QTest::addColumn<QString>("variants");
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        const QString english = QStringLiteral("%1 record was skipped.|%1 records were skipped.");
        const QString russian = QStringLiteral("Пропущена %1 запись|Пропущены %1 записи|Пропущено %1 записей");
        QTest::newRow("English one") << english << int(English) << qint64(1) << "1 record was skipped.";
        QTest::newRow("English none") << english << int(English) << qint64(0) << "0 records were skipped.";
        QTest::newRow("Russian one") << russian << int(Russian) << qint64(21) << "Пропущена 21 запись";
        QTest::newRow("Russian few") << russian << int(Russian) << qint64(3) << "Пропущены 3 записи";
        QTest::newRow("Russian many") << russian << int(Russian) << qint64(111) << "Пропущено 111 записей";
        // Variants keep the placeholders after the count for the caller.
        QTest::newRow("a second placeholder")
            << QStringLiteral("%1 account in %2|%1 accounts in %2") << int(German) << qint64(2) << "2 accounts in %2";
        QTest::newRow("a text without forms")
            << QStringLiteral("%1 ohne Betrag") << int(German) << qint64(1) << "1 ohne Betrag";
        QTest::newRow("fewer variants than forms")
            << QStringLiteral("%1 запись|%1 записи") << int(Russian) << qint64(5) << "5 записи";
    }
    void countedPicksTheVariant()
    {
        QFETCH(QString, variants);
        QFETCH(int, language);
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(PluralForms::Counted(variants, language, n), expected);
    }

    // The forms follow the language of the file the text comes from, named
    // by its code, whatever the file is called.
    void resourcesCountInTheirFilesLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ru") << "ru" << QStringLiteral("%1 счёт|%1 счёта|%1 счетов")
                            << QStringList{"0 счетов", "1 счёт", "2 счёта", "11 счетов", "21 счёт"};
        QTest::newRow("pt-br") << "pt-br" << QStringLiteral("%1 conta|%1 contas")
                               << QStringList{"0 conta", "1 conta", "2 contas", "11 contas", "21 contas"};
        QTest::newRow("de") << "de" << QStringLiteral("%1 Konto|%1 Konten")
                            << QStringList{"0 Konten", "1 Konto", "2 Konten", "11 Konten", "21 Konten"};
        QTest::newRow("unknown code") << "xx" << QStringLiteral("%1 account|%1 accounts")
                                      << QStringList{"0 accounts", "1 account", "2 accounts", "11 accounts",
                                                     "21 accounts"};
    }
    void resourcesCountInTheirFilesLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("Lang_En.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("{\"language\": \"%1\", \"dialogs\": {\"7\": {\"9\": \"%2\"}}}").arg(code, text).toUtf8());
        file.close();
        CLanguageResources resources;
        QVERIFY(resources.Load(file.fileName()));
        QStringList found;
        for (const qint64 n : {0, 1, 2, 11, 21})
            found << resources.GetDialogCount(7, 9, n);
        QCOMPARE(found, expected);
        QCOMPARE(resources.GetDialogCount(7, 10, 1), QString());
    }
};

QTEST_GUILESS_MAIN(tst_PluralForms)
#include "tst_PluralForms.moc"
