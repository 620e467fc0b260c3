// "config" as the program writes it: the defaults, and every section
// changed (credentials, a face name beyond 7 bits, an empty symbol).

#include "SeedWriter.h"
#include "core/CSettings.h"
#include "core/CSettingsFile.h"

namespace {

void Change(CSettings& s)
{
    s.SetDefaultTextColor(10, 20, 30);
    s.autoSave = false;
    s.autoSaveMinutes = 5;
    SetFaceName(s.font, QStringLiteral("D\u00e9j\u00e0 Vu = Sans"));
    s.font.lfItalic = 1;
    s.SetCurrencySymbol(QStringLiteral("{&emp;}"));
    s.decimals = 3;
    s.startDayOfWeek = 2;
    s.language = QStringLiteral("de");
    s.useProxy = true;
    s.proxyUseAuthentication = true;
    s.proxyAddr = QStringLiteral("proxy.example");
    s.proxyPort = 3128;
    s.proxyUserName = QStringLiteral("user");
    s.proxyPassword = QStringLiteral("secret");
    s.backupCount = 7;
    s.backupPath = QStringLiteral("/backups");
}

} // namespace

CT_FUZZ_SEEDS(SettingsFile)
{
    CSettings defaults;
    out.Add(QStringLiteral("defaults"), CSettingsFile::MakeFileBytes(defaults));
    CSettings changed;
    Change(changed);
    out.Add(QStringLiteral("changed"), CSettingsFile::MakeFileBytes(changed));
}
