#include "app/CAppDialogFactory.h"

#include "platform/DialogResults.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString StartPath(const CFileDialogRequest& request)
{
    // A proposal with wild cards ("*.tovrin") only names the kind of file.
    const QString proposed = request.strProposedPath;
    if (proposed.isEmpty() || proposed.contains(u'*'))
        return request.strStartFolder;
    if (QFileInfo(proposed).isAbsolute() || request.strStartFolder.isEmpty())
        return proposed;
    return QDir(request.strStartFolder).filePath(proposed);
}

CFileDialogResult Answer(QString path, const QString& extension)
{
    CFileDialogResult result;
    if (path.isEmpty()) {
        result.nModalResult = IDCANCEL;
        return result;
    }
    if (!extension.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + extension;
    result.nModalResult = IDOK;
    result.strPath = path;
    return result;
}

} // namespace

CFileDialogResult CAppDialogFactory::RunSaveFileDialog(const CFileDialogRequest& request)
{
    const QString path =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), StartPath(request), request.strFilter);
    return Answer(path, request.strDefaultExtension);
}

CFileDialogResult CAppDialogFactory::RunOpenFileDialog(const CFileDialogRequest& request)
{
    const QString path =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), StartPath(request), request.strFilter);
    CFileDialogResult result;
    result.nModalResult = path.isEmpty() ? IDCANCEL : IDOK;
    result.strPath = path;
    return result;
}
