#pragma once

#include "core/CCurrencyItem.h"
#include "core/CRegEdit.h"
#include "core/GdiTypes.h"
#include "platform/CTime.h"

#include <json/value.h>

#include <QString>

#include <list>

// The network section as a worker thread takes it: a copy made on the
// user-interface thread, so a change of the settings never meets a read.
struct CProxySettings
{
    bool useProxy = false;
    bool proxyUseAuthentication = false;
    QString proxyAddr;
    qint32 proxyPort = 0;
    QString proxyUserName;
    QString proxyPassword;
};

// Every program-wide setting in four sections: general (font, text colours,
// automatic saving and checks), international (currency, language, decimals,
// separators, the working week), network (the proxy) and backup. It also
// keeps the two format records that the number and money formatting read,
// and the list of currencies the program knows.
//
// The format records point into this object, so it is never copied:
// CopyFrom and ApplyNumberFormats take another object's values. Only the
// user-interface thread changes it; workers take GetProxySettings().
class CSettings
{
public:
    CSettings();
    virtual ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // Sections of the settings file "config".
    virtual Json::Value GeneralToJson() const;
    virtual Json::Value NetworkToJson() const;
    virtual Json::Value InternationalToJson() const;
    virtual Json::Value BackupToJson() const;

    virtual void SetDefaultTextColor(quint8 red, quint8 green, quint8 blue);
    virtual void SetPositiveTextColor(quint8 red, quint8 green, quint8 blue);
    virtual void SetNegativeTextColor(quint8 red, quint8 green, quint8 blue);
    virtual void SetExtraTextColor(quint8 red, quint8 green, quint8 blue);
    // Every setting but the registry helper and the currency list; the caller
    // runs ApplyNumberFormats next.
    virtual void CopyFrom(const CSettings* pOther);

    // The older ":"-separated text form of three sections. The writers are
    // the exact inverse of the readers; the program only reads.
    virtual QString GeneralToString() const;
    virtual QString InternationalToString() const;
    virtual QString NetworkToString() const;
    virtual void GeneralFromString(QString text);
    virtual void InternationalFromString(QString text);
    virtual void NetworkFromString(QString text);

    virtual void SetGeneralDefaults();
    // From the user's locale (CLocaleInfo::UserDefault()).
    virtual void SetInternationalDefaults();
    // From the system's proxy.
    virtual void SetNetworkDefaults();
    virtual void SetBackupDefaults();
    // Rebuilds both format records from the settings.
    virtual void ApplyNumberFormats();

    virtual QString GetLocaleLongDatePattern() const;
    virtual QString GetLocaleTimePattern() const;
    // The time pattern without seconds.
    virtual QString GetLocaleShortTimePattern() const;

    virtual QString GetCurrencySymbol() const;
    // "{&emp;}" or an empty text clears the buffer; others keep at most 9 characters.
    virtual void SetCurrencySymbol(QString text);
    virtual void SetThousandSeparator(QString text);
    virtual void SetDecimalSeparator(QString text);

    // The first item with exactly this code, or null.
    virtual CCurrencyItem* FindCurrencyItem(QString code);
    virtual void ClearCurrencyItems();
    // Sets the in-project flag and, unless the symbol is "-", the symbol of
    // the item with this code; an unknown code changes nothing.
    virtual void UpdateCurrencyItem(QString code, quint8 flag, QString symbol);

    // The weekday of the date (local time) is not a working day.
    bool IsDayOff(const CTime& date) const;
    COLORREF GetAmountColor(double amount) const;
    // The amount as printed with the currency format's decimals and read back.
    double RoundToDecimals(double amount) const;
    LOGFONTW GetLogFont(int heightChange, bool bold) const;
    QString GetInstallFolder() const;
    // The text in the escaped UTF-8 form, as a JSON string.
    Json::Value MakeJsonText(QString text) const;
    void BackupFromJson(Json::Value section);
    void GeneralFromJson(Json::Value section);
    void NetworkFromJson(Json::Value section);
    void InternationalFromJson(Json::Value section);
    // 3 (through a proxy) when useProxy is on, else 1 (direct).
    int GetInternetAccessType() const;

    CProxySettings GetProxySettings() const;

    // The scrambler key of the proxy credentials in the settings files.
    static QString MakeProxyKey();

    // The values the numbers kept in the settings files can take, as the
    // options set them. The files are outside input (a damaged or
    // hand-edited file): a number read from one outside its range gives way
    // to the default, so no file asks for billions of decimals, a week that
    // starts on day 99 or a proxy port that is none.
    struct CRange
    {
        int minimum;
        int maximum;
        constexpr bool Holds(qint64 value) const { return value >= minimum && value <= maximum; }
    };
    static constexpr CRange kDecimalsRange{0, 6};
    static constexpr CRange kStartDayOfWeekRange{1, 7};
    static constexpr CRange kProxyPortRange{0, 65535};
    // The autosave timer counts milliseconds in 32 bits.
    static constexpr CRange kAutoSaveMinutesRange{1, 35791};
    // Font height and width in pixels: 1638 points at 96 dots per inch, the
    // largest size the font dialog takes.
    static constexpr CRange kFontSizeRange{-2184, 2184};
    static constexpr CRange kFontWeightRange{0, 1000};
    // Escapement and orientation, in tenths of a degree.
    static constexpr CRange kFontAngleRange{-3600, 3600};

    CRegEdit regEdit;
    bool useProxy = false;
    bool proxyUseAuthentication = false;
    QString proxyAddr;
    qint32 proxyPort = 0;
    QString proxyUserName;
    QString proxyPassword;
    LOGFONTW font = {};
    COLORREF positiveTextColor = 0;
    COLORREF negativeTextColor = 0;
    COLORREF defaultTextColor = 0;
    COLORREF extraTextColor = 0;
    quint32 defaultTextArgb = 0;
    quint32 positiveTextArgb = 0;
    quint32 negativeTextArgb = 0;
    quint32 extraTextArgb = 0;
    // Sunday, Monday, ..., Saturday.
    bool workDay1 = false;
    bool workDay2 = false;
    bool workDay3 = false;
    bool workDay4 = false;
    bool workDay5 = false;
    bool workDay6 = false;
    bool workDay7 = false;
    // 1 Sunday ... 7 Saturday.
    qint32 startDayOfWeek = 1;
    bool autoSave = true;
    qint32 autoSaveMinutes = 10;
    BOOL autoCheckTransactions = 1;
    BOOL autoCheckBudget = 1;
    // Items keep their place, so pointers into the list stay valid.
    std::list<CCurrencyItem> currencyItems;
    QString globalCurrencySmb;
    bool showCurencyOnTotalAmounts = false;
    bool showDefaultCurrencySymbol = true;
    QString defaultCurrency;
    QString globalDefCurrency;
    // "en", "de", "pt-br", "es" or "ru".
    QString language;
    qint32 decimals = 2;
    bool curBefore = false;
    bool useThousand = true;
    static constexpr int kBufferSize = 10;
    char16_t currencySmb[kBufferSize] = {};
    char16_t thousandSeparator[kBufferSize] = {};
    char16_t decimalSeparator[kBufferSize] = {};
    BOOL backup = 1;
    qint32 backupCount = 30;
    QString backupPath;
    NUMBERFMTW numberFormat = {};
    CURRENCYFMTW currencyFormat = {};

private:
    bool* WorkDay(int weekday);
    const bool* WorkDay(int weekday) const;
};
