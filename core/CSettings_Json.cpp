/*
 * Converts the four settings sections to JSON objects and back. Writers and readers share nothing
 * but the key names, so a key renamed on one side reads as missing on the other. The readers fetch
 * values through the typed helpers, which return the given default for a key they cannot use; a
 * null section therefore resets the members it covers. Texts leave through MakeJsonText and return
 * through ReadText, which undoes its two steps in reverse order. No reader here rebuilds the
 * format records, so ApplyNumberFormats has to run after them.
 */
#include "core/CLocaleInfo.h"
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CTextScrambler.h"
#include "core/CUtilFuncs.h"

#include <cstring>

// The sections of "config". Every text is stored in the escaped UTF-8 form,
// so the file holds only 7-bit characters. A key whose value has a JSON type
// the member cannot take (a text where a number belongs, a null), a number
// outside what the options can set, and a section that is no object, read as
// missing: a damaged file gives defaults, never a failure.

namespace {

// Returns a pointer into the section, valid only as long as the section lives. An explicit null is
// filtered out here because jsoncpp calls null convertible to a number or a boolean, and it would
// otherwise read as 0 or false instead of the default.
const Json::Value* Member(const Json::Value& section, const char* key)
{
    if (!section.isObject())
        return nullptr;
    const Json::Value* v = section.find(key, key + std::strlen(key));
    return v && !v->isNull() ? v : nullptr;
}

// The integer conversion accepts integers, numbers in range (cut to whole)
// and booleans (true is 1).
int ReadInt(const Json::Value& section, const char* key, int missing)
{
    // asInt throws on a value it cannot convert, so the test comes first. For example, 3.7 gives 3
    // and true gives 1, while 3000000000 does not fit an int and gives the default.
    const Json::Value* v = Member(section, key);
    if (!v || !v->isConvertibleTo(Json::intValue))
        return missing;
    return v->asInt();
}

// A number the options cannot give reads as missing.
int ReadInt(const Json::Value& section, const char* key, int missing, CSettings::CRange range)
{
    // The default itself is not checked against the range: it is returned as passed, so the caller
    // must pass one that is valid.
    const int value = ReadInt(section, key, missing);
    return range.Holds(value) ? value : missing;
}

// The boolean conversion accepts booleans and numbers (non-zero is true).
bool ReadBool(const Json::Value& section, const char* key, bool missing)
{
    const Json::Value* v = Member(section, key);
    if (!v || !v->isConvertibleTo(Json::booleanValue))
        return missing;
    return v->asBool();
}

// Only a real JSON string is taken; a number is not turned into text. A string that is present but
// empty is still decoded and does not give way to the default.
QString ReadText(const Json::Value& section, const char* key, const QString& missing)
{
    const Json::Value* v = Member(section, key);
    if (!v || !v->isString())
        return missing;
    const std::string bytes = v->asString();
    CUtilFuncs toolbox;
    return CUtilFuncs::DecodeEscapedUtf8(toolbox.AnsiToWide(QByteArray(bytes.data(), qsizetype(bytes.size()))));
}

int FirstDayOfWeekFromLocale(const CLocaleInfo& info)
{
    // The locale counts from 0 for Monday to 6 for Sunday, the settings from 1 for Sunday to 7 for
    // Saturday. Monday 0 becomes 2 and Saturday 5 becomes 7; Sunday needs its own case, since 6 +
    // 2 would be 8, outside the week.
    const int firstDay = CNumberText::ToInt(info.Get(CLocaleInfo::IFirstDayOfWeek));
    return firstDay == 6 ? 1 : firstDay + 2;
}

} // namespace

Json::Value CSettings::MakeJsonText(QString text) const
{
    CUtilFuncs toolbox;
    const QByteArray bytes = toolbox.WideToAnsi(CUtilFuncs::EncodeEscapedUtf8(text));
    return Json::Value(std::string(bytes.constData(), size_t(bytes.size())));
}

Json::Value CSettings::GeneralToJson() const
{
    Json::Value g(Json::objectValue);
    g["defaultTextR"] = GetRValue(defaultTextColor);
    g["defaultTextG"] = GetGValue(defaultTextColor);
    g["defaultTextB"] = GetBValue(defaultTextColor);
    g["negativeTextR"] = GetRValue(negativeTextColor);
    g["negativeTextG"] = GetGValue(negativeTextColor);
    g["negativeTextB"] = GetBValue(negativeTextColor);
    g["positiveTextR"] = GetRValue(positiveTextColor);
    g["positiveTextG"] = GetGValue(positiveTextColor);
    g["positiveTextB"] = GetBValue(positiveTextColor);
    g["autoSave"] = autoSave;
    g["autoSaveMinutes"] = autoSaveMinutes;
    g["charset"] = font.lfCharSet;
    g["clipPrecision"] = font.lfClipPrecision;
    g["escapement"] = font.lfEscapement;
    g["faceName"] = MakeJsonText(FaceName(font));
    g["height"] = font.lfHeight;
    g["italic"] = font.lfItalic;
    g["orientation"] = font.lfOrientation;
    g["outPrecision"] = font.lfOutPrecision;
    g["pitchAndFamily"] = font.lfPitchAndFamily;
    g["quality"] = font.lfQuality;
    g["strikeOut"] = font.lfStrikeOut;
    g["underline"] = font.lfUnderline;
    g["weight"] = font.lfWeight;
    g["width"] = font.lfWidth;
    g["autoCheckBudget"] = autoCheckBudget;
    g["autoCheckTransactions"] = autoCheckTransactions;
    return g;
}

