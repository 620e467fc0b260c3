// Texts pasted into a dialog's fields from another program, with control
// characters in them (U+0001, VT, FF, ESC, DEL): the open project keeps each
// text as its file stores it, every such character a blank, so that the
// project shows the same texts before and after it is opened again. Tab
// and line ends stay in notes and a transaction's name; a one-line name (an
// account's, a category's, a shopping item's) takes them as blanks too, so
// that no list shows it in a row twice as high.
#include "DialogTestTools.h"
#include "ProjectDialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "dialogs/project/CAccountDlg.h"
#include "dialogs/project/CCategoriesDialog.h"
#include "dialogs/project/CDlgNotes.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CPageCNTGeneral.h"
#include "model/CManager.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <functional>

using namespace ProjectDialogTest;
using DialogTest::Control;
using DialogTest::WhenModal;

namespace {

using G = CPageCNTGeneral;

QString Controls(const QString& word)
{
    return word.left(2) + QChar(1) + QChar(11) + QChar(12) + QChar(27) + QChar(127) + word.mid(2) +
           QStringLiteral("\tx");
}
QString Blanked(const QString& word)
{
    return word.left(2) + QStringLiteral("     ") + word.mid(2) + QStringLiteral("\tx");
}
// The same in a one-line name.
QString OneLined(const QString& word)
{
    return word.left(2) + QStringLiteral("     ") + word.mid(2) + QStringLiteral(" x");
}
// A cell of a table with the line end after it, as copied from a
// spreadsheet, and what a one-line name keeps of it.
QString WithLineEnd(const QString& word)
{
    return Controls(word) + QStringLiteral("\r\n");
}
QString OneLinedWithLineEnd(const QString& word)
{
    return OneLined(word) + QStringLiteral("  ");
}

// The text on the clipboard, pasted with Ctrl+V into the field.
void Paste(QWidget* pField, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_V, Qt::ControlModifier);
}

QString FieldText(QWidget* pField)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(pField))
        return pEdit->text();
    return qobject_cast<QPlainTextEdit*>(pField)->toPlainText();
}

// Pastes the text into the emptied field and checks that the field took it
// whole, control characters included, as the user's paste gives them.
void PasteWhole(QWidget* pField, const QString& text)
{
    QVERIFY(pField);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pField))
        pEdit->clear();
    else
        qobject_cast<QPlainTextEdit*>(pField)->clear();
    Paste(pField, text);
    QCOMPARE(FieldText(pField), text);
}

// The texts the test looks at, in a project: the newest category's name,
// the newest account's name and notes, the note of 20 November 2024, the
// newest transaction's name and notes.
QStringList Texts(CTovrinDoc& doc, const QString& field)
{
    if (field == QLatin1String("category")) {
        const CCategory* pNewest = nullptr;
        for (const CCategory& category : doc.m_categories)
            if (!pNewest || category.m_nId > pNewest->m_nId)
                pNewest = &category;
        return pNewest ? QStringList{pNewest->m_strName} : QStringList();
    }
    if (field == QLatin1String("account")) {
        const CAccount* pNewest = nullptr;
        for (const CAccount& account : doc.m_accounts)
            if (!pNewest || account.m_nId > pNewest->m_nId)
                pNewest = &account;
        return pNewest ? QStringList{pNewest->m_strName, pNewest->m_strDescription, pNewest->m_strBankName}
                       : QStringList();
    }
    if (field == QLatin1String("shopping")) {
        const CShopingItem* pNewest = nullptr;
        for (const CShopingItem& item : doc.m_shopingList)
            if (!pNewest || item.m_nId > pNewest->m_nId)
                pNewest = &item;
        return pNewest ? QStringList{pNewest->m_strName, pNewest->m_strShop} : QStringList();
    }
    if (field == QLatin1String("note")) {
        const CDay* pDay = doc.m_manager.FindDay(CSimpleDate(2024, 11, 20), *doc.m_pMonths);
        return pDay ? QStringList{pDay->m_strNote} : QStringList();
    }
    const CTransaction* pNewest = nullptr;
    for (CMonth& month : *doc.m_pMonths)
        for (CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions)
                if (!pNewest || t.m_nId > pNewest->m_nId)
                    pNewest = &t;
    return pNewest ? QStringList{pNewest->m_strName, pNewest->m_strDescription} : QStringList();
}

} // namespace

