#pragma once
// The interface language of a test, switched as the program switches it:
// the numbered texts of the text tables and the language file the build put
// beside the test, together.

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"

#include <QCoreApplication>

// 0 English, 1 German, 2 Portuguese, 3 Spanish, 4 Russian (the language
// files' order). False when the language file is missing.
inline bool SwitchLanguage(int index)
{
    switch (index) {
    case 1:
        g_language.SetGerman();
        break;
    case 2:
        g_language.SetPortuguese();
        break;
    case 3:
        g_language.SetSpanish();
        break;
    case 4:
        g_language.SetRussian();
        break;
    default:
        g_language.SetEnglish();
        break;
    }
    g_utilFuncs.ReloadTexts();
    return g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/") +
                            CLanguageResources::FileName(index));
}
