// How an import runs through the document: as one step of Undo and Redo
// under ids no undo record names, rolled back whole when the database fails
// or a bound refuses it, stopped by Cancel with nothing changed, the bounds
// on a file's size and on a line's length, and the window behind it while it
// runs.
#include "../document/FilesTestTools.h"
#include "ExchangeTestTools.h"

#include "exchange/CCsvReader.h"
#include "exchange/CDlgImport.h"
#include "exchange/CQifReader.h"
#include "exchange/ExchangeDialogs.h"
#include "model/SQLite3DB.h"
#include "model/SQLite3Table.h"

#include <QApplication>
#include <QBackingStore>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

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
        CDlgImport dialog(&g_language, &g_utilFuncs, pOwner);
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
        if (whenAsked)
            whenAsked();
        return CScriptedChoice::RunSelectAccount(request);
    }
    CFileDialogResult RunSaveFileDialog(const CFileDialogRequest& request) override
    {
        if (m_pRunning)
            ++nSaveDialogsDuringImport;
        return CScriptedChoice::RunSaveFileDialog(request);
    }

    void Reset()
    {
        strPath.clear();
        strAnswer.clear();
        strFileAnswer.clear();
        savedRequests.clear();
        nAsked = 0;
        nSaveDialogsDuringImport = 0;
        whenAsked = nullptr;
        pOwner = nullptr;
        bCancelWhenAsked = bAskedOnWindowThread = bProgressShown = bAccepted = false;
    }

    QString strPath;
    // The window the import dialog is opened over, as the program's main
    // window; none when null.
    QWidget* pOwner = nullptr;
    bool bCancelWhenAsked = false;
    bool bAskedOnWindowThread = false;
    bool bProgressShown = false;
    bool bAccepted = false;
    int nSaveDialogsDuringImport = 0;
    // Runs on the window's thread while the import waits for its account.
    std::function<void()> whenAsked;

private:
    CDlgImport* m_pRunning = nullptr;
};

// A pane of the window behind the import, standing in for the views that
// show the lists the import changes: counts its paints.
class CCountedPane : public QWidget
{
public:
    using QWidget::QWidget;
    int nPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++nPaints;
        QPainter(this).fillRect(rect(), QColor(30, 90, 200));
    }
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

