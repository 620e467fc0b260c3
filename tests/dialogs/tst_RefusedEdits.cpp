// Edits of several lines made in a dialog that the database refuses part of
// the way, as a full disk or a locked file would: the search's group edit
// and delete, the day list's Change and Paste, and the verification sheet's
// Approve, Set New Date and Delete. Each runs from the document's command
// with the program's own dialogs; afterwards the lines in memory are the
// file's, row for row, the balances shown are those a full calculation of
// them gives, no undo record stands for the refused edit and the message
// says the change was not made.
#include "DialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvListCtrl.h"
#include "core/EngineTexts.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CDetailTransactionDlg.h"
#include "dialogs/transactions/CDialogSearch.h"
#include "dialogs/transactions/CGEditGeneralDialog.h"
#include "dialogs/transactions/CGEditMoveDialog.h"
#include "dialogs/transactions/CScheduledTransactions.h"
#include "model/CClipboardText.h"
#include "model/SQLite3Exception.h"
#include "platform/CRegistryStore.h"
#include "tests/document/BalanceSnapshot.h"
#include "tests/document/SearchTestTools.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace DialogTest;
using namespace SearchTest;

namespace {

// A new project (1 November 2024 to 31 December 2025) at 15 November 2024,
// noon, with three expenses due before that moment and one on the day the
// day list shows, and the program's own dialogs.
class CFixture : public CSearchFixture
{
public:
    CFixture()
    {
        const QString settings = QDir(env.dir.path()).filePath(QStringLiteral("settings"));
        QDir().mkpath(settings);
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1011"), settings);
        env.settings.ApplyNumberFormats();
        g_utilFuncs.m_pSettings = &env.settings;
        CCategory* pExpense = Parent(CCategory::Expense);
        first = Add(QStringLiteral("First"), CTransaction::Expense, 1.55, 2024, 11, 5, &A(), pExpense);
        second = Add(QStringLiteral("Second"), CTransaction::Expense, 20.10, 2024, 11, 6, &A(), pExpense);
        third = Add(QStringLiteral("Third"), CTransaction::Expense, 300.25, 2024, 11, 7, &A(), pExpense);
        ofTheDay = Add(QStringLiteral("Of the day"), CTransaction::Expense, 7.30, 2024, 11, 20, &A(), pExpense);
        Doc().SetCurrentMonth(11, 2024);
        Doc().SetCurrentDay(20);
        // What the main window shows: every balance from the file's lines.
        Doc().RecalculateAfterChange();
        Doc().m_undoList.clear();
        Doc().AddUndoRecord(EarlierRecord());
        linesBefore = Lines();
        rowsBefore = Rows();
        balancesBefore = BalanceSnapshot(Doc());
        env.messages.shown.clear();
        CDialogFactory::Register(&factory);
    }
    ~CFixture()
    {
        CDialogFactory::Register(nullptr);
        g_utilFuncs.m_pSettings = nullptr;
    }

    // A record of an earlier action, which a refused edit must not lose.
    static CUndoRecord EarlierRecord()
    {
        CUndoRecord record;
        record.m_strUndo = QStringLiteral("sn 999999 earlier;");
        record.m_strRedo = QStringLiteral("sn 999999 later;");
        return record;
    }

    // Every line in memory with each field the file keeps, in a stable
    // order.
    QStringList Lines()
    {
        QStringList lines;
        for (const CMonth& month : *Doc().m_pMonths)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    lines << t.GetCommandText(day.GetDate().GetPacked());
        lines.sort();
        return lines;
    }

    // The database refuses every change of the line's row, and nothing else.
    void RefuseRowOf(int id)
    {
        for (const char* event : {"update", "delete"})
            Doc().m_manager.GetDatabase().Execute(
                QStringLiteral("create trigger refuse%1 before %1 on transactions when old.id = %2 begin "
                               "select raise(abort, 'disk refused'); end")
                    .arg(QLatin1String(event))
                    .arg(id)
                    .toUtf8()
                    .constData());
    }
    void RefuseNewRows(const QString& when = QStringLiteral("1"))
    {
        Doc().m_manager.GetDatabase().Execute(
            QStringLiteral("create trigger refuseInsert before insert on transactions when %1 begin "
                           "select raise(abort, 'disk refused'); end")
                .arg(when)
                .toUtf8()
                .constData());
    }

