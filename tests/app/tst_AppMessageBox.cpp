// The program's message box over a window manager's title bar: a short
// message under a long caption ("Check is complete." under "Verify
// Transactions") makes a box wide enough for the caption, in every language.
#include "AppTestTools.h"

#include "app/CAppMessageBox.h"
#include "app/CSplashWindow.h"
#include "controls/CScreenFit.h"
#include "core/CLanguage.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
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

    // A message of the start (the project another window has open, a file
    // that cannot be read) comes while the splash is on the screen, on top
    // of every window: the box must not sit under it, and a long text is
    // wrapped in a box of its own size rather than squeezed into a scroll
    // area, with its button in view.
    void aMessageOfTheStartIsSeenWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("project in use") << QStringLiteral(
            "Die Projektdatei /home/someone/Dokumente/Corvane Tovrin/Meine Pläne/Haushalt 2026.tovrin ist bereits in "
            "corvane-tovrin-app auf dem Rechner arbeitsplatz geöffnet (Benutzer someone). Sie bleibt diesem Fenster "
            "überlassen, damit dort keine Arbeit verloren geht; arbeiten Sie bitte in jenem Fenster weiter oder "
            "schließen Sie es zuerst.");
        QTest::newRow("short") << QStringLiteral("The file x.tovrin cannot be opened.");
    }
    void aMessageOfTheStartIsSeenWhole()
    {
        QFETCH(QString, text);
        CScreenFit::Install();
        CSplashWindow splash;
        splash.ShowCentred();
        QVERIFY(splash.isVisible());
        bool splashShown = true;
        bool scrolls = true;
        QRect box;
        QRect button;
        int labelRoom = 0;
        int labelNeeds = 0;
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(pBox);
            splashShown = splash.isVisible();
            scrolls = pBox->findChild<QScrollArea*>() != nullptr;
            box = pBox->rect();
            if (QAbstractButton* pOk = pBox->button(QMessageBox::Ok))
                button = QRect(pOk->mapTo(pBox, QPoint(0, 0)), pOk->size());
            for (QLabel* pLabel : pBox->findChildren<QLabel*>()) {
                if (pLabel->text() == text) {
                    labelRoom = pLabel->height();
                    labelNeeds =
                        pLabel->wordWrap() ? pLabel->heightForWidth(pLabel->width()) : pLabel->sizeHint().height();
                }
            }
            pBox->accept();
        });
        CAppMessageBox().Show(text, QStringLiteral("Corvane Tovrin"), CMessageBox::IconExclamation,
                              CMessageBox::ButtonsOk);
        QVERIFY(!splashShown);
        QVERIFY(!scrolls);
        QVERIFY2(box.contains(button) && !button.isEmpty(),
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        QVERIFY(labelNeeds > 0);
        QVERIFY2(labelRoom >= labelNeeds, qPrintable(QStringLiteral("%1 < %2").arg(labelRoom).arg(labelNeeds)));
        QVERIFY(box.width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
    }
};

CT_APP_TEST_MAIN(tst_AppMessageBox, 1280, 1024)
#include "tst_AppMessageBox.moc"
