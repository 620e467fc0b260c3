// Every way a text comes into a project stores it as the program's writers
// write it: control characters other than tab and line end (U+0001, VT, FF,
// ESC, DEL) become blanks, whether the text comes from a QIF or CSV file,
// the clipboard or the keyboard. The project then opens again with the same
// texts. (Older files' texts: tst_Convert.)

#include "fuzz/ProjectRun.h"

#include "core/CLocaleInfo.h"
#include "core/StoredText.h"

#include <QLocale>
#include <QTest>

using namespace ProjectRun;

namespace {

// A text with every control character the writers never write, a tab and
// a line end.
QString Controls(const QString& word)
{
    // The five control characters go inside the word, after its second letter, so trimming the
    // ends would not remove them: "Busfare" becomes "Bu", the five characters, then "sfare", a tab
    // and "x".
    return word.left(2) + QChar(1) + QChar(11) + QChar(12) + QChar(27) + QChar(127) + word.mid(2) +
           QStringLiteral("\tx");
}
QString Blanked(const QString& word)
{
    // One blank stands for each of the five characters, so the length stays the same, and the tab
    // is kept. Must be changed together with Controls, whose output it predicts.
    return word.left(2) + QStringLiteral("     ") + word.mid(2) + QStringLiteral("\tx");
}

QStringList Column(CTovrinDoc& doc, const char* sql)
{
    // Reads the first selected column of every row and undoes the escaping the texts are stored
    // with, so callers can compare with plain words. Rows come in the order the statement gives.
    QStringList values;
    SQLite3Table table = doc.m_manager.GetDatabase().QueryTable(sql);
    for (int row = 0; row < table.RowCount(); ++row) {
        table.SelectRow(row);
        values << doc.m_manager.UnescapeSqlText(QString::fromUtf8(table.FieldText(0)));
    }
    return values;
}

} // namespace

// Qt Test runs initTestCase once, before the tests, and calls each test once for every row of the
// _data slot that carries its name.
class tst_TextsComingIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanedOnTheWayIn_data();
    void cleanedOnTheWayIn();
    void theHelperBlanksOnlyControlCharacters_data();
    void theHelperBlanksOnlyControlCharacters();
};

void tst_TextsComingIn::initTestCase()
{
    // Fixes the default locale for the whole run, so the outcome does not hang on the regional
    // settings of the machine.
    CLocaleInfo::SetUserDefault(CLocaleInfo(QLocale(QLocale::English, QLocale::UnitedStates)));
}

