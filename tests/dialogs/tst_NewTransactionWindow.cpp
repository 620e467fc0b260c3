// The program's window with the real sheet and note dialog: Insert opens
// the new-transaction sheet, a weekly series made in it lands in the
// database whole and one Ctrl+Z in the window takes all of it back; Alt+N's
// note dialog deletes a note that Ctrl+Z brings back, and closing it
// unchanged records nothing.
#include "DialogTestTools.h"

#include "app/CMainFrame.h"
#include "controls/CTypeAhead.h"
#include "dialogs/project/CDlgNotes.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CNewTransactionSheet.h"
#include "dialogs/transactions/CPageCNTGeneral.h"
#include "dialogs/transactions/CPageCNTRepeat.h"
#include "document/CTovrinDoc.h"
#include "model/CManager.h"
#include "platform/CClock.h"
#include "tests/app/AppTestTools.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <sqlite3.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <deque>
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

// The keys the tests type, as on a US keyboard: X key code and modifier
// state, and what Qt's X code makes of them.
struct CXKey
{
    QChar c;
    uint8_t nCode;
    uint16_t nState;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* pText;
};
const CXKey kXKeys[] = {
    {u'Q', 24, XCB_MOD_MASK_SHIFT, Qt::Key_Q, Qt::ShiftModifier, "Q"},
    {u'u', 30, 0, Qt::Key_U, Qt::NoModifier, "u"},
    {u'i', 31, 0, Qt::Key_I, Qt::NoModifier, "i"},
    {u'c', 54, 0, Qt::Key_C, Qt::NoModifier, "c"},
    {u'k', 45, 0, Qt::Key_K, Qt::NoModifier, "k"},
    {u'3', 12, 0, Qt::Key_3, Qt::NoModifier, "3"},
    {u'6', 15, 0, Qt::Key_6, Qt::NoModifier, "6"},
    {u'0', 19, 0, Qt::Key_0, Qt::NoModifier, "0"},
    // Insert, Alt+N and Escape.
    {u'^', 118, 0, Qt::Key_Insert, Qt::NoModifier, ""},
    {u'~', 57, XCB_MOD_MASK_1, Qt::Key_N, Qt::AltModifier, "n"},
    {u'!', 9, 0, Qt::Key_Escape, Qt::NoModifier, "\x1b"},
};

// Stands in for the X server and for Qt's X code while the program runs
// offscreen. A typed key goes, as a press and a release, to the window that
// has the keyboard focus at the server; what the server sends passes the
// program's native event filters first, as in the X code; a key they let
// through goes to the window the X code last saw take the focus (the one the
// key names when none did), through the window system, which drops it for a
// window blocked by a modal one. Events the program sends come back behind
// everything the server sent before.
class CStandInX
{
public:
    explicit CStandInX(QWidget* pMain) : m_focus(xcb_window_t(pMain->winId())), m_pXFocus(pMain->windowHandle())
    {
        CTypeAhead::SendHeldKeysThrough([this](const CTypeAhead::CXEvent& event) {
            sentAgain.push_back(event);
            CTypeAhead::CXEvent back = event;
            back[0] = char(back[0] | 0x80);
            m_toProgram.push_back(back);
        });
    }
    ~CStandInX() { CTypeAhead::SendHeldKeysThrough({}); }

