#include "app/CCommandLine.h"

#include <QDir>

CCommandLine CCommandLine::Parse(const QStringList& arguments, const QString& currentFolder)
{
    CCommandLine result;
    QString file;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--print")) {
            result.print = Print::DefaultPrinter;
        } else if (argument == QLatin1String("--print-to")) {
            // The printer's name is the next argument whatever it looks like.
            if (i + 1 >= arguments.size())
                break;
            result.print = Print::NamedPrinter;
            result.strPrinter = arguments[++i];
        } else if (!argument.startsWith(u'-') && file.isEmpty()) {
            file = argument;
        }
    }
    if (!file.isEmpty())
        result.strFile = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(file));
    // Printing needs a file; without one the program starts as usual.
    if (result.strFile.isEmpty()) {
        result.print = Print::None;
        result.strPrinter.clear();
    }
    return result;
}
