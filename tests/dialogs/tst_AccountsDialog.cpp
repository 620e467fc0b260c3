// The accounts dialog on a fresh project: the name rules of New and Change,
// the refusal to delete an account a transaction uses, the dialog's own
// undo keys, the currency every account gets, and the document opening it
// through the program's dialog factory.
#include "ProjectDialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvListCtrl.h"
#include "dialogs/project/CAccountDlg.h"
#include "document/CDialogChoices.h"
#include "model/CManager.h"

#include <QTimer>

using namespace ProjectDialogTest;

namespace {

// Find turns an id into decimal text and looks for a child with that object name, so kList finds
// the child named "1052". A plain enum converts to int by itself, so the values go straight to
// Find, Click, Type and Choose.
enum
{
    kList = 1052,
    kDelete = 1057,
    kUp = 1059,
    kDown = 1058,
    kName = 1056,
    kType = 1028,
    kCurrency = 1173,
    kChange = 1054,
    kNew = 1053,
    kNameMark = 1140,
    kTypeMark = 1139,
};

// Rows of equal orderInList fall back to the id, which keeps the expected name lists stable. Names
// takes a const char*, so the tests pass toUtf8().constData() inside the same expression, where
// the temporary bytes still live.
const QString kAccountNames = QStringLiteral("select name from accounts order by orderInList, id");

// Does by hand what the document does when it opens the dialog: every pointer is set before
// OnInitDialog runs. The dialog then works on the document's own lists, so the document must
// outlive it; the tests keep to this by declaring the fixture before the dialog.
void Attach(CAccountDlg& dialog, CTovrinDoc& doc, const QString& select = QString())
{
    dialog.SetManager(&doc.m_manager);
    dialog.m_pProject = doc.m_pProject.get();
    dialog.m_pCalculator = &doc.m_calculator;
    dialog.m_pMonths = doc.m_pMonths.get();
    dialog.m_pAccounts = &doc.m_accounts;
    dialog.m_pSettings = doc.m_pSettings;
    dialog.m_strSelectName = select;
    // The recalculation comes before the dialog is filled, so transactions that a test inserted
    // ahead of Attach are already taken into account.
    doc.Recalculate();
    dialog.OnInitDialog();
    dialog.show();
}

// Column 2 of the list holds the account's name. With no row selected the row is negative and the
// result is an empty string, so comparing with a real name fails instead of reading a row that is
// not there.
QString SelectedName(CAccountDlg& dialog)
{
    auto* pList = Find<CCvListCtrl>(&dialog, kList);
    const int row = pList->GetSelectedRow();
    return row < 0 ? QString() : pList->GetItemText(row, 2);
}

} // namespace

// Each test builds its own project and dialog, so no test depends on the accounts that another one
// left behind. Qt Test runs the private slots, and a slot ending in _data feeds rows to the slot
// of the same name without that ending.
class tst_AccountsDialog : public QObject
{
    Q_OBJECT

private slots:
    void opensWithTheNamedAccountAndTheBaseCurrency()
    {
        CProjectFixture project;
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc(), QStringLiteral("Bank"));
        QCOMPARE(SelectedName(dialog), QStringLiteral("Bank"));
        QCOMPARE(Find<QLineEdit>(&dialog, kName)->text(), QStringLiteral("Bank"));
        // The fresh account "Bank" is also of the type "Bank", so this equal text comes from
        // another control than the name above.
        QCOMPARE(Find<QComboBox>(&dialog, kType)->currentText(), QStringLiteral("Bank"));
        QCOMPARE(Find<QComboBox>(&dialog, kCurrency)->currentText(), project.Doc().m_pProject->m_pBase->name);

