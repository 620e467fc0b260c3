#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask for: a project file to open, and
// whether to print its current month instead of showing the window
// ("--print FILE" to the default printer, "--print-to PRINTER FILE" to the
// named one). Other options are passed over.
struct CCommandLine
{
    enum class Print
    {
        None,
        DefaultPrinter,
        NamedPrinter,
    };

    // Absolute, so that it names the same file from any folder later; empty
    // when no file was given.
    QString strFile;
    Print print = Print::None;
    QString strPrinter;

    // The arguments without the program's own name; a relative file is taken
    // from the given folder.
    static CCommandLine Parse(const QStringList& arguments, const QString& currentFolder);
};
