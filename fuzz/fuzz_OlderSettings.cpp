// The older ":"-separated settings texts ("General.settings",
// "International.settings", "Network.settings"): the input is one text's
// 16-bit units, little-endian, read by each of the three readers in turn, as
// start-up reads the three files into one settings object.

#include "FuzzTools.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = FuzzTools::Utf16(data, size);
    CSettings settings;
    settings.GeneralFromString(text);
    settings.InternationalFromString(text);
    settings.NetworkFromString(text);
    CUtilFuncs toolbox(&g_language);
    toolbox.m_pSettings = &settings;
    toolbox.FormatAmount(-1234567.891, -1);
    toolbox.FormatNumber(0.5, -1);
    return 0;
}
