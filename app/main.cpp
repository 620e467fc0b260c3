#include "app/AppIds.h"
#include "app/CCommandLine.h"
#include "app/CTovrinApp.h"
#include "document/CTovrinDoc.h"
#include "resources/pictures/CPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

#include <csignal>

namespace {

// Without a session bus, the first look for one (the window system's
// accessibility bridge asks at start) makes the bus library launch a helper
// to find or start one on the display, and the start waits for it. A session
// bus is reached through the address the session gives, or else through the
// socket in the user's runtime folder; when neither is there, the program
// names that missing socket itself, so the look fails at once.
void NameTheMissingSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return;
    const QString socket = QDir(runtime).filePath(QStringLiteral("bus"));
    if (QFileInfo::exists(socket))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));
}

// The program draws its windows in memory and never with OpenGL. On X11,
// Qt's OpenGL integration would still be loaded when the first window is
// made, to choose an OpenGL configuration for every window: it loads the
// system's OpenGL libraries and asks the X server about them (about 10 ms of
// the start's CPU before the splash window shows, twice that on busy
// cores). A choice the user made in the environment stays.
void LeaveOpenGlOutOfTheWindows()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

// The project the start is going to open (the file on the command line, else
// the last project) starts unpacking on a thread of its own before anything
// else: loading the libraries' data, connecting to the window system, the
// splash window and the settings take a good part of the start, and the
// project is read meanwhile. The window's own reading of the command line
// decides what is opened; a file read here for nothing is dropped.
void StartReadingTheProject(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CTovrinDoc::StartUnpackingEarly(CCommandLine::Parse(arguments, QDir::currentPath()).strFile);
}

} // namespace

int main(int argc, char* argv[])
{
    StartReadingTheProject(argc, argv);
    NameTheMissingSessionBus();
    LeaveOpenGlOutOfTheWindows();
    // A write beyond the file-size limit must fail like any other write, so
    // that saving keeps the old file, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane Tovrin"));
    QApplication::setDesktopFileName(QStringLiteral("corvane-tovrin"));
    CtInitPictures();
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(LoadPicture(AppId::ApplicationIcon))));

    int result = 0;
    {
        CTovrinApp app;
        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        if (app.InitInstance(arguments))
            result = QApplication::exec();
        const int exitCode = app.ExitInstance();
        if (result == 0)
            result = exitCode;
    }
    return result;
}
