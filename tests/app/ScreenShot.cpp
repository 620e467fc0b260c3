// For a person to look at the program: starts it (under Xvfb or offscreen),
// switches to the language index given, lets it settle and saves a picture
// of the whole screen, of the main window, the About box and the splash.
// Not a test: `screenshot <out.png> [language index] [opening balance]
// [dialogs]`; the balance, when given, is every account's, to see the panes
// with large amounts. With "dialogs" it also opens the day's transaction
// list and the new-transaction sheet, chooses Income in each and saves the
// screen with the dialog on it. With "day<N>" (day0, day3...) the current
// day is given N transactions first, to see the day summary with them.
#include "app/CAboutDlg.h"
#include "app/CCommandActions.h"
#include "app/CMainFrame.h"
#include "app/CSplashWindow.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "app/CTovrinApp.h"
#include "document/CTovrinDoc.h"
#include "resources/pictures/CPictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <tuple>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CtInitPictures();
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int language = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    CTovrinApp app;
    if (!app.InitInstance({}))
        return 1;
    // The language as the Options dialog sets it: the settings name it (the
    // automatic checks write "config" and switch back to what it names),
    // and every pane redraws with the new texts.
    static const char* const codes[] = {"en", "de", "pt-br", "es", "ru"};
    if (language >= 0 && language < int(std::size(codes)))
        app.m_settings.language = QString::fromLatin1(codes[language]);
    app.SetLanguage(language);
    // "-" leaves the balances as they are.
    if (argc > 3 && QByteArray(argv[3]) != "-") {
        const double balance = QString::fromLocal8Bit(argv[3]).toDouble();
        for (CAccount& account : app.GetDocument()->m_accounts)
            account.m_dOpeningBalance = balance;
        app.GetDocument()->Recalculate();
    }
    if (argc > 4 && QByteArray(argv[4]).startsWith("day")) {
        CTovrinDoc* pDoc = app.GetDocument();
        const int count = QByteArray(argv[4]).mid(3).toInt();
        CDay* pDay = pDoc->GetCurrentDay();
        const CSimpleDate date = pDay ? pDay->GetDate() : CSimpleDate();
        for (int i = 0; pDay && i < count && !pDoc->m_accounts.empty(); ++i) {
            QString undo, redo;
            pDoc->m_manager.InsertTransaction(pDay, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9 + i, 0, 0),
                                              QStringLiteral("Groceries %1").arg(i + 1), CTransaction::Expense,
                                              &pDoc->m_accounts.front(), nullptr, nullptr, 12.5 * (i + 1), QString(),
                                              false, QString(), pDoc->m_pMonths.get(), -1, undo, redo, true);
        }
        pDoc->Recalculate();
    }
    app.GetDocument()->m_updateViews.SetAll();
    app.GetDocument()->m_updateViews.m_nHint = CUpdateViews::HintOptionsChanged;
    app.GetDocument()->UpdateAllViews(nullptr, 0);
    int result = 0;
    QTimer::singleShot(1500, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        const QPixmap window = app.GetMainWnd()->grab();
        CAboutDlg about(&g_language, &g_utilFuncs);
        about.OnInitDialog();
        about.adjustSize();
        CSplashWindow splash;
        const auto named = [&out](const char* suffix) {
            return QString(out).replace(QStringLiteral(".png"), QLatin1String(suffix));
        };
        result = shot.save(out) && window.save(named("-window.png")) && about.grab().save(named("-about.png")) &&
                         splash.grab().save(named("-splash.png"))
                     ? 0
                     : 1;
        if (argc > 4 && QByteArray(argv[4]) == "dialogs") {
            // The transaction list, then the new-transaction sheet, each
            // with Income chosen (its longest categories).
            for (const auto& [command, income, suffix] :
                 {std::tuple{32779, "1004", "-transactions.png"}, std::tuple{32778, "1089", "-new.png"}}) {
                QTimer::singleShot(800, [&, income = QString::fromLatin1(income), suffix = suffix] {
                    QWidget* pModal = QApplication::activeModalWidget();
                    if (!pModal)
                        return;
                    if (auto* pButton = pModal->findChild<QAbstractButton*>(income))
                        pButton->click();
                    QTimer::singleShot(600, [&, pModal, suffix] {
                        if (!QGuiApplication::primaryScreen()->grabWindow(0).save(named(suffix)))
                            result = 1;
                        if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                            pDialog->reject();
                    });
                });
                app.GetMainWnd()->Actions().Route(command);
            }
        }
        app.SetLanguage(0);
        QApplication::quit();
    });
    QApplication::exec();
    app.ExitInstance();
    return result;
}
