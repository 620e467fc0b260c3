// How an import runs through the document: as one step of Undo and Redo
// under ids no undo record names, rolled back whole when the database fails
// or a bound refuses it, stopped by Cancel with nothing changed, and the
// bounds on a file's size and on a line's length.
#include "ExchangeTestTools.h"

#include "exchange/CCsvReader.h"
#include "exchange/CDlgImport.h"
#include "exchange/CQifReader.h"
#include "exchange/ExchangeDialogs.h"
#include "model/SQLite3DB.h"
#include "model/SQLite3Table.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>

using namespace ExchangeTest;

namespace {

// Runs the import dialog on a path as the user would fill it in and press
// OK, and answers the account choice; the choice can press the import's
// Cancel while the import waits for it.
class CImportFactory : public CScriptedChoice
{
public:
    CImportResult RunImport(const CImportRequest& request) override
    {
        CDlgImport dialog(&g_language, &g_utilFuncs);
        FillImportDialog(dialog, request);
        dialog.OnInitDialog();
        dialog.PathEdit()->setText(strPath);
        m_pRunning = &dialog;
        dialog.OnImportOk();
        m_pRunning = nullptr;
        bAccepted = dialog.result() == QDialog::Accepted;
        return ImportResultOf(dialog);
    }
    CSelectAccountResult RunSelectAccount(const CSelectAccountRequest& request) override
    {
        bAskedOnWindowThread = QThread::currentThread() == qApp->thread();
        if (m_pRunning) {
            const QProgressBar* pProgress = m_pRunning->findChild<QProgressBar*>();
            bProgressShown = m_pRunning->IsRunning() && pProgress && !pProgress->isHidden();
            if (bCancelWhenAsked)
                m_pRunning->reject();
        }
        return CScriptedChoice::RunSelectAccount(request);
    }

    void Reset()
    {
        strPath.clear();
        strAnswer.clear();
        nAsked = 0;
        bCancelWhenAsked = bAskedOnWindowThread = bProgressShown = bAccepted = false;
    }

    QString strPath;
    bool bCancelWhenAsked = false;
    bool bAskedOnWindowThread = false;
    bool bProgressShown = false;
    bool bAccepted = false;

private:
    CDlgImport* m_pRunning = nullptr;
};

// A QIF file of the bank kind with records under a new account, a new
// category and a new subcategory, and a transfer to another new account.
QByteArray QifFile(int records, bool withAccount = true, int memoLength = 0)
{
    QByteArray text = withAccount ? "!Account\nNBrokerage\nTBank\n^\n!Type:Bank\n" : "!Type:Bank\n";
    for (int i = 0; i < records; ++i) {
        text += "D11/" + QByteArray::number(1 + i % 28) + "/2024\nT-" + QByteArray::number(10 + i % 90) +
                ".25\nPShop " + QByteArray::number(i) + "\n";
        if (memoLength > 0)
            text += "M" + QByteArray(memoLength, char('a' + i % 26)) + "\n";
        text += i % 3 == 0 ? "LTravel:Taxi\n" : (i % 3 == 1 ? "LBooks\n" : "L[Holiday fund]\n");
        text += "^\n";
    }
    return text;
}

// The program's own CSV layout: a category, an account and transactions.
QByteArray CsvFile(int rows, int noteLength = 0)
{
    QByteArray text = "Categories\nName,Type,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n"
                      "Travel : Taxi,Expense,-,-,-,-,-,-,-,-,-,-,-,-\n\n"
                      "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n"
                      "\"Brokerage\",\"#1\",\"Bank\",\"EUR\",\"\",\"\"\n\n"
                      "Transactions\nAccount:,\"Brokerage\"\n"
                      "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(i + 1) + ",\"11/" + QByteArray::number(1 + i % 28) +
                "/2024\",\"10:00 AM\",Fare " + QByteArray::number(i) + ",Expense,\"Brokerage\",-,\"Travel : Taxi\",\"-" +
                QByteArray::number(5 + i % 50) + ".50\",EUR,+,\"" + QByteArray(noteLength, char('a' + i % 26)) +
                "\"\n";
    return text;
}

qint64 Count(CManager& manager, const char* table)
{
    SQLite3Table result = manager.GetDatabase().QueryTable(
        QByteArray("select count(*) from ").append(table).constData());
    result.SelectRow(0);
    return QByteArray(result.FieldText(0)).toLongLong();
}

} // namespace