// The January budget of a category as the database holds it.
double JanuaryBudget(CManager& manager, const char* name)
{
    SQLite3Table result = manager.GetDatabase().QueryTable(
        QByteArray("select budget1 from categories where name='").append(name).append("'").constData());
    result.SelectRow(0);
    return QByteArray(result.FieldText(0)).toDouble();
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
        // The reminders, each at its transaction of the lists of now.
        for (const CTransactionStamp& stamp : doc.m_reminders)
            state << QStringLiteral("r%1 %2 %3")
                         .arg(stamp.m_nTransactionId)
                         .arg(stamp.m_date.GetPacked())
                         .arg(stamp.m_pTransaction &&
                                      stamp.m_pTransaction ==
                                          doc.m_manager.FindTransactionById(*doc.m_pMonths, stamp.m_nTransactionId)
                                  ? stamp.m_pTransaction->m_strName
                                  : QStringLiteral("<lost>"));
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
        // Reminders the program keeps in memory while it runs.
        CTovrinDoc& doc = m_pProject->Doc();
        for (int id : {1000, 7})
            doc.m_manager.AddTransactionStamp(doc.m_reminders, doc.m_manager.FindTransactionById(*doc.m_pMonths, id),
                                              CSimpleDate(2024, 11, 15));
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
    // back whole, the lists are what they were (the reminders too), the
    // database's own message is shown and nothing is saved.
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
            // The months were made anew.
            for (CTransactionStamp& stamp : pDoc->m_reminders)
                stamp.m_pTransaction = manager.FindTransactionById(*pDoc->m_pMonths, stamp.m_nTransactionId);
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
    // account choice on the window's thread) leaves everything as it was,
    // the reminders included, and says so.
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
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QCOMPARE(m_pEnv->messages.shown.front().text, QStringLiteral("The import was cancelled. Nothing was changed."));
        QCOMPARE(State(), before);
        QCOMPARE(pDoc->savedPaths.size(), savedBefore);
        QVERIFY(pDoc->m_undoList.empty());
    }

    // A QIF file of several accounts the project lacks, read into a project
    // of two currencies, asks where the first goes. Cancel (Escape is the
    // same answer) stops the whole import: nothing changes, nothing is
    // saved, and the message says so. "All new" answers for the rest of the
    // file: one question, every account made in the base currency. OK with
    // no account chosen makes that one and asks about the next.
    void accountQuestionOfATwoCurrencyProject_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("accountsMade");
        QTest::newRow("Cancel") << QString() << 1 << 0;
        QTest::newRow("All new") << CScriptedChoice::AllNew() << 1 << 3;
        QTest::newRow("none chosen, each time") << CScriptedChoice::NoAccount() << 3 << 3;
    }
    void accountQuestionOfATwoCurrencyProject()
    {
        QFETCH(QString, answer);
        QFETCH(int, asked);
        QFETCH(int, accountsMade);
        CTovrinDoc& doc = m_pProject->Doc();
        m_pProject->AddAccountIn(QStringLiteral("Sterling"), CAccount::Bank, QStringLiteral("GBP"));
        m_factory.strAnswer = answer;
        auto* pDoc = static_cast<CTestDoc*>(&doc);
        const QStringList before = State();
        const qsizetype accountsBefore = doc.m_accounts.size();
        const qsizetype savedBefore = pDoc->savedPaths.size();
        QByteArray file;
        for (const char* name : {"Holiday", "Car", "Pension"})
            file += "!Account\nN" + QByteArray(name) + "\nTBank\n^\n!Type:Bank\nD11/5/2024\nT-10.00\nPFee\nLFees\n^\n";

        Import(QStringLiteral("three.qif"), file);

        QCOMPARE(m_factory.nAsked, asked);
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        if (accountsMade == 0) {
            QVERIFY(!m_factory.bAccepted);
            QCOMPARE(m_pEnv->messages.shown.front().text,
                     QStringLiteral("The import was cancelled. Nothing was changed."));
            QCOMPARE(State(), before);
            QCOMPARE(pDoc->savedPaths.size(), savedBefore);
            QVERIFY(pDoc->m_undoList.empty());
            return;
        }
        QVERIFY(m_factory.bAccepted);
        QCOMPARE(qsizetype(doc.m_accounts.size()), accountsBefore + accountsMade);
        for (const char* name : {"Holiday", "Car", "Pension"})
            QCOMPARE(doc.m_manager.FindAccountByName(QString::fromLatin1(name), doc.m_accounts)->GetCurrencyCodeText(),
                     QStringLiteral("EUR"));
        QCOMPARE(pDoc->savedPaths.size(), savedBefore + 1);
    }

    void amountBoundHoldsAsItIsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // A transfer into the euro account from the yen account: the amount
        // is the euros', and is stored converted into yen.
        QTest::newRow("qif") << "transfer.qif"
                             << QByteArray("!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                           "D11/20/2024\nT9000000000000.00\nPBig\nL[Yen]\n^\n"
                                           "D11/21/2024\nT-5.00\nPSmall\nLFood\n^\n");
        QTest::newRow("csv") << "transfer.csv"
                             << QByteArray("Transactions\nAccount:,\"Checking\"\n"
                                           "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,"
                                           "Approved,Notes\n"
                                           "1,\"11/20/2024\",\"09:00\",Big,Transfer,\"Yen\",\"Checking\",\"-\","
                                           "\"9000000000000.00\",EUR,+,\"\"\n"
                                           "2,\"11/21/2024\",\"09:00\",Small,Expense,\"Checking\",-,\"Food\","
                                           "\"-5.00\",EUR,+,\"\"\n");
    }
    // Every amount is held to the bound as it is stored, a transfer's after
    // its conversion too: the record is skipped and counted, and the saved
    // project opens again.
    void amountBoundHoldsAsItIsStored()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        auto* pDoc = static_cast<CTestDoc*>(&m_pProject->Doc());
        CManager& manager = pDoc->m_manager;
        QString undo;
        QString redo;
        manager.AddProjectCurrency(QStringLiteral("JPY"), pDoc->m_pSettings->currencyItems, *pDoc->m_pProject, undo,
                                   redo);
        manager.AddAccount(QStringLiteral("Yen"), QString(), CAccount::Bank, QStringLiteral("JPY"), QString(),
                           QString(), pDoc->m_accounts, pDoc->m_pProject->m_currencies, *pDoc->m_pProject, undo, redo,
                           true);
        pDoc->RebuildAccountFilter();
        // 150 yen or 0.9 euros to the dollar.
        CProject& project = *pDoc->m_pProject;
        QVERIFY(project.FindCurrencyByCode(QStringLiteral("JPY")));
        project.GetRateManager()->SetRateFillForward(0.9f, 1, 11, 2024,
                                                     project.FindCurrencyByCode(QStringLiteral("EUR"))->code);
        project.GetRateManager()->SetRateFillForward(150.0f, 1, 11, 2024,
                                                     project.FindCurrencyByCode(QStringLiteral("JPY"))->code);
        pDoc->SaveProject(QString());
        QVERIFY(FilesTest::SettleSaves(*pDoc));

        Import(name, content);
        QVERIFY(FilesTest::SettleSaves(*pDoc));

        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        const QString message = m_pEnv->messages.shown.front().text;
        QVERIFY2(message.contains(QLatin1String("1 with an amount too large to be taken")), qPrintable(message));
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|Big|")).size(), 0);
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|Small|")).size(), 1);
        CTestDoc reopened(m_pEnv->settings);
        QVERIFY(reopened.OpenProjectFile(pDoc->GetProjectPath()));
        QVERIFY(reopened.m_manager.FindTransactionById(*reopened.m_pMonths, 1002));
    }

    void budgetsAnImportChangesAreAChange_data()
    {
        QTest::addColumn<QByteArray>("food");
        QTest::addColumn<bool>("changed");
        QTest::newRow("one budget for every month") << QByteArray("\"777\",-,-,-,-,-,-,-,-,-,-,-") << true;
        QTest::newRow("the budgets it has") << QByteArray("\"100\",\"110\",\"120\",\"130\",\"140\",\"150\",\"160\","
                                                          "\"170\",\"180\",\"190\",\"200\",\"210\",")
                                            << false;
    }
    // A file that only sets the budgets of categories the project has: the
    // closing message says so, one Undo takes them back, and the project is
    // saved. Budgets it leaves as they were change nothing.
    void budgetsAnImportChangesAreAChange()
    {
        QFETCH(QByteArray, food);
        QFETCH(bool, changed);
        auto* pDoc = static_cast<CTestDoc*>(&m_pProject->Doc());
        const QStringList before = State();
        const qsizetype savedBefore = pDoc->savedPaths.size();

        Import(QStringLiteral("budgets.csv"),
               "Categories\nName,Type,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\nFood,Expense," + food + "\n");

        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        const QString message = m_pEnv->messages.shown.front().text;
        QCOMPARE(pDoc->savedPaths.size(), savedBefore + (changed ? 1 : 0));
        QCOMPARE(int(pDoc->m_undoList.size()), changed ? 1 : 0);
        const QString foodNow = m_pProject->Categories().filter(QStringLiteral("Food|")).front();
        if (!changed) {
            QVERIFY2(message.startsWith(QLatin1String("The file holds nothing")), qPrintable(message));
            QCOMPARE(State(), before);
            return;
        }
        QCOMPARE(message, QStringLiteral("Changed the budget of 1 category."));
        QCOMPARE(foodNow, QStringLiteral("Food|1|1|777.00"));
        QCOMPARE(JanuaryBudget(pDoc->m_manager, "Food"), 777.0);
        pDoc->Undo();
        QCOMPARE(State(), before);
        QCOMPARE(JanuaryBudget(pDoc->m_manager, "Food"), 100.0);
    }

    void saveFailingDuringAnImportWaitsForIt_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("askedAfter");
        // Nothing saved the project since: the failure is told and another
        // file asked for once the import has rolled back.
        QTest::newRow("import cancelled") << true << 1;
        // The import's own save has taken over and says for itself.
        QTest::newRow("import made") << false << 0;
    }
    // A background save fails while an import runs (its report arrives
    // while the import waits for its account): the message, the file
    // dialog and the save they lead to wait until the import has committed
    // or rolled back, never touching the database the worker writes.
    void saveFailingDuringAnImportWaitsForIt()
    {
        QFETCH(bool, cancel);
        QFETCH(int, askedAfter);
        auto* pDoc = static_cast<CTestDoc*>(&m_pProject->Doc());
        pDoc->SaveProject(QString());
        QVERIFY(FilesTest::SettleSaves(*pDoc));
        auto ops = std::make_shared<FilesTest::CFaultyOps>();
        ops->failAt = FilesTest::CFaultyOps::WriteStep;
        ops->nError = ENOSPC;
        ops->Hold();
        pDoc->SetSaveFileOps(ops);
        pDoc->SaveProject(QString());
        QVERIFY(ops->WaitForWriter());

        m_factory.strAnswer = QStringLiteral("Cash");
        m_factory.bCancelWhenAsked = cancel;
        m_factory.strFileAnswer = FilePath(QStringLiteral("elsewhere %1.tovrin").arg(QTest::currentDataTag()));
        m_factory.whenAsked = [&] {
            // The held save fails now and its report is queued; the disk is
            // back for the saves after it.
            ops->Release();
            while (pDoc->GetRunningSaves() > 0)
                QThread::msleep(1);
            ops->failAt = FilesTest::CFaultyOps::None;
        };
        Import(QStringLiteral("headless.qif"), QifFile(3000, false));
        QVERIFY(FilesTest::SettleSaves(*pDoc));

        QCOMPARE(m_factory.nAsked, 1);
        QCOMPARE(m_factory.nSaveDialogsDuringImport, 0);
        QCOMPARE(m_factory.savedRequests.size(), askedAfter);
        QCOMPARE(QFileInfo::exists(m_factory.strFileAnswer), askedAfter > 0);
        QCOMPARE(m_pProject->Transactions().size() > 5, !cancel);
        pDoc->SetSaveFileOps(nullptr);
    }

    void whatIsNotARegularFileIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a device") << "device";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
    }
    // A ".qif" that is a device, a FIFO or a folder is refused with a
    // message before anything is read: a device that never ends and a FIFO
    // without a writer would hold the import for ever.
    void whatIsNotARegularFileIsNotRead()
    {
        QFETCH(QString, kind);
        const QString path = FilePath(kind + QStringLiteral(".qif"));
        if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(path));
        const QStringList before = State();
        m_factory.strPath = path;
        m_pProject->Doc().OnImport();
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        const QString message = m_pEnv->messages.shown.front().text;
        QVERIFY2(message.contains(QLatin1String("is not a regular file")) && message.contains(path),
                 qPrintable(message));
        QCOMPARE(State(), before);
    }

    void readingStopsAtTheBound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("result");
        const int read = int(CImportTarget::FileRead::Read);
        const int tooLarge = int(CImportTarget::FileRead::TooLarge);
        const int notAFile = int(CImportTarget::FileRead::NotAFile);
        QTest::newRow("below the bound") << QString() << 99 << read;
        QTest::newRow("at the bound") << QString() << 100 << read;
        QTest::newRow("one byte past") << QString() << 101 << tooLarge;
        // A file whose size says nothing of what it holds.
        QTest::newRow("more than its size said") << "/proc/self/status" << 0 << tooLarge;
        // Read only in whole records of 8 bytes: a read of the byte past the
        // bound fails.
        QTest::newRow("link to the page map") << "pagemap" << 0 << tooLarge;
        QTest::newRow("device") << "/dev/zero" << 0 << notAFile;
        QTest::newRow("FIFO") << "fifo" << 0 << notAFile;
        QTest::newRow("missing") << "missing" << 0 << int(CImportTarget::FileRead::CannotOpen);
    }
    // The worker looks at what it opened and reads at most a block past the
    // bound, whatever the dialog's look at the file said (the bound is 100
    // bytes here).
    void readingStopsAtTheBound()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        QFETCH(int, result);
        if (path.isEmpty()) {
            path = FilePath(QStringLiteral("sized.qif"));
            QVERIFY(WriteText(path, QByteArray(size, 'x')));
        } else if (path == QLatin1String("fifo")) {
            path = FilePath(path);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (path == QLatin1String("missing")) {
            path = FilePath(path);
        } else if (path == QLatin1String("pagemap")) {
            path = FilePath(QStringLiteral("pagemap.qif"));
            QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), path));
        }
        std::optional<CImportText> text;
        QCOMPARE(int(CImportTarget::ReadFileText(path, text, 100)), result);
        QCOMPARE(text.has_value(), result == int(CImportTarget::FileRead::Read));
        if (text)
            QCOMPARE(text->ToString().size(), size);
    }

    // The program ends while the import runs: every event loop of the
    // window's thread ends, the import dialog's with the question of the
    // account still unasked. The worker's wait ends with the dialog, the
    // import stops and nothing of it is kept.
    void programEndingWhileTheImportWaitsForItsAccount()
    {
        m_factory.strAnswer = QStringLiteral("Cash");
        const QStringList before = State();
        QCoreApplication::exit(0);
        Import(QStringLiteral("headless.qif"), QifFile(3000, false));
        // Event loops run again from here on.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();

        QCOMPARE(m_factory.nAsked, 0);
        QVERIFY(!m_factory.bAccepted);
        QCOMPARE(State(), before);
    }

    // While the import waits for its account, the window behind it paints
    // none of its panes (the worker changes the lists they show), yet gives
    // its picture back wherever it is uncovered: without a compositor the
    // screen keeps what covered it (the question, the accounts dialog opened
    // from it) until the window paints there again. Here the window's
    // backing store is what the screen shows: it is spoilt as the screen
    // loses a covered part, then the window is uncovered.
    void windowBehindGivesItsPictureBackWhileTheImportWaits()
    {
        QWidget window;
        window.resize(240, 160);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(20, 140, 60));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* pPane = new CCountedPane(&window);
        pPane->setGeometry(40, 30, 120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shown = [&window] {
            return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
        };
        QTRY_COMPARE(shown().pixelColor(100, 70), QColor(30, 90, 200));
        const QImage before = shown();

        const QColor spoilt(255, 0, 255);
        QImage whileAsked;
        int nPanePaints = -1;
        m_factory.pOwner = &window;
        m_factory.strAnswer = QStringLiteral("Cash");
        m_factory.whenAsked = [&] {
            pPane->nPaints = 0;
            QBackingStore* pStore = window.backingStore();
            const QRect area(QPoint(), pStore->size());
            pStore->beginPaint(area);
            QPainter(pStore->paintDevice()).fillRect(area, spoilt);
            pStore->endPaint();
            QExposeEvent uncovered{QRegion(area)};
            QCoreApplication::sendEvent(window.windowHandle(), &uncovered);
            QCoreApplication::processEvents();
            whileAsked = shown();
            nPanePaints = pPane->nPaints;
        };
        Import(QStringLiteral("headless.qif"), QifFile(3, false));

        QCOMPARE(m_factory.nAsked, 1);
        QVERIFY(m_factory.bAccepted);
        QCOMPARE(nPanePaints, 0);
        QCOMPARE(whileAsked.size(), before.size());
        for (const QPoint at : {QPoint(5, 5), QPoint(100, 70), QPoint(235, 155)})
            QCOMPARE(whileAsked.pixelColor(at), before.pixelColor(at));
        // Painted again once the import has ended.
        QVERIFY(window.updatesEnabled());
        window.update();
        QTRY_VERIFY(pPane->nPaints > 0);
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
        // Such a record is counted, not quoted: no heading of quotes
        // without quotes under it.
        const QString message = target.report.Message();
        QCOMPARE(message.contains(QStringLiteral("1 with a line too long to be read")), skipped == 1);
        QVERIFY2(!message.contains(QStringLiteral("The first skipped records:")), qPrintable(message));
        const QStringList records = m_pProject->Transactions().filter(QStringLiteral("|Record "));
        QCOMPARE(records.size(), 3 - skipped);
        QCOMPARE(records.filter(QStringLiteral("|Record 1|")).size(), 1 - skipped);
    }
};

QTEST_MAIN(tst_ImportRun)
#include "tst_ImportRun.moc"
