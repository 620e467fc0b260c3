#pragma once

// The program's own application for the benchmarks that run its main window:
// messages answered without a person, and the generator's large project made
// into a saved project file through the program's first start.
#include "app/CTovrinApp.h"
#include "bench/CLargeProject.h"
#include "document/CDialogFactory.h"
#include "document/CTovrinDoc.h"
#include "app/CMainFrame.h"
#include "platform/CMessageBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace BenchApp {

// Messages are answered without a window, so nothing waits for a person.
class CSilentMessageBox : public CMessageBox
{
public:
    int Show(const QString&, const QString&, int, int buttons) override { return UnattendedAnswer(buttons); }
};

class CBenchApp : public CTovrinApp
{
protected:
    std::unique_ptr<CMessageBox> CreateMessageBox() override { return std::make_unique<CSilentMessageBox>(); }
    std::unique_ptr<CDialogFactory> CreateDialogFactory() override { return std::make_unique<CDialogFactory>(); }
};

// Starts the program once and lets the generated rows take the place of the
// new project's, then saves it: the path of the saved project, or an empty
// text when a step failed.
inline QString SaveLargeProject(const CLargeProject& large)
{
    CBenchApp app;
    if (!app.InitInstance({}))
        return QString();
    CTovrinDoc& doc = *app.GetDocument();
    CManager& manager = doc.GetManager();
    QString path;
    if (sqlite3_exec(manager.GetDatabase().Handle(),
                     "delete from transactions; delete from accounts; delete from categories; delete from currency;",
                     nullptr, nullptr, nullptr) == SQLITE_OK) {
        large.WriteRows(manager);
        doc.ReloadProjectData();
        if (doc.SaveNow())
            path = doc.GetProjectPath();
    }
    app.ExitInstance();
    return path;
}

// The events the window has posted, and those they post in turn, handled.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The save worker's files, written after an edit, waited for untimed (two
// minutes at most), then what the window posted meanwhile.
inline void WaitForSaves(CTovrinDoc& doc)
{
    QElapsedTimer timer;
    timer.start();
    while (doc.GetRunningSaves() > 0 && timer.elapsed() < 120000)
        QTest::qWait(5);
    Settle();
}

// The program started on the saved project as its last one, its window
// 1280x1000 on screen, past the checks of the first paint and the splash:
// false when it did not start on that project.
inline bool ShowOnProject(CBenchApp& app, const QString& project)
{
    if (!app.InitInstance({}) || app.GetDocument()->GetProjectPath() != project)
        return false;
    CMainFrame& frame = *app.GetMainWnd();
    frame.showNormal();
    frame.resize(1280, 1000);
    if (!QTest::qWaitForWindowExposed(&frame))
        return false;
    QTest::qWait(1500);
    return true;
}

} // namespace BenchApp
