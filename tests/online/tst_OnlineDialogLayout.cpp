/*
 * Opens the currency list and the wait dialog once per language and measures whether their texts
 * fit. Each row loads a language file, builds the document fixture, sets the language and then
 * creates the dialogs, in that order, because the texts and the language are global state that the
 * dialogs draw on. CheckWhole shows a dialog and compares widths with size hints, and Shot saves a
 * picture if a folder is given.
 */
#include "RatesTestTools.h"

#include "controls/CCvListCtrl.h"
#include "controls/CDlgWait.h"
#include "online/CDlgExchangeRates.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>

using namespace RatesTest;

// The currency list and the wait dialog in each of the five languages: every
// label, box and button shows its whole text, and so does each column
// heading of the list. CT_SHOT_DIR, when set, receives a picture of each.
class tst_OnlineDialogLayout : public QObject
{
    Q_OBJECT

    static void CheckWhole(QWidget* pDialog)
    {
        // Sizing, showing and handling the pending events come first, since widths are final only
        // after the layout has run; measured earlier they would mean nothing.
        pDialog->adjustSize();
        pDialog->show();
        QCoreApplication::processEvents();
        for (QLabel* pLabel : pDialog->findChildren<QLabel*>()) {
            if (pLabel->text().isEmpty() || !pLabel->isVisible())
                continue;
            // The size hint is the width the label asks for to show its text, so a smaller real
            // width means a cut text. The object name in the message tells which label it was.
            QVERIFY2(pLabel->width() >= pLabel->sizeHint().width(),
                     qPrintable(pLabel->objectName() + QStringLiteral(": ") + pLabel->text()));
        }
        for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
            if (pButton->text().isEmpty() || !pButton->isVisible())
                continue;
            QVERIFY2(pButton->width() >= pButton->sizeHint().width(),
                     qPrintable(pButton->objectName() + QStringLiteral(": ") + pButton->text()));
        }
    }
    // Without the environment variable nothing is written, so normal runs leave no files behind.
    static void Shot(QWidget* pDialog, const QString& name)
    {
        const QString folder = qEnvironmentVariable("CT_SHOT_DIR");
        if (!folder.isEmpty())
            pDialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void languages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("language");
        QTest::newRow("English") << "En" << 0;
        QTest::newRow("German") << "De" << 1;
        QTest::newRow("Spanish") << "Es" << 2;
        QTest::newRow("Portuguese") << "PtBr" << 3;
        QTest::newRow("Russian") << "Ru" << 4;
    }
    void languages()
    {
        QFETCH(QString, file);
        QFETCH(int, language);
        // The language files are looked for beside the test program, not in the current folder.
        QVERIFY(g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/Lang_") + file
                                 + QStringLiteral(".json")));
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        // After the document, which sets the language of its settings.
        switch (language) {
        case 1: g_language.SetGerman(); break;
        case 2: g_language.SetSpanish(); break;
        case 3: g_language.SetPortuguese(); break;
        case 4: g_language.SetRussian(); break;
        default: g_language.SetEnglish(); break;
        }
        CDlgExchangeRates dialog(&g_language, &g_utilFuncs);
        dialog.SetRequest(fixture.Request());
        dialog.OnInitDialog();
        // Selects a row so that the dialog is measured with a currency chosen.
        CCvListCtrl::SelectRow(dialog.List(), 1);
        QVERIFY(!dialog.windowTitle().isEmpty());
        CheckWhole(&dialog);
        QHeaderView* pHeader = dialog.List()->header();
        for (int column = 0; column < dialog.List()->columnCount(); ++column) {
            const QString heading = dialog.List()->headerItem()->text(column);
            // The heading needs its own text width and 8 pixels more; a text of 60 pixels, for
            // example, needs a column of at least 68.
            QVERIFY2(pHeader->sectionSize(column) >= pHeader->fontMetrics().horizontalAdvance(heading) + 8,
                     qPrintable(heading));
        }
        Shot(&dialog, QStringLiteral("231-") + file);

        CDlgWait wait;
        wait.SetRange(3);
        // Position 1 of 3 shows the bar partly filled, as in the middle of a run.
        wait.SetPosition(1);
        wait.SetText(g_language.GetText(117) + QStringLiteral(": ") + fixture.Known(QStringLiteral("USD"))->name);
        QVERIFY(!wait.windowTitle().isEmpty());
        CheckWhole(&wait);
        Shot(&wait, QStringLiteral("262-") + file);
        // The language object is global and outlives the row, so it is set back to English.
        g_language.SetEnglish();
    }
};

QTEST_MAIN(tst_OnlineDialogLayout)
#include "tst_OnlineDialogLayout.moc"
