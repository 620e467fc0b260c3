// The project file container: its header and the read that asks for the
// password and unpacks the two working files. The input is the whole file;
// the prompt answers with the password the seeds were saved with, once, and
// then cancels. A file that unpacks is checked as an open checks it.

#include "FuzzTools.h"
#include "document/projectfile/CProjectContainer.h"
#include "document/CProjectPassword.h"
#include "document/CTovrinDoc.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = QDir(FuzzTools::Folder()).filePath(QStringLiteral("project.tovrin"));
    if (!FuzzTools::WriteFile(path, FuzzTools::Bytes(data, size)))
        return 0;
    const QString work = FuzzTools::EmptyFolder(QStringLiteral("work"));

    CContainerHeader header;
    QString error;
    CProjectContainer::ReadHeader(path, header, error);

    int asked = 0;
    CPasswordPrompt prompt;
    prompt.askDigest = [&asked](const QString&, const QString&) -> std::optional<QString> {
        if (asked++ > 0)
            return std::nullopt;
        return CProjectPassword::PasswordDigest(QStringLiteral("fuzz"));
    };
    const CReadResult read = CProjectContainer::Read(path, work, prompt);
    // What an open checks before it lets go of the open project, every
    // column of every table.
    if (read.status == CReadResult::Ok)
        CTovrinDoc::DatabaseDamageOf(read.strDatabasePath);
    return 0;
}
