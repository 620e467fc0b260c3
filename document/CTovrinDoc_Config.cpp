// Writing the settings file from the document: after the Options dialog and
// after every check of due transactions.

#include "document/CTovrinDoc.h"

#include "core/CSettings.h"
#include "core/CSettingsFile.h"
#include "platform/CUiServices.h"

namespace {
// The interface languages by the settings' code; other codes switch nothing.
struct CLanguageIndex
{
    const char* code;
    int index;
};
const CLanguageIndex s_languageIndexes[] = {
    {"en", 0}, {"de", 1}, {"pt-br", 2}, {"es", 3}, {"ru", 4},
};
} // namespace

void CTovrinDoc::SaveConfig()
{
    // A file that cannot be written keeps the old one whole; the check or
    // the options go on either way.
    CSettingsFile::Write(*m_pSettings);
    for (const CLanguageIndex& language : s_languageIndexes) {
        if (m_pSettings->language == QLatin1String(language.code)) {
            CUiServices::Current().SetLanguage(language.index);
            break;
        }
    }
}
