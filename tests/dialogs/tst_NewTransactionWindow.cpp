// The program's window with the real sheet and note dialog: Insert opens
// the new-transaction sheet, a weekly series made in it lands in the
// database whole and one Ctrl+Z in the window takes all of it back; Alt+N's
// note dialog deletes a note that Ctrl+Z brings back, and closing it
// unchanged records nothing.
#include "DialogTestTools.h"

#include "app/CMainFrame.h"
#include "dialogs/project/CDlgNotes.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CNewTransactionSheet.h"
#include "dialogs/transactions/CPageCNTGeneral.h"
#include "dialogs/transactions/CPageCNTRepeat.h"
#include "document/CTovrinDoc.h"
#include "model/CManager.h"
#include "platform/CClock.h"
#include "tests/app/AppTestTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QTabBar>

#include <sqlite3.h>

#include <utility>

using DialogTest::Control;
using DialogTest::WhenModal;

namespace {

using G = CPageCNTGeneral;
using R = CPageCNTRepeat;

// The real sheet and note dialog, each worked by the test's script while
// it runs; the categories dialog answers with the test's pick.
class CScriptedDialogs : public CDialogFactory
{
public:
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request) override
    {
        WhenModal(script);
        if (whileBuilding)
            std::exchange(whileBuilding, nullptr)();
        return RunNewTransactionSheet(request);
    }
    CCategoriesResult RunCategories(const CCategoriesRequest&) override { return pick; }
    CNotesResult RunNotes(const CNotesRequest& request) override
    {
        WhenModal(script);
        return RunNotesDialog(request);
    }

    std::function<void(QWidget*)> script;
    // What happens while the sheet is being built.
    std::function<void()> whileBuilding;
    CCategoriesResult pick;
};

class CWindowApp : public CTestApp
{
public:
    CScriptedDialogs* pDialogs = nullptr;

protected:
    std::unique_ptr<CDialogFactory> CreateDialogFactory() override
    {
        auto p = std::make_unique<CScriptedDialogs>();
        pDialogs = p.get();
        return p;
    }
};

QList<QStringList> Rows(CTovrinDoc& doc, const char* sql)
{
    QList<QStringList> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(doc.m_manager.GetDatabase().Handle(), sql, -1, &statement, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
        rows << row;
    }
    sqlite3_finalize(statement);
    return rows;
}

void TypeInto(QLineEdit* pEdit, const QString& text)
{
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClicks(pEdit, text);
}

// Walks Tab from the focus through the page's fields to the sheet's
// buttons: each field lies further down than the one before, or in the same
// row further right; at least seven fields come before a button of the
// sheet. Says what does not hold.
QStringList TabOrderFaults(QWidget* pPage)
{
    QStringList faults;
    const auto place = [pPage](QWidget* pWidget) { return QRect(pWidget->mapTo(pPage, QPoint()), pWidget->size()); };
    QList<QWidget*> chain;
    for (int i = 0; i < 40 && !chain.contains(QApplication::focusWidget()); ++i) {
        chain << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    qsizetype fields = 0;
    while (fields < chain.size() && pPage->isAncestorOf(chain[fields]))
        ++fields;
    for (qsizetype i = 1; i < fields; ++i) {
        const QRect before = place(chain[i - 1]);
        const QRect now = place(chain[i]);
        const bool sameRow = now.center().y() <= before.bottom() && before.center().y() <= now.bottom();
        if (sameRow ? now.x() <= before.x() : now.center().y() <= before.center().y())
            faults << chain[i - 1]->objectName() + QStringLiteral(" before ") + chain[i]->objectName();
    }
    if (fields < 7)
        faults << QStringLiteral("only %1 fields").arg(fields);
    if (fields >= chain.size() || !qobject_cast<QPushButton*>(chain[fields]))
        faults << QStringLiteral("no button after the fields");
    return faults;
}

} // namespace

class tst_NewTransactionWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<CWindowApp> m_pApp;

    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }
    CTovrinDoc& Doc() { return *m_pApp->GetDocument(); }
    QWidget* Grid()
    {
        Frame().activateWindow();
        if (!QTest::qWaitForWindowActive(&Frame()))
            return nullptr;
        QWidget* pGrid = Frame().GetPane(CMainFrame::MainView);
        pGrid->setFocus();
        return pGrid;
    }

