// The options: the pages edit a working copy that the program's settings
// take over only on OK, each page's controls and Restore Defaults, and the
// checks of typed numbers.
#include "ProjectCommandTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvStatic.h"
#include "core/CSettingsFile.h"
#include "dialogs/project/CDlgOptBackup.h"
#include "dialogs/project/CDlgOptGeneral.h"
#include "dialogs/project/CDlgOptInternational.h"
#include "dialogs/project/CDlgOptionNetwork.h"
#include "dialogs/project/CDlgOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

using namespace ProjectCommandTest;

namespace {

template <class T>
T* Control(QWidget* pParent, int id)
{
    // A control's object name is its id in decimal. The search goes through all levels below
    // pParent, and ids repeat between pages (1000 is a field on the International, Backup and
    // Network pages), so callers pass the page and not the dialog for such ids.
    T* p = pParent->findChild<T*>(QString::number(id));
    if (!p)
        qFatal("control %d missing", id);
    return p;
}

// The program's dialogs, with the colour and font dialogs answering as
// scripted.
class CChoosersOfTest : public CAppDialogFactory
{
public:
    CColorDialogResult RunColorDialog(const CColorDialogRequest& request) override
    {
        return scripted.RunColorDialog(request);
    }
    CFontDialogResult RunFontDialog(const CFontDialogRequest& request) override
    {
        return scripted.RunFontDialog(request);
    }
    // Public so that a test can set the answers before a click and afterwards read which requests
    // were made.
    CScriptedChoosers scripted;
};

LOGFONTW Font(const QString& face, int height, int weight)
{
    // Zeroes the fields that are not set below. A negative height means the height of the
    // characters in pixels, without the leading.
    LOGFONTW font = {};
    SetFaceName(font, face);
    font.lfHeight = height;
    font.lfWeight = weight;
    return font;
}

// What the options can change, as text.
QStringList Snapshot(const CSettings& s)
{
    // The order matters: a test reads entry 0 back as the default text colour.
    return {QString::number(s.defaultTextColor),
            QString::number(s.negativeTextColor),
            QString::number(s.positiveTextColor),
            FaceName(s.font),
            QString::number(s.font.lfHeight),
            QString::number(s.autoCheckTransactions),
            QString::number(s.autoCheckBudget),
            s.language,
            QString::number(s.decimals),
            QString::number(s.showDefaultCurrencySymbol),
            QString::number(s.backupCount),
            QString::number(s.proxyPort)};
}

// The options dialog on a working copy of the settings, adjusted before
// the dialog reads it.
struct COptionsOnCopy
{
    // The adjustment has to run before OnInitDialog, which loads the controls from the copy; a
    // later change to the copy would not show in them.
    COptionsOnCopy(const CSettings& settings, const std::function<void(CSettings&)>& adjust = {})
        : dialog(&g_language, &g_utilFuncs)
    {
        working.CopyFrom(&settings);
        if (adjust)
            adjust(working);
        dialog.m_pSettings = &working;
        dialog.OnInitDialog();
    }
    // Declared before the dialog, which keeps a pointer to it, so that it is destroyed after the
    // dialog.
    CSettings working;
    CDlgOptions dialog;
};

} // namespace