        // A name that matches no account selects the first row.
        CAccountDlg other(&g_language, &g_utilFuncs);
        // The fresh project lists Cash before Bank, so falling back to the first row must give
        // Cash.
        Attach(other, project.Doc(), QStringLiteral("Nowhere"));
        QCOMPARE(SelectedName(other), QStringLiteral("Cash"));
    }

    // Each row holds the typed name, the names expected in the database in list order, and the
    // expected message, where an empty text stands for no message at all.
    void newAccountNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        const QString sixty = QString(60, u'x');
        // Sixty times x and one y make 61 characters; the y is dropped and no message tells of it.
        QTest::newRow("61 characters are cut to 60")
            << sixty + u'y' << QStringList{"Cash", "Bank", sixty} << QString();
        // The blanks are removed before the names are compared: "  Cash " becomes "Cash", which
        // exists, and the message quotes the trimmed name.
        QTest::newRow("blanks at both ends make a duplicate")
            << "  Cash " << QStringList{"Cash", "Bank"} << "The account \"Cash\" already exists.";
        QTest::newRow("letter case makes another name")
            << "cash" << QStringList{"Cash", "Bank", "cash"} << QString();
        QTest::newRow("blank name is refused silently") << " \t " << QStringList{"Cash", "Bank"} << QString();
    }
    void newAccountNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        CProjectFixture project;
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        Type(&dialog, kName, typed);
        Choose(&dialog, kType, QStringLiteral("Savings"));
        // The handler is called directly because a blank name disables the New button, and a click
        // on a disabled button does nothing. This way the blank row reaches the handler's own
        // refusal.
        dialog.OnNewAccount();
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), names);
        QCOMPARE(project.TakeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The list in memory must agree with the database, both after an account was added and
        // after one was refused.
        QCOMPARE(int(project.Doc().m_accounts.size()), int(names.size()));
        // The flag is expected in every row, also where the name was refused, so it does not tell
        // whether an account was stored.
        QVERIFY(dialog.m_bChanged);
    }

    // A project keeps a balance for every account on every day and refuses
    // to open beyond 10,000,000 of them: over 100 years (36,525 days) that
    // is 273 accounts. New never makes a project its own file refuses.
    void newAccountKeepsTheProjectWithinItsSize_data()
    {
        // The column counts the accounts before New is pressed. With 272 present the new one makes
        // 273 x 36,525 = 9,971,325 account days, which fits; with 273 present it would make 274 x
        // 36,525 = 10,007,850, which is over the limit.
        QTest::addColumn<int>("present");
        QTest::addColumn<bool>("added");
        QTest::newRow("the 273rd account is made") << 272 << true;
        QTest::newRow("the 274th is refused") << 273 << false;
    }
    void newAccountKeepsTheProjectWithinItsSize()
    {
        QFETCH(int, present);
        QFETCH(bool, added);
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc);
        // Both end days count: 100 years of 365 days and 25 leap days, 2000 among them, give
        // 36,525. The period is widened only after Attach, so the dialog has opened on the project
        // as it was created.
        doc.m_pProject->m_start = CTime(1990, 1, 1, 0, 0, 0);
        doc.m_pProject->m_finish = CTime(2089, 12, 31, 23, 59, 59);
        const size_t stored = doc.m_accounts.size();
        // The fillers are put into the memory list only, with ids from 1000 on to stay clear of
        // the two stored accounts. For 272 accounts the loop adds 270 of them, with ids 1000 to
        // 1269.
        for (int id = 1000; int(doc.m_accounts.size()) < present; ++id) {
            CAccount& account = doc.m_accounts.emplace_back();
            account.m_nId = id;
            account.m_strName = QStringLiteral("A%1").arg(id);
        }
        Type(&dialog, kName, QStringLiteral("Extra"));
        Choose(&dialog, kType, QStringLiteral("Savings"));
        dialog.OnNewAccount();
        const QStringList messages = project.TakeMessages();
        const QStringList extra = project.Names("select name from accounts where name='Extra'");
        if (added) {
            QCOMPARE(messages, QStringList());
            QCOMPARE(extra, QStringList{"Extra"});
            QCOMPARE(int(doc.m_accounts.size()), present + 1);
        } else {
            // The message names the count that the project would have reached, 274, not the 273
            // present.
            QCOMPARE(messages,
                     QStringList{"The project would grow too large, so nothing was changed: its 274 accounts over "
                                 "36525 days need more than 10000000 account days."});
            QCOMPARE(extra, QStringList());
            QCOMPARE(int(doc.m_accounts.size()), present);
        }
        // Cuts the list back to the two accounts of the fresh project before the fixture closes
        // the document, since the fillers have no rows in the database. In the first case this
        // also takes "Extra" out of memory.
        doc.m_accounts.resize(stored);
    }

    // Runs three changes of one account: the first keeps its name apart from blanks, the second
    // takes another account's name, and the third is too long. Only the second is refused.
    void changeKeepsItsOwnNameButNotAnothers()
    {
        CProjectFixture project;
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc(), QStringLiteral("Bank"));
        Type(&dialog, kName, QStringLiteral(" Bank "));
        // Control 1060 edits the account's number. A new value there proves that the change was
        // written, which the unchanged name alone could not show.
        Type(&dialog, 1060, QStringLiteral("DE-12"));
        Click(&dialog, kChange);
        QVERIFY(project.TakeMessages().isEmpty());
        QCOMPARE(project.Names("select number from accounts where name='Bank'"), QStringList{"DE-12"});

        Type(&dialog, kName, QStringLiteral("Cash"));
        Click(&dialog, kChange);
        QCOMPARE(project.TakeMessages(), QStringList{"The account \"Cash\" already exists."});
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank"}));

        // The typed name has 59 b, one k and two z, 62 characters in all. The k in 60th place
        // shows that the cut falls exactly behind it.
        const QString sixty = QString(59, u'b') + u'k';
        Type(&dialog, kName, sixty + QStringLiteral("zz"));
        Click(&dialog, kChange);
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", sixty}));
        // The first and the third change left one record each; the refused one left none.
        QCOMPARE(dialog.UndoList().size(), size_t(2));
    }

    // The account choices of the transaction dialogs carry each account's
    // currency code: after a change of currency, its undo in the dialog and
    // in the main window, and their redo, they show the current one.
    void everyAccountChoiceShowsTheCurrentCurrency()
    {
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        // The record only receives the undo and redo texts of adding the dollar. It is never given
        // to the document, so the later doc.Undo() meets the dialog's record and not this one.
        CUndoRecord record;
        doc.m_manager.AddProjectCurrency(QStringLiteral("USD"), project.env.settings.currencyItems, *doc.m_pProject,
                                         record.m_strUndo, record.m_strRedo);
        const CCurrencyItem* pDollar = doc.m_pProject->FindCurrencyByCode(QStringLiteral("USD"));
        QVERIFY(pDollar);
        // The texts are built anew from the account list at each call, so each comparison sees the
        // currency that the accounts hold at that moment.
        const auto choices = [&doc] { return DialogChoices::AccountTexts(doc.m_accounts, true); };
        QCOMPARE(choices(), (QStringList{"Cash (EUR)", "Bank (EUR)"}));

        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc, QStringLiteral("Bank"));
        Choose(&dialog, kCurrency, pDollar->name);
        Click(&dialog, kChange);
        QCOMPARE(choices(), (QStringList{"Cash (EUR)", "Bank (USD)"}));
        QLineEdit* pName = Find<QLineEdit>(&dialog, kName);
        // The keys are typed into the name edit on purpose: Ctrl+Z must undo the dialog's last
        // action there, not the edit's own typing.
        TypeCtrl(pName, Qt::Key_Z);
        QCOMPARE(choices(), (QStringList{"Cash (EUR)", "Bank (EUR)"}));
        TypeCtrl(pName, Qt::Key_Y);
        QCOMPARE(choices(), (QStringList{"Cash (EUR)", "Bank (USD)"}));

        // The main window's undo and redo of the dialog's record.
        for (const CUndoRecord& taken : dialog.UndoList())
            doc.AddUndoRecord(taken);
        doc.Undo();
        QCOMPARE(choices(), (QStringList{"Cash (EUR)", "Bank (EUR)"}));
        doc.Redo();
        QCOMPARE(choices(), (QStringList{"Cash (EUR)", "Bank (USD)"}));
        // The choices come from memory; this reads the stored code, so the redo must have reached
        // the database as well.
        QCOMPARE(project.Names("select currencyCode from accounts where name='Bank'"), QStringList{"USD"});
    }

    // Bank is only the target of the transfer and Cash is its source, so the refusal must look at
    // both sides of a transaction.
    void accountUsedByATransferCannotBeDeleted()
    {
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        CAccount* pCash = doc.m_manager.FindAccountByName(QStringLiteral("Cash"), doc.m_accounts);
        CAccount* pBank = doc.m_manager.FindAccountByName(QStringLiteral("Bank"), doc.m_accounts);
        QString undo, redo;
        QVERIFY(doc.m_manager.InsertTransaction(doc.GetCurrentDay(), CTime::GetCurrentTime(), QStringLiteral("Move"), 2,
                                                pCash, nullptr, pBank, 10.0, QString(), false, QString(),
                                                doc.m_pMonths.get(), -1, undo, redo, true) > 0);
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc, QStringLiteral("Bank"));
        Click(&dialog, kDelete);
        QCOMPARE(project.TakeMessages(),
                 QStringList{"Cannot delete account \"Bank\".\r\nThis account is used by one of existing transactions."});
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank"}));
        QCOMPARE(SelectedName(dialog), QStringLiteral("Bank"));
        // A refused deletion leaves nothing to undo.
        QVERIFY(dialog.UndoList().empty());

        // An account nothing uses goes; the row before takes the selection
        // when the last row went.
        Type(&dialog, kName, QStringLiteral("Spare"));
        Choose(&dialog, kType, QStringLiteral("Other"));
        dialog.OnNewAccount();
        QCOMPARE(SelectedName(dialog), QStringLiteral("Spare"));
        Click(&dialog, kDelete);
        QVERIFY(project.TakeMessages().isEmpty());
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank"}));
        QCOMPARE(SelectedName(dialog), QStringLiteral("Bank"));
    }

    // Imports make incomes and expenses without a category; they name their
    // account as much as a transfer does.
    void accountNamedByAnyTransactionCannotBeDeleted_data()
    {
        // The second column tells on which side of the transaction Bank stands: as its target when
        // true, as its main account when false. Bank is the account to be deleted in each row.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("onTarget");
        QTest::newRow("income without a category") << 0 << false;
        QTest::newRow("expense without a category") << 1 << false;
        QTest::newRow("transfer into the account") << 2 << true;
        // A row written by another program may hold a kind the balance
        // engine books nowhere: no count names the account, the row does.
        QTest::newRow("a line of a kind that is never booked") << 7 << false;
    }
    void accountNamedByAnyTransactionCannotBeDeleted()
    {
        QFETCH(int, type);
        QFETCH(bool, onTarget);
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        QString undo, redo;
        CAccount* pCash = doc.m_manager.FindAccountByName(QStringLiteral("Cash"), doc.m_accounts);
        CAccount* pBank = doc.m_manager.FindAccountByName(QStringLiteral("Bank"), doc.m_accounts);
        QVERIFY(doc.m_manager.InsertTransaction(doc.GetCurrentDay(), CTime::GetCurrentTime(), QStringLiteral("Import"),
                                                type, onTarget ? pCash : pBank, nullptr, onTarget ? pBank : nullptr,
                                                10.0, QString(), false, QString(), doc.m_pMonths.get(), -1, undo,
                                                redo, true) > 0);
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, doc, QStringLiteral("Bank"));
        Click(&dialog, kDelete);
        QCOMPARE(project.TakeMessages(),
                 QStringList{"Cannot delete account \"Bank\".\r\nThis account is used by one of existing transactions."});
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank"}));
        QCOMPARE(int(doc.m_accounts.size()), 2);
        doc.Recalculate();
        // Counts the transactions whose account no longer exists. The recalculation runs first, so
        // the check also covers what it might do to the rows.
        QCOMPARE(project.Names("select count(*) from transactions where accountId not in (select id from accounts)"),
                 QStringList{"0"});
    }

    void ctrlZInTheNameEditTakesBackNewAndTheNextNewGetsAFreshId()
    {
        CProjectFixture project;
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        // The test works with real key presses, so it waits until the window is on the screen
        // before it sends them.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* pName = Find<QLineEdit>(&dialog, kName);
        const int before = project.Doc().m_manager.GetMaxAccountId();

        // Enter in the name field with no account shown creates one.
        dialog.m_nAccountId = -1;
        pName->setText(QStringLiteral("Wallet"));
        Choose(&dialog, kType, QStringLiteral("Cash"));
        // The id is set again after the fields are filled, so that it is -1 when Enter arrives,
        // whatever the edits in between did to it.
        dialog.m_nAccountId = -1;
        QTest::keyClick(pName, Qt::Key_Return);
        QCOMPARE(project.Names("select id from accounts where name='Wallet'"), QStringList{QString::number(before + 1)});

        TypeCtrl(pName, Qt::Key_Z);
        QVERIFY(project.Names("select id from accounts where name='Wallet'").isEmpty());
        QCOMPARE(Find<CCvListCtrl>(&dialog, kList)->GetItemCount(), 2);
        QCOMPARE(dialog.RedoList().size(), size_t(1));

        // Ctrl+Shift+Z brings it back, Ctrl+Y after another Ctrl+Z too.
        TypeCtrl(pName, Qt::Key_Z, Qt::ShiftModifier);
        // Redo must restore the account under the id it had before, not under a new one.
        QCOMPARE(project.Names("select id from accounts where name='Wallet'"), QStringList{QString::number(before + 1)});
        TypeCtrl(pName, Qt::Key_Z);
        TypeCtrl(pName, Qt::Key_Y);
        QCOMPARE(int(project.Doc().m_accounts.size()), 3);
        TypeCtrl(pName, Qt::Key_Z);

        pName->setText(QStringLiteral("Purse"));
        Choose(&dialog, kType, QStringLiteral("Cash"));
        Click(&dialog, kNew);
        // The id of the undone Wallet is not used again. If the highest id was 2 at the start,
        // Wallet got 3 and Purse must get 4, although no account 3 exists at this point.
        QCOMPARE(project.Names("select id from accounts where name='Purse'"), QStringList{QString::number(before + 2)});
        // The new action ended the redo chain.
        QVERIFY(dialog.RedoList().empty());
    }

    // Leaves out one required field at a time, so each is shown to disable New by itself. The
    // marks can only count as visible because Attach has already shown the dialog.
    void requiredMarksFollowTheNameAndTheType()
    {
        CProjectFixture project;
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        QVERIFY(!Find<QWidget>(&dialog, kNameMark)->isVisible());
        QVERIFY(Find<QWidget>(&dialog, kNew)->isEnabled());
        Type(&dialog, kName, QStringLiteral("  "));
        QVERIFY(Find<QWidget>(&dialog, kNameMark)->isVisible());
        QVERIFY(!Find<QWidget>(&dialog, kNew)->isEnabled());
        QVERIFY(!Find<QWidget>(&dialog, kChange)->isEnabled());
        Type(&dialog, kName, QStringLiteral("Name"));
        Find<QComboBox>(&dialog, kType)->setCurrentIndex(-1);
        QVERIFY(Find<QWidget>(&dialog, kTypeMark)->isVisible());
        QVERIFY(!Find<QWidget>(&dialog, kNew)->isEnabled());
    }

    // Every account has a currency: a project without one offers none, and
    // New then creates nothing.
    void newAccountNeedsACurrency()
    {
        CProjectFixture project;
        CProject empty(nullptr);
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc());
        // The dialog opens on the real project first; the swap takes effect through a second
        // OnInitDialog, which fills the currency box again. The empty project is declared before
        // the dialog and so outlives it.
        dialog.m_pProject = &empty;
        dialog.OnInitDialog();
        QCOMPARE(Find<QComboBox>(&dialog, kCurrency)->currentIndex(), -1);
        Type(&dialog, kName, QStringLiteral("Loose"));
        Choose(&dialog, kType, QStringLiteral("Cash"));
        QVERIFY(!Find<QWidget>(&dialog, kNew)->isEnabled());
        // Called past the disabled button, to show that the handler itself also refuses an account
        // without a currency.
        dialog.OnNewAccount();
        QCOMPARE(int(project.Doc().m_accounts.size()), 2);

        // With the project's currencies the base one is chosen and stored.
        dialog.m_pProject = project.Doc().m_pProject.get();
        dialog.OnInitDialog();
        Type(&dialog, kName, QStringLiteral("Loose"));
        Choose(&dialog, kType, QStringLiteral("Cash"));
        dialog.m_nAccountId = -1;
        dialog.OnNewAccount();
        QCOMPARE(project.Names("select currencyCode from accounts where name='Loose'"), QStringList{"EUR"});
        // The currency must be set on the account in memory too, not only as a code in the
        // database.
        QVERIFY(project.Doc().m_accounts.back().m_pCurrency);
    }

    // From Cash, Bank the first Up gives Bank, Cash and the second finds Bank at the top already.
    // The first Down restores the order and the second has nowhere to go. The selection stays on
    // the moved account, and the order is stored at once without an undo record.
    void upAndDownReorderWithoutAChange()
    {
        CProjectFixture project;
        CAccountDlg dialog(&g_language, &g_utilFuncs);
        Attach(dialog, project.Doc(), QStringLiteral("Bank"));
        Click(&dialog, kUp);
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Bank", "Cash"}));
        QCOMPARE(SelectedName(dialog), QStringLiteral("Bank"));
        Click(&dialog, kUp);
        QCOMPARE(SelectedName(dialog), QStringLiteral("Bank"));
        Click(&dialog, kDown);
        Click(&dialog, kDown);
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank"}));
        QCOMPARE(SelectedName(dialog), QStringLiteral("Bank"));
        QVERIFY(!dialog.m_bChanged);
        QVERIFY(dialog.UndoList().empty());
    }

    // The command's recalculation after the dialog reads the account filter:
    // it must no longer hold the deleted account.
    void deletingAnUnusedAccountThroughTheCommandLeavesTheFilterOnTheRest()
    {
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        // The filter is built before the command runs, so that it holds an entry for the account
        // about to be deleted.
        doc.RebuildAccountFilter();
        QCOMPARE(int(doc.m_accountFilter.size()), 2);
        CAppDialogFactory factory;
        CDialogFactory::Register(&factory);
        // ShowAccountsDialog blocks until the dialog closes, so the script is queued beforehand
        // and runs inside the modal loop. Its reject() ends that loop; the deletion stays in force
        // all the same.
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<CAccountDlg*>(QApplication::activeModalWidget());
            QVERIFY(pDialog);
            QCOMPARE(SelectedName(*pDialog), QStringLiteral("Bank"));
            Click(pDialog, kDelete);
            pDialog->reject();
        });
        doc.ShowAccountsDialog(QStringLiteral("Bank"));
        // The factory is a local object, so its registration is taken back before it goes out of
        // scope.
        CDialogFactory::Register(nullptr);
        QVERIFY(project.TakeMessages().isEmpty());
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), QStringList{"Cash"});
        QCOMPARE(int(doc.m_accountFilter.size()), 1);
        // Compares addresses, not names: the filter points into the account list, and after the
        // deletion its entry must point at the account that list holds now.
        QCOMPARE(doc.m_accountFilter.front().m_pAccount, &doc.m_accounts.front());
        doc.Undo();
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank"}));
        QCOMPARE(int(doc.m_accountFilter.size()), 2);
    }

    // The accounts panel and the Accounts command reach the dialog through
    // the document; what was done there can be undone in the main window.
    void documentRunsTheDialogAndTakesItsRecords()
    {
        CProjectFixture project;
        CAppDialogFactory factory;
        CDialogFactory::Register(&factory);
        // A failed check inside the script leaves only the script, not the test. The flag shows
        // that the script ran and found the accounts dialog.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<CAccountDlg*>(QApplication::activeModalWidget());
            QVERIFY(pDialog);
            seen = true;
            QCOMPARE(SelectedName(*pDialog), QStringLiteral("Bank"));
            // With -1 the dialog stands as if no account were shown, though it opened on Bank.
            pDialog->m_nAccountId = -1;
            Type(pDialog, kName, QStringLiteral("Travel"));
            Choose(pDialog, kType, QStringLiteral("Savings"));
            pDialog->OnNewAccount();
            pDialog->reject();
        });
        project.Doc().ShowAccountsDialog(QStringLiteral("Bank"));
        CDialogFactory::Register(nullptr);
        QVERIFY(seen);
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank", "Travel"}));
        // One Undo of the document is enough to remove Travel, so the dialog's record must have
        // been handed over when the dialog closed, even though it closed by reject().
        project.Doc().Undo();
        QCOMPARE(project.Names(kAccountNames.toUtf8().constData()), (QStringList{"Cash", "Bank"}));
    }
};

// The test class is declared in a source file and not in a header, so the generated moc code has
// to be included below it.
QTEST_MAIN(tst_AccountsDialog)
#include "tst_AccountsDialog.moc"
