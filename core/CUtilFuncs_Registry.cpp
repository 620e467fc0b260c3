#include "core/CCvTextFile.h"
#include "core/CRegEdit.h"
#include "core/CUtilFuncs.h"
#include "platform/CPrivateTempFolder.h"

#include <QFile>

QString CUtilFuncs::RegReadString(bool currentUser, const QString& keyPath, const QString& valueName)
{
    return CRegEdit().ReadString(currentUser, keyPath, valueName);
}

void CUtilFuncs::RegWriteString(bool currentUser, const QString& keyPath, const QString& valueName, const QString& text)
{
    CRegEdit().WriteString(currentUser, keyPath, valueName, text);
}

quint32 CUtilFuncs::RegReadDword(bool currentUser, const QString& keyPath, const QString& valueName)
{
    return CRegEdit().ReadDword(currentUser, keyPath, valueName);
}

void CUtilFuncs::RegWriteDefault(bool currentUser, const QString& keyPath, const QString& valueName,
                                 const QString& text)
{
    if (RegReadString(currentUser, keyPath, valueName).isEmpty())
        RegWriteString(currentUser, keyPath, valueName, text);
}

QString CUtilFuncs::GetSpecialFolder(int kind)
{
    // The folders are real paths already; there is nothing left to expand.
    switch (kind) {
    case 1:
        return RegReadString(true, CRegEdit::UserShellFoldersKey(), QStringLiteral("Personal"));
    case 2:
        return RegReadString(true, CRegEdit::UserShellFoldersKey(), QStringLiteral("AppData"));
    case 3:
        return CPrivateTempFolder::Path();
    default:
        return QString();
    }
}

QString CUtilFuncs::ReadUtf16File(const QString& path, bool keepFirstUnit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (!keepFirstUnit)
        file.read(2);
    return CCvTextFile::UnitsFromBytes(file.readAll());
}