// Tests the options at two levels. Some run the whole command on a document, with a queued action
// working in the modal dialog, and then look at the environment's settings; the others open the
// dialog or a single page on a local copy and look at that copy. In both cases a page gets its
// m_pSettings before OnInitDialog loads the controls, and most edits reach the copy only through
// Apply or OK, while colours, Restore Defaults and one check box write at once.
class tst_OptionsDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDialogEnvironment> m_pEnv;
    // Registered by plain pointer, so cleanup unregisters it before destroying it.
    std::unique_ptr<CChoosersOfTest> m_pFactory;

    // Runs Tools > Options of a document with the program's dialog; the
    // action works in the shown dialog and closes it.
    void RunOptions(CTovrinDoc& doc, std::function<void(CDlgOptions*)> action)
    {
        // OnOptions blocks while the dialog is open. The timer fires in the dialog's own event
        // loop, when the dialog is already the active modal widget.
        QTimer::singleShot(0, [action] {
            auto* pDialog = dynamic_cast<CDlgOptions*>(QApplication::activeModalWidget());
            QVERIFY(pDialog);
            action(pDialog);
            // A failed check returns from the action only and leaves the dialog open; rejecting it
            // here lets OnOptions return and the test end.
            if (pDialog->isVisible())
                pDialog->reject();
        });
        doc.OnOptions();
    }

    // Changes a colour, the font and both check boxes of the General page.
    void ChangeGeneralPage(CDlgOptions* pDialog)
    {
        // The answers are set first, because the clicks below run the scripted colour and font
        // dialogs straight away.
        m_pFactory->scripted.chosenColour = RGB(10, 20, 30);
        m_pFactory->scripted.chosenFont = Font(QStringLiteral("DejaVu Serif"), -16, 700);
        Control<QPushButton>(pDialog, 1150)->click();
        Control<QPushButton>(pDialog, 1235)->click();
        // A click toggles the box whatever its state, so tests compare with the opposite of the
        // earlier value.
        Control<QCheckBox>(pDialog, 1157)->click();
        Control<QCheckBox>(pDialog, 1158)->click();
    }

