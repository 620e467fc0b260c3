// The export, import and account-choice dialogs: the endings each accepts,
// the remembered paths, files that cannot be written or read, the file
// dialog's suggestion, the accounts dialog reached from the account choice,
// and their labels whole in every language.
#include "ExchangeTestTools.h"
#include "ImportDialogTestTools.h"
#include "tests/FileDialogTestTools.h"

#include "exchange/CDlgExport.h"
#include "exchange/CDlgImport.h"
#include "exchange/CDlgSelectAnAccount.h"
#include "exchange/ExchangeDialogs.h"
#include "model/CProjectCalculator.h"
#include "platform/CRegistryStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

using namespace ExchangeTest;

namespace {

// A value that is missing and one stored as empty both read as an empty string here, so a
// comparison with an empty string cannot tell the two apart.
QString ReadValue(const char* name)
{
    return CRegistryStore::Global().Read(CRegistryStore::ProductKey(), QLatin1String(name)).value_or(QString());
}

// Tests call this before OnInitDialog to set what a dialog finds remembered. An empty text stands
// for "nothing remembered", and a recognisable one such as "/before" shows afterwards whether the
// dialog overwrote it.
void WriteValue(const char* name, const QString& text)
{
    CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QLatin1String(name), text);
}

// Counts the calls in place of calculating, so a test can check when the dialog brings the engine
// up to date without depending on any figures.
class CCountingCalculator : public CProjectCalculator
{
public:
    void Recalculate(bool) override { ++nRecalculated; }
    int nRecalculated = 0;
};

// Answers the accounts dialog by adding an account, and tells how often the
// engine had been brought up to date when it opened.
class CScriptedAccounts : public CScriptedChoice
{
public:
    // Notes what the request carried and how far the counter had got before it touches the
    // project, then adds the account and answers as if the person had changed something and
    // pressed OK.
    CChangedWithUndoResult RunAccounts(const CAccountsRequest& request) override
    {
        bManagerGiven = request.pManager && request.pProject && request.pSettings && request.pMonths;
        // -1 means no counter was tied to the factory, which keeps that case apart from 0, a
        // counter that was never called.
        nRecalculatedBefore = pCounting ? pCounting->nRecalculated : -1;
        QString undo;
        QString redo;
        // The account goes into the list the request points to, which is the one the choice dialog
        // works with, so the dialog can show "Travel" once this returns. It is made in the
        // project's base currency.
        request.pManager->AddAccount(QStringLiteral("Travel"), QString(), 0, request.pProject->m_pBase->codeStr,
                                     QString(), QString(), *request.pAccounts, request.pProject->m_currencies,
                                     *request.pProject, undo, redo, true);
        CChangedWithUndoResult result;
        result.nModalResult = IDOK;
        result.bChanged = true;
        // The result reports a change together with one blank record; the undo and redo texts from
        // AddAccount are dropped, as no test here undoes anything.
        result.undoRecords.push_back(CUndoRecord());
        return result;
    }
    // Not owned. It points to a local of the test that sets it, while the factory lives as long as
    // the test object, so that test sets it back to null at its end.
    CCountingCalculator* pCounting = nullptr;
    bool bManagerGiven = false;
    int nRecalculatedBefore = -1;
};

QStringList Items(const QComboBox* pCombo)
{
    QStringList items;
    for (int i = 0; i < pCombo->count(); ++i)
        items << pCombo->itemText(i);
    return items;
}

} // namespace

