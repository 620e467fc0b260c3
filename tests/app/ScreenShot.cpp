// For a person to look at the program: starts it (under Xvfb or offscreen),
// switches to the language index given, lets it settle and saves a picture
// of the whole screen. Not a test: `screenshot <out.png> [language index]`.
#include "app/CMainFrame.h"
#include "app/CTovrinApp.h"
#include "resources/pictures/CPictures.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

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
    app.SetLanguage(language);
    int result = 0;
    QTimer::singleShot(1500, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        const QPixmap window = app.GetMainWnd()->grab();
        result = shot.save(out) && window.save(QString(out).replace(QStringLiteral(".png"), QStringLiteral("-window.png")))
                     ? 0
                     : 1;
        app.SetLanguage(0);
        QApplication::quit();
    });
    QApplication::exec();
    app.ExitInstance();
    return result;
}
