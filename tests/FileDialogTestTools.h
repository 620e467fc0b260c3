#pragma once
// What the tests of the file dialogs' start folders share.

#include <QDir>
#include <QStandardPaths>
#include <QString>

// The rest of a test runs as a program started from the folder given (made
// when missing), which no file dialog may start in; the previous working
// folder comes back at the end.
class CWorkingFolder
{
public:
    explicit CWorkingFolder(const QString& folder) : m_strBefore(QDir::currentPath())
    {
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
    }
    ~CWorkingFolder() { QDir::setCurrent(m_strBefore); }
    CWorkingFolder(const CWorkingFolder&) = delete;
    CWorkingFolder& operator=(const CWorkingFolder&) = delete;

private:
    QString m_strBefore;
};

// The documents folder of the test's home, made when missing.
inline QString MadeDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    return documents;
}
