#include <QCoreApplication>
#include <QTextStream>

// Until the main window exists the program only says what it carries.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Corvane Tovrin: core toolbox and project database are built; the main window is not yet."
                        << Qt::endl;
    return 0;
}
