#pragma once
// Shared set-up of the application tests: an offscreen screen of a chosen
// size, an application object whose message boxes and dialogs are
// recorders, and readers of the remembered values.

#include "app/CMainFrame.h"
#include "app/CTovrinApp.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "document/CTovrinDoc.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/CUrlOpener.h"
#include "platform/DialogResults.h"
#include "resources/pictures/CPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

class CRecordingMessageBox : public CMessageBox
{
public:
    int Show(const QString& text, const QString&, int, int buttons) override
    {
        texts << text;
        return UnattendedAnswer(buttons);
    }
    QStringList texts;
};

class CRecordingUrlOpener : public CUrlOpener
{
public:
    bool Open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// The program's application object with recorders in place of the desktop's
// message boxes and link opener, and dialogs that could not be created.
class CTestApp : public CTovrinApp
{
public:
    CRecordingMessageBox* pMessages = nullptr;
    CRecordingUrlOpener* pOpener = nullptr;

protected:
    std::unique_ptr<CMessageBox> CreateMessageBox() override
    {
        auto p = std::make_unique<CRecordingMessageBox>();
        pMessages = p.get();
        return p;
    }
    std::unique_ptr<CDialogFactory> CreateDialogFactory() override { return std::make_unique<CDialogFactory>(); }
    std::unique_ptr<CUrlOpener> CreateUrlOpener() override
    {
        auto p = std::make_unique<CRecordingUrlOpener>();
        pOpener = p.get();
        return p;
    }
};

// Lets the splitters lay the panes out again once they have asked for room.
inline void SettlePanes()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

// The language as the Options dialog sets it, every pane told.
inline void UsePaneLanguage(CTovrinApp& app, int language)
{
    CTovrinDoc& doc = *app.GetDocument();
    app.SetLanguage(language);
    doc.m_updateViews.SetAll();
    doc.m_updateViews.m_nHint = CUpdateViews::HintOptionsChanged;
    doc.UpdateAllViews(nullptr, 0);
    SettlePanes();
}

// Every account starts from the balance; the panes redraw.
inline void UseOpeningBalance(CTovrinDoc& doc, double balance)
{
    for (CAccount& account : doc.m_accounts)
        account.m_dOpeningBalance = balance;
    doc.Recalculate();
    doc.RefreshViews();
    doc.m_updateViews.SetAll();
    doc.UpdateAllViews(nullptr, 0);
    SettlePanes();
}

inline QString ReadValue(const QString& name)
{
    return CRegistryStore::Global().Read(CRegistryStore::ProductKey(), name).value_or(QString());
}

inline void WriteValue(const QString& name, const QString& text)
{
    CRegistryStore& store = CRegistryStore::Global();
    store.CreateKey(CRegistryStore::ProductKey());
    store.Write(CRegistryStore::ProductKey(), name, text);
}

// Points the offscreen platform at one screen of the size, before the
// application exists; 0 keeps the platform's own 800 x 800 screen. With
// frames, the platform draws a frame of 2 pixels around every window, as a
// window manager draws its title bar and borders.
inline void UseOffscreenScreen(int width, int height, bool bFrames = false)
{
    if (width <= 0)
        return;
    const QString path = QDir::temp().filePath(QStringLiteral("ct-offscreen-screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the offscreen configuration");
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"main\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBpi\": 96, \"dpr\": 1}], "
                              "\"windowFrameMargins\": %3}")
                   .arg(width)
                   .arg(height)
                   .arg(bFrames ? QStringLiteral("true") : QStringLiteral("false"))
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
}

#define CT_APP_TEST_MAIN(TestClass, width, height)                                                                     \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        UseOffscreenScreen(width, height);                                                                             \
        QApplication application(argc, argv);                                                                          \
        CtInitPictures();                                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// The window of a test program and its panes, as the window's tests reach
// them; the test starts and ends the program itself.
class CWindowTest
{
protected:
    std::unique_ptr<CTestApp> m_pApp;

    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }
    CTovrinDoc& Doc() { return *m_pApp->GetDocument(); }
    template <class TPane> TPane& Pane(CMainFrame::EPane pane) { return *static_cast<TPane*>(Frame().GetPane(pane)); }

    void UseLanguage(int language) { UsePaneLanguage(*m_pApp, language); }
    void UseBalance(double balance) { UseOpeningBalance(Doc(), balance); }
};