void tst_TextsComingIn::cleanedOnTheWayIn_data()
{
    QTest::addColumn<QString>("way");
    // The row's name is also its data: the test picks its branch by this text, and whatever is
    // neither QIF, CSV nor paste is handled as typed. A new way needs a branch of its own there.
    for (const char* way : {"QIF memo", "QIF payee", "CSV title", "paste", "typed"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void tst_TextsComingIn::cleanedOnTheWayIn()
{
    QFETCH(QString, way);
    // Declared before the document, which is built on its settings, and therefore destroyed after
    // it.
    CEnvironment env;
    CTovrinDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    doc.SaveProject(QDir(env.projects).filePath(QStringLiteral("Texts.tovrin")));
    QVERIFY(doc.SaveNow());
    CDay* pDay = doc.GetDay(2024, 11, 20);
    QVERIFY(pDay);
    CAccount* pAccount = &doc.m_accounts.front();
    CCategory* pCategory = &doc.m_categories.front();
    CManager& manager = doc.m_manager;
    QString undo, redo;

    // The file ways make their input with the program's own writers: insert a plain transaction,
    // export it, spoil the bytes, delete the transaction, import. The payee row inserts no
    // description, so its file carries the name alone.
    if (way.startsWith(QLatin1String("QIF")) || way.startsWith(QLatin1String("CSV"))) {
        // The project's own export of a transaction, its texts then given
        // control characters, read back once the transaction has gone.
        manager.InsertTransaction(pDay, CTime(2024, 11, 20, 12, 0, 0), QStringLiteral("Busfare"), 1, pAccount,
                                  pCategory, nullptr, 5.0, QString(), false,
                                  way == QLatin1String("QIF payee") ? QString() : QStringLiteral("Memotext"),
                                  doc.m_pMonths.get(), 0, undo, redo, true);
        CExportOptions options;
        options.pProject = doc.m_pProject.get();
        options.pAccounts = &doc.m_accounts;
        options.pCategories = &doc.m_categories;
        options.pMonths = doc.m_pMonths.get();
        options.pUtilFuncs = &g_utilFuncs;
        options.pLanguage = &g_language;
        options.strAccountChoice = CExportOptions::AllAccountsChoice(g_language);
        // One flag picks the writer here and stands as the environment's answer for the import
        // below, so the file written and the format read stay the same.
        env.answers.bImportCsv = way.startsWith(QLatin1String("CSV"));
        QByteArray bytes = env.answers.bImportCsv ? CCsvWriter(options).Write() : CQifWriter(options).Write();
        // A replace that finds nothing changes nothing and reports no error; this check makes sure
        // the name really is in the exported bytes before it is spoiled.
        QVERIFY(bytes.contains("Busfare"));
        bytes.replace("Busfare", Controls(QStringLiteral("Busfare")).toUtf8());
        bytes.replace("Memotext", Controls(QStringLiteral("Memotext")).toUtf8());
        // Takes the clean original out before the import, so the name looked for below can only
        // have come through the file. The front line is the one just inserted.
        manager.DeleteTransaction(pDay, pDay->m_transactions.front().m_nId, undo, redo);
        env.answers.importBytes = bytes;
        doc.OnImport();
    } else if (way == QLatin1String("paste")) {
        CTransaction copied;
        copied.m_strName = Controls(QStringLiteral("Busfare"));
        copied.m_strDescription = Controls(QStringLiteral("Memotext"));
        copied.SetAccount(pAccount);
        copied.m_nType = 1;
        copied.SetAmount(5.0);
        CTransactionList copies{copied};
        CTransactionList pasted;
        // The copied texts go through the clipboard's JSON and back with their control characters,
        // then into the day; only what reaches the database is judged, further down.
        QVERIFY(
            CClipboardText::Read(CClipboardText::WriteClipboardJson(copies), doc.m_accounts, doc.m_categories, pasted));
        for (const CTransaction& transaction : pasted)
            manager.AddTransactionToDay(pDay, &transaction, doc.m_pMonths.get(), undo, redo, true);
    } else {
        // Typed texts go straight to the manager's edit methods, so here the cleaning has to
        // happen in or below the manager. The note and the account name are covered in this branch
        // only.
        manager.InsertTransaction(pDay, CTime(2024, 11, 20, 12, 0, 0), Controls(QStringLiteral("Busfare")), 1, pAccount,
                                  pCategory, nullptr, 5.0, QString(), false, Controls(QStringLiteral("Memotext")),
                                  doc.m_pMonths.get(), 0, undo, redo, true);
        manager.SetDayNote(pDay, Controls(QStringLiteral("Notetext")), undo, redo);
        manager.EditAccount(pAccount, Controls(QStringLiteral("Walletname")), QString(), QString(), QString(),
                            pAccount->m_nType, undo, redo);
    }

    const QStringList names = Column(doc, "select name from transactions");
    const QStringList descriptions = Column(doc, "select description from transactions");
    QVERIFY2(names.contains(Blanked(QStringLiteral("Busfare"))), qPrintable(names.join(QLatin1Char('|'))));
    // The payee row has no description to look for, as it was inserted with an empty one.
    if (way != QLatin1String("QIF payee"))
        QVERIFY2(descriptions.contains(Blanked(QStringLiteral("Memotext"))),
                 qPrintable(descriptions.join(QLatin1Char('|'))));
    if (way == QLatin1String("typed")) {
        QCOMPARE(Column(doc, "select content from notes"), QStringList{Blanked(QStringLiteral("Notetext"))});
        // An account's name is one line: its tab is a blank too.
        QVERIFY(Column(doc, "select name from accounts").contains(QStringLiteral("Wa     lletname x")));
    }
    // Goes over all stored names and descriptions, not only the one looked for above, so a second
    // line left with a control character fails too.
    for (const QString& stored : names + descriptions)
        QVERIFY(StoredText::IsClean(stored));

    // Saved, the project opens with the texts as they were stored.
    env.messages.shown.clear();
    // The second document reads the project's file, so the save has to come first. The messages
    // were emptied just before, so a failure prints only those of this save and open.
    QVERIFY(doc.SaveNow());
    CTovrinDoc reopened(env.settings);
    QVERIFY2(reopened.OpenProjectFile(doc.GetProjectPath()), qPrintable(env.messages.shown.join(QLatin1Char(' '))));
    // Compares whole lists, so a lost, doubled or reordered row fails as well as a changed text.
    QCOMPARE(Column(reopened, "select name from transactions"), names);
}

void tst_TextsComingIn::theHelperBlanksOnlyControlCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("plain") << QStringLiteral("Rent, May: 50% off") << QStringLiteral("Rent, May: 50% off");
    QTest::newRow("tab and line ends kept") << QStringLiteral("a\tb\r\nc\nd") << QStringLiteral("a\tb\r\nc\nd");
    // Five characters in, five blanks out: a run is not drawn together into one blank.
    QTest::newRow("U+0001, VT, FF, ESC, DEL") << QString(QStringLiteral("a") + QChar(1) + QChar(11) + QChar(12) +
                                                         QChar(27) + QChar(127) + QStringLiteral("b"))
                                              << QStringLiteral("a     b");
    // A QString may hold U+0000 in its middle, so this text has three characters and must not end
    // at the first.
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringLiteral("a b");
    // U+0080 and U+009F are the two ends of the C1 range. The blanks they leave at the start and
    // end stay, so cleaning does not trim.
    QTest::newRow("C1 controls") << QString(QChar(0x80) + QStringLiteral("x") + QChar(0x9f)) << QStringLiteral(" x ");
    QTest::newRow("letters beyond Latin kept") << QStringLiteral("Ärger Жук €") << QStringLiteral("Ärger Жук €");
}

void tst_TextsComingIn::theHelperBlanksOnlyControlCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(StoredText::Cleaned(text), cleaned);
    // The two helpers must agree: a text is clean exactly when cleaning leaves it as it is.
    // "plain" gives true on both sides, "NUL" false on both.
    QCOMPARE(StoredText::IsClean(text), text == cleaned);
}

QTEST_GUILESS_MAIN(tst_TextsComingIn)
#include "tst_TextsComingIn.moc"
