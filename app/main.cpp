#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

// Until the main window exists the program only says what it carries.
int main(int argc, char* argv[])
{
    // A write beyond the file-size limit must fail like any other write, so
    // that saving keeps the old file, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Corvane Tovrin: the engine (toolbox, settings, project database and model, project files, "
                           "older files, repeating transactions) is built; the main window is not yet."
                        << Qt::endl;
    return 0;
}
