// The settings file "config" as start-up reads it: the input is the file.
// Text that is no JSON sends the reader to the older files, of which the
// folder has none.

#include "FuzzTools.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CSettingsFile.h"
#include "core/CUtilFuncs.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = FuzzTools::EmptyFolder(QStringLiteral("settings"));
    if (!FuzzTools::WriteFile(QDir(folder).filePath(QStringLiteral("config")), FuzzTools::Bytes(data, size)))
        return 0;
    CSettings settings;
    CSettingsFile::Read(settings, folder);
    // What was read is used at once: amounts are formatted with it.
    CUtilFuncs toolbox(&g_language);
    toolbox.m_pSettings = &settings;
    toolbox.FormatAmount(-1234567.891, -1);
    toolbox.FormatNumber(0.5, -1);
    return 0;
}
