/*
 * Collects facts about the machine and lays them out as one text in a fixed order. ReadMachine
 * takes a snapshot, and Build turns it into text together with remembered values and the locale,
 * so a report can also be built from a CMachine filled in by hand. The block methods each return a
 * bracketed section that starts with its own line break, which lets Build append them without
 * separators. Nothing is kept between calls.
 */
#include "online/CSystemReport.h"

#include "core/CLocaleInfo.h"
#include "core/CRegEdit.h"
#include "core/CUtilFuncs.h"
#include "platform/CRegistryStore.h"

#include <iterator>
#include <optional>

namespace {

using L = CLocaleInfo;

// The locale entries in the order the support staff's tools read them; the
// last one names no entry and so repeats the one before it.
// clang-format off
const std::optional<L::Item> kLocaleEntries[] = {
    L::SCurrency,        L::ICalendarType,    L::ICentury,        L::ICountry,         L::ICurrDigits,
    L::ICurrency,        L::IDate,            L::IDayLZero,       L::IDefaultAnsiCodePage, L::IDefaultCodePage,
    L::IDefaultCountry,  L::IDefaultLanguage, L::IDigits,         L::IDigitSubstitution, L::IFirstDayOfWeek,
    L::IFirstWeekOfYear, L::IIntlCurrDigits,  L::ILanguage,       L::ILDate,           L::ILZero,
    L::IMeasure,         L::IMonLZero,        L::INegCurr,        L::INegNumber,       L::INegSepBySpace,
    L::INegSignPosn,     L::INegSymPrecedes,  L::IOptionalCalendar, L::IPaperSize,     L::IPosSepBySpace,
    L::IPosSignPosn,     L::IPosSymPrecedes,  L::ITimeMarkPosn,   L::ITLZero,          L::S1159,
    L::S2359,            L::SAbbrevCtryName,  L::SAbbrevLangName, L::SCountry,         L::SCurrency,
    L::SDate,            L::SDecimal,         L::SEngCountry,     L::SEngCurrName,     L::SEngLanguage,
    L::SGrouping,        L::SIntlSymbol,      L::SLanguage,       L::SLongDate,        L::SMonDecimalSep,
    L::SMonGrouping,     L::SMonThousandSep,  L::SNativeCtryName, L::SNativeCurrName,  L::SNativeLangName,
    L::SNegativeSign,    L::SPositiveSign,    L::SShortDate,      L::SSortName,        L::SThousand,
    L::STime,            L::STimeFormat,      L::SYearMonth,      std::nullopt,
};
// clang-format on
static_assert(std::size(kLocaleEntries) == CSystemReport::kLocaleEntryCount);

// A locale entry longer than this is cut.
constexpr qsizetype kLocaleEntryLimit = 1024;

// Gives "[a*b*c]" in the order of names. A value that reads as empty still takes its place between
// the stars, so a reader can tell the values apart by position alone.
QString Joined(CUtilFuncs& toolbox, const QString& key, std::initializer_list<const char*> names)
{
    QStringList values;
    for (const char* name : names)
        values << toolbox.RegReadString(true, key, QLatin1String(name));
    return u'[' + values.join(u'*') + u']';
}

} // namespace

QString CSystemReport::WindowsName(int code)
{
    switch (code) {
    case 10:
        return QStringLiteral("Windows 2000");
    case 11:
        return QStringLiteral("Windows XP");
    case 12:
        return QStringLiteral("Windows Server 2003");
    // Three codes share one name, so the report's name alone does not tell them apart; the version
    // numbers that Build prints after it may.
    case 13:
    case 14:
    case 15:
        return QStringLiteral("Windows X");
    case 16:
        return QStringLiteral("Windows Vista");
    default:
        return QString();
    }
}

// strServicePack is not read here and keeps its empty default, which leaves a blank before the
// line break of the "OS:" line.
CSystemReport::CMachine CSystemReport::ReadMachine(CUtilFuncs& toolbox)
{
    CMachine machine;
    machine.os = CSystemInfo::GetOsVersion();
    machine.nWindowsCode = toolbox.GetWindowsVersionCode();
    machine.strProcessor = toolbox.GetProcessorDescription();
    machine.memory = CSystemInfo::GetMemoryStatus();
    machine.display = CSystemInfo::GetDisplay();
    return machine;
}

