// The older settings texts as their writers make them, in 16-bit units,
// little-endian.

#include "../FuzzTools.h"
#include "SeedWriter.h"
#include "core/CSettings.h"

CT_FUZZ_SEEDS(OlderSettings)
{
    // One object serves all four seeds, so the first three must be made before the proxy fields
    // change; otherwise "network" would no longer show the defaults. The address carries a port of
    // its own beside proxyPort.
    CSettings s;
    out.Add(QStringLiteral("general"), FuzzTools::ToUtf16(s.GeneralToString()));
    out.Add(QStringLiteral("international"), FuzzTools::ToUtf16(s.InternationalToString()));
    out.Add(QStringLiteral("network"), FuzzTools::ToUtf16(s.NetworkToString()));
    s.useProxy = true;
    s.proxyUseAuthentication = true;
    s.proxyAddr = QStringLiteral("host:8080");
    s.proxyPort = 8080;
    s.proxyUserName = QStringLiteral("user");
    s.proxyPassword = QStringLiteral("secret");
    out.Add(QStringLiteral("network-credentials"), FuzzTools::ToUtf16(s.NetworkToString()));
}