    void Type(QChar c)
    {
        for (const CXKey& key : kXKeys) {
            if (key.c != c)
                continue;
            for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
                xcb_key_press_event_t event{};
                event.response_type = type;
                event.detail = key.nCode;
                event.time = ++m_nTime;
                event.event = m_focus;
                event.state = key.nState;
                event.same_screen = 1;
                Queue(event);
                typed.push_back(Bytes(event));
            }
        }
    }
    // The window manager moves the keyboard focus.
    void Focus(QWidget* pWindow)
    {
        for (const uint8_t type : {uint8_t(XCB_FOCUS_OUT), uint8_t(XCB_FOCUS_IN)}) {
            xcb_focus_in_event_t focus{};
            focus.response_type = type;
            focus.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
            focus.event = type == XCB_FOCUS_OUT ? m_focus : xcb_window_t(pWindow->winId());
            Queue(focus);
        }
        m_focus = xcb_window_t(pWindow->winId());
        focusWindow = m_focus;
        typedBeforeTheFocus = qsizetype(typed.size());
    }
    // The program reads what the server sent.
    void Deliver()
    {
        while (!m_toProgram.empty()) {
            CTypeAhead::CXEvent event = m_toProgram.front();
            m_toProgram.pop_front();
            qintptr result = 0;
            if (QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", event.data(), &result)) {
                ++taken;
                continue;
            }
            const uint8_t type = event[0] & 0x7f;
            const auto* pFocus = reinterpret_cast<const xcb_focus_in_event_t*>(event.data());
            if (type == XCB_FOCUS_IN)
                m_pXFocus = QWidget::find(pFocus->event)->windowHandle();
            if (type == XCB_FOCUS_OUT && m_pXFocus && xcb_window_t(m_pXFocus->winId()) == pFocus->event)
                m_pXFocus = nullptr;
            if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
                continue;
            const auto* pKey = reinterpret_cast<const xcb_key_press_event_t*>(event.data());
            for (const CXKey& key : kXKeys) {
                if (key.nCode != pKey->detail)
                    continue;
                QWindow* pTarget = m_pXFocus ? m_pXFocus.data() : QWidget::find(pKey->event)->windowHandle();
                qt_handleKeyEvent(pTarget, type == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease, key.key,
                                  key.modifiers, QString::fromLatin1(key.pText));
            }
        }
    }

    // An event as the server sends it: 32 bytes, the rest zero.
    template <typename Event>
    static CTypeAhead::CXEvent Bytes(const Event& event)
    {
        static_assert(sizeof(Event) <= sizeof(CTypeAhead::CXEvent));
        CTypeAhead::CXEvent bytes{};
        std::memcpy(bytes.data(), &event, sizeof(Event));
        return bytes;
    }

    std::vector<CTypeAhead::CXEvent> typed;
    std::vector<CTypeAhead::CXEvent> sentAgain;
    // Events the program's filters took.
    int taken = 0;
    // The window the window manager gave the focus, and how many key events
    // were typed before.
    xcb_window_t focusWindow = 0;
    qsizetype typedBeforeTheFocus = -1;

private:
    template <typename Event>
    void Queue(const Event& event)
    {
        m_toProgram.push_back(Bytes(event));
    }

    std::deque<CTypeAhead::CXEvent> m_toProgram;
    xcb_window_t m_focus;
    QPointer<QWindow> m_pXFocus;
    uint32_t m_nTime = 1000;
};

// A person at the keyboard and the window manager, one tick every 15 ms:
// "^" Insert, "~" Alt+N, "!" Escape, "*" the window manager gives the focus
// to the dialog shown (waiting for it to show), "." a tick without a key;
// any other character is typed. Steps in brackets come in one tick. The
// server's events are read after each tick.
class CSteps
{
public:
    CSteps(CStandInX& x, const QString& steps, std::function<QWidget*()> dialog) : m_x(x), m_dialog(std::move(dialog))
    {
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const bool together = steps[i] == u'[';
            const QString tick = together ? steps.mid(i + 1, steps.indexOf(u']', i) - i - 1) : steps.mid(i, 1);
            if (together)
                i += tick.size() + 1;
            m_ticks << tick;
        }
        QTimer::singleShot(0, &m_timers, [this] { Tick(); });
    }
    bool Done() const { return m_nNext >= m_ticks.size(); }

