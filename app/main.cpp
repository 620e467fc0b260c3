#include "app/AppIds.h"
#include "app/CTovrinApp.h"
#include "resources/pictures/CPictures.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <csignal>

int main(int argc, char* argv[])
{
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
