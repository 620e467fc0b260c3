#include "core/CDotNetVersion.h"
#include "core/CNumberText.h"
#include "core/CRegEdit.h"
#include "core/CUtilFuncs.h"

#include <iterator>

// This system is not Windows: the version class and code are those of "none
// of the known versions", and the processor comes from /proc/cpuinfo through
// the registry helper.

bool CUtilFuncs::IsDotNet35Installed()
{
    CDotNetVersion version;
    return version.IsInstalled();
}

QString CUtilFuncs::GetProcessorName()
{
    return CRegEdit().ReadString(false, CRegEdit::ProcessorKey(), QStringLiteral("ProcessorNameString"));
}

int CUtilFuncs::GetWindowsVersionClass()
{
    return 0;
}

int CUtilFuncs::GetWindowsVersionCode()
{
    return 0;
}

QString CUtilFuncs::GetWindowsVersionText()
{
    static const char* const kTexts[] = {"u",   "9x",  "4x",  "5x",  "4.0", "4.1", "4.2", "4.3", "4.4",
                                         "4.5", "5.0", "5.1", "5.2", "5.3", "5.4", "5.5", "6"};
    const int code = GetWindowsVersionCode();
    if (code < 0 || code >= int(std::size(kTexts)))
        return QString();
    return QString::fromLatin1(kTexts[code]);
}

QString CUtilFuncs::GetProcessorDescription()
{
    const QString name = RegReadString(false, CRegEdit::ProcessorKey(), QStringLiteral("ProcessorNameString"));
    return MakeProcessorDescription(name,
                                    CRegEdit().ReadDword(false, CRegEdit::ProcessorKey(), QStringLiteral("~MHz")));
}

QString CUtilFuncs::MakeProcessorDescription(const QString& name, quint32 megahertz)
{
    // A speed that cannot be read counts as 0xFFFFFFFF MHz, as it always has.
    return name + QStringLiteral(" ( ") + QString::fromLatin1(CNumberText::Fixed(double(megahertz) / 1000.0, 2)) +
           QStringLiteral(" GHz )");
}
