// Every dialog of the transaction sheet, the note and the reminders, laid
// out in each of the five languages: no label, button or heading is cut.
#include "DialogTestTools.h"

#include "core/CUtilFuncs.h"
#include "dialogs/project/CDlgNotes.h"
#include "dialogs/project/CDlgReminds.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CNewTransactionSheet.h"
#include "tests/document/DocumentTestTools.h"

using namespace DialogTest;
using namespace DocumentTest;

// Lays out each dialog once per language and asks for the texts that do not fit, expecting an
// empty list. The sheet is built from a request the document really made, so its titles and
// choices are those of a working project.
class tst_DialogLabels : public QObject
{
    Q_OBJECT

    // The request of the document's New Transaction.
    class CCapture : public CDialogFactory
    {
    public:
        CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& r) override
        {
            request = r;
            // The request is copied before the base class answers, so the test can build its own
            // sheet from it after the document's call has returned.
            return CDialogFactory::RunNewTransaction(r);
        }
        CNewTransactionRequest request;
    };

private slots:
    // The language is shared by the whole process, so it is set back once all rows have run.
    void cleanupTestCase() { QVERIFY(UseEnglish()); }

    void noLabelIsCut_data()
    {
        QTest::addColumn<int>("language");
        // A row carries only the index of its language; the test looks the entry up again.
        for (int i = 0; i < int(std::size(kLanguages)); ++i)
            QTest::newRow(kLanguages[i].name) << i;
    }
    void noLabelIsCut()
    {
        QFETCH(int, language);
        QVERIFY(UseLanguage(kLanguages[language]));
        const QString name = QString::fromLatin1(kLanguages[language].name);
        CEnvironment env;
        CTestDoc doc(env.settings);
        doc.CreateWorkingDatabase();
        doc.RebuildAccountFilter();
        CCapture capture;
        // The factory must be in place before OnNewTransaction(), which is what hands it the
        // request.
        CDialogFactory::Register(&capture);
        doc.OnNewTransaction();

        CNewTransactionSheet sheet(capture.request);
        QVERIFY(ShowAndKeep(&sheet.Sheet(), name + QStringLiteral("-general")));
        QCOMPARE(CutTexts(&sheet.Sheet()), QStringList());
        // Every tab title is the page's own, from the language file.
        QCOMPARE(sheet.Sheet().GetTabControl()->tabText(0), g_resources.GetDialogText(212, 0));
        QCOMPARE(sheet.Sheet().GetTabControl()->tabText(1), g_resources.GetDialogText(210, 0));
        // The second page is measured only after it has been made active and shown.
        sheet.Sheet().SetActivePage(1);
        QVERIFY(ShowAndKeep(&sheet.Sheet(), name + QStringLiteral("-frequency")));
        QCOMPARE(CutTexts(&sheet.Sheet()), QStringList());

        CDlgNotes notes;
        notes.m_strNote = QStringLiteral("Dentist at 10");
        notes.OnInitDialog();
        QVERIFY(ShowAndKeep(&notes, name + QStringLiteral("-note")));
        QCOMPARE(CutTexts(&notes), QStringList());

        CDlgReminds reminders(&g_language, &g_utilFuncs);
        reminders.OnInitDialog();
        QVERIFY(ShowAndKeep(&reminders, name + QStringLiteral("-reminders")));
        QCOMPARE(CutTexts(&reminders), QStringList());
        QVERIFY(!reminders.windowTitle().isEmpty());
    }
};

QTEST_MAIN(tst_DialogLabels)
#include "tst_DialogLabels.moc"