// Qt Test calls init and cleanup around every test and every data row, so each starts with a new
// environment and project. The factory and the temporary folder are shared by all of them: init
// empties the factory's records, but files written by one test stay for the next, so names under
// m_files must not clash.
class tst_ExchangeDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    // Built on the settings inside m_pEnv, so it must go first. Being declared after m_pEnv gives
    // that order on destruction, and cleanup keeps the same order by hand.
    std::unique_ptr<CProjectDoc> m_pProject;
    CScriptedAccounts m_factory;
    QTemporaryDir m_files;

    // Lends the dialog pointers into the open document, so the project must outlive the dialog.
    // Call it before OnInitDialog, which fills the controls from them.
    void Fill(CDlgExport& dialog)
    {
        CTovrinDoc& doc = m_pProject->Doc();
        dialog.m_pAccounts = &doc.m_accounts;
        dialog.m_pCategories = &doc.m_categories;
        dialog.m_pMonths = doc.m_pMonths.get();
        dialog.m_pProject = doc.m_pProject.get();
    }
    void Fill(CDlgImport& dialog) { TieImportDialog(dialog, m_pProject->Doc()); }
    QString FilePath(const QString& name) const { return QDir(m_files.path()).filePath(name); }

    // Every label and button of the dialog shows its whole text.
    static void VerifyNothingCut(QDialog& dialog, const QString& language)
    {
        // The layout settles when the dialog is shown and its events are handled; widths read
        // earlier would not be the ones the person sees. A check that fails below leaves this
        // helper and not its caller, so the test goes on with the failure recorded.
        dialog.show();
        QApplication::processEvents();
        for (QLabel* pLabel : dialog.findChildren<QLabel*>()) {
            if (pLabel->text().isEmpty())
                continue;
            QVERIFY2(!pLabel->text().isEmpty(), qPrintable(pLabel->objectName()));
            // The size hint is the width the text asks for in the current font: a label 120 wide
            // with a hint of 131 fails, and the message names the language, the dialog and the
            // text.
            QVERIFY2(pLabel->width() >= pLabel->sizeHint().width(),
                     qPrintable(language + u' ' + dialog.objectName() + u' ' + pLabel->text()));
            // A label's geometry is given in its parent's coordinates, so this comparison suits
            // labels placed directly on the dialog.
            QVERIFY2(dialog.rect().contains(pLabel->geometry()), qPrintable(pLabel->text()));
        }
        for (QAbstractButton* pButton : dialog.findChildren<QAbstractButton*>()) {
            // A button the dialog does not show has nothing to cut.
            if (pButton->isHidden())
                continue;
            // Unlike a label, which may stand empty, a button that is not hidden must have a text
            // in every language.
            QVERIFY2(!pButton->text().isEmpty(), qPrintable(language + u' ' + pButton->objectName()));
            QVERIFY2(pButton->width() >= pButton->sizeHint().width(),
                     qPrintable(language + u' ' + dialog.objectName() + u' ' + pButton->text()));
        }
        // With CT_SHOTS set to an existing folder, a picture of each dialog is kept there as the
        // dialog's object name, a hyphen and the language. Without it nothing is saved.
        const QString shots = qEnvironmentVariable("CT_SHOTS");
        if (!shots.isEmpty())
            dialog.grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, dialog.objectName(), language));
    }