    // What a person sees once the refused edit is over, against what the
    // file holds.
    void CheckTheWindowShowsTheFile()
    {
        // One message, which says the change was not made.
        QCOMPARE(env.messages.shown.size(), 1);
        const QString text = env.messages.shown.front().text;
        QVERIFY2(text.startsWith(EngineTexts::Get(EngineTexts::DatabaseFailure)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("disk refused")));
        // The file is as it was, and so is every line in memory.
        QCOMPARE(Rows(), rowsBefore);
        QCOMPARE(Lines(), linesBefore);
        // The undo list holds the earlier action and nothing else.
        QCOMPARE(Doc().m_undoList.size(), size_t(1));
        QCOMPARE(Doc().m_undoList.front().m_strUndo, EarlierRecord().m_strUndo);
        // The balances shown are those of the file's lines.
        Doc().m_calculator.WaitWhileBusy();
        QCOMPARE(BalanceSnapshot(Doc()), balancesBefore);

        // Loaded again from the file, the project has the same lines and
        // balances.
        Doc().ReloadProjectData();
        Doc().RecalculateAfterChange();
        QCOMPARE(Lines(), linesBefore);
        QCOMPARE(BalanceSnapshot(Doc()), balancesBefore);
    }

    int first = -1;
    int second = -1;
    int third = -1;
    int ofTheDay = -1;
    QStringList linesBefore;
    QStringList rowsBefore;
    QStringList balancesBefore;
    CAppDialogFactory factory;
};

QStringList FileColumn(CFixture& f, const QString& sql)
{
    return Column(f.Doc(), sql.toUtf8().constData());
}

void SelectAll(CCvListCtrl* pList)
{
    pList->setFocus();
    QTest::keyClick(pList, Qt::Key_A, Qt::ControlModifier);
}

enum class ESearchEdit
{
    Amounts,
    Move,
    Delete,
};

enum class EDayListEdit
{
    FieldsThenName,
    FieldsThenMove,
    Paste,
};

} // namespace

Q_DECLARE_METATYPE(ESearchEdit)
Q_DECLARE_METATYPE(EDayListEdit)