private slots:
    void init()
    {
        m_pEnv = std::make_unique<CDialogEnvironment>();
        // A known starting font that differs from the one ChangeGeneralPage picks in face, height
        // and weight, so that a change can be seen.
        m_pEnv->settings.font = Font(QStringLiteral("Arial"), -11, 400);
        m_pFactory = std::make_unique<CChoosersOfTest>();
        CDialogFactory::Register(m_pFactory.get());
    }
    void cleanup()
    {
        CDialogFactory::Register(nullptr);
        m_pFactory.reset();
        m_pEnv.reset();
    }

    void cancelLeavesTheSettingsAsTheyWere()
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        const QStringList before = Snapshot(m_pEnv->settings);
        RunOptions(doc, [this](CDlgOptions* pDialog) {
            ChangeGeneralPage(pDialog);
            // Shows that the edit did reach the working copy; without this, unchanged settings
            // after Cancel would prove nothing.
            QCOMPARE(pDialog->m_pSettings->defaultTextColor, RGB(10, 20, 30));
            Control<QPushButton>(pDialog, 2)->click();
        });
        // The colour dialog was opened once, and it was offered the colour in use before the
        // change.
        QCOMPARE(m_pFactory->scripted.colourRequests, QList<COLORREF>({before[0].toUInt()}));
        QCOMPARE(m_pFactory->scripted.fontRequests, 1);
        QCOMPARE(Snapshot(m_pEnv->settings), before);
    }

    void okTakesTheChangesOver()
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        const bool transactionsBefore = m_pEnv->settings.autoCheckTransactions;
        RunOptions(doc, [this](CDlgOptions* pDialog) {
            ChangeGeneralPage(pDialog);
            Control<QPushButton>(pDialog, 1)->click();
        });
        QCOMPARE(m_pEnv->settings.defaultTextColor, RGB(10, 20, 30));
        QCOMPARE(FaceName(m_pEnv->settings.font), QStringLiteral("DejaVu Serif"));
        QCOMPARE(m_pEnv->settings.font.lfHeight, -16);
        // The box was clicked once, so the stored value is the reverse of the one read before the
        // dialog ran.
        QCOMPARE(bool(m_pEnv->settings.autoCheckTransactions), !transactionsBefore);
    }

    // A count below 1 would delete every backup: the settings raise it
    // when they take the copy over.
    void aBackupCountOf0IsStoredAs1()
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        RunOptions(doc, [](CDlgOptions* pDialog) {
            // Picking an entry in the tree switches the page: entry 1 is International, 2 is
            // Backup and 3 is Network.
            pDialog->Tree()->setCurrentItem(pDialog->Tree()->topLevelItem(2));
            QCOMPARE(pDialog->CurrentPage(), static_cast<COptionsPage*>(pDialog->Backup()));
            auto* pCount = Control<QLineEdit>(pDialog->Backup(), 1000);
            // With the old count selected, the typed 0 replaces it; otherwise it would be added to
            // its digits.
            pCount->selectAll();
            QTest::keyClicks(pCount, QStringLiteral("0"));
            Control<QPushButton>(pDialog, 1)->click();
        });
        QCOMPARE(m_pEnv->settings.backupCount, 1);
    }

    void choosingRussianStoresItsCode()
    {
        COptionsOnCopy options(m_pEnv->settings);
        CSettings& working = options.working;
        CDlgOptions& dialog = options.dialog;
        auto* pBox = Control<QComboBox>(dialog.International(), 1031);
        QCOMPARE(pBox->currentText(), QStringLiteral("English"));
        // The box lists the five languages in sorted order.
        QStringList shown;
        for (int i = 0; i < pBox->count(); ++i)
            shown << pBox->itemText(i);
        QCOMPARE(shown, QStringList({"English", "German (Deutsch)", "Portuguese (Brazil) (Português do Brasil)",
                                     "Russian (Русский)", "Spanish (Español)"}));
        // Found by its text, because the order of the rows follows the sorted names and says
        // nothing about the language codes.
        pBox->setCurrentIndex(pBox->findText(QStringLiteral("Russian (Русский)")));
        Control<QPushButton>(&dialog, 1)->click();
        QCOMPARE(working.language, QStringLiteral("ru"));
    }

    // Whatever the interface language, each language is listed under its
    // own name as well, so a person finds the way back from a language
    // they cannot read; the language in use is named once.
    void everyLanguageIsFoundByItsOwnName_data()
    {
        // The numbers passed to UseLanguage: 0 English, 1 German, 2 Portuguese, 3 Spanish, 4
        // Russian. An entry is the name in the interface language with the own name in brackets,
        // and the own name alone when the two languages are the same.
        QTest::addColumn<int>("interface");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Russian in English") << 0 << "ru"
                                            << "Russian (Русский)";
        QTest::newRow("English in English") << 0 << "en"
                                            << "English";
        QTest::newRow("English in Russian") << 4 << "en"
                                            << "Английский (English)";
        QTest::newRow("Russian in Russian") << 4 << "ru"
                                            << "Русский";
        QTest::newRow("German in German") << 1 << "de"
                                          << "Deutsch";
        QTest::newRow("Spanish in German") << 1 << "es"
                                           << "Spanisch (Español)";
        QTest::newRow("Portuguese in Spanish") << 3 << "pt-br"
                                               << "Portugués (Brasil) (Português do Brasil)";
        QTest::newRow("German in Portuguese") << 2 << "de"
                                              << "Alemão (Deutsch)";
        QTest::newRow("Portuguese in Portuguese") << 2 << "pt-br"
                                                  << "Português (Brasil)";
    }
    void everyLanguageIsFoundByItsOwnName()
    {
        QFETCH(int, interface);
        QFETCH(QString, code);
        QFETCH(QString, entry);
        QVERIFY(UseLanguage(interface));
        // The language is shared by the whole program. The guard puts English back even when a
        // check below fails and leaves the function early.
        const auto back = qScopeGuard([] { UseLanguage(0); });
        CSettings working;
        working.CopyFrom(&m_pEnv->settings);
        CDlgOptInternational page(&g_language, &g_utilFuncs);
        page.m_pSettings = &working;
        page.OnInitDialog();
        auto* pBox = Control<QComboBox>(&page, 1031);
        QCOMPARE(pBox->count(), 5);
        // Each row carries its language code as item data, which stays the same while the shown
        // text changes with the interface.
        QCOMPARE(pBox->itemText(pBox->findData(code)), entry);
        // Every entry carries its language's own name.
        const QList<QPair<QString, QString>> ownNames = {
            {"en", "English"}, {"pt-br", "Português"}, {"de", "Deutsch"}, {"es", "Español"}, {"ru", "Русский"}};
        for (const auto& [language, own] : ownNames) {
            const int row = pBox->findData(language);
            QVERIFY2(row >= 0 && pBox->itemText(row).contains(own), qPrintable(language));
        }
        // Choosing the entry and OK takes its code.
        pBox->setCurrentIndex(pBox->findText(entry));
        page.Apply();
        QCOMPARE(working.language, code);
    }

    void decimalsStayWithin0To6()
    {
        COptionsOnCopy options(m_pEnv->settings);
        CSettings& working = options.working;
        CDlgOptions& dialog = options.dialog;
        dialog.show();
        dialog.Tree()->setCurrentItem(dialog.Tree()->topLevelItem(1));
        // The number lives in two controls, an edit field and a spin box, and the test checks that
        // they agree.
        auto* pSpin = Control<QSpinBox>(dialog.International(), 1149);
        auto* pEdit = Control<QLineEdit>(dialog.International(), 1000);
        QCOMPARE(pEdit->text(), QStringLiteral("2"));
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QStringLiteral("9"));
        // The typed 9 is cut to 6 at once in both controls, without waiting for OK.
        QCOMPARE(pEdit->text(), QStringLiteral("6"));
        QCOMPARE(pSpin->value(), 6);
        pSpin->stepUp();
        QCOMPARE(pSpin->value(), 6);
        // Ten steps down from 6 would pass 0; the value stops there, and one step up then gives
        // the 1 that OK stores.
        for (int i = 0; i < 10; ++i)
            pSpin->stepDown();
        QCOMPARE(pSpin->value(), 0);
        pSpin->stepUp();
        Control<QPushButton>(&dialog, 1)->click();
        QCOMPARE(working.decimals, 1);
    }

    void typedNumbersAreReadUpToTheFirstOtherCharacter_data()
    {
        // Leading blanks and one sign are accepted, then digits up to the first other character: "
        // -12 files" gives -12. Text without a number gives 0, and a number too large for an int
        // gives the largest one, 2147483647.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("port and a letter") << "8080x" << 8080;
        QTest::newRow("letters only") << "abc" << 0;
        QTest::newRow("blanks and sign") << "  -12 files" << -12;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("too many digits") << "99999999999" << 2147483647;
    }
    void typedNumbersAreReadUpToTheFirstOtherCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(COptionsPage::ReadDecimal(text), value);
    }

    void theProxyPortMustBeAPortWhileTheProxyIsUsed_data()
    {
        // With the proxy in use, 0 and 70000 are refused (65535 is the highest port), and so is
        // "http", which reads as 0. "8080x" passes as 8080. Without the proxy, an empty field is
        // accepted and stored as 0.
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("stored");
        QTest::newRow("port and a letter") << true << "8080x" << true << 8080;
        QTest::newRow("zero") << true << "0" << false << 0;
        QTest::newRow("too large") << true << "70000" << false << 0;
        QTest::newRow("letters") << true << "http" << false << 0;
        QTest::newRow("no proxy, no port") << false << "" << true << 0;
    }
    void theProxyPortMustBeAPortWhileTheProxyIsUsed()
    {
        QFETCH(bool, useProxy);
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        QFETCH(int, stored);
        COptionsOnCopy options(m_pEnv->settings, [&](CSettings& s) {
            // The box starts in the opposite state, so that the click further down brings it to
            // useProxy through the dialog's own handling.
            s.useProxy = !useProxy;
            // A valid port that no row expects: finding it afterwards means that nothing was
            // written, and finding another means that OK stored the field.
            s.proxyPort = 3128;
        });
        CSettings& working = options.working;
        CDlgOptions& dialog = options.dialog;
        dialog.show();
        Control<QCheckBox>(dialog.Network(), 1050)->click();
        Control<QLineEdit>(dialog.Network(), 1001)->setText(port);
        Control<QPushButton>(&dialog, 1)->click();
        // The dialog is only shown, not run, so a refused OK leaves it open with a result other
        // than Accepted.
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        if (accepted) {
            QCOMPARE(working.proxyPort, stored);
            QVERIFY(m_pEnv->messages.shown.isEmpty());
            return;
        }
        // A refusal keeps the old port even in the working copy.
        QCOMPARE(working.proxyPort, 3128);
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QCOMPARE(m_pEnv->messages.shown[0].text, g_resources.GetDialogText(291, 65010));
        // The test never picked this page: the refusal brings it forward and puts the focus in the
        // port field, ready for a correction.
        QCOMPARE(dialog.CurrentPage(), static_cast<COptionsPage*>(dialog.Network()));
        QCOMPARE(dialog.focusWidget(), Control<QWidget>(dialog.Network(), 1001));
    }

    void theProxyBoxesEnableTheirFields()
    {
        CSettings working;
        working.CopyFrom(&m_pEnv->settings);
        working.useProxy = true;
        working.proxyUseAuthentication = true;
        CDlgOptionNetwork page(&g_language, &g_utilFuncs);
        page.m_pSettings = &working;
        page.OnInitDialog();
        auto enabled = [&](int id) { return Control<QWidget>(&page, id)->isEnabled(); };
        // Box 1050 governs the address, the port and the authentication box 1051; 1051 in turn
        // governs fields 1002 and 1003.
        QVERIFY(enabled(1000) && enabled(1001) && enabled(1051) && enabled(1002) && enabled(1003));
        Control<QCheckBox>(&page, 1051)->click();
        QVERIFY(enabled(1000) && enabled(1051) && !enabled(1002) && !enabled(1003));
        // Authentication is ticked again first, so that the last check shows fields 1002 and 1003
        // disabled by the proxy box alone, with 1051 still ticked.
        Control<QCheckBox>(&page, 1051)->click();
        Control<QCheckBox>(&page, 1050)->click();
        QVERIFY(!enabled(1000) && !enabled(1001) && !enabled(1051) && !enabled(1002) && !enabled(1003));
    }

    void enterInsideAPageAppliesItWithoutClosing()
    {
        COptionsOnCopy options(m_pEnv->settings);
        CSettings& working = options.working;
        CDlgOptions& dialog = options.dialog;
        dialog.show();
        dialog.Tree()->setCurrentItem(dialog.Tree()->topLevelItem(3));
        auto* pAddress = Control<QLineEdit>(dialog.Network(), 1000);
        Control<QCheckBox>(dialog.Network(), 1050)->setChecked(true);
        // setChecked does not emit clicked, so the test does not count on the box to enable the
        // address field and does it by hand.
        pAddress->setEnabled(true);
        pAddress->setText(QStringLiteral("proxy.example.org"));
        QTest::keyClick(pAddress, Qt::Key_Return);
        // Return in a page's field writes the page to the copy, with no click on OK.
        QCOMPARE(working.proxyAddr, QStringLiteral("proxy.example.org"));
        QVERIFY(dialog.isVisible());
        // Escape inside a page does not close the dialog either.
        QTest::keyClick(pAddress, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    }

    void generalPageShowsTheColoursAndTheFontAndRestoresDefaults()
    {
        CSettings working;
        working.CopyFrom(&m_pEnv->settings);
        // These values differ from the defaults, so that Restore Defaults has something to undo.
        working.negativeTextColor = RGB(200, 0, 0);
        working.autoSave = false;
        working.autoSaveMinutes = 45;
        CDlgOptGeneral page(&g_language, &g_utilFuncs);
        page.m_pSettings = &working;
        page.OnInitDialog();
        auto* pNegative = Control<CCvStatic>(&page, 1153);
        QCOMPARE(pNegative->m_crText, RGB(200, 0, 0));
        // The sample shows a formatted negative amount in the colour it stands for. The expected
        // text is put together from the same language table and formatter as the program uses.
        QCOMPARE(pNegative->text(), "   " + g_language.GetText(126) + ": " + g_utilFuncs.FormatAmount(-123456789, -1));
        QCOMPARE(Control<CCvStatic>(&page, 1152)->text(), "   " + g_language.GetText(126) + ": " + g_language.GetText(61));
        // 11 pixels are 8 points on a screen of 96 dots per inch.
        if (page.logicalDpiY() == 96)
            QCOMPARE(page.FontPoints(Font(QStringLiteral("Arial"), -11, 400)), 8);
        // 11 pixels at 96 dots per inch are 11 * 72 / 96 = 8.25, so 8 points. On other screens the
        // number differs, which is why the page itself is asked for it here.
        QCOMPARE(Control<CCvStatic>(&page, 1236)->text(),
                 QStringLiteral("Arial, %1\r\nExample defalt font 0123456789").arg(page.FontPoints(working.font)));

        // Cancelling the colour dialog changes nothing.
        m_pFactory->scripted.colourAnswer = IDCANCEL;
        Control<QPushButton>(&page, 1151)->click();
        QCOMPARE(working.negativeTextColor, RGB(200, 0, 0));
        m_pFactory->scripted.colourAnswer = IDOK;
        m_pFactory->scripted.chosenColour = RGB(1, 2, 3);
        Control<QPushButton>(&page, 1034)->click();
        // A chosen colour is in the copy and in its sample at once, without Apply.
        QCOMPARE(working.positiveTextColor, RGB(1, 2, 3));
        QCOMPARE(Control<CCvStatic>(&page, 1154)->m_crText, RGB(1, 2, 3));

        // Restore Defaults also writes straight to the copy: the chosen green goes back to 128,
        // the 45 minutes to 10, and saving is on again. The samples and boxes are refreshed with
        // it.
        Control<QPushButton>(&page, 1155)->click();
        QCOMPARE(working.negativeTextColor, RGB(128, 0, 0));
        QCOMPARE(working.positiveTextColor, RGB(0, 128, 0));
        QCOMPARE(working.defaultTextColor, RGB(0, 0, 0));
        QCOMPARE(working.font.lfHeight, -11);
        QVERIFY(working.autoSave);
        QCOMPARE(working.autoSaveMinutes, 10);
        QVERIFY(Control<QCheckBox>(&page, 1157)->isChecked());
        QCOMPARE(pNegative->m_crText, RGB(128, 0, 0));
    }

    void internationalPageLoadsAndAppliesTheWeek()
    {
        CSettings working;
        working.CopyFrom(&m_pEnv->settings);
        // The setting counts the days from 1 to 7 and the box its rows from 0 to 6: a stored 2
        // selects row 1, which has text 25, and row 6 is stored as 7.
        working.startDayOfWeek = 2;
        working.workDay7 = false;
        working.showDefaultCurrencySymbol = true;
        CDlgOptInternational page(&g_language, &g_utilFuncs);
        page.m_pSettings = &working;
        page.OnInitDialog();
        auto* pFirst = Control<QComboBox>(&page, 1032);
        QCOMPARE(pFirst->count(), 7);
        QCOMPARE(pFirst->itemText(0), g_language.GetText(24));
        QCOMPARE(pFirst->currentText(), g_language.GetText(25));
        pFirst->setCurrentIndex(6);
        Control<QCheckBox>(&page, 1058)->setChecked(true);
        // This box writes at once, the others on apply.
        Control<QCheckBox>(&page, 1059)->click();
        QVERIFY(!working.showDefaultCurrencySymbol);
        // The box already stands on row 6, but the copy keeps the old day until Apply.
        QCOMPARE(working.startDayOfWeek, 2);
        page.Apply();
        QCOMPARE(working.startDayOfWeek, 7);
        QVERIFY(working.workDay7);
    }

    void backupPageEnablesTheLimitWithTheBox()
    {
        CSettings working;
        working.CopyFrom(&m_pEnv->settings);
        // Backup starts switched on, so the click below switches it off and disables the count
        // with its label.
        working.backup = 1;
        working.backupCount = 12;
        CDlgOptBackup page(&g_language, &g_utilFuncs);
        page.m_pSettings = &working;
        page.OnInitDialog();
        QCOMPARE(Control<QLineEdit>(&page, 1000)->text(), QStringLiteral("12"));
        Control<QCheckBox>(&page, 1050)->click();
        QVERIFY(!Control<QWidget>(&page, 1000)->isEnabled());
        QVERIFY(!Control<QWidget>(&page, 65001)->isEnabled());
        // Text without digits reads as 0. It is set from code, which works on a disabled field
        // too.
        Control<QLineEdit>(&page, 1000)->setText(QStringLiteral("many"));
        page.Apply();
        QCOMPARE(working.backup, 0);
        // Apply leaves the 0 in the working copy; raising it to 1 happens only when the settings
        // take the copy over on OK.
        QCOMPARE(working.backupCount, 0);
        Control<QPushButton>(&page, 1155)->click();
        QCOMPARE(working.backupCount, 30);
        QCOMPARE(Control<QLineEdit>(&page, 1000)->text(), QStringLiteral("30"));
        // Restoring the defaults brings back the count of 30 and also makes the field usable again
        // after the box had disabled it.
        QVERIFY(Control<QWidget>(&page, 1000)->isEnabled());
    }
};

CT_DIALOG_TEST_MAIN(tst_OptionsDialog)
#include "tst_OptionsDialog.moc"