class tst_PastedControlCharacters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(DialogTest::UseEnglish()); }

    void theOpenProjectKeepsTextsAsTheFileStoresThem_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("category name in the categories dialog")
            << "category" << QStringList{OneLined(QStringLiteral("Groceries"))};
        QTest::newRow("account name, notes and bank in the accounts dialog")
            << "account"
            << QStringList{OneLined(QStringLiteral("Wallet")), Blanked(QStringLiteral("Pocket money")),
                           OneLined(QStringLiteral("Savings bank"))};
        QTest::newRow("item name and shop in the shopping list")
            << "shopping"
            << QStringList{OneLinedWithLineEnd(QStringLiteral("Apples")),
                           OneLinedWithLineEnd(QStringLiteral("Market hall"))};
        QTest::newRow("day note in the note dialog") << "note" << QStringList{Blanked(QStringLiteral("Buy bread"))};
        QTest::newRow("transaction name and notes in the new-transaction sheet")
            << "transaction" << QStringList{Blanked(QStringLiteral("Busfare")), Blanked(QStringLiteral("To town"))};
    }
    void theOpenProjectKeepsTextsAsTheFileStoresThem()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, stored);
        CProjectFixture project;
        CTovrinDoc& doc = project.Doc();
        doc.SaveProject(QDir(project.env.projects).filePath(QStringLiteral("Pasted.tovrin")));
        QVERIFY(doc.SaveNow());
        CAppDialogFactory factory;
        CDialogFactory::Register(&factory);
        const auto unregister = qScopeGuard([] { CDialogFactory::Register(nullptr); });
        doc.SetCurrentMonth(11, 2024);
        doc.SetCurrentDay(20);

        if (field == QLatin1String("category")) {
            CCategoriesDialog dialog(&g_language, &g_utilFuncs);
            Attach(dialog, doc);
            PasteWhole(Find<QLineEdit>(&dialog, 1000), Controls(QStringLiteral("Groceries")));
            Click(&dialog, 1121);
            Click(&dialog, 1046);
        } else if (field == QLatin1String("account")) {
            CAccountDlg dialog(&g_language, &g_utilFuncs);
            dialog.SetManager(&doc.m_manager);
            dialog.m_pProject = doc.m_pProject.get();
            dialog.m_pCalculator = &doc.m_calculator;
            dialog.m_pMonths = doc.m_pMonths.get();
            dialog.m_pAccounts = &doc.m_accounts;
            dialog.m_pSettings = doc.m_pSettings;
            doc.Recalculate();
            dialog.OnInitDialog();
            dialog.show();
            PasteWhole(Find<QLineEdit>(&dialog, 1056), Controls(QStringLiteral("Wallet")));
            PasteWhole(Find<QLineEdit>(&dialog, 1055), Controls(QStringLiteral("Pocket money")));
            PasteWhole(Find<QLineEdit>(&dialog, 1061), Controls(QStringLiteral("Savings bank")));
            Choose(&dialog, 1028, QStringLiteral("Savings"));
            Click(&dialog, 1053);
        } else if (field == QLatin1String("shopping")) {
            CDlgShopingList dialog(&g_language, &g_utilFuncs);
            Attach(dialog, doc);
            PasteWhole(Find<QLineEdit>(&dialog, 1000), WithLineEnd(QStringLiteral("Apples")));
            PasteWhole(Find<QLineEdit>(&dialog, 1006), WithLineEnd(QStringLiteral("Market hall")));
            Click(&dialog, 1036);
            // The list's row is one line high, as every other row.
            auto* pList = Find<QTreeWidget>(&dialog, 1029);
            QVERIFY(pList && pList->topLevelItemCount() == 1);
            QVERIFY(!pList->topLevelItem(0)->text(2).contains(u'\n'));
        } else if (field == QLatin1String("note")) {
            bool worked = false;
            WhenModal([&](QWidget* pDialog) {
                const auto close = qScopeGuard([pDialog] {
                    if (pDialog->isVisible())
                        pDialog->close();
                });
                PasteWhole(Control<QPlainTextEdit>(pDialog, CDlgNotes::IdNote), Controls(QStringLiteral("Buy bread")));
                QTest::mouseClick(Control<QPushButton>(pDialog, CDlgNotes::IdClose), Qt::LeftButton);
                worked = true;
            });
            doc.OnNote();
            QVERIFY(worked);
        } else {
            bool worked = false;
            WhenModal([&](QWidget* pModal) {
                auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
                // The sheet closes whatever the script found, so that a
                // failure ends the test instead of leaving it waiting.
                const auto close = qScopeGuard([pModal] {
                    if (pModal->isVisible())
                        pModal->close();
                });
                QVERIFY(pSheet);
                QWidget* pGeneral = Control<QWidget>(pSheet, G::kDialogId);
                PasteWhole(Control<QComboBox>(pGeneral, G::IdName)->lineEdit(), Controls(QStringLiteral("Busfare")));
                // An expense is booked on a category: the first the list offers.
                auto* pCategory = Control<QComboBox>(pGeneral, G::IdCategory);
                QVERIFY(pCategory->count() > 1);
                pCategory->setCurrentIndex(1);
                auto* pAmount = Control<QLineEdit>(pGeneral, G::IdAmount);
                pAmount->clear();
                QTest::keyClicks(pAmount, QStringLiteral("5"));
                PasteWhole(Control<QPlainTextEdit>(pGeneral, G::IdNotes), Controls(QStringLiteral("To town")));
                QVERIFY(pSheet->GetOkButton()->isEnabled());
                QTest::mouseClick(pSheet->GetOkButton(), Qt::LeftButton);
                worked = true;
            });
            doc.OnNewTransaction();
            QVERIFY(worked);
        }

        QCOMPARE(project.TakeMessages(), QStringList());
        QCOMPARE(Texts(doc, field), stored);
        QVERIFY(doc.SaveNow());
        CTestDoc reopened(project.env.settings);
        QVERIFY2(reopened.OpenProjectFile(doc.GetProjectPath()), qPrintable(project.TakeMessages().join(u' ')));
        QCOMPARE(Texts(reopened, field), stored);
    }
};

QTEST_MAIN(tst_PastedControlCharacters)
#include "tst_PastedControlCharacters.moc"