class tst_RefusedEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(UseEnglish()); }

    // Search > group edit over every line, or Delete of them all: the third
    // line's row is refused after the first two were written.
    void aRefusedSearchEditLeavesTheLinesOfTheFile_data()
    {
        QTest::addColumn<ESearchEdit>("edit");
        QTest::newRow("group edit of name and amount") << ESearchEdit::Amounts;
        QTest::newRow("group edit moving the lines") << ESearchEdit::Move;
        QTest::newRow("delete of the selected") << ESearchEdit::Delete;
    }
    void aRefusedSearchEditLeavesTheLinesOfTheFile()
    {
        QFETCH(ESearchEdit, edit);
        CFixture f;
        f.RefuseRowOf(f.third);
        QStringList shown;
        bool ran = false;
        WhenModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<CDialogSearch*>(pModal);
            QVERIFY(pDlg);
            pDlg->RunSearch();
            SelectAll(pDlg->Results());
            QCOMPARE(pDlg->Results()->selectedItems().size(), 4);
            if (edit == ESearchEdit::Delete) {
                pDlg->Control<QPushButton>(CDialogSearch::IdDelete)->click();
            } else {
                WhenModal([&](QWidget* pSheetWidget) {
                    auto* pSheet = qobject_cast<CCVPropertySheet*>(pSheetWidget);
                    QVERIFY(pSheet);
                    if (edit == ESearchEdit::Amounts) {
                        auto* pGeneral = pSheet->findChild<CGEditGeneralDialog*>();
                        pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdName)->setText(QStringLiteral("Changed"));
                        pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdAmount)->setText(QStringLiteral("51.55"));
                    } else {
                        auto* pMove = pSheet->findChild<CGEditMoveDialog*>();
                        pMove->Control<QRadioButton>(CGEditMoveDialog::IdMoveByDays)->click();
                        pMove->Control<QLineEdit>(CGEditMoveDialog::IdDays)->setText(QStringLiteral("3"));
                    }
                    pSheet->GetOkButton()->click();
                });
                pDlg->Control<QPushButton>(CDialogSearch::IdGroupEdit)->click();
            }
            // The results show the lines as the file holds them.
            for (int row = 0; row < pDlg->Results()->GetItemCount(); ++row)
                shown << pDlg->Results()->GetItemText(row, CDialogSearch::ColName) + u' ' +
                             pDlg->Results()->GetItemText(row, CDialogSearch::ColDate);
            QVERIFY(pDlg->Undo().UndoList().empty());
            ran = true;
            pDlg->Control<QPushButton>(CDialogSearch::IdClose)->click();
        });
        f.Doc().OnSearch();
        QVERIFY(ran);
        QCOMPARE(shown.size(), 4);
        QVERIFY2(shown.front().startsWith(QStringLiteral("First ")), qPrintable(shown.join(u',')));
        QCOMPARE(shown.filter(QStringLiteral("Changed")).size(), 0);
        f.CheckTheWindowShowsTheFile();
    }

    // A full disk refuses the take-back as well: the lines the refused group
    // edit or delete had changed are not written back, so they are loaded
    // again from their rows.
    void aRefusedTakeBackStillLeavesTheLinesOfTheFile_data()
    {
        QTest::addColumn<ESearchEdit>("edit");
        QTest::newRow("group edit of name and amount") << ESearchEdit::Amounts;
        QTest::newRow("delete of the selected") << ESearchEdit::Delete;
    }
    void aRefusedTakeBackStillLeavesTheLinesOfTheFile()
    {
        QFETCH(ESearchEdit, edit);
        CFixture f;
        f.RefuseRowOf(f.third);
        // What the take-back writes once the batch is rolled back: rows
        // that already hold what is written, or the deleted lines inserted
        // again.
        f.Doc().m_manager.GetDatabase().Execute(
            "create trigger refuseSameRow before update on transactions when new.name = old.name and "
            "new.amount = old.amount begin select raise(abort, 'disk refused again'); end");
        f.RefuseNewRows(QStringLiteral("new.id in (%1, %2)").arg(f.first).arg(f.second));
        QStringList shown;
        bool ran = false;
        WhenModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<CDialogSearch*>(pModal);
            QVERIFY(pDlg);
            pDlg->RunSearch();
            SelectAll(pDlg->Results());
            if (edit == ESearchEdit::Delete) {
                pDlg->Control<QPushButton>(CDialogSearch::IdDelete)->click();
            } else {
                WhenModal([&](QWidget* pSheetWidget) {
                    auto* pSheet = qobject_cast<CCVPropertySheet*>(pSheetWidget);
                    QVERIFY(pSheet);
                    auto* pGeneral = pSheet->findChild<CGEditGeneralDialog*>();
                    pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdName)->setText(QStringLiteral("Changed"));
                    pGeneral->Control<QLineEdit>(CGEditGeneralDialog::IdAmount)->setText(QStringLiteral("51.55"));
                    pSheet->GetOkButton()->click();
                });
                pDlg->Control<QPushButton>(CDialogSearch::IdGroupEdit)->click();
            }
            for (int row = 0; row < pDlg->Results()->GetItemCount(); ++row)
                shown << pDlg->Results()->GetItemText(row, CDialogSearch::ColName);
            ran = true;
            pDlg->Control<QPushButton>(CDialogSearch::IdClose)->click();
        });
        f.Doc().OnSearch();
        QVERIFY(ran);
        shown.sort();
        QCOMPARE(shown, (QStringList{"First", "Of the day", "Second", "Third"}));
        f.CheckTheWindowShowsTheFile();
    }

    // The day list's Change writes a line's fields and then moves it, and
    // its Paste adds the lines of the clipboard; the database refuses a
    // later row.
    void aRefusedDayListEditLeavesTheLinesOfTheFile_data()
    {
        QTest::addColumn<EDayListEdit>("edit");
        QTest::newRow("amount written, name refused") << EDayListEdit::FieldsThenName;
        QTest::newRow("fields written, move refused") << EDayListEdit::FieldsThenMove;
        QTest::newRow("paste of two, the second refused") << EDayListEdit::Paste;
    }
    void aRefusedDayListEditLeavesTheLinesOfTheFile()
    {
        QFETCH(EDayListEdit, edit);
        CFixture f;
        using Dlg = CDetailTransactionDlg;
        switch (edit) {
        case EDayListEdit::FieldsThenName:
            f.Doc().m_manager.GetDatabase().Execute(
                "create trigger refuseName before update of name on transactions begin "
                "select raise(abort, 'disk refused'); end");
            break;
        case EDayListEdit::FieldsThenMove:
            f.RefuseNewRows();
            break;
        case EDayListEdit::Paste: {
            CTransactionList copied;
            for (const QString& name : {QStringLiteral("Pasted one"), QStringLiteral("Pasted two")}) {
                CTransaction t = *f.Doc().m_manager.FindTransactionById(*f.Doc().m_pMonths, f.ofTheDay);
                t.m_strName = name;
                copied.push_back(t);
            }
            QGuiApplication::clipboard()->setText(CClipboardText::WriteClipboardJson(copied));
            f.RefuseNewRows(QStringLiteral("new.name = 'Pasted two'"));
            break;
        }
        }
        QStringList shown;
        bool ran = false;
        WhenModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<Dlg*>(pModal);
            QVERIFY(pDlg);
            CCvListCtrl* pList = pDlg->List();
            QCOMPARE(pList->GetItemCount(), 1);
            if (edit == EDayListEdit::Paste) {
                pList->setFocus();
                QTest::keyClick(pList, Qt::Key_V, Qt::ControlModifier);
            } else {
                pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(QStringLiteral("51.55"));
                pDlg->Control<QLineEdit>(Dlg::IdName)->setText(QStringLiteral("Changed"));
                if (edit == EDayListEdit::FieldsThenMove)
                    pDlg->Control<QDateEdit>(Dlg::IdDate)->setDate(QDate(2024, 11, 22));
                pDlg->Control<QPushButton>(Dlg::IdChange)->click();
            }
            // The list and the editor show the line as the file holds it.
            for (int row = 0; row < pList->GetItemCount(); ++row)
                shown << pList->GetItemText(row, Dlg::ColName) + u' ' + pList->GetItemText(row, Dlg::ColAmount);
            QCOMPARE(pDlg->Control<QLineEdit>(Dlg::IdName)->text(), QStringLiteral("Of the day"));
            ran = true;
            pDlg->Control<QPushButton>(Dlg::IdClose)->click();
        });
        f.Doc().OnShowTransactions();
        QVERIFY(ran);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.front().startsWith(QStringLiteral("Of the day ")), qPrintable(shown.front()));
        QVERIFY2(shown.front().contains(QStringLiteral("7.30")), qPrintable(shown.front()));
        f.CheckTheWindowShowsTheFile();
    }

    // The verification sheet's three actions over the three due lines; the
    // last line's row is refused.
    void aRefusedVerificationActionLeavesTheLinesOfTheFile_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("approve") << int(CScheduledTransactions::IdApprove);
        QTest::newRow("set new date") << int(CScheduledTransactions::IdSetNewDate);
        QTest::newRow("delete") << int(CScheduledTransactions::IdDelete);
    }
    void aRefusedVerificationActionLeavesTheLinesOfTheFile()
    {
        QFETCH(int, action);
        using Due = CScheduledTransactions;
        CFixture f;
        f.RefuseRowOf(f.third);
        QStringList shown;
        bool ran = false;
        WhenModal([&](QWidget* pModal) {
            auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
            QVERIFY(pSheet);
            auto* pPage = pSheet->findChild<Due*>();
            QVERIFY(pPage);
            QCOMPARE(pPage->List()->GetItemCount(), 3);
            QTest::mouseClick(pPage->Control<QRadioButton>(action), Qt::LeftButton);
            if (action == Due::IdSetNewDate)
                pPage->Control<QDateEdit>(Due::IdDate)->setDate(QDate(2024, 11, 22));
            QTest::mouseClick(pPage->Control<QPushButton>(Due::IdApply), Qt::LeftButton);
            // Every due line is offered again, as the file holds it.
            for (int row = 0; row < pPage->List()->GetItemCount(); ++row)
                shown << pPage->List()->GetItemText(row, Due::ColName);
            QVERIFY(pPage->Undo().UndoList().empty());
            ran = true;
            pSheet->GetOkButton()->click();
        });
        f.Doc().OnVerifyTransactions();
        QVERIFY(ran);
        QCOMPARE(shown, (QStringList{"First", "Second", "Third"}));
        f.CheckTheWindowShowsTheFile();
    }

    // Categories: Market, a top-level category with Apples and Pears, goes
    // under Food; its subcategories go first, and the database refuses
    // Market's own row after theirs were written. The window then shows the
    // categories where the file keeps them, and a Delete of Market (which a
    // line on Market : Apples uses) takes nothing from the file.
    void aRefusedCategoryMoveLeavesTheCategoriesOfTheFile()
    {
        CFixture f;
        CManager& manager = f.Doc().m_manager;
        CCategoryList& categories = f.Doc().m_categories;
        QString undo, redo;
        for (const char* path : {"Food", "Market", "Market:Apples", "Market:Pears"})
            QVERIFY(manager.AddCategoryByPath(QLatin1String(path), CCategory::Expense, categories, undo, redo, true));
        CCategory* pMarket = manager.FindCategoryByPath(QStringLiteral("Market"), categories);
        CCategory* pApples = manager.FindCategoryByPath(QStringLiteral("Market:Apples"), categories);
        const int apples = f.Add(QStringLiteral("Apples"), CTransaction::Expense, 4.20, 2024, 11, 12, &f.A(), pApples);
        QVERIFY(apples >= 0);
        const int market = pMarket->m_nId;
        manager.GetDatabase().Execute(QStringLiteral("create trigger refuseMarket before update on categories when "
                                                     "old.id = %1 and new.parentCategoryId <> -1 begin "
                                                     "select raise(abort, 'disk refused'); end")
                                          .arg(market)
                                          .toUtf8()
                                          .constData());
        const auto parentsInFile = [&] {
            return FileColumn(f, QStringLiteral("select c.name || ' under ' || ifnull(p.name, '-') from categories c "
                                                  "left join categories p on p.id = c.parentCategoryId where c.name "
                                                  "in ('Apples', 'Pears', 'Market') order by c.name"));
        };
        const QStringList before = parentsInFile();
        QCOMPARE(before, (QStringList{"Apples under Market", "Market under -", "Pears under Market"}));

        QStringList shown;
        bool ran = false;
        WhenModal([&](QWidget* pModal) {
            auto* pList = pModal->findChild<CCvListCtrl*>(QStringLiteral("1029"));
            QVERIFY(pList);
            const auto select = [&](const QString& text) {
                for (int row = 0; row < pList->GetItemCount(); ++row)
                    if (pList->GetItemText(row, 1) == text)
                        pList->setCurrentItem(pList->topLevelItem(row));
            };
            select(QStringLiteral("Market"));
            QTest::mouseClick(pModal->findChild<QRadioButton*>(QStringLiteral("1004")), Qt::LeftButton);
            auto* pParent = pModal->findChild<QComboBox*>(QStringLiteral("1028"));
            pParent->setCurrentIndex(pParent->findText(QStringLiteral("Food")));
            QTest::mouseClick(pModal->findChild<QPushButton*>(QStringLiteral("1048")), Qt::LeftButton);
            for (int row = 0; row < pList->GetItemCount(); ++row)
                shown << pList->GetItemText(row, 1);
            // Market is not empty: the line on Market : Apples keeps it.
            select(QStringLiteral("Market"));
            QTest::mouseClick(pModal->findChild<QAbstractButton*>(QStringLiteral("1047")), Qt::LeftButton);
            ran = true;
            QTest::mouseClick(pModal->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        });
        f.Doc().OnCategories();
        QVERIFY(ran);
        QVERIFY(!f.env.messages.shown.isEmpty());
        const QString text = f.env.messages.shown.front().text;
        QVERIFY2(text.startsWith(EngineTexts::Get(EngineTexts::DatabaseFailure)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("disk refused")));
        // The file, memory and the window agree: Apples and Pears under
        // Market, and Market at the top.
        QCOMPARE(parentsInFile(), before);
        QVERIFY(!pMarket->m_pParent);
        QStringList inMemory;
        for (const CCategory& sub : pMarket->m_subcategories)
            inMemory << sub.m_strName;
        QCOMPARE(inMemory, (QStringList{"Apples", "Pears"}));
        const qsizetype marketRow = shown.indexOf(QStringLiteral("Market"));
        QVERIFY2(marketRow >= 0 && marketRow + 2 < shown.size(), qPrintable(shown.join(u'|')));
        QVERIFY2(shown[marketRow + 1].endsWith(QStringLiteral("Apples")) &&
                     shown[marketRow + 2].endsWith(QStringLiteral("Pears")),
                 qPrintable(shown.join(u'|')));
        // Every line's category is a row of the file.
        QCOMPARE(FileColumn(f, QStringLiteral("select count(*) from transactions where categoryId <> -1 and "
                                                "categoryId not in (select id from categories)")),
                 QStringList{"0"});
        // Loaded again, the project shows the same tree.
        f.Doc().ReloadProjectData();
        QCOMPARE(manager.FindCategoryByPath(QStringLiteral("Market:Apples"), f.Doc().m_categories)->m_strName,
                 QStringLiteral("Apples"));
    }

    // The file holds a subcategory the window does not show (memory and
    // file apart, as the refused move above once left them): a Delete of
    // its parent is refused and takes no row.
    void aDeleteNeverTakesASubcategoryTheWindowDoesNotShow()
    {
        CFixture f;
        CManager& manager = f.Doc().m_manager;
        CCategoryList& categories = f.Doc().m_categories;
        QString undo, redo;
        for (const char* path : {"Food", "Market", "Market:Apples"})
            QVERIFY(manager.AddCategoryByPath(QLatin1String(path), CCategory::Expense, categories, undo, redo, true));
        CCategory* pMarket = manager.FindCategoryByPath(QStringLiteral("Market"), categories);
        CCategory* pFood = manager.FindCategoryByPath(QStringLiteral("Food"), categories);
        pFood->m_subcategories.splice(pFood->m_subcategories.end(), pMarket->m_subcategories);
        pFood->m_subcategories.back().m_pParent = pFood;
        const QString count = QStringLiteral("select count(*) from categories");
        const QStringList rows = FileColumn(f, count);
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception,
                                 manager.DeleteCategory(pMarket->m_nId, categories, undo, redo));
        QCOMPARE(FileColumn(f, count), rows);
        QVERIFY(manager.FindCategoryByPath(QStringLiteral("Market"), categories));
    }
};

QTEST_MAIN(tst_RefusedEdits)
#include "tst_RefusedEdits.moc"
