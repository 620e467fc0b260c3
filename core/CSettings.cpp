/*
 * Keeps the program's settings in memory, fills them with defaults and answers questions about
 * formats, colours, fonts, work days and the proxy. The defaults come from fixed values, the
 * user's locale and the system's proxy answers. The currency symbol and both separators live in
 * fixed character buffers inside the object, and numberFormat and currencyFormat hold pointers to
 * those buffers. ApplyNumberFormats carries decimals and useThousand into the two records, so it
 * has to run after either changes. CopyFrom copies values but leaves the records pointing into
 * their own object.
 */
#include "core/CSettings.h"

#include "core/BuiltInKeys.h"
#include "core/CCvMd5.h"
#include "core/CLocaleInfo.h"
#include "core/CNumberText.h"
#include "platform/CRegistryStore.h"

#include <algorithm>

namespace {

// Stands for an empty text: SetBuffer turns a text equal to the whole marker into an empty buffer.
constexpr char16_t kEmptyMarker[] = u"{&emp;}";
// What the thousands separator points at while grouping is off.
const char16_t kNoSeparator[1] = {u'\0'};

// Cuts the text to leave room for the final zero and clears the rest of the buffer. The buffer is
// therefore always terminated, as the format records that point at it need, and nothing of a
// longer earlier text remains.
void SetBuffer(char16_t* buffer, const QString& text)
{
    const QString kept = text == QStringView(kEmptyMarker) ? QString() : text.left(CSettings::kBufferSize - 1);
    for (int i = 0; i < CSettings::kBufferSize; ++i)
        buffer[i] = i < kept.size() ? kept.at(i).unicode() : u'\0';
}

QString BufferText(const char16_t* buffer)
{
    // The size limit ends the loop even if a buffer filled by other means has no zero.
    int n = 0;
    while (n < CSettings::kBufferSize && buffer[n] != u'\0')
        ++n;
    return QString(reinterpret_cast<const QChar*>(buffer), n);
}

int LocaleNumber(const CLocaleInfo& info, CLocaleInfo::Item item)
{
    // A text without leading digits counts as 0, as CNumberText::ToInt reads it.
    return CNumberText::ToInt(info.Get(item));
}

} // namespace

CSettings::CSettings()
{
    SetGeneralDefaults();
    SetInternationalDefaults();
    SetNetworkDefaults();
    SetBackupDefaults();
}

CSettings::~CSettings() = default;

// Each colour is kept in two forms, a COLORREF and an opaque ARGB value. Change them through these
// setters, because writing one field alone would let the two forms disagree.
void CSettings::SetDefaultTextColor(quint8 red, quint8 green, quint8 blue)
{
    defaultTextColor = RGB(red, green, blue);
    defaultTextArgb = OpaqueArgb(red, green, blue);
}

void CSettings::SetPositiveTextColor(quint8 red, quint8 green, quint8 blue)
{
    positiveTextColor = RGB(red, green, blue);
    positiveTextArgb = OpaqueArgb(red, green, blue);
}

void CSettings::SetNegativeTextColor(quint8 red, quint8 green, quint8 blue)
{
    negativeTextColor = RGB(red, green, blue);
    negativeTextArgb = OpaqueArgb(red, green, blue);
}

void CSettings::SetExtraTextColor(quint8 red, quint8 green, quint8 blue)
{
    extraTextColor = RGB(red, green, blue);
    extraTextArgb = OpaqueArgb(red, green, blue);
}

void CSettings::SetGeneralDefaults()
{
    SetDefaultTextColor(0, 0, 0);
    SetPositiveTextColor(0, 128, 0);
    SetNegativeTextColor(128, 0, 0);
    SetExtraTextColor(128, 128, 128);

    font = LOGFONTW{};
    font.lfCharSet = 1;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 2;
    font.lfPitchAndFamily = 0;
    SetFaceName(font, QStringLiteral("Arial"));
    // Negative as in Windows font records, where the size of the number gives the character
    // height. GetLogFont's heightChange is added to it.
    font.lfHeight = -11;
    font.lfWeight = 400;

    autoSave = true;
    autoSaveMinutes = 10;
    autoCheckTransactions = 1;
    autoCheckBudget = 1;
}