private slots:
    void init()
    {
        // The environment comes first because both the language and the project are given its
        // settings.
        m_pEnv = std::make_unique<CEnvironment>();
        UseLanguage(0, m_pEnv->settings);
        // The factory outlives the single test. Without this, folders and requests of an earlier
        // test would be counted in the next, and an old answer would stand in for a cancelled file
        // dialog.
        m_factory.nAsked = 0;
        m_factory.savedRequests.clear();
        m_factory.startFolders.clear();
        m_factory.strFileAnswer.clear();
        m_factory.strOpenAnswer.clear();
        // The address of a member is registered, so the dialogs' questions reach the scripted
        // answers in place of real windows that would wait for a person.
        CDialogFactory::Register(&m_factory);
        m_pProject = std::make_unique<CProjectDoc>(m_pEnv->settings);
        m_pProject->BuildFixture();
    }
    void cleanup()
    {
        // The project goes while its settings still exist. The language is set back here too,
        // because a test that fails halfway through the languages would otherwise leave its own to
        // the next test.
        m_pProject.reset();
        UseLanguage(0, m_pEnv->settings);
        m_pEnv.reset();
        CLocaleInfo::ResetUserDefault();
    }

    // The export's ending is compared with case; the import's is not. A
    // written file of either kind is told, with its path.
    void exportTakesOnlyExactEndings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("qif") << "plan.qif" << true;
        QTest::newRow("csv") << "plan.csv" << true;
        QTest::newRow("QIF") << "plan.QIF" << false;
        QTest::newRow("Csv") << "plan.Csv" << false;
        QTest::newRow("txt") << "plan.txt" << false;
    }
    void exportTakesOnlyExactEndings()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        CDlgExport dialog(&g_language, &g_utilFuncs);
        Fill(dialog);
        dialog.OnInitDialog();
        const QString path = FilePath(name);
        dialog.PathEdit()->setText(path);
        dialog.OnExportOk();
        // The three outcomes move together: a refused ending leaves the dialog unaccepted, writes
        // no file and shows no message, while an accepted one does all three.
        QCOMPARE(dialog.result() == QDialog::Accepted, written);
        QCOMPARE(QFile::exists(path), written);
        QCOMPARE(m_pEnv->messages.shown.size(), written ? 1 : 0);
        if (written) {
            QVERIFY2(m_pEnv->messages.shown.front().text.contains(path),
                     qPrintable(m_pEnv->messages.shown.front().text));
            QCOMPARE(m_pEnv->messages.shown.front().icon, int(CMessageBox::IconInformation));
            // Value 1032 keeps the whole path and 1031 its folder without a closing slash. The
            // import keeps its own pair, 1034 and 1033, and there the folder ends in a slash.
            QCOMPARE(ReadValue("1032"), path);
            QCOMPARE(ReadValue("1031"), m_files.path());
            // The ending also picks the format, so the first line tells which writer ran. A test
            // with case is enough, as the rows that are written have lower-case endings.
            const QByteArray head = name.endsWith(QLatin1String("qif")) ? "!Type:Cat\n" : "Categories\n";
            QVERIFY(ReadBytes(path).startsWith(head));
        }
    }

    void exportToAPlaceThatCannotHoldAFileIsReported()
    {
        WriteValue("1031", QStringLiteral("/before"));
        // A plain file used as if it were a folder: no file can be created beneath it whatever the
        // rights of the user, so the failure does not depend on the machine.
        const QString notAFolder = FilePath(QStringLiteral("plain"));
        QVERIFY(WriteText(notAFolder));
        CDlgExport dialog(&g_language, &g_utilFuncs);
        Fill(dialog);
        dialog.OnInitDialog();
        dialog.show();
        const QString path = notAFolder + QStringLiteral("/plan.qif");
        dialog.PathEdit()->setText(path);
        // A real click on the button, not a call of OnExportOk, so its connection is tested as
        // well. The dialog was shown first so that the check for visibility below proves it stayed
        // open.
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("1")), Qt::LeftButton);
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QVERIFY(m_pEnv->messages.shown.front().text.contains(path));
        QCOMPARE(m_pEnv->messages.shown.front().caption, g_language.GetText(177));
        QCOMPARE(m_pEnv->messages.shown.front().icon, int(CMessageBox::IconExclamation));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.result() != QDialog::Accepted);
        // A failed export must leave the remembered folder alone, or the next one would start from
        // a place that does not work.
        QCOMPARE(ReadValue("1031"), QStringLiteral("/before"));
    }

    // Without a remembered path the dialog proposes one in the data folder,
    // named after the project without the characters a file name cannot
    // hold; only the file name is cleaned of them.
    void exportProposesAPathFromTheProjectName()
    {
        WriteValue("1032", QString());
        WriteValue("1008", QStringLiteral("/data/Corvane: Tovrin"));
        m_pProject->Doc().m_pProject->m_strName = QStringLiteral("Home: plan*/2024?");
        CDlgExport dialog(&g_language, &g_utilFuncs);
        Fill(dialog);
        dialog.OnInitDialog();
        const QString proposed = QStringLiteral("/data/Corvane: Tovrin/My Plans/Home plan-2024.qif");
        // The proposal is stored as soon as the dialog opens, before anything is exported. The
        // folder stored beside it is the data folder itself, without "My Plans".
        QCOMPARE(ReadValue("1032"), proposed);
        QCOMPARE(ReadValue("1031"), QStringLiteral("/data/Corvane: Tovrin"));
        QCOMPARE(dialog.PathEdit()->text(), proposed);
        QCOMPARE(Items(dialog.AccountCombo()),
                 QStringList({"<All Accounts>", "Cash", "Checking", "Visa", "Reserve", "Savings"}));
        QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("1002"))->isEnabled());
        QVERIFY(dialog.findChild<QAbstractButton*>(QStringLiteral("1052"))->isChecked());

        // A remembered path is cleaned when it is read back too: "x:y?.csv" becomes "xy.csv",
        // while the folder "a:b" stays as it was.
        WriteValue("1032", QStringLiteral("/plans/a:b/x:y?.csv"));
        CDlgExport again(&g_language, &g_utilFuncs);
        Fill(again);
        again.OnInitDialog();
        QCOMPARE(again.PathEdit()->text(), QStringLiteral("/plans/a:b/xy.csv"));
    }

    void exportBrowseSuggestsTheChosenAccount()
    {
        CDlgExport dialog(&g_language, &g_utilFuncs);
        Fill(dialog);
        dialog.OnInitDialog();
        // Entry 0 is "<All Accounts>", then come Cash at 1 and Checking at 2, so the file dialog
        // should be offered "Checking".
        dialog.AccountCombo()->setCurrentIndex(2);
        m_factory.strFileAnswer = FilePath(QStringLiteral("checking.csv"));
        dialog.OnBrowse();
        QCOMPARE(m_factory.savedRequests, QStringList({"Checking"}));
        QCOMPARE(dialog.PathEdit()->text(), m_factory.strFileAnswer);
        // The name changes after the dialog was filled, so the suggestion must be taken from the
        // project at the time of browsing. Here the colon turns into a hyphen, whereas the
        // proposed path drops it.
        m_pProject->Doc().m_pProject->m_strName = QStringLiteral("A:B");
        dialog.AccountCombo()->setCurrentIndex(0);
        // An empty answer is a cancelled file dialog: the path chosen before must remain in the
        // edit.
        m_factory.strFileAnswer.clear();
        dialog.OnBrowse();
        QCOMPARE(m_factory.savedRequests.last(), QStringLiteral("A-B"));
        QCOMPARE(dialog.PathEdit()->text(), FilePath(QStringLiteral("checking.csv")));
    }

    // "..." of either dialog starts in the folder of the path shown, else
    // where a QIF or CSV file was last chosen, else in the documents folder;
    // never in the folder the program runs in.
    void browsingStartsWhereAFileWasLastChosen_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("import") << true;
        QTest::newRow("export") << false;
    }
    void browsingStartsWhereAFileWasLastChosen()
    {
        QFETCH(bool, import);
        // A working folder apart from the three expected ones, so that a dialog starting there
        // would show in the recorded start folders.
        const CWorkingFolder working(FilePath(QStringLiteral("working")));
        const QString documents = MadeDocumentsFolder();
        const QString chosen = FilePath(QStringLiteral("bank"));
        QVERIFY(QDir().mkpath(chosen));
        // With all three values empty, the first browse has neither a shown path nor an earlier
        // choice and must fall back to the documents folder.
        WriteValue("LastExchangeFolder", QString());
        WriteValue("1032", QString());
        WriteValue("1034", QString());
        const QString file = QDir(chosen).filePath(QStringLiteral("statement.qif"));
        const auto browse = [&](const QString& answer) {
            // Both answers are set because the two dialogs ask different questions of the factory.
            // Each call builds its dialog anew, so one browse can influence the next only through
            // stored values.
            m_factory.strFileAnswer = m_factory.strOpenAnswer = answer;
            if (import) {
                CDlgImport dialog(&g_language, &g_utilFuncs);
                Fill(dialog);
                dialog.OnInitDialog();
                dialog.OnBrowse();
            } else {
                CDlgExport dialog(&g_language, &g_utilFuncs);
                Fill(dialog);
                dialog.OnInitDialog();
                dialog.OnBrowse();
            }
        };
        browse(file);
        // A new dialog shows no path: the folder of the file chosen before.
        browse(QString());
        // The path the dialog shows names its own folder.
        const QString shown = FilePath(QStringLiteral("shown"));
        QVERIFY(QDir().mkpath(shown));
        WriteValue(import ? "1034" : "1032", QDir(shown).filePath(QStringLiteral("old.csv")));
        browse(QString());
        // One entry for each browse, in order: nothing known, then the folder of the file chosen
        // first, then the folder of the path shown, which wins over the earlier choice.
        QCOMPARE(m_factory.startFolders, QStringList({documents, chosen, shown}));
    }

    void importRemembersThePathAsTyped()
    {
        const QString folder = FilePath(QStringLiteral("Mixed Case"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Bank.QIF");
        // Capitals and a blank in the path show that it is kept as typed though the ending is
        // matched without case. The record "D11/20/2024, T-9.99, PTaxi, LTravel" under the account
        // Cash must arrive as a transaction from Cash to Travel of 9.99, without the sign.
        QVERIFY(WriteText(path, "!Account\nNCash\nTCash\n^\n!Type:Cash\nD11/20/2024\nT-9.99\nPTaxi\nLTravel\n^\n"));
        CDlgImport dialog(&g_language, &g_utilFuncs);
        Fill(dialog);
        dialog.OnInitDialog();
        dialog.PathEdit()->setText(path);
        dialog.OnImportOk();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.m_bImported);
        QCOMPARE(ReadValue("1034"), path);
        QCOMPARE(ReadValue("1033"), folder + u'/');
        QVERIFY(m_pProject->Transactions().contains(QStringLiteral("20241120 1200|Taxi|1|Cash|-|Travel|9.99|-|")));

        CDlgImport again(&g_language, &g_utilFuncs);
        Fill(again);
        again.OnInitDialog();
        QCOMPARE(again.PathEdit()->text(), path);
    }

    void importOfAFileThatCannotBeReadIsReported()
    {
        WriteValue("1034", QStringLiteral("/before.qif"));
        CDlgImport dialog(&g_language, &g_utilFuncs);
        Fill(dialog);
        dialog.OnInitDialog();
        // All transactions as one text, so that a single comparison shows whether a failed or
        // skipped import touched any of them.
        const QString before = m_pProject->Transactions().join(u'\n');
        const QString path = FilePath(QStringLiteral("missing.csv"));
        dialog.PathEdit()->setText(path);
        dialog.OnImportOk();
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QVERIFY(m_pEnv->messages.shown.front().text.contains(path));
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(ReadValue("1034"), QStringLiteral("/before.qif"));
        QCOMPARE(m_pProject->Transactions().join(u'\n'), before);

        // Another ending reads nothing and closes.
        dialog.PathEdit()->setText(FilePath(QStringLiteral("notes.txt")));
        // The same dialog is used again. The check above showed it was not accepted, so an
        // accepted result now can come only from this call.
        dialog.OnImportOk();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_pProject->Transactions().join(u'\n'), before);
    }

    // "..." brings the engine up to date, opens the accounts dialog with
    // everything it works with, and lists each account once afterwards.
    void accountChoiceReachesTheAccountsDialog()
    {
        CCountingCalculator counting;
        m_factory.pCounting = &counting;
        CTovrinDoc& doc = m_pProject->Doc();
        CDlgSelectAnAccount dialog(&g_language, &g_utilFuncs);
        dialog.m_request.pAccounts = &doc.m_accounts;
        dialog.m_request.pMonths = doc.m_pMonths.get();
        dialog.m_request.pManager = &doc.m_manager;
        dialog.m_request.pProject = doc.m_pProject.get();
        dialog.m_request.pSettings = doc.m_pSettings;
        // The counter takes the place of the document's own calculator, so the factory can read
        // how often it was called by the time the accounts dialog opens.
        dialog.m_request.pCalculator = &counting;
        dialog.OnInitDialog();
        QCOMPARE(dialog.AccountList()->currentIndex(), -1);
        // Here 1032 is the object name of the "..." button and has nothing to do with the stored
        // value of that name.
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("1032")), Qt::LeftButton);
        QVERIFY(m_factory.bManagerGiven);
        // Exactly one: 0 would mean the accounts dialog opened on figures not yet brought up to
        // date.
        QCOMPARE(m_factory.nRecalculatedBefore, 1);
        // The list must be filled afresh after the accounts dialog, as adding to the old entries
        // would show the first five twice. With a single currency the names stand without it.
        QCOMPARE(Items(dialog.AccountList()),
                 QStringList({"Cash", "Checking", "Visa", "Reserve", "Savings", "Travel"}));
        // OK with nothing selected gives an empty name, which is how "no account chosen" is told.
        dialog.OnSelectOk();
        QCOMPARE(dialog.m_strChosenName, QString());
        dialog.AccountList()->setCurrentIndex(5);
        dialog.OnSelectOk();
        QCOMPARE(dialog.m_strChosenName, QStringLiteral("Travel"));
        m_factory.pCounting = nullptr;
    }

    // In a project of several currencies the accounts are listed with
    // their currency, so the person can choose one of the right currency;
    // the choice is the account's name.
    void accountChoiceShowsEachAccountsCurrency()
    {
        CTovrinDoc& doc = m_pProject->Doc();
        CProject& project = *doc.m_pProject;
        QString undo;
        QString redo;
        // The currency must join the project before an account can be made in it. It is also what
        // makes the list add the currency to each name.
        doc.m_manager.AddProjectCurrency(QStringLiteral("GBP"), doc.m_pSettings->currencyItems, project, undo, redo);
        doc.m_manager.AddAccount(QStringLiteral("Sterling"), QString(), CAccount::Bank, QStringLiteral("GBP"),
                                 QString(), QString(), doc.m_accounts, project.m_currencies, project, undo, redo, true);
        CDlgSelectAnAccount dialog(&g_language, &g_utilFuncs);
        dialog.m_request.pAccounts = &doc.m_accounts;
        dialog.m_request.pProject = &project;
        dialog.OnInitDialog();
        QCOMPARE(Items(dialog.AccountList()), QStringList({"Cash (EUR)", "Checking (EUR)", "Visa (EUR)",
                                                           "Reserve (EUR)", "Savings (EUR)", "Sterling (GBP)"}));
        // The fixture's five accounts take 0 to 4, so 5 is "Sterling (GBP)". The result must be
        // the bare name, since the text in the list is not one.
        dialog.AccountList()->setCurrentIndex(5);
        dialog.OnSelectOk();
        QCOMPARE(dialog.m_strChosenName, QStringLiteral("Sterling"));
    }

    // Asked about an account the file names: the dialog says which, and
    // offers only the accounts of the currency the file gives it, or every
    // account (the new one would be in the base currency) when it gives none.
    void accountChoiceOffersTheFilesCurrency_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("told");
        QTest::newRow("the file's currency")
            << "GBP" << QStringList({"Sterling (GBP)", "Travel (GBP)"})
            << "The file names the account \"Pounds\", which this project does not have. Its currency is GBP: "
               "choose one of the project's accounts in GBP for its transactions, or none to make it.";
        QTest::newRow("no currency in the file")
            << ""
            << QStringList({"Cash (EUR)", "Checking (EUR)", "Visa (EUR)", "Reserve (EUR)", "Savings (EUR)",
                            "Sterling (GBP)", "Travel (GBP)"})
            << "The file names the account \"Pounds\", which this project does not have. The file does not say its "
               "currency: choose an account for its transactions, or none to make it in EUR, the project's base "
               "currency.";
    }
    void accountChoiceOffersTheFilesCurrency()
    {
        QFETCH(QString, currency);
        QFETCH(QStringList, offered);
        QFETCH(QString, told);
        CTovrinDoc& doc = m_pProject->Doc();
        CProject& project = *doc.m_pProject;
        QString undo;
        QString redo;
        doc.m_manager.AddProjectCurrency(QStringLiteral("GBP"), doc.m_pSettings->currencyItems, project, undo, redo);
        // Two accounts in GBP, so the narrowed list has more than one entry and the one chosen
        // below is not simply the first.
        for (const char* name : {"Sterling", "Travel"})
            doc.m_manager.AddAccount(QString::fromLatin1(name), QString(), CAccount::Bank, QStringLiteral("GBP"),
                                     QString(), QString(), doc.m_accounts, project.m_currencies, project, undo, redo,
                                     true);
        CDlgSelectAnAccount dialog(&g_language, &g_utilFuncs);
        dialog.m_request.pAccounts = &doc.m_accounts;
        dialog.m_request.pProject = &project;
        dialog.m_request.strFileAccount = QStringLiteral("Pounds");
        dialog.m_request.strCurrency = currency;
        dialog.OnInitDialog();
        dialog.show();
        QCOMPARE(Items(dialog.AccountList()), offered);
        const QLabel* pTold = dialog.findChild<QLabel*>(QStringLiteral("2006"));
        QVERIFY(pTold && pTold->isVisible());
        QCOMPARE(pTold->text(), told);
        VerifyNothingCut(dialog, QStringLiteral("Lang_En"));
        // "Travel (GBP)" stands at 1 in the narrowed list and at 6 in the full one. Both must give
        // Travel, so the dialog has to go by the entry and not by its place among all accounts.
        dialog.AccountList()->setCurrentIndex(offered.indexOf(QStringLiteral("Travel (GBP)")));
        dialog.OnSelectOk();
        QCOMPARE(dialog.m_strChosenName, QStringLiteral("Travel"));
    }

    // Asked about an account the file names, the question offers to make
    // that one and the file's further ones new, in the base currency, at
    // once; Escape there is Cancel, which stops the import. The question
    // for records before any account offers no such thing.
    void accountQuestionOffersAllNewAndEscapeCancels()
    {
        CTovrinDoc& doc = m_pProject->Doc();
        CSelectAccountRequest request;
        request.pAccounts = &doc.m_accounts;
        request.pProject = doc.m_pProject.get();
        request.strFileAccount = QStringLiteral("Pounds");
        // The dialog is closed whatever it shows, so a failure cannot leave
        // it waiting.
        QString buttonText;
        // The call below blocks until the dialog closes, so the answer is queued beforehand and
        // runs inside the dialog's own event loop. The locals it refers to are still alive then,
        // for the same reason.
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* pAllNew = pDialog ? pDialog->findChild<QPushButton*>(QStringLiteral("2009")) : nullptr;
            if (pAllNew && pAllNew->isVisible()) {
                buttonText = pAllNew->text();
                pAllNew->click();
            } else if (pDialog) {
                pDialog->reject();
            }
        });
        CSelectAccountResult result = RunSelectAnAccountDialog(request);
        QCOMPARE(buttonText, QStringLiteral("All new in EUR"));
        QCOMPARE(result.nModalResult, IDOK);
        QVERIFY(result.bAllNew);
        // No name comes with "all new", because the account is to be made and not picked from the
        // list.
        QVERIFY(result.strChosenName.isEmpty());

        // A file that says its accounts' currencies has them made in those,
        // and the button says so, not the base currency.
        request.strCurrency = QStringLiteral("USD");
        buttonText.clear();
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* pAllNew = pDialog ? pDialog->findChild<QPushButton*>(QStringLiteral("2009")) : nullptr;
            if (pAllNew && pAllNew->isVisible())
                buttonText = pAllNew->text();
            // Here just the button's text matters, so the dialog is turned down once it has been
            // read.
            if (pDialog)
                pDialog->reject();
        });
        RunSelectAnAccountDialog(request);
        QCOMPARE(buttonText, QStringLiteral("All new in the file's currencies"));
        // Back to a file that gives no currency, so that Escape is tried on the same question as
        // the first one.
        request.strCurrency.clear();

        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        result = RunSelectAnAccountDialog(request);
        // The first answer left bAllNew true in this variable, so false here shows that Escape
        // gives a fresh result.
        QCOMPARE(result.nModalResult, IDCANCEL);
        QVERIFY(!result.bAllNew);

        request.strFileAccount.clear();
        // Starts as true so that the check fails if the queued step never ran.
        bool shown = true;
        QTimer::singleShot(0, [&] {
            QWidget* pDialog = QApplication::activeModalWidget();
            const auto* pAllNew = pDialog->findChild<QPushButton*>(QStringLiteral("2009"));
            shown = pAllNew && pAllNew->isVisible();
            QTest::keyClick(pDialog, Qt::Key_Escape);
        });
        result = RunSelectAnAccountDialog(request);
        QVERIFY(!shown);
        QCOMPARE(result.nModalResult, IDCANCEL);
    }

    void labelsFitInEveryLanguage()
    {
        for (int language = 0; language < 5; ++language) {
            // The switch comes before the dialogs are built, as they take their texts when they
            // are made and filled.
            QVERIFY(SwitchLanguage(language));
            const QString name = CLanguageResources::FileName(language).section(u'.', 0, 0);
            CDlgExport exportDialog(&g_language, &g_utilFuncs);
            Fill(exportDialog);
            exportDialog.OnInitDialog();
            VerifyNothingCut(exportDialog, name);
            CDlgImport importDialog(&g_language, &g_utilFuncs);
            Fill(importDialog);
            importDialog.OnInitDialog();
            VerifyNothingCut(importDialog, name);
            // Without a file account this is the short question, for records that come before any
            // account. It needs just the account list.
            CDlgSelectAnAccount choice(&g_language, &g_utilFuncs);
            choice.m_request.pAccounts = &m_pProject->Doc().m_accounts;
            choice.OnInitDialog();
            VerifyNothingCut(choice, name);
            // The longest question: about an account the file names
            // without its currency.
            CDlgSelectAnAccount named(&g_language, &g_utilFuncs);
            named.m_request.pAccounts = &m_pProject->Doc().m_accounts;
            named.m_request.pProject = m_pProject->Doc().m_pProject.get();
            named.m_request.strFileAccount = QStringLiteral("Pounds");
            named.OnInitDialog();
            VerifyNothingCut(named, name);
            // Shows that the dialog really took its text from the current language's resources; a
            // dialog left in English would pass the fitting checks in every round.
            QCOMPARE(exportDialog.findChild<QLabel*>(QStringLiteral("2001"))->text(),
                     g_resources.GetDialogText(276, 2001));
            QCOMPARE(exportDialog.AccountCombo()->itemText(0), u'<' + g_language.GetText(134) + u'>');
        }
        SwitchLanguage(0);
    }
};

// Supplies a main with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tst_ExchangeDialogs)
#include "tst_ExchangeDialogs.moc"