class tst_ImportRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CProjectDoc> m_pProject;
    CImportFactory m_factory;
    QTemporaryDir m_files;

    QString FilePath(const QString& name) const { return QDir(m_files.path()).filePath(name); }

    // Every list of the project, with the ids, and the rows of the database.
    QStringList State()
    {
        CTovrinDoc& doc = m_pProject->Doc();
        QStringList state = m_pProject->Transactions() + m_pProject->Accounts() + m_pProject->Categories();
        for (const CMonth& month : *doc.m_pMonths)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    state << QStringLiteral("t%1").arg(t.m_nId);
        for (const CAccount& a : doc.m_accounts)
            state << QStringLiteral("a%1 %2").arg(a.m_nId).arg(a.m_strName);
        for (const CCategory& c : doc.m_categories) {
            state << QStringLiteral("c%1 %2").arg(c.m_nId).arg(c.m_strName);
            for (const CCategory& sub : c.m_subcategories)
                state << QStringLiteral("c%1 %2").arg(sub.m_nId).arg(sub.m_strName);
        }
        for (const char* table : {"transactions", "accounts", "categories"})
            state << QStringLiteral("%1 rows %2").arg(QLatin1String(table)).arg(Count(doc.m_manager, table));
        return state;
    }

    void Import(const QString& name, const QByteArray& content)
    {
        m_factory.strPath = FilePath(name);
        QVERIFY(WriteText(m_factory.strPath, content));
        m_pProject->Doc().OnImport();
    }

