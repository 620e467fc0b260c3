// Writing the settings file from the document: after the Options dialog and
// after every check of due transactions.

#include "document/CTovrinDoc.h"

#include "core/CSettings.h"
#include "core/CSettingsFile.h"

void CTovrinDoc::SaveConfig()
{
    // A file that cannot be written keeps the old one whole; the check or
    // the options go on either way.
    CSettingsFile::Write(*m_pSettings);
    SwitchToSettingsLanguage();
}
