#pragma once

#include "platform/CCommandTarget.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>

class CCommandActions;
class CDocumentBase;
class CViewBase;
class QLabel;
class QSplitter;
class QStatusBar;
class QToolBar;

// The program's main window: the menu, tool bar 128, the hidden status bar
// and three nested splitters holding the six panes. It restores the widths
// and heights of the splitters from the remembered values when it creates
// the panes and stores them, with the window's size, position and maximised
// state, when its window is destroyed.
class CMainFrame : public QMainWindow, public CCommandTarget
{
public:
    // The panes in the order they are created and attached to the document.
    enum EPane
    {
        PanelTopView,
        MainView,
        CalendarView,
        PanelAccounts,
        ChartView,
        SummaryView,
        PaneCount
    };

    // The document is not owned; null makes a frame without a document.
    explicit CMainFrame(CDocumentBase* pDocument, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // The frame's own creation (tool bar, status bar) and its client (the
    // splitters and panes). Each returns false when the frame cannot go on.
    bool OnCreate();
    bool OnCreateClient();
    // Rebuilds the menu bar from menu 128 of the language in use.
    virtual void ReloadMenu();
    // Sets the tooltips and status texts of the commands from the string
    // table in use.
    void ReloadCommandTexts();
    // Stores the layout once; later calls do nothing.
    bool DestroyWindow();

    // Where the File menu takes the recent files from.
    void SetRecentFilesSource(std::function<QStringList()> source) { m_recentFiles = std::move(source); }
    // Runs when the user closes the window, before the layout is stored.
    void SetCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

    // "<document> - <program>", or the program's name alone.
    void ShowTitle(const QString& documentTitle);

    CCommandActions& Actions() { return *m_pActions; }
    QWidget* GetPane(EPane pane) const { return m_panes[pane]; }
    CViewBase* GetView(EPane pane) const;
    QSplitter* GetSplitter() const { return m_pSplitter; }
    QSplitter* GetLeftSplitter() const { return m_pLeftSplitter; }
    QSplitter* GetRightSplitter() const { return m_pRightSplitter; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QStatusBar* GetStatusBar() const { return m_pStatusBar; }

    // The layout's remembered values.
    static int ReadLayoutValue(const char* name);
    static void WriteLayoutValue(const char* name, int value);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // One line per pane: the real view takes its placeholder's place here.
    void CreatePanes();
    template <class TPane>
    QWidget* AddPane(QSplitter* pSplitter, EPane pane, const char* name);
    void CreateToolBar();
    void CreateStatusBar();
    void MapFrameCommands();
    void ActivateNextPane(int step);

    CDocumentBase* m_pDocument;
    CCommandActions* m_pActions;
    QSplitter* m_pSplitter = nullptr;
    QSplitter* m_pLeftSplitter = nullptr;
    QSplitter* m_pRightSplitter = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    std::array<QWidget*, PaneCount> m_panes{};
    bool m_bDestroyed = false;
    std::function<QStringList()> m_recentFiles;
    std::function<void()> m_onClose;
};