private slots:
    void initTestCase()
    {
        // 15 November 2024, a Friday; a new project runs to the end of 2025.
        CClock::SetFixed(CTime(2024, 11, 15, 12, 0, 0).GetTime());
        WriteValue("1007", QString());
        m_pApp = std::make_unique<CWindowApp>();
        QVERIFY(m_pApp->InitInstance({}));
        QVERIFY(m_pApp->pDialogs);
    }
    void cleanupTestCase()
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
        CClock::UseSystemClock();
    }

    void aWeeklySeriesIsWrittenWholeAndOneCtrlZTakesItBack()
    {
        CTovrinDoc& doc = Doc();
        CSettings& settings = *doc.m_pSettings;
        const QString group = QString::fromUtf16(settings.thousandSeparator);
        const QString point = QString::fromUtf16(settings.decimalSeparator);
        QVERIFY(!group.isEmpty() && !point.isEmpty() && group != point);
        const CCategory* pParent = nullptr;
        for (const CCategory& category : doc.m_categories)
            if (category.GetType() == CCategory::Expense && !category.m_subcategories.empty() && !pParent)
                pParent = &category;
        QVERIFY(pParent);
        const CCategory& child = *pParent->m_subcategories.begin();
        m_pApp->pDialogs->pick.nModalResult = IDCANCEL;
        m_pApp->pDialogs->pick.strChosen = QStringLiteral("   %1 : %2").arg(pParent->m_strName, child.m_strName);
        const int rowsBefore = Rows(doc, "select id from transactions").size();

        bool worked = false;
        m_pApp->pDialogs->script = [&](QWidget* pModal) {
            auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
            QVERIFY(pSheet);
            QWidget* pGeneral = Control<QWidget>(pSheet, G::kDialogId);
            QVERIFY(Control<QRadioButton>(pGeneral, G::IdExpense)->isChecked());
            TypeInto(Control<QComboBox>(pGeneral, G::IdName)->lineEdit(), QStringLiteral("Gym"));
            TypeInto(Control<QLineEdit>(pGeneral, G::IdAmount),
                     QStringLiteral("1") + group + QStringLiteral("234") + point + QStringLiteral("50"));
            QTest::mouseClick(Control<QPushButton>(pGeneral, G::IdChooseCategory), Qt::LeftButton);
            QCOMPARE(Control<QComboBox>(pGeneral, G::IdCategory)->currentText(), m_pApp->pDialogs->pick.strChosen);

            QTabBar* pTabs = pSheet->GetTabControl()->tabBar();
            QTest::mouseClick(pTabs, Qt::LeftButton, Qt::NoModifier, pTabs->tabRect(1).center());
            QWidget* pRepeat = Control<QWidget>(pSheet, R::kDialogId);
            QVERIFY(pRepeat->isVisible());
            QTest::mouseClick(Control<QRadioButton>(pRepeat, R::IdWeekly), Qt::LeftButton);
            Control<QComboBox>(pRepeat, R::IdEveryWeeks)->setCurrentIndex(1);
            for (int day = 0; day < 7; ++day) {
                auto* pBox = Control<QCheckBox>(pRepeat, R::IdSunday + day);
                if (pBox->isChecked() != (day == 1 || day == 4))
                    QTest::mouseClick(pBox, Qt::LeftButton);
            }
            QTest::mouseClick(Control<QRadioButton>(pRepeat, R::IdEndAfter), Qt::LeftButton);
            QCOMPARE(Control<QLineEdit>(pRepeat, R::IdCount)->text(), QStringLiteral("15"));
            QVERIFY(pSheet->GetOkButton()->isEnabled());
            QTest::mouseClick(pSheet->GetOkButton(), Qt::LeftButton);
            worked = true;
        };
        QWidget* pGrid = Grid();
        QVERIFY(pGrid);
        QTest::keyClick(pGrid, Qt::Key_Insert);
        QVERIFY(worked);

        const QList<QStringList> rows =
            Rows(doc, "select startDate, amount, categoryId, name from transactions order by startDate");
        QCOMPARE(rows.size(), rowsBefore + 15);
        QList<QDate> dates;
        for (const QStringList& row : rows) {
            QCOMPARE(row.at(3), QStringLiteral("Gym"));
            QCOMPARE(row.at(1).toDouble(), 1234.5);
            QCOMPARE(row.at(2).toInt(), child.m_nId);
            const int packed = row.at(0).toInt();
            dates << QDate(packed / 10000, packed / 100 % 100, packed % 100);
        }
        // Mondays and Thursdays of every other week from the shown Friday.
        QCOMPARE(dates.front(), QDate(2024, 11, 25));
        for (int i = 1; i < dates.size(); ++i)
            QCOMPARE(dates.at(i - 1).daysTo(dates.at(i)), i % 2 ? 3 : 11);

        QTest::keyClick(Grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Rows(doc, "select id from transactions").size(), rowsBefore);
    }

    // Insert, and typing goes into the name at once: the name offered is
    // selected, so what is typed replaces it; Tab then walks the fields as
    // they read, row by row from the left, and OK and Cancel after them.
    void theSheetTakesTypingAtOnceAndTabsInReadingOrder()
    {
        CTovrinDoc& doc = Doc();
        const int rowsBefore = Rows(doc, "select id from transactions").size();
        const auto sheetWith = [&](const QString& typed, bool save, QString* pOffered, QStringList* pOrder) {
            bool worked = false;
            m_pApp->pDialogs->script = [&, typed, save, pOffered, pOrder](QWidget* pModal) {
                auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
                QVERIFY(pSheet);
                // A failed check leaves the sheet, not the whole run, waiting.
                const auto closeOnFault = qScopeGuard([&] {
                    if (!worked)
                        pSheet->reject();
                });
                // The window manager makes the new sheet the active window;
                // the offscreen platform does it only when asked.
                pSheet->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(pSheet));
                QWidget* pGeneral = Control<QWidget>(pSheet, G::kDialogId);
                auto* pName = Control<QComboBox>(pGeneral, G::IdName);
                QVERIFY(QApplication::focusWidget() == pName || QApplication::focusWidget() == pName->lineEdit());
                *pOffered = pName->currentText();
                QCOMPARE(pName->lineEdit()->selectedText(), *pOffered);
                QTest::keyClicks(QApplication::focusWidget(), typed);
                QCOMPARE(pName->currentText(), typed);
                if (pOrder)
                    *pOrder = TabOrderFaults(pGeneral);
                if (save) {
                    TypeInto(Control<QLineEdit>(pGeneral, G::IdAmount), QStringLiteral("12"));
                    // A new transaction has no category until one is chosen.
                    auto* pCategory = Control<QComboBox>(pGeneral, G::IdCategory);
                    pCategory->setCurrentIndex(pCategory->count() - 1);
                    QVERIFY(pSheet->GetOkButton()->isEnabled());
                    QTest::mouseClick(pSheet->GetOkButton(), Qt::LeftButton);
                } else {
                    QTest::mouseClick(pSheet->GetCancelButton(), Qt::LeftButton);
                }
                worked = true;
            };
            QTest::keyClick(Grid(), Qt::Key_Insert);
            QVERIFY(worked);
        };
        QString offered;
        sheetWith(QStringLiteral("Rent"), true, &offered, nullptr);
        QCOMPARE(Rows(doc, "select id from transactions").size(), rowsBefore + 1);

        // Now "Rent" is offered; typing replaces it.
        QStringList faults{QStringLiteral("not looked at")};
        sheetWith(QStringLiteral("Gym"), false, &offered, &faults);
        QCOMPARE(offered, QStringLiteral("Rent"));
        QCOMPARE(Rows(doc, "select name from transactions where name = 'Gym'").size(), 0);
        QCOMPARE(faults, QStringList());
    }

    // Ctrl+Tab and Ctrl+Page Down reach the Frequency page, and Ctrl+Page Up
    // comes back, also while a drop-down box has the focus; the sheet has
    // no minimise button (it would hide a modal window no task bar brings
    // back).
    void pageKeysWorkFromEveryField_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("category box") << int(G::IdCategory);
        QTest::newRow("origin account box") << int(G::IdOrigin);
        QTest::newRow("amount") << int(G::IdAmount);
    }
    void pageKeysWorkFromEveryField()
    {
        QFETCH(int, field);
        QList<int> pages;
        Qt::WindowFlags flags;
        bool worked = false;
        m_pApp->pDialogs->script = [&](QWidget* pModal) {
            auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
            QVERIFY(pSheet);
            const auto close = qScopeGuard([&] { pSheet->reject(); });
            flags = pSheet->windowFlags();
            pSheet->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(pSheet));
            QWidget* pGeneral = Control<QWidget>(pSheet, G::kDialogId);
            QWidget* pField = Control<QWidget>(pGeneral, field);
            pField->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            pages << pSheet->GetActiveIndex();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
            pages << pSheet->GetActiveIndex();
            pField->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
            pages << pSheet->GetActiveIndex();
            worked = true;
        };
        QTest::keyClick(Grid(), Qt::Key_Insert);
        QVERIFY(worked);
        QCOMPARE(pages, (QList<int>{1, 0, 1}));
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // A person presses Insert and types the name at once: the keys wait
    // for the main window while the sheet is being built, and reach the
    // sheet's name once it shows.
    void keysTypedRightAfterInsertReachTheName()
    {
        QString name;
        bool worked = false;
        QWidget* pGrid = Grid();
        QVERIFY(pGrid);
        m_pApp->pDialogs->whileBuilding = [pGrid] {
            for (const QString& key : {QStringLiteral("T"), QStringLiteral("e"), QStringLiteral("a")})
                QCoreApplication::postEvent(pGrid, new QKeyEvent(QEvent::KeyPress, QKeySequence(key)[0].key(),
                                                                 Qt::NoModifier, key));
        };
        m_pApp->pDialogs->script = [&](QWidget* pModal) {
            auto* pSheet = qobject_cast<CCVPropertySheet*>(pModal);
            QVERIFY(pSheet);
            const auto close = qScopeGuard([&] { pSheet->reject(); });
            auto* pName = Control<QComboBox>(Control<QWidget>(pSheet, G::kDialogId), G::IdName);
            QTRY_COMPARE(pName->currentText(), QStringLiteral("Tea"));
            name = pName->currentText();
            worked = true;
        };
        QTest::keyClick(pGrid, Qt::Key_Insert);
        QVERIFY(worked);
        QCOMPARE(name, QStringLiteral("Tea"));
    }

    void aDeletedNoteComesBackWithCtrlZ()
    {
        CTovrinDoc& doc = Doc();
        CDay* pDay = doc.GetCurrentDay();
        QVERIFY(pDay);
        QString undo, redo;
        doc.m_manager.SetDayNote(pDay, QStringLiteral("Dentist at 10"), undo, redo);
        QString shown;
        m_pApp->pDialogs->script = [&](QWidget* pModal) {
            shown = Control<QPlainTextEdit>(pModal, CDlgNotes::IdNote)->toPlainText();
            QTest::mouseClick(Control<QPushButton>(pModal, CDlgNotes::IdDelete), Qt::LeftButton);
        };
        QTest::keyClick(Grid(), Qt::Key_N, Qt::AltModifier);
        QCOMPARE(shown, QStringLiteral("Dentist at 10"));
        QCOMPARE(pDay->m_strNote, QString());
        QVERIFY(Rows(doc, "select * from notes").isEmpty());

        QTest::keyClick(Grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pDay->m_strNote, QStringLiteral("Dentist at 10"));
        QCOMPARE(Rows(doc, "select * from notes").size(), 1);
    }

    void aNoteClosedUnchangedRecordsNothing()
    {
        CTovrinDoc& doc = Doc();
        CDay* pDay = doc.GetCurrentDay();
        const QString before = pDay->m_strNote;
        const size_t records = doc.m_undoList.size();
        m_pApp->pDialogs->script = [&](QWidget* pModal) {
            QTest::mouseClick(Control<QPushButton>(pModal, CDlgNotes::IdClose), Qt::LeftButton);
        };
        QTest::keyClick(Grid(), Qt::Key_N, Qt::AltModifier);
        QCOMPARE(pDay->m_strNote, before);
        QCOMPARE(doc.m_undoList.size(), records);
    }
};

CT_APP_TEST_MAIN(tst_NewTransactionWindow, 1280, 1024)
#include "tst_NewTransactionWindow.moc"
