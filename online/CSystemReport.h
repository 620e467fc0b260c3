#pragma once

#include "core/CSystemInfo.h"

#include <QString>

class CLocaleInfo;
class CUtilFuncs;

// The "System Information" text of a support request: the operating system,
// the processor, the memory, the user's folders, the program's remembered
// values, the user's locale and the display, laid out line by line as the
// support staff read it ("\r\n" between lines).
class CSystemReport
{
public:
    // What the report says about the machine.
    struct CMachine
    {
        CSystemInfo::OsVersion os;
        int nWindowsCode = 0;
        QString strServicePack;
        QString strProcessor;
        CSystemInfo::MemoryStatus memory;
        CSystemInfo::Display display;
    };

    // This machine, now.
    static CMachine ReadMachine(CUtilFuncs& toolbox);
    static QString Build(CUtilFuncs& toolbox, const CMachine& machine, const CLocaleInfo& locale,
                         const QString& version);

    // The name of a version code of the toolbox ("Windows XP" for 11); empty
    // for the codes without one.
    static QString WindowsName(int code);
    // "\r\n[" and ";" + each of the remembered values "1000" to "1039", "]".
    static QString RegistryBlock(CUtilFuncs& toolbox);
    // "\r\nInternational:\r\n[" and the 64 locale entries, each followed by
    // ";", "]". An entry the locale cannot answer repeats the one before.
    static QString LocaleBlock(const CLocaleInfo& locale);
    // "\r\nVideo:\r\n[" with the screen's size, mode and devices, "]".
    static QString VideoBlock(const CSystemInfo::Display& display);

    // Entries of the locale block.
    static constexpr int kLocaleEntryCount = 64;
};