void CSettings::SetInternationalDefaults()
{
    using Item = CLocaleInfo::Item;
    const CLocaleInfo info = CLocaleInfo::UserDefault();

    SetCurrencySymbol(info.Get(Item::SCurrency));
    // Read back from the buffer, so it is the shortened symbol, but taken before
    // ApplyNumberFormats removes digits from it.
    globalCurrencySmb = GetCurrencySymbol();
    defaultCurrency = info.Get(Item::SIntlSymbol);
    // Keeps the code as the locale gave it. The renaming below touches defaultCurrency alone, so a
    // locale with "RUR" ends with "RUR" here and "RUB" there.
    globalDefCurrency = defaultCurrency;
    // Codes the locale may give that the program's currency tables know by
    // their newer names.
    static const struct
    {
        const char16_t* from;
        const char16_t* to;
    } renamed[] = {{u"RUR", u"RUB"}, {u"VEF", u"VEB"}, {u"TRL", u"TRY"}};
    for (const auto& r : renamed) {
        if (defaultCurrency == QStringView(r.from))
            defaultCurrency = QString::fromUtf16(r.to);
    }

    language = QStringLiteral("en");
    decimals = 2;
    const QString positiveOrder = info.Get(Item::ICurrency);
    // Orders 0 and 2 put the symbol first, without and with a blank ("$1", "$ 1"); 1 and 3 put it
    // last.
    curBefore = positiveOrder == u"0" || positiveOrder == u"2";
    showCurencyOnTotalAmounts = false;
    showDefaultCurrencySymbol = true;
    useThousand = true;

    const QString grouping = info.Get(Item::SGrouping);
    // The record holds the grouping as one number: 3 writes 1,234,567 and 32 writes 12,34,567. A
    // pattern other than these two gives 0, no grouping.
    numberFormat.Grouping = grouping == u"3;0" ? 3 : grouping == u"3;2;0" ? 32 : 0;
    numberFormat.LeadingZero = quint32(LocaleNumber(info, Item::ILZero));
    SetDecimalSeparator(info.Get(Item::SDecimal));
    // Points into this object, not at a copy, so a later SetDecimalSeparator shows through the
    // record at once.
    numberFormat.lpDecimalSep = decimalSeparator;
    SetThousandSeparator(info.Get(Item::SThousand));
    numberFormat.lpThousandSep = thousandSeparator;
    numberFormat.NegativeOrder = quint32(LocaleNumber(info, Item::INegNumber));
    numberFormat.NumDigits = quint32(LocaleNumber(info, Item::IDigits));

    currencyFormat.NumDigits = numberFormat.NumDigits;
    currencyFormat.LeadingZero = numberFormat.LeadingZero;
    currencyFormat.Grouping = numberFormat.Grouping;
    currencyFormat.lpDecimalSep = decimalSeparator;
    currencyFormat.lpThousandSep = thousandSeparator;
    currencyFormat.NegativeOrder = quint32(LocaleNumber(info, Item::INegCurr));
    currencyFormat.PositiveOrder = quint32(CNumberText::ToInt(positiveOrder));
    currencyFormat.lpCurrencySymbol = currencySmb;

    // The locale counts 0 Monday ... 6 Sunday; the settings 1 Sunday ... 7 Saturday.
    const int firstDay = LocaleNumber(info, Item::IFirstDayOfWeek);
    // Monday 0 becomes 2 and Saturday 5 becomes 7. Sunday 6 would become 8, so it is mapped to 1
    // by itself.
    startDayOfWeek = firstDay == 6 ? 1 : firstDay + 2;

    workDay1 = false;
    workDay2 = workDay3 = workDay4 = workDay5 = workDay6 = true;
    workDay7 = false;

    // Comes last because it works on the symbol and separators set above. It also replaces the
    // locale's digit count in both records with decimals, which is 2 here.
    ApplyNumberFormats();
}

void CSettings::SetNetworkDefaults()
{
    // Everything is reset before this answer is looked at, so the early return leaves no remains
    // of an earlier proxy.
    const quint32 enabled = regEdit.ReadDword(true, CRegEdit::InternetSettingsKey(), QStringLiteral("ProxyEnable"));
    proxyUseAuthentication = false;
    useProxy = false;
    proxyPassword.clear();
    proxyUserName.clear();
    proxyAddr.clear();
    proxyPort = 0;
    if (enabled == 0)
        return;
    useProxy = true;
    const QString server = regEdit.ReadString(true, CRegEdit::InternetSettingsKey(), QStringLiteral("ProxyServer"));
    const qsizetype colon = server.indexOf(u':');
    if (colon >= 0) {
        proxyAddr = server.left(colon);
        // "proxy.lan:3128" gives the address "proxy.lan" and port 3128. The port is read up to its
        // first character that is not a digit.
        proxyPort = CNumberText::ToInt(QStringView(server).mid(colon + 1));
    }
}

void CSettings::SetBackupDefaults()
{
    backup = 1;
    backupCount = 30;
    backupPath.clear();
}