Json::Value CSettings::InternationalToJson() const
{
    Json::Value i(Json::objectValue);
    const QString symbol = GetCurrencySymbol();
    // SetCurrencySymbol turns the marker back into an empty buffer on reading. A missing key is a
    // different case and gives "USD".
    i["currencySmb"] = MakeJsonText(symbol.isEmpty() ? QStringLiteral("{&emp;}") : symbol);
    i["showCurencyOnTotalAmounts"] = showCurencyOnTotalAmounts;
    i["defaultCurrency"] = MakeJsonText(defaultCurrency);
    i["language"] = MakeJsonText(language);
    i["decimals"] = decimals;
    i["curBefore"] = curBefore;
    i["useThousand"] = useThousand;
    i["globalCurrencySmb"] = MakeJsonText(globalCurrencySmb);
    i["globalDefCurrency"] = MakeJsonText(globalDefCurrency);
    i["startDayOfWeek"] = startDayOfWeek;
    i["workDay1"] = workDay1;
    i["workDay2"] = workDay2;
    i["workDay3"] = workDay3;
    i["workDay4"] = workDay4;
    i["workDay5"] = workDay5;
    i["workDay6"] = workDay6;
    i["workDay7"] = workDay7;
    i["showDefaultCurrencySymbol"] = showDefaultCurrencySymbol;
    return i;
}

Json::Value CSettings::NetworkToJson() const
{
    const QString key = MakeProxyKey();
    CTextScrambler scrambler;
    Json::Value n(Json::objectValue);
    n["useProxy"] = useProxy;
    n["proxyUseAuthentication"] = proxyUseAuthentication;
    n["proxyAddr"] = MakeJsonText(proxyAddr);
    n["proxyPort"] = proxyPort;
    // Scrambled first and escaped second; NetworkFromJson has to undo the two in the opposite
    // order, with the same key.
    n["proxyUserName"] = MakeJsonText(scrambler.Scramble(proxyUserName, key));
    n["proxyPassword"] = MakeJsonText(scrambler.Scramble(proxyPassword, key));
    return n;
}

Json::Value CSettings::BackupToJson() const
{
    Json::Value b(Json::objectValue);
    b["backup"] = backup;
    b["backupCount"] = backupCount;
    b["backupPath"] = MakeJsonText(backupPath);
    return b;
}

void CSettings::GeneralFromJson(Json::Value section)
{
    const Json::Value& g = section;
    // Colour components keep their low 8 bits.
    SetDefaultTextColor(quint8(ReadInt(g, "defaultTextR", 0)), quint8(ReadInt(g, "defaultTextG", 0)),
                        quint8(ReadInt(g, "defaultTextB", 0)));
    // The default for a missing component belongs to that component alone: a section with only
    // positiveTextR = 10 gives the colour (10, 128, 0).
    SetPositiveTextColor(quint8(ReadInt(g, "positiveTextR", 0)), quint8(ReadInt(g, "positiveTextG", 128)),
                         quint8(ReadInt(g, "positiveTextB", 0)));
    SetNegativeTextColor(quint8(ReadInt(g, "negativeTextR", 128)), quint8(ReadInt(g, "negativeTextG", 0)),
                         quint8(ReadInt(g, "negativeTextB", 0)));
    autoSave = ReadBool(g, "autoSave", true);
    // The upper limit of 35791 minutes is 2,147,460,000 milliseconds, just under the signed 32-bit
    // maximum of 2,147,483,647; one minute more would pass it.
    autoSaveMinutes = ReadInt(g, "autoSaveMinutes", 10, kAutoSaveMinutesRange);
    // The writer stores this BOOL as a number, which ReadBool accepts as well as true and false;
    // the result is brought back to exactly 0 or 1.
    autoCheckBudget = ReadBool(g, "autoCheckBudget", true) ? 1 : 0;
    autoCheckTransactions = ReadBool(g, "autoCheckTransactions", true) ? 1 : 0;

    // Starts from a zeroed record, so nothing of the previous font, such as the tail of a longer
    // face name, is left over.
    font = LOGFONTW{};
    // The byte-sized font fields have no range check; they keep the low 8 bits, so 257 is read as
    // 1. The int-sized ones fall back to their default when out of range.
    font.lfCharSet = quint8(ReadInt(g, "charset", 1));
    font.lfClipPrecision = quint8(ReadInt(g, "clipPrecision", 0));
    font.lfEscapement = ReadInt(g, "escapement", 0, kFontAngleRange);
    SetFaceName(font, ReadText(g, "faceName", QStringLiteral("Arial")));
    font.lfHeight = ReadInt(g, "height", -11, kFontSizeRange);
    font.lfItalic = quint8(ReadInt(g, "italic", 0));
    font.lfOrientation = ReadInt(g, "orientation", 0, kFontAngleRange);
    font.lfOutPrecision = quint8(ReadInt(g, "outPrecision", 0));
    font.lfPitchAndFamily = quint8(ReadInt(g, "pitchAndFamily", 0));
    font.lfQuality = quint8(ReadInt(g, "quality", 2));
    font.lfStrikeOut = quint8(ReadInt(g, "strikeOut", 0));
    font.lfUnderline = quint8(ReadInt(g, "underline", 0));
    font.lfWeight = ReadInt(g, "weight", 400, kFontWeightRange);
    font.lfWidth = ReadInt(g, "width", 0, kFontSizeRange);
}

