// The accounts, account balances, categories and shopping-list dialogs in
// each of the five languages: laid out by their layouts, every label,
// button and box shows its whole text, nothing lies outside the dialog, and
// the captions come from the language files. With CT_SHOT_DIR set, each is
// also saved there as a picture.
#include "ProjectDialogTestTools.h"

#include "dialogs/project/CAccountDlg.h"
#include "dialogs/project/CAccountsStateDlg.h"
#include "dialogs/project/CCategoriesDialog.h"
#include "dialogs/project/CDlgShopingList.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace ProjectDialogTest;

namespace {

// The text without its mnemonic marks, as it is drawn.
QString Drawn(QString text)
{
    // Doubled marks are set aside first, or the removal of single ones would take them too: "Save
    // && &Close" becomes "Save \x01 Close" and then "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Every shown text that does not fit its control, named by the control.
QStringList CutTexts(QWidget* pDialog)
{
    QStringList cut;
    // The search goes down through nested widgets, whose positions are relative to their own
    // parents; mapTo turns them into dialog coordinates before the comparison. A widget that lies
    // outside and is also too narrow is listed twice.
    for (QWidget* pWidget : pDialog->findChildren<QWidget*>()) {
        // A widget counts as visible only when its parents are shown too, so the dialog must be on
        // screen before this runs, and controls on hidden pages are passed over.
        if (!pWidget->isVisible())
            continue;
        const QRect inDialog(pWidget->mapTo(pDialog, QPoint(0, 0)), pWidget->size());
        if (!pDialog->rect().contains(inDialog))
            cut << pWidget->objectName() + QStringLiteral(" outside");
        QString text;
        // Widgets of other kinds keep an empty text and are left out by the test at the end of the
        // loop.
        int room = 0;
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
            text = Drawn(pLabel->text());
            room = pLabel->contentsRect().width();
        } else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            text = Drawn(pButton->text());
            // The button's own frame, box or circle comes before the text.
            if (pWidget->width() < pButton->sizeHint().width())
                cut << pWidget->objectName() + QStringLiteral(": ") + text;
            // Buttons are judged by their size hint and leave room at 0, so going on to the common
            // test would report every button that has a text.
            continue;
        } else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget)) {
            text = Drawn(pGroup->title());
            room = pGroup->width();
        }
        if (!text.isEmpty() && pWidget->fontMetrics().horizontalAdvance(text) > room)
            cut << pWidget->objectName() + QStringLiteral(": ") + text;
    }
    return cut;
}

void Show(QDialog& dialog, const QString& shotName)
{
    // The size is adjusted and the window exposed before anything is measured, because the layouts
    // have to give the controls their final places first. A failure returns from this helper
    // alone, and the test goes on to the next dialog.
    dialog.show();
    dialog.adjustSize();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString folder = qEnvironmentVariable("CT_SHOT_DIR");
    if (!folder.isEmpty())
        dialog.grab().save(QDir(folder).filePath(shotName + QStringLiteral(".png")));
    const QStringList cut = CutTexts(&dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(shotName + QStringLiteral(": ") + cut.join(QStringLiteral(", "))));
}

} // namespace

// Opens four dialogs on the lists of one small document and measures their texts, once for every
// entry of Languages(). A row makes a fresh project, switches the global language, and only then
// builds the dialogs, which are filled, initialised, compared with the expected caption where
// there is one, and passed to Show. The dialogs hold pointers into the document, so the fixture is
// declared before them and outlives them. They stay open together until the row ends.
class tst_ProjectDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { UseLanguage(Languages().front()); }

    void everyLabelFitsInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        // The row carries an index into Languages() and is named by the language's file, so a
        // failure tells which file to look at.
        for (int i = 0; i < int(Languages().size()); ++i)
            QTest::newRow(Languages()[size_t(i)].file) << i;
    }
    void everyLabelFitsInEveryLanguage()
    {
        QFETCH(int, language);
        CProjectFixture project;
        const CLanguageChoice& choice = Languages()[size_t(language)];
        QVERIFY(UseLanguage(choice));
        // Keeps what stands before the first dot, so a file called name.ext gives pictures such as
        // name-accounts.png.
        const QString tag = QString::fromLatin1(choice.file).section(u'.', 0, 0);
        CTovrinDoc& doc = project.Doc();
        QString undo, redo;
        // Puts one item on the shopping list, so that dialog is measured with a filled row. The
        // undo and redo texts are required by the call and not used afterwards.
        doc.m_manager.AddShopingItem(doc.m_shopingList, doc.m_categories, QStringLiteral("Milk"), QString(), 1,
                                     QStringLiteral("1.20"), QStringLiteral("Market"), QString(), undo, redo, true);

        CAccountDlg accounts(&g_language, &g_utilFuncs);
        accounts.SetManager(&doc.m_manager);
        accounts.m_pProject = doc.m_pProject.get();
        accounts.m_pCalculator = &doc.m_calculator;
        accounts.m_pMonths = doc.m_pMonths.get();
        accounts.m_pAccounts = &doc.m_accounts;
        accounts.m_pSettings = doc.m_pSettings;
        accounts.OnInitDialog();
        QCOMPARE(accounts.windowTitle(), g_resources.GetDialogText(174, 0));
        // Two empty texts would also compare equal, so the caption is checked for content as well.
        QVERIFY(!accounts.windowTitle().isEmpty());
        Show(accounts, tag + QStringLiteral("-accounts"));

        CAccountsStateDlg balances(&g_language, &g_utilFuncs);
        balances.m_pSettings = doc.m_pSettings;
        balances.m_pAccounts = &doc.m_accounts;
        // This caption is handed in by the caller from the language texts, so it is not compared
        // with a dialog resource as the other three are.
        balances.m_strTitle = g_language.GetText(49);
        balances.OnInitDialog();
        Show(balances, tag + QStringLiteral("-balances"));

        CCategoriesDialog categories(&g_language, &g_utilFuncs);
        categories.m_pManager = &doc.m_manager;
        categories.m_pProject = doc.m_pProject.get();
        categories.m_pSettings = doc.m_pSettings;
        categories.m_pCategories = &doc.m_categories;
        categories.m_pMonths = doc.m_pMonths.get();
        categories.m_pShopingList = &doc.m_shopingList;
        categories.OnInitDialog();
        QCOMPARE(categories.windowTitle(), g_resources.GetDialogText(167, 0));
        Show(categories, tag + QStringLiteral("-categories"));

        // Works on the same shopping list and categories as the dialog before it, which is still
        // open.
        CDlgShopingList shopping(&g_language, &g_utilFuncs);
        shopping.m_pManager = &doc.m_manager;
        shopping.m_pMonths = doc.m_pMonths.get();
        shopping.m_pShopingList = &doc.m_shopingList;
        shopping.m_pSettings = doc.m_pSettings;
        shopping.m_pProject = doc.m_pProject.get();
        shopping.m_pCategories = &doc.m_categories;
        shopping.OnInitDialog();
        QCOMPARE(shopping.windowTitle(), g_resources.GetDialogText(308, 0));
        Show(shopping, tag + QStringLiteral("-shopping"));
    }
};

QTEST_MAIN(tst_ProjectDialogLayout)
#include "tst_ProjectDialogLayout.moc"