// Brings the records in line with the plain settings and may be repeated without harm. It also
// takes the digits 0-9 out of the currency symbol and raises a backupCount below 1 to 1.
void CSettings::ApplyNumberFormats()
{
    QString symbol = GetCurrencySymbol();
    symbol.removeIf([](QChar c) { return c >= u'0' && c <= u'9'; });
    SetCurrencySymbol(symbol);

    // Grouping is switched off by pointing the records at an empty text. The user's separator
    // stays in its buffer and returns when useThousand is set again.
    const char16_t* thousands = useThousand ? thousandSeparator : kNoSeparator;
    numberFormat.lpDecimalSep = decimalSeparator;
    numberFormat.lpThousandSep = thousands;
    numberFormat.NumDigits = quint32(decimals);

    currencyFormat.NumDigits = quint32(decimals);
    currencyFormat.lpThousandSep = thousands;
    currencyFormat.lpDecimalSep = decimalSeparator;
    currencyFormat.lpCurrencySymbol = currencySmb;

    if (backupCount < 1)
        backupCount = 1;
}

// Copies field by field because a plain copy would leave the format records pointing into the
// other object's buffers, which may be gone first. A new setting has to be added here by hand. The
// currency items are not copied, and pOther must not be null.
void CSettings::CopyFrom(const CSettings* pOther)
{
    const CSettings& o = *pOther;
    useProxy = o.useProxy;
    proxyUseAuthentication = o.proxyUseAuthentication;
    proxyAddr = o.proxyAddr;
    proxyPort = o.proxyPort;
    proxyUserName = o.proxyUserName;
    proxyPassword = o.proxyPassword;
    font = o.font;
    positiveTextColor = o.positiveTextColor;
    negativeTextColor = o.negativeTextColor;
    defaultTextColor = o.defaultTextColor;
    extraTextColor = o.extraTextColor;
    defaultTextArgb = o.defaultTextArgb;
    positiveTextArgb = o.positiveTextArgb;
    negativeTextArgb = o.negativeTextArgb;
    extraTextArgb = o.extraTextArgb;
    workDay1 = o.workDay1;
    workDay2 = o.workDay2;
    workDay3 = o.workDay3;
    workDay4 = o.workDay4;
    workDay5 = o.workDay5;
    workDay6 = o.workDay6;
    workDay7 = o.workDay7;
    startDayOfWeek = o.startDayOfWeek;
    autoSave = o.autoSave;
    autoSaveMinutes = o.autoSaveMinutes;
    autoCheckTransactions = o.autoCheckTransactions;
    autoCheckBudget = o.autoCheckBudget;
    globalCurrencySmb = o.globalCurrencySmb;
    showCurencyOnTotalAmounts = o.showCurencyOnTotalAmounts;
    showDefaultCurrencySymbol = o.showDefaultCurrencySymbol;
    defaultCurrency = o.defaultCurrency;
    globalDefCurrency = o.globalDefCurrency;
    language = o.language;
    decimals = o.decimals;
    curBefore = o.curBefore;
    useThousand = o.useThousand;
    // The whole buffer is copied, including the zeros after the text, so the copy stays
    // terminated.
    std::copy_n(o.currencySmb, kBufferSize, currencySmb);
    std::copy_n(o.thousandSeparator, kBufferSize, thousandSeparator);
    std::copy_n(o.decimalSeparator, kBufferSize, decimalSeparator);
    backup = o.backup;
    backupCount = o.backupCount;
    backupPath = o.backupPath;
    // The numbers of the format records; their texts stay pointed at this object.
    numberFormat.NumDigits = o.numberFormat.NumDigits;
    numberFormat.LeadingZero = o.numberFormat.LeadingZero;
    numberFormat.Grouping = o.numberFormat.Grouping;
    numberFormat.NegativeOrder = o.numberFormat.NegativeOrder;
    currencyFormat.NumDigits = o.currencyFormat.NumDigits;
    currencyFormat.LeadingZero = o.currencyFormat.LeadingZero;
    currencyFormat.Grouping = o.currencyFormat.Grouping;
    currencyFormat.NegativeOrder = o.currencyFormat.NegativeOrder;
    currencyFormat.PositiveOrder = o.currencyFormat.PositiveOrder;
}

QString CSettings::GetLocaleLongDatePattern() const
{
    return CLocaleInfo::UserDefault().Get(CLocaleInfo::SLongDate);
}

QString CSettings::GetLocaleTimePattern() const
{
    return CLocaleInfo::UserDefault().Get(CLocaleInfo::STimeFormat);
}