// Works in two steps: the locale first fills the members whose defaults depend on it, then each
// key that is present replaces its member. Several reads use a member set a few lines earlier as
// their default, so the order of the lines matters.
void CSettings::InternationalFromJson(Json::Value section)
{
    const Json::Value& i = section;
    // The locale gives the values of the keys that are missing.
    const CLocaleInfo info = CLocaleInfo::UserDefault();
    startDayOfWeek = FirstDayOfWeekFromLocale(info);
    const QString positiveOrder = info.Get(CLocaleInfo::ICurrency);
    // The locale's positive orders "0" and "2" put the symbol before the amount, "1" and "3" after
    // it.
    curBefore = positiveOrder == u"0" || positiveOrder == u"2";
    defaultCurrency = info.Get(CLocaleInfo::SIntlSymbol);
    globalDefCurrency = defaultCurrency;

    SetCurrencySymbol(ReadText(i, "currencySmb", QStringLiteral("USD")));
    showCurencyOnTotalAmounts = ReadBool(i, "showCurencyOnTotalAmounts", false);
    defaultCurrency = ReadText(i, "defaultCurrency", defaultCurrency);
    language = ReadText(i, "language", QStringLiteral("en"));
    decimals = ReadInt(i, "decimals", 2, kDecimalsRange);
    curBefore = ReadBool(i, "curBefore", curBefore);
    useThousand = ReadBool(i, "useThousand", true);
    // Falls back to the symbol stored by SetCurrencySymbol above, in its shortened form if it was
    // longer than the buffer takes. Read any earlier, this would pick up the symbol from before
    // the load.
    globalCurrencySmb = ReadText(i, "globalCurrencySmb", GetCurrencySymbol());
    // Follows the defaultCurrency just read, not the locale: a file with defaultCurrency "EUR" and
    // no globalDefCurrency gives "EUR" for both.
    globalDefCurrency = ReadText(i, "globalDefCurrency", defaultCurrency);
    // Passes the locale's first day as the default, so both a missing key and a value such as 99
    // leave that day in place.
    startDayOfWeek = ReadInt(i, "startDayOfWeek", startDayOfWeek, kStartDayOfWeekRange);
    // Day 1 is Sunday and day 7 Saturday, so the defaults make Monday to Friday the working week.
    workDay1 = ReadBool(i, "workDay1", false);
    workDay2 = ReadBool(i, "workDay2", true);
    workDay3 = ReadBool(i, "workDay3", true);
    workDay4 = ReadBool(i, "workDay4", true);
    workDay5 = ReadBool(i, "workDay5", true);
    workDay6 = ReadBool(i, "workDay6", true);
    workDay7 = ReadBool(i, "workDay7", false);
    showDefaultCurrencySymbol = ReadBool(i, "showDefaultCurrencySymbol", true);
}

void CSettings::NetworkFromJson(Json::Value section)
{
    const Json::Value& n = section;
    const QString key = MakeProxyKey();
    CTextScrambler scrambler;
    useProxy = ReadBool(n, "useProxy", false);
    proxyUseAuthentication = ReadBool(n, "proxyUseAuthentication", false);
    proxyAddr = ReadText(n, "proxyAddr", QString());
    // Port 0 is within the range and is kept; 70000 is not and becomes 8080.
    proxyPort = ReadInt(n, "proxyPort", 8080, kProxyPortRange);
    // ReadText removes the escaping before Unscramble sees the text, the reverse of NetworkToJson.
    proxyPassword = scrambler.Unscramble(ReadText(n, "proxyPassword", QString()), key);
    proxyUserName = scrambler.Unscramble(ReadText(n, "proxyUserName", QString()), key);
}

void CSettings::BackupFromJson(Json::Value section)
{
    const Json::Value& b = section;
    backup = ReadBool(b, "backup", true) ? 1 : 0;
    backupCount = ReadInt(b, "backupCount", 30);
    backupPath = ReadText(b, "backupPath", QString());
}