private:
    void Tick()
    {
        if (Done())
            return;
        // The next tick comes also while a step runs a dialog.
        QTimer::singleShot(15, &m_timers, [this] { Tick(); });
        const QString tick = m_ticks[m_nNext];
        QWidget* pDialog = m_dialog();
        if (tick.contains(u'*') && (!pDialog || !pDialog->isVisible()))
            return;
        ++m_nNext;
        for (const QChar c : tick) {
            if (c == u'*')
                m_x.Focus(pDialog);
            else
                m_x.Type(c);
        }
        m_x.Deliver();
    }

    CStandInX& m_x;
    std::function<QWidget*()> m_dialog;
    QStringList m_ticks;
    qsizetype m_nNext = 0;
    // Ends the ticks with the steps.
    QObject m_timers;
};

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

    // Insert and "Quick360" typed 15 ms apart through the window system,
    // while the window manager is slow to give the shown sheet the focus:
    // until it does, the X server sends every key to the main window, which
    // the sheet blocks. Each key reaches the name, in order, whenever the
    // focus comes; once the sheet has the focus and the held keys are back,
    // keys go straight to it again.
    void keysBeforeTheSheetHasTheFocusReachTheName_data()
    {
        QTest::addColumn<QString>("steps");
        // The keys typed in the tick the focus came wait behind the held
        // ones.
        QTest::addColumn<bool>("keysWithTheFocusWait");
        QTest::newRow("focus 300 ms after the sheet shows") << QStringLiteral("^Quick360............*") << false;
        QTest::newRow("focus between two keys typed at once") << QStringLiteral("^Qui[*c]k360") << true;
        QTest::newRow("focus before the first key") << QStringLiteral("^*Quick360") << false;
    }
    void keysBeforeTheSheetHasTheFocusReachTheName()
    {
        QFETCH(QString, steps);
        QFETCH(bool, keysWithTheFocusWait);
        QVERIFY(Grid());
        CStandInX x(&Frame());
        QPointer<CCVPropertySheet> pSheet;
        QString name;
        m_pApp->pDialogs->script = [&](QWidget* pModal) {
            pSheet = qobject_cast<CCVPropertySheet*>(pModal);
            QVERIFY(pSheet);
            const auto close = qScopeGuard([&] { pSheet->reject(); });
            auto* pName = Control<QComboBox>(Control<QWidget>(pSheet, G::kDialogId), G::IdName);
            QTRY_COMPARE(pName->currentText(), QStringLiteral("Quick360"));
            name = pName->currentText();
        };
        const CSteps run(x, steps, [&]() -> QWidget* { return pSheet; });
        QTRY_VERIFY_WITH_TIMEOUT(run.Done() && !pSheet, 20000);
        QCOMPARE(name, QStringLiteral("Quick360"));
        // The held keys went to the sheet as they were typed: only the
        // window they are aimed at changed. Keys typed once the sheet had
        // the focus waited only behind keys still on their way.
        qsizetype heldWithTheFocus = 0;
        for (const CTypeAhead::CXEvent& sent : x.sentAgain) {
            const auto* pSent = reinterpret_cast<const xcb_key_press_event_t*>(sent.data());
            QCOMPARE(pSent->event, x.focusWindow);
            const auto typed = std::find_if(x.typed.begin(), x.typed.end(), [&](const CTypeAhead::CXEvent& key) {
                return reinterpret_cast<const xcb_key_press_event_t*>(key.data())->time == pSent->time;
            });
            QVERIFY(typed != x.typed.end());
            const auto* pTyped = reinterpret_cast<const xcb_key_press_event_t*>(typed->data());
            QCOMPARE(pSent->response_type, pTyped->response_type);
            QCOMPARE(pSent->detail, pTyped->detail);
            QCOMPARE(pSent->state, pTyped->state);
            if (typed - x.typed.begin() >= x.typedBeforeTheFocus)
                ++heldWithTheFocus;
        }
        QCOMPARE(heldWithTheFocus, keysWithTheFocusWait ? 2 : 0);
    }

    // A dialog that does not ask for the keys typed before it, here the
    // note dialog, is left to the window system as it was: no key is taken
    // or sent again, and those typed once it has the focus reach its note.
    void otherDialogsLeaveTheKeysToTheWindowSystem()
    {
        QVERIFY(Grid());
        CStandInX x(&Frame());
        QPointer<QWidget> pNotes;
        QString note;
        m_pApp->pDialogs->script = [&](QWidget* pModal) {
            pNotes = pModal;
            auto* pNote = Control<QPlainTextEdit>(pModal, CDlgNotes::IdNote);
            QObject::connect(qobject_cast<QDialog*>(pModal), &QDialog::finished, pModal,
                             [&note, pNote] { note = pNote->toPlainText(); });
        };
        const CSteps run(x, QStringLiteral("~Qu....*ick!"), [&] { return pNotes.data(); });
        QTRY_VERIFY_WITH_TIMEOUT(run.Done() && !pNotes, 20000);
        QVERIFY2(note.contains(QStringLiteral("ick")), qPrintable(note));
        QCOMPARE(x.taken, 0);
        QVERIFY(x.sentAgain.empty());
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
