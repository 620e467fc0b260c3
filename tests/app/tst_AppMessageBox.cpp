// The program's message box over a window manager's title bar: a short
// message under a long caption ("Check is complete." under "Verify
// Transactions") makes a box wide enough for the caption, in every language.
#include "AppTestTools.h"

#include "app/CAppMessageBox.h"
#include "core/CLanguage.h"

#include <QMessageBox>
#include <QTimer>

class tst_AppMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void theBoxIsAsWideAsItsCaptionNeeds_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("German") << 1;
        QTest::newRow("Portuguese") << 2;
        QTest::newRow("Spanish") << 3;
        QTest::newRow("Russian") << 4;
    }
    void theBoxIsAsWideAsItsCaptionNeeds()
    {
        QFETCH(int, language);
        CLanguage texts;
        void (CLanguage::*select[])() = {&CLanguage::SetEnglish, &CLanguage::SetGerman, &CLanguage::SetPortuguese,
                                         &CLanguage::SetSpanish, &CLanguage::SetRussian};
        (texts.*select[language])();
        // "Verify Transactions" over "Check is complete."
        const QString caption = texts.GetText(125);
        const QString text = texts.GetText(171);
        int width = 0;
        QString shownCaption;
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(pBox);
            width = pBox->width();
            shownCaption = pBox->windowTitle();
            pBox->accept();
        });
        CAppMessageBox().Show(text, caption, CMessageBox::IconInformation, CMessageBox::ButtonsOk);
        QCOMPARE(shownCaption, caption);
        // The caption in bold, and at least six lines' height of room for the
        // title bar's icon and buttons.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QVERIFY2(width >= metrics.horizontalAdvance(caption) + 6 * metrics.height(),
                 qPrintable(QString::number(width)));
    }
};

CT_APP_TEST_MAIN(tst_AppMessageBox, 1280, 1024)
#include "tst_AppMessageBox.moc"