QString CSystemReport::RegistryBlock(CUtilFuncs& toolbox)
{
    const QString key = CRegistryStore::ProductKey();
    QString block = QStringLiteral("\r\n[");
    // Both ends count, which makes 40 values. The separator comes before each value, and an empty
    // value still adds its own, so with no ";" inside the values the text after the third ";" is
    // that of "1002".
    for (int n = 1000; n <= 1039; ++n)
        block += u';' + toolbox.RegReadString(true, key, QString::number(n));
    return block + u']';
}

QString CSystemReport::LocaleBlock(const CLocaleInfo& locale)
{
    QString block = QStringLiteral("\r\nInternational:\r\n[");
    // Lives outside the loop so that an entry without an item can repeat the text before it: the
    // last place of the table prints the SYearMonth text a second time.
    QString text;
    for (const std::optional<L::Item>& entry : kLocaleEntries) {
        if (entry)
            text = locale.Get(*entry).left(kLocaleEntryLimit);
        block += text + u';';
    }
    return block + u']';
}

QString CSystemReport::VideoBlock(const CSystemInfo::Display& display)
{
    QString block = QStringLiteral("\r\nVideo:\r\n[%1 x %2").arg(display.width).arg(display.height);
    // A colour depth of 0 leaves out the refresh rate as well. With 1920 by 1080, 32 bits, 60 Hz
    // and one device "A" the block reads "[1920 x 1080 x 32 @ 60 Hz;A;]"; without a depth it reads
    // "[1920 x 1080;A;]".
    if (display.bitsPerPixel > 0)
        block += QStringLiteral(" x %1 @ %2 Hz").arg(display.bitsPerPixel).arg(display.refreshHz);
    block += u';';
    for (const QString& device : display.devices)
        block += device + u';';
    return block + u']';
}

QString CSystemReport::Build(CUtilFuncs& toolbox, const CMachine& machine, const CLocaleInfo& locale,
                             const QString& version)
{
    // The distribution's name where the toolbox knows no Windows version.
    QString name = WindowsName(machine.nWindowsCode);
    if (name.isEmpty())
        name = machine.os.name;
    // One pass: a "%" in the name stays as it is.
    QString report = QStringLiteral("OS:%1 %2.%3.%4 %5\r\n")
                         .arg(name, QString::number(machine.os.major), QString::number(machine.os.minor),
                              QString::number(machine.os.build), machine.strServicePack);
    // Joined with "+" and not through arg, so a "%1" inside the processor text cannot be taken for
    // a placeholder.
    report += QStringLiteral("Processor:") + machine.strProcessor + QStringLiteral("\r\n");
    constexpr quint64 kMegabyte = 1024 * 1024;
    // Rounds up to whole megabytes: 1048576 bytes give 1, and one byte more gives 2. The 64-bit
    // type is needed because memory sizes beyond 4 GB do not fit into 32 bits.
    const quint64 megabytes = (machine.memory.totalBytes + kMegabyte - 1) / kMegabyte;
    // The "%" after "%2" is printed as it stands, because no digit follows it: 8192 MB at 40
    // percent load read "8192MB ( 40% )".
    report += QStringLiteral("Total Physical Memory:%1MB ( %2% )").arg(megabytes).arg(machine.memory.loadPercent);
    report += QStringLiteral("\r\nUser Shell Folders:\r\n") +
              Joined(toolbox, CRegEdit::UserShellFoldersKey(),
                     {"AppData", "Desktop", "Local AppData", "Local Settings", "Personal"});
    report += QStringLiteral("\r\nCorvane Tovrin:v") + version + QStringLiteral("\r\n");
    report += Joined(toolbox, CRegistryStore::ProductKey(), {"10010", "10011", "Install"});
    report += RegistryBlock(toolbox);
    report += LocaleBlock(locale);
    report += VideoBlock(machine.display);
    return report;
}
