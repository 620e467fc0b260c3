// Every dialog the program runs, opened from its command on a small
// laptop's screen (1280 x 600, windows with frames), in English and in
// German: the dialog with its frame lies inside the screen's available
// area, and its title bar has room for the whole title.
#include "AppTestTools.h"

#include "app/AppIds.h"
#include "app/CAppDialogFactory.h"
#include "app/CCommandActions.h"
#include "app/CMainFrame.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// These values are copied while a window is open, because the checks read them after Route has
// returned and the window may no longer exist by then.
struct CSeenDialog
{
    QString strTitle;
    QString strClass;
    // The outer rectangle, title bar and borders included, so it can be compared directly with the
    // screen's available area.
    QRect frame;
    QFont font;
};

// The commands that open a dialog of the program's own.
struct CDialogCommand
{
    // Used for the row's name in the test output; the id alone decides which dialog opens.
    const char* name;
    int id;
};
// Each entry gives two test rows, one per language, so the 23 entries make 46 runs. A new dialog
// command is covered by adding it here.
const CDialogCommand kCommands[] = {
    {"Project Statistics", 32773}, {"Calendar Period", 32774}, {"New Transaction", 32778},
    {"Transactions", 32779},       {"Categories", 32790},      {"Account Balances", 32822},
    {"Category Chart", 32828},     {"Accounts", 32829},        {"Exchange Rates", 32845},
    {"Reports", 32854},            {"Options", 32870},         {"Support", 32871},
    {"Set Password", 32876},       {"Note", 32877},            {"Search", 32884},
    {"Export", 32899},             {"Import", 32900},          {"Restore Backup", 32963},
    {"Reminders", 32964},          {"Rename", 32965},          {"Shopping List", 33000},
    {"New Project", 57600},        {"About", AppId::About},
};

// A title bar shows the title beside the window's icon and its three
// buttons, each at least 24 pixels wide; titles are set in bold.
int TitleBarNeeds(const QString& title, QFont font)
{
    // The font is a by-value copy, so making it bold leaves the caller's font as it was.
    font.setBold(true);
    // The icon and three buttons take 4 * 24 = 96 pixels, so a title 200 pixels wide in bold needs
    // a frame of 296.
    return QFontMetrics(font).horizontalAdvance(title) + 4 * 24;
}

} // namespace

// One application serves all rows, so a row must leave no dialog open behind it and must set the
// language it needs.
class tst_DialogsFitTheScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTestApp> m_pApp;
    std::unique_ptr<CAppDialogFactory> m_pFactory;