private slots:
    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        UseLanguage(0, m_pEnv->settings);
        m_factory.Reset();
        CDialogFactory::Register(&m_factory);
        m_pProject = std::make_unique<CProjectDoc>(m_pEnv->settings);
        m_pProject->BuildFixture();
    }
    void cleanup()
    {
        m_pProject.reset();
        m_pEnv.reset();
        CLocaleInfo::ResetUserDefault();
    }

    void importIsOneStepOfUndo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("qif") << "bank.qif" << QifFile(30);
        QTest::newRow("csv") << "book.csv" << CsvFile(30);
        // Files whose undo and redo texts run to millions of characters,
        // which the import packs as they grow.
        QTest::newRow("long qif") << "long.qif" << QifFile(5000, true, 600);
        QTest::newRow("long csv") << "long.csv" << CsvFile(5000, 600);
    }

    // The newest records are deleted first, with an undo record that puts
    // them back under their ids; the import must not take those ids, and
    // Undo and Redo then walk back and forth through both steps.
    void importIsOneStepOfUndo()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        CTovrinDoc& doc = m_pProject->Doc();
        CManager& manager = doc.m_manager;
        CUndoRecord deletion;
        manager.DeleteTransactionById(*doc.m_pMonths, 1002, deletion.m_strUndo, deletion.m_strRedo);
        const CAccount* pSavings = manager.FindAccountByName(QStringLiteral("Savings"), doc.m_accounts);
        const CCategory* pGifts = manager.FindCategoryByPath(QStringLiteral("Gifts, cards"), doc.m_categories);
        QVERIFY(pSavings && pGifts);
        const int savingsId = pSavings->m_nId;
        const int giftsId = pGifts->m_nId;
        manager.DeleteAccount(savingsId, doc.m_accounts, deletion.m_strUndo, deletion.m_strRedo);
        manager.DeleteCategory(giftsId, doc.m_categories, deletion.m_strUndo, deletion.m_strRedo);
        doc.AddUndoRecord(deletion);
        const QStringList before = State();

        Import(name, content);
        QVERIFY(m_factory.bAccepted);
        const QStringList imported = State();
        QVERIFY(imported != before);
        for (const CMonth& month : *doc.m_pMonths)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    QVERIFY2(t.m_nId != 1002, qPrintable(t.m_strName));
        for (const CAccount& a : doc.m_accounts)
            QVERIFY2(a.m_nId != savingsId, qPrintable(a.m_strName));
        for (const CCategory& c : doc.m_categories) {
            QVERIFY2(c.m_nId != giftsId, qPrintable(c.m_strName));
            for (const CCategory& sub : c.m_subcategories)
                QVERIFY2(sub.m_nId != giftsId, qPrintable(sub.m_strName));
        }
        QCOMPARE(imported.filter(QStringLiteral(" Brokerage")).size(), 1);

        doc.Undo();
        QCOMPARE(State(), before);
        doc.Undo();
        QVERIFY(State().contains(QStringLiteral("t1002")));
        QVERIFY(State().contains(QStringLiteral("a%1 Savings").arg(savingsId)));
        QVERIFY(State().contains(QStringLiteral("c%1 Gifts, cards").arg(giftsId)));
        doc.Redo();
        QCOMPARE(State(), before);
        doc.Redo();
        QCOMPARE(State(), imported);
        doc.Undo();
        QCOMPARE(State(), before);
    }

    void failedImportLeavesTheProjectAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fillDatabase");
        QTest::addColumn<bool>("longPeriod");
        QTest::addColumn<QString>("told");
        // Long memos and notes fill the pages the database is left quickly.
        QTest::newRow("qif, database full") << "bank.qif" << QifFile(3000, true, 300) << true << false
                                            << "database or disk is full";
        QTest::newRow("csv, database full") << "book.csv" << CsvFile(3000, 60) << true << false
                                            << "database or disk is full";
        // Over the 14,975 days of 1990 to 2030, 668 accounts pass the bound
        // of 10,000,000 account days. The refusal names the accounts the
        // project would have with all of the file's (the project's own and
        // the file's 700), not the count where the bound was met.
        QByteArray many = "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n";
        for (int i = 0; i < 700; ++i)
            many += "\"Account " + QByteArray::number(i) + "\",\"\",\"Bank\",\"EUR\",\"\",\"\"\n";
        QTest::newRow("csv, too many accounts")
            << "accounts.csv" << many << false << true << "<the project's and 700> accounts";
    }

    // Half way through, the database refuses to grow: the batch is rolled
    // back whole, the lists are what they were, the database's own message
    // is shown and nothing is saved.
    void failedImportLeavesTheProjectAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, fillDatabase);
        QFETCH(bool, longPeriod);
        QFETCH(QString, told);
        auto* pDoc = static_cast<CTestDoc*>(&m_pProject->Doc());
        CManager& manager = pDoc->m_manager;
        if (longPeriod) {
            m_pProject->WidenPeriod(CTime(1990, 1, 1, 0, 0, 0), CTime(2030, 12, 31, 0, 0, 0));
            pDoc->savedPaths.clear();
        }
        told.replace(QLatin1String("<the project's and 700>"),
                     QString::number(qsizetype(pDoc->m_accounts.size()) + 700));
        const QStringList before = State();
        if (fillDatabase) {
            SQLite3Table pages = manager.GetDatabase().QueryTable("pragma page_count");
            pages.SelectRow(0);
            const QByteArray limit = QByteArray::number(QByteArray(pages.FieldText(0)).toLongLong() + 40);
            manager.GetDatabase().QueryTable(QByteArray("pragma max_page_count = " + limit).constData());
        }
        const qsizetype savedBefore = pDoc->savedPaths.size();
        const int undoBefore = int(pDoc->m_undoList.size());

        Import(name, content);

        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        const QString message = m_pEnv->messages.shown.front().text;
        QVERIFY2(message.contains(told), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("no transaction is active")), qPrintable(message));
        QCOMPARE(State(), before);
        QCOMPARE(pDoc->savedPaths.size(), savedBefore);
        QCOMPARE(int(pDoc->m_undoList.size()), undoBefore);
        QVERIFY(!manager.IsTransactionOpen());
    }

    // Cancel while the import runs (pressed here while it waits for the
    // account choice on the window's thread) leaves everything as it was
    // and says nothing.
    void cancelLeavesTheProjectAsItWas()
    {
        m_factory.strAnswer = QStringLiteral("Cash");
        m_factory.bCancelWhenAsked = true;
        auto* pDoc = static_cast<CTestDoc*>(&m_pProject->Doc());
        const QStringList before = State();
        const qsizetype savedBefore = pDoc->savedPaths.size();

        Import(QStringLiteral("headless.qif"), QifFile(3000, false));

        QCOMPARE(m_factory.nAsked, 1);
        QVERIFY(m_factory.bAskedOnWindowThread);
        QVERIFY(m_factory.bProgressShown);
        QVERIFY(!m_factory.bAccepted);
        QCOMPARE(m_pEnv->messages.shown.size(), 0);
        QCOMPARE(State(), before);
        QCOMPARE(pDoc->savedPaths.size(), savedBefore);
        QVERIFY(pDoc->m_undoList.empty());
    }

    // A file larger than 256 MB is refused before it is read (this one is
    // sparse: reading it would take a quarter of a gigabyte).
    void fileLargerThanTheBoundIsRefused()
    {
        const QString path = FilePath(QStringLiteral("huge.qif"));
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.write(QifFile(1)) > 0);
        QVERIFY(huge.resize(256LL * 1024 * 1024 + 1));
        huge.close();
        const QStringList before = State();
        m_factory.strPath = path;
        m_pProject->Doc().OnImport();
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QVERIFY(m_pEnv->messages.shown.front().text.contains(path));
        QVERIFY(m_pEnv->messages.shown.front().text.contains(QLatin1String("256")));
        QCOMPARE(State(), before);
    }

    void lineLongerThanTheBoundSkipsItsRecord_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("skipped");
        // 64 KB is the bound: a line of 64 KB is read, a longer one is not.
        QTest::newRow("qif, at the bound") << true << 64 * 1024 - 1 << 0;
        QTest::newRow("qif, past the bound") << true << 64 * 1024 + 10 << 1;
        QTest::newRow("qif, far past the bound") << true << 3 * 1024 * 1024 << 1;
        QTest::newRow("csv, at the bound") << false << 64 * 1024 - 200 << 0;
        QTest::newRow("csv, past the bound") << false << 64 * 1024 + 10 << 1;
        QTest::newRow("csv, far past the bound") << false << 3 * 1024 * 1024 << 1;
    }

    void lineLongerThanTheBoundSkipsItsRecord()
    {
        QFETCH(bool, qif);
        QFETCH(int, length);
        QFETCH(int, skipped);
        QByteArray text;
        if (qif) {
            text = "!Account\nNCash\n^\n!Type:Cash\n";
            for (int i = 0; i < 3; ++i)
                text += "D11/2" + QByteArray::number(i) + "/2024\nT-1.00\nPRecord " + QByteArray::number(i) + "\nA" +
                        (i == 1 ? QByteArray(length, 'x') : QByteArray("memo")) + "\nLTravel\n^\n";
        } else {
            text = "Transactions\nAccount:,\"Cash\"\n"
                   "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
            for (int i = 0; i < 3; ++i)
                text += "1,\"11/2" + QByteArray::number(i) + "/2024\",\"10:00 AM\",Record " + QByteArray::number(i) +
                        ",Expense,\"Cash\",-,\"-\",\"-1.00\",EUR,+,\"" +
                        (i == 1 ? QByteArray(length, 'x') : QByteArray("memo")) + "\"\n";
        }
        CImportTarget target = m_pProject->ImportTarget();
        const QString decoded = CImportTarget::DecodeText(text);
        target.RunBatch([&] {
            if (qif)
                CQifReader(target).Read(decoded);
            else
                CCsvReader(target).Read(decoded);
        });
        QCOMPARE(target.nLongLines, skipped);
        const QStringList records = m_pProject->Transactions().filter(QStringLiteral("|Record "));
        QCOMPARE(records.size(), 3 - skipped);
        QCOMPARE(records.filter(QStringLiteral("|Record 1|")).size(), 1 - skipped);
    }
};

QTEST_MAIN(tst_ImportRun)
#include "tst_ImportRun.moc"
