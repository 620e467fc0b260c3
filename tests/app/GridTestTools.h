#pragma once

// What the month grid tests share: a document with a new project (its
// period runs from November 2024 to December 2025, today is 15 November
// 2024), the shipped theme in the test's own install folder, a per-run
// folder to unpack it into, and a month view over the document.

#include "app/CCalendarSkin.h"
#include "app/CMainView.h"
#include "tests/document/DocumentTestTools.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

namespace GridTest {

using namespace DocumentTest;

class CRunFolderUi : public CRecordingUiServices
{
public:
    QString GetRunFolder() override { return runFolder; }
    void StartAutoSaveTimer(int periodMs) override { autoSavePeriods << periodMs; }
    QString runFolder;
    QList<int> autoSavePeriods;
};

// Records the automatic checks instead of running them.
struct CCheckCall
{
    int nStartPage = 0;
    bool bDue = false;
    bool bNewOverruns = false;
    bool bAcknowledged = false;
    bool bMessage = false;
};

class CGridDoc : public CTestDoc
{
public:
    using CTestDoc::CTestDoc;
    void CheckScheduledTransactions(int startPage, const CTime&, const CTime&, const QString&, bool checkDue,
                                    bool checkNewOverruns, bool checkAcknowledgedOverruns,
                                    bool messageWhenNothingFound) override
    {
        checks.append({startPage, checkDue, checkNewOverruns, checkAcknowledgedOverruns, messageWhenNothingFound});
    }
    QList<CCheckCall> checks;
};

inline QString BuiltTheme()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources/Themes/Classic.theme"));
}

class CGridFixture
{
public:
    // The client area: cells of 117 by 97 pixels.
    static QSize ClientSize() { return QSize(819, 500); }

    // Shown, so that the view has its size; a fixture that changes the
    // settings first shows it itself.
    explicit CGridFixture(int startDayOfWeek = 1, bool show = true)
    {
        ui.runFolder = QDir(env.dir.path()).filePath(QStringLiteral("run"));
        QDir().mkpath(ui.runFolder);
        CUiServices::Register(&ui);
        const QString themes = QDir(env.install).filePath(QStringLiteral("Resources/Themes"));
        QDir().mkpath(themes);
        QFile::copy(BuiltTheme(), QDir(themes).filePath(QStringLiteral("Classic.theme")));
        env.settings.startDayOfWeek = startDayOfWeek;
        env.settings.autoCheckTransactions = 0;
        env.settings.autoCheckBudget = 0;
        // Monday to Friday.
        env.settings.workDay1 = env.settings.workDay7 = false;
        env.settings.workDay2 = env.settings.workDay3 = env.settings.workDay4 = env.settings.workDay5 =
            env.settings.workDay6 = true;
        doc = std::make_unique<CGridDoc>(env.settings);
        doc->CreateWorkingDatabase();
        doc->RebuildAccountFilter();
        doc->savedPaths.clear();
        view = std::make_unique<CMainView>();
        doc->AddView(view.get());
        view->OnInitialUpdate();
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(ClientSize());
        if (show)
            Show();
    }
    void Show()
    {
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    ~CGridFixture()
    {
        view.reset();
        doc.reset();
    }

    void ShowMonth(int month, int year)
    {
        doc->SetCurrentMonth(month, year);
        view->RenderGrid();
    }

    CDay* Day(int year, int month, int day) { return doc->GetDay(year, month, day); }

    // A transaction of the project's first account, written to the database.
    int AddTransaction(int year, int month, int day, const QString& name, int type, double amount, int hour = 9)
    {
        QString undo, redo;
        return doc->m_manager.InsertTransaction(Day(year, month, day), CTime(year, month, day, hour, 0, 0), name, type,
                                                &doc->m_accounts.front(), nullptr, nullptr, amount, QString(), false,
                                                QString(), doc->m_pMonths.get(), -1, undo, redo, true);
    }

    const CDayPlace* Cell(int day) const
    {
        for (const CDayPlace& cell : view->GetCells()) {
            if (cell.m_pDay && cell.m_pDay->GetDate().GetDay() == day)
                return &cell;
        }
        return nullptr;
    }

    // Content points in window coordinates at the present scroll position.
    QPoint ToWindow(const QPoint& content) const
    {
        return content - QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    }
    // A point on the first transaction line of a day's cell.
    QPoint FirstLine(int day) const
    {
        const CDayPlace* pCell = Cell(day);
        return pCell ? ToWindow(QPoint(pCell->m_x + 30, pCell->m_y + 24)) : QPoint();
    }
    QPoint Middle(int day) const
    {
        const CDayPlace* pCell = Cell(day);
        return pCell ? ToWindow(pCell->m_rcCell.center()) : QPoint();
    }

    QStringList Names(int year, int month, int day)
    {
        QStringList names;
        if (CDay* pDay = Day(year, month, day)) {
            for (const CTransaction& t : pDay->m_transactions)
                names << t.m_strName;
        }
        return names;
    }
    QList<int> Ids(int year, int month, int day)
    {
        QList<int> ids;
        if (CDay* pDay = Day(year, month, day)) {
            for (const CTransaction& t : pDay->m_transactions)
                ids << t.m_nId;
        }
        return ids;
    }
    // The stored date of a transaction row, yyyymmdd; -1 when the row is gone.
    int StoredDate(int id)
    {
        const QByteArray sql = QStringLiteral("select startDate from transactions where id=%1").arg(id).toUtf8();
        return CountRows(*doc, sql.constData());
    }

    CEnvironment env;
    CRunFolderUi ui;
    std::unique_ptr<CGridDoc> doc;
    std::unique_ptr<CMainView> view;
};

// What the window system was given for a widget's area: the offscreen
// screen reads it back from the window's backing store, which holds every
// partial repaint as it was made.
inline QImage OnScreen(QWidget* pWidget)
{
    QWidget* pWindow = pWidget->window();
    const QPoint at = pWidget->mapTo(pWindow, QPoint(0, 0));
    return pWindow->screen()
        ->grabWindow(pWindow->winId(), at.x(), at.y(), pWidget->width(), pWidget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The posted events and paints that the last input left.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

inline bool IsDark(QRgb pixel)
{
    return qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

inline int DarkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.rect().contains(x, y) && IsDark(image.pixel(x, y)))
                ++count;
        }
    }
    return count;
}

} // namespace GridTest