private slots:
    void initTestCase()
    {
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({}));
        m_pFactory = std::make_unique<CAppDialogFactory>();
        // Register gets the bare pointer while m_pFactory keeps the ownership, so the registration
        // has to be withdrawn before the factory is destroyed.
        CDialogFactory::Register(m_pFactory.get());
        // Proves that the screen described in main() is in force. If it is not, this fails and Qt
        // Test runs none of the test functions, whose size checks would mean nothing.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 600));
    }
    void cleanupTestCase()
    {
        // Withdrawn first, so that nothing can reach the factory through the registration while
        // the application shuts down.
        CDialogFactory::Register(nullptr);
        m_pApp->ExitInstance();
        m_pApp.reset();
    }

    void everyDialogLiesInsideTheScreen_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("language");
        // Language 0 is labelled "en" and 1 "de"; the number itself goes into the row and on to
        // SetLanguage.
        for (int language : {0, 1})
            for (const CDialogCommand& command : kCommands)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(command.name),
                                                                     language ? QStringLiteral("de") : "en")))
                    << command.id << language;
    }
    void everyDialogLiesInsideTheScreen()
    {
        QFETCH(int, command);
        QFETCH(int, language);
        m_pApp->SetLanguage(language);
        QList<CSeenDialog> seen;
        // Each dialog is noted and closed as it appears; one it opens in
        // turn comes next.
        QTimer watcher;
        // A modal dialog runs its own event loop inside Route, and that loop delivers these ticks,
        // so the timer can look at a dialog while the test function is still waiting.
        watcher.setInterval(10);
        connect(&watcher, &QTimer::timeout, [&seen] {
            QWidget* pModal = QApplication::activeModalWidget();
            // Closing is queued, so a later tick may meet the same window again. The property
            // keeps it from being noted and closed twice, and a window not yet visible is left for
            // a later tick.
            if (!pModal || !pModal->isVisible() || pModal->property("ctSeen").toBool())
                return;
            pModal->setProperty("ctSeen", true);
            seen << CSeenDialog{pModal->windowTitle(), QString::fromLatin1(pModal->metaObject()->className()),
                                pModal->frameGeometry(), pModal->font()};
            // The call is queued so that this handler returns before the dialog starts to close.
            // Modal windows that are not a QDialog have no reject() and are closed instead.
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                QMetaObject::invokeMethod(pDialog, &QDialog::reject, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(pModal, &QWidget::close, Qt::QueuedConnection);
        });
        // Must start before Route, which does not come back while a modal dialog is open; nothing
        // else here would close it.
        watcher.start();
        m_pApp->GetMainWnd()->Actions().Route(command);
        watcher.stop();

        // Without this a command that opened nothing would pass, as the loop below would have
        // nothing to check.
        QVERIFY(!seen.isEmpty());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        for (const CSeenDialog& dialog : seen) {
            const QString where = QStringLiteral("%1 (%2) at %3,%4 %5 x %6")
                                      .arg(dialog.strTitle, dialog.strClass)
                                      .arg(dialog.frame.x())
                                      .arg(dialog.frame.y())
                                      .arg(dialog.frame.width())
                                      .arg(dialog.frame.height());
            // A frame of exactly 1280 x 600 at 0,0 still counts as inside, while one 595 high at y
            // = 10 ends at 604 and fails.
            QVERIFY2(available.contains(dialog.frame), qPrintable(where));
            // An untitled window has nothing to cut off. The need is capped at the screen's width:
            // a title that needs 1400 pixels is satisfied by a frame of 1280, since more could not
            // fit.
            if (!dialog.strTitle.isEmpty())
                QVERIFY2(dialog.frame.width() >=
                             std::min(TitleBarNeeds(dialog.strTitle, dialog.font), available.width()),
                         qPrintable(where));
        }
    }

    void fileDialogsShowSizesAndDatesWhole_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    // A folder with a project of some kilobytes, changed in the evening:
    // its size, type and date show whole, without "...".
    void fileDialogsShowSizesAndDatesWhole()
    {
        QFETCH(bool, save);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile project(folder.filePath(QStringLiteral("Household.tovrin")));
        QVERIFY(project.open(QIODevice::WriteOnly));
        project.write(QByteArray(48700, 'x'));
        // Two-digit day, month, hour and minute make the date text a long one. The time is set
        // while the file is still open, as setFileTime requires.
        QVERIFY(project.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(23, 37)),
                                    QFileDevice::FileModificationTime));
        project.close();
        // The folder is the second entry of the list; the lookup below counts on exactly two rows.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Older plans")));

        CFileDialogRequest request;
        request.strStartFolder = folder.path();
        request.strFilter = QStringLiteral("Corvane Tovrin Files (*.tovrin)");
        QStringList cut;
        bool looked = false;
        // Queued before the dialog exists and run by the dialog's own event loop. Capturing by
        // reference is sound because this function is still on the stack then.
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* pView = pDialog ? pDialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
            // Without the tree view the dialog is closed at once, so the test fails on "looked"
            // instead of waiting for a user.
            if (!pView) {
                if (pDialog)
                    pDialog->reject();
                return;
            }
            // The list "cut" starts empty, so this flag is what tells "nothing was cut" from
            // "nobody looked".
            looked = true;
            const auto cutColumns = [pView] {
                QStringList columns;
                const QModelIndex root = pView->rootIndex();
                const int rows = pView->model()->rowCount(root);
                QStyleOptionViewItem option;
                option.initFrom(pView);
                // Starts at 1 because the name column is not part of the promise.
                for (int column = 1; column < pView->header()->count(); ++column) {
                    // Each entry's text as the view's delegate needs it shown.
                    bool whole = rows == 2;
                    for (int row = 0; row < rows; ++row) {
                        const QModelIndex index = pView->model()->index(row, column, root);
                        // Column 3 holds the modification date. While it is empty the file's
                        // details are not loaded, and a short size hint would pass too early. The
                        // column under test cannot serve for this, since a folder may have no
                        // size.
                        whole = whole && !pView->model()->index(row, 3, root).data().toString().isEmpty() &&
                                pView->header()->sectionSize(column) >=
                                    pView->itemDelegateForIndex(index)->sizeHint(option, index).width();
                    }
                    if (!whole)
                        columns << pView->model()->headerData(column, Qt::Horizontal).toString();
                }
                // Short names leave every column inside the view.
                const int last = pView->header()->count() - 1;
                // A last column that starts at 600 and is 120 wide ends at 720, which is too far
                // for a viewport of 700.
                if (pView->header()->sectionViewportPosition(last) + pView->header()->sectionSize(last) >
                    pView->viewport()->width())
                    columns << QStringLiteral("past the view's edge");
                return columns;
            };
            QElapsedTimer waited;
            waited.start();
            // The model loads the folder in the background, so the check is repeated for up to
            // five seconds; qWait lets the loaded entries and new widths arrive. The last result
            // stays in "cut".
            while (!(cut = cutColumns()).isEmpty() && waited.elapsed() < 5000)
                QTest::qWait(20);
            // Ends the dialog's event loop, which lets the Run call below return with IDCANCEL.
            pDialog->reject();
        });
        const CFileDialogResult answer =
            save ? m_pFactory->RunSaveFileDialog(request) : m_pFactory->RunOpenFileDialog(request);
        QCOMPARE(answer.nModalResult, IDCANCEL);
        QVERIFY(looked);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
};

int main(int argc, char* argv[])
{
    // One screen of 1280 x 600 whose windows get frames, as a window
    // manager gives them.
    const QString path = QDir::temp().filePath(QStringLiteral("ct-small-screen.json"));
    // The file has a fixed name in the temporary folder and is overwritten at each start.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the offscreen configuration");
    file.write("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 600, "
               "\"logicalDpi\": 96, \"logicalBpi\": 96, \"dpr\": 1}], \"windowFrameMargins\": true}");
    // Closing writes the buffered text to disk before the platform plugin reads it.
    file.close();
    // Has to be set before QApplication is constructed, because the platform plugin is chosen and
    // configured there.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    QApplication application(argc, argv);
    CtInitPictures();
    tst_DialogsFitTheScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DialogsFitTheScreen.moc"