QString CSettings::GetLocaleShortTimePattern() const
{
    QString pattern = GetLocaleTimePattern();
    // "h:mm:ss tt" becomes "h:mm tt".
    pattern.remove(QStringLiteral(":ss"));
    return pattern;
}

QString CSettings::GetCurrencySymbol() const
{
    return BufferText(currencySmb);
}

void CSettings::SetCurrencySymbol(QString text)
{
    SetBuffer(currencySmb, text);
}

void CSettings::SetThousandSeparator(QString text)
{
    SetBuffer(thousandSeparator, text);
}

void CSettings::SetDecimalSeparator(QString text)
{
    SetBuffer(decimalSeparator, text);
}

// Compares codes with case and returns the first match, or null. The pointer leads into
// currencyItems, so it must not be kept across ClearCurrencyItems.
CCurrencyItem* CSettings::FindCurrencyItem(QString code)
{
    for (CCurrencyItem& item : currencyItems) {
        if (item.codeStr == code)
            return &item;
    }
    return nullptr;
}

void CSettings::ClearCurrencyItems()
{
    currencyItems.clear();
}

void CSettings::UpdateCurrencyItem(QString code, quint8 flag, QString symbol)
{
    CCurrencyItem* item = FindCurrencyItem(code);
    if (!item)
        return;
    item->inProject = flag != 0;
    // "-" means keep the present symbol, while an empty text does replace it. An unknown code has
    // already returned above without adding an item.
    if (symbol != u"-")
        item->symbol = symbol;
}

// Maps 1 Sunday to 7 Saturday onto the seven separate flags, the same count as startDayOfWeek.
// Other numbers give null, which callers have to check.
bool* CSettings::WorkDay(int weekday)
{
    bool* days[] = {&workDay1, &workDay2, &workDay3, &workDay4, &workDay5, &workDay6, &workDay7};
    return weekday >= 1 && weekday <= 7 ? days[weekday - 1] : nullptr;
}

const bool* CSettings::WorkDay(int weekday) const
{
    // The cast is harmless since the other overload just picks an address and changes nothing.
    return const_cast<CSettings*>(this)->WorkDay(weekday);
}

bool CSettings::IsDayOff(const CTime& date) const
{
    const bool* working = WorkDay(date.GetDayOfWeek());
    // A day number without a flag counts as a working day.
    return working && !*working;
}

COLORREF CSettings::GetAmountColor(double amount) const
{
    if (amount > 0)
        return positiveTextColor;
    if (amount < 0)
        return negativeTextColor;
    // Zero lands here, and so does NaN, which fails both comparisons.
    return defaultTextColor;
}

double CSettings::RoundToDecimals(double amount) const
{
    // Printed and read in the C locale, whatever the user's locale says. A
    // digit count no double can use (a corrupt setting) is kept printable.
    const int digits = int(std::min<quint32>(currencyFormat.NumDigits, 340));
    return CNumberText::ToDouble(CNumberText::Fixed(amount, digits).constData());
}

// Returns a changed copy and leaves the setting alone. As the default height is negative, a change
// of -2 turns -11 into -13, a larger font, and +2 makes it smaller. The weight is always replaced,
// whatever the font had.
LOGFONTW CSettings::GetLogFont(int heightChange, bool bold) const
{
    LOGFONTW copy = font;
    copy.lfHeight += heightChange;
    copy.lfWeight = bold ? 700 : 400;
    return copy;
}

QString CSettings::GetInstallFolder() const
{
    // The false root flag asks for the machine's value, which CRegEdit answers from CFolders. The
    // result is empty when no folder is known.
    return regEdit.ReadString(false, CRegistryStore::ProductKey(), QStringLiteral("Install"));
}

int CSettings::GetInternetAccessType() const
{
    // Follows useProxy alone, so an empty proxyAddr does not change the answer.
    return useProxy ? 3 : 1;
}

// Hands out the proxy fields as a separate record, so later changes to the settings do not reach
// it. The password goes along with the rest.
CProxySettings CSettings::GetProxySettings() const
{
    CProxySettings copy;
    copy.useProxy = useProxy;
    copy.proxyUseAuthentication = proxyUseAuthentication;
    copy.proxyAddr = proxyAddr;
    copy.proxyPort = proxyPort;
    copy.proxyUserName = proxyUserName;
    copy.proxyPassword = proxyPassword;
    return copy;
}

QString CSettings::MakeProxyKey()
{
    CCvMd5 md5;
    // The hash depends on the built-in text alone, so the key is the same on each call, and
    // changing that text changes the key.
    return md5.GetHash(QString::fromLatin1(BuiltInKeys::kProxyKeyText));
}
