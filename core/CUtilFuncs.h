#pragma once

#include "platform/CTime.h"

#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QString>

#include <array>
#include <list>
#include <optional>

class CLanguage;
class CSettings;
class CAccount;
class CAccountFilterEntry;
class CCategory;
class CMonth;
class CSimpleTime;

// The toolbox shared by the document, the data manager, the views and the
// dialogs. The text conversions and encodings touch no member, so worker
// threads may call them on the global instance.
class CUtilFuncs
{
public:
    explicit CUtilFuncs(CLanguage* pLanguage = nullptr);
    ~CUtilFuncs();
    CUtilFuncs(const CUtilFuncs&) = delete;
    CUtilFuncs& operator=(const CUtilFuncs&) = delete;

    // Base64 of the text's bytes in the 8-bit code page (UTF-8 here).
    virtual QString EncodeBase64(const QString& text);
    // The "ANSI code page" of the database, paths and network texts is UTF-8.
    virtual QString AnsiToWide(QByteArray text);
    virtual QByteArray WideToAnsi(QString text);

    // The 7-bit escaped form: "=" and every UTF-8 byte from 0x80 on become
    // "=XX". Each 16-bit unit is encoded by itself, surrogate halves included.
    static QString EncodeEscapedUtf8(const QString& text);
    static QString DecodeEscapedUtf8(const QString& text);

    // Packed year * 10000 + month * 100 + day of a moment's local date, and back.
    qint32 DateToYmd(const CTime& time) const;
    CTime YmdToDate(qint32 packed) const;

    // Remembered values (see CRegEdit): the root flag chooses the current
    // user (true) or the machine (false).
    virtual QString RegReadString(bool currentUser, const QString& keyPath, const QString& valueName);
    virtual void RegWriteString(bool currentUser, const QString& keyPath, const QString& valueName,
                                const QString& text);
    quint32 RegReadDword(bool currentUser, const QString& keyPath, const QString& valueName);
    // Writes the text only when the value reads as empty (missing, empty,
    // unreadable); a key that does not exist stays without it.
    virtual void RegWriteDefault(bool currentUser, const QString& keyPath, const QString& valueName,
                                 const QString& text);
    // 1 the user's documents folder, 2 the application-data folder, 3 the
    // private temporary folder (CPrivateTempFolder); an empty text for any
    // other kind or a folder that cannot be used.
    virtual QString GetSpecialFolder(int kind);
    // The file as 16-bit little-endian units; unless keepFirstUnit is set
    // the first two bytes (a byte-order mark) are skipped. Empty when the
    // file cannot be opened or is no regular file of at most 4 MiB.
    virtual QString ReadUtf16File(const QString& path, bool keepFirstUnit);

    // Calendar arithmetic on the local calendar fields (CUtilFuncs_Calendar.cpp).
    // 28 to 31.
    virtual int GetDaysInMonth(int year, int month) const;
    virtual void GetPreviousMonth(int year, int month, int& previousYear, int& previousMonth) const;
    // The same time of day on the day before / after; a change of
    // daylight-saving time never skips or repeats a day.
    virtual CTime GetPreviousDay(const CTime& time) const;
    CTime GetDayBefore(const CTime& time) const;
    virtual CTime GetNextDay(const CTime& time) const;
    // The account type's name in the CSV files: 0 "Other" to 5 "Saving";
    // empty for any other type.
    QString GetAccountTypeName(int type) const;
    // Without one leading and then one trailing double quote.
    QString StripQuotes(const QString& text) const;
    // (left, top, width, height) and back, each edge truncated toward zero.
    virtual QRectF RectToRectF(const QRect& rect) const;
    virtual QRect RectFToRect(const QRectF& rect) const;

    // Searches through the document's lists (CUtilFuncs_Lookups.cpp, built
    // into the model library because they read model records). They are not
    // virtual: a virtual member would put model code into the table of every
    // toolbox, also in programs that do not link the model. A found record
    // is a pointer into the caller's list, null when there is none; names
    // are compared exactly.
    CAccount* FindAccountById(int id, std::list<CAccount>& accounts) const;
    CAccount* FindAccountByName(const QString& name, std::list<CAccount>& accounts) const;
    // Categories and their subcategories.
    CCategory* FindCategoryById(int id, std::list<CCategory>& categories) const;
    // The last category with the name; with a subcategory name, the first
    // subcategory of that name under a category with the name, else the
    // category itself.
    CCategory* FindCategoryByName(std::list<CCategory>& categories, const QString& name,
                                  const QString& subcategoryName) const;
    // The date of the day holding the transaction; the outputs stay as they
    // are when no day does.
    void GetTransactionDate(std::list<CMonth>& months, int transactionId, int& year, int& month, int& day) const;
    // False only when the filter holds the account with its shown flag clear.
    bool IsListIdEnabled(int accountId, const std::list<CAccountFilterEntry>& filter) const;
    // False only when both ids are the same and the filter hides that account.
    bool AreListIdsEnabled(int firstId, int secondId, const std::list<CAccountFilterEntry>& filter) const;
    // Whether an entry's category (each entry has m_pCategory), or its
    // parent, has the id.
    template <typename EntryList> bool IsCategoryInList(int categoryId, const EntryList& entries) const
    {
        for (const auto& entry : entries) {
            if (CategoryHasId(entry.m_pCategory, categoryId))
                return true;
        }
        return false;
    }
    static bool CategoryHasId(const CCategory* pCategory, int categoryId);
    // A transaction of any day has the category or one of its subcategories.
    bool IsCategoryUsedByTransactions(int categoryId, std::list<CMonth>& months) const;
    // The category's monthly budget spread over the days from..to (both
    // included): each day adds its month's budget divided by the month's days.
    double GetCategoryBudgetForPeriod(const CCategory* pCategory, const CTime& from, const CTime& to) const;
    // "-" for none, "Parent : Child" for a subcategory, else the name.
    QString GetCategoryDisplayName(const CCategory* pCategory) const;
    // The largest id of the categories and subcategories; 0 when none is
    // greater.
    int GetMaxCategoryIdInList(const std::list<CCategory>& categories) const;
    // Gives every transaction whose stored category id is the id the type
    // expense (flag set) or income.
    void SetTypeByCategoryId(int categoryId, bool expense, std::list<CMonth>& months) const;
    // Moves the transaction from a source day to the end of the target day.
    void MoveTransactionToDay(std::list<CMonth>& months, int transactionId, int sourceYear, int sourceMonth,
                              int sourceDay, int targetYear, int targetMonth, int targetDay) const;

    // Dates, times, numbers and amounts as the user reads them
    // (CUtilFuncs_Locale.cpp). Dates and times follow the user's locale
    // (CLocaleInfo::UserDefault()); numbers and amounts follow the settings'
    // format records. A date is month, day, year; a day out of range rolls
    // over into the next month.
    virtual QString FormatLongDate(int month, int day, int year) const;
    // The full weekday name in the locale's language.
    virtual QString FormatWeekdayName(int month, int day, int year) const;
    virtual QString FormatLongDateNoWeekday(int month, int day, int year) const;
    // The locale's short date with two-digit day and month.
    virtual QString FormatShortDate(int month, int day, int year) const;
    // "January 2010": the month's name from the current text table.
    virtual QString FormatMonthYear(int year, int month) const;
    // The locale's time; a second of -1 leaves the seconds out. Hours
    // always take two digits.
    virtual QString FormatTime(int hour, int minute, int second) const;
    virtual QString FormatSimpleTime(const CSimpleTime& time) const;
    // Money and numbers need m_pSettings; without it the answer is "Error".
    // A digit count of -1 takes the settings' decimals. The amount in the
    // default currency, with its symbol unless the settings hide it.
    virtual QString FormatAmount(double amount, int digits) const;
    // With the given symbol, which is dropped when it is the default
    // currency's and the settings hide that; kDefaultSymbolMarker shows the
    // default symbol always.
    virtual QString FormatCurrency(double amount, const QString& symbol, int digits) const;
    virtual QString FormatNumber(double amount, int digits) const;
    static const QString kDefaultSymbolMarker;
    // Digits, a leading minus, and "." for each decimal mark ("." or "," or
    // the settings' decimal separator, unless it is the thousands
    // separator); everything else is dropped. "-1,234.50 USD" -> "-1234.50".
    virtual QString NormalizeNumberText(const QString& text) const;
    // Without spaces, line feeds, tabs and backspaces.
    virtual QString RemoveBlanks(const QString& text) const;
    // A typed or imported number or amount, read through
    // NormalizeNumberText; nothing when no digit is left or there are
    // several decimal marks.
    std::optional<double> ParseNumber(const QString& text) const;
    // A number of an imported file, written in any locale: after blanks and
    // a sign, the number's digits and marks; the decimal
    // mark is the last "." or "," followed by one or two digits up to the
    // end of the number, and every other ".", ",", blank, no-break space or
    // apostrophe groups digits ("1.234,56", "1,234.56" and "12.50" all read
    // as written). Reading stops at the first other character; nothing when
    // no digit comes.
    static std::optional<double> ParseFileNumber(const QString& text);
    // A typed or imported date at 12:00:00 local time, in the locale's order
    // of day, month and year (see CLocaleFormat::ParseDate); nothing when the
    // text is not a valid date, so a bad row is never given a made-up day.
    std::optional<CTime> ParseDate(const QString& text) const;
    // Today (from the clock) at the time of day read; nothing when the text
    // holds no valid time.
    std::optional<CTime> ParseTime(const QString& text) const;

    // The machine (CUtilFuncs_System.cpp). This is not Windows: the version
    // class and code are 0 ("none of the known versions", text "u") and the
    // .NET 3.5 check is false. Any thread may call these.
    virtual bool IsDotNet35Installed();
    // From /proc/cpuinfo; empty when it names none.
    virtual QString GetProcessorName();
    virtual int GetWindowsVersionClass();
    virtual int GetWindowsVersionCode();
    // The text of GetWindowsVersionCode(): 0 "u", 1 "9x", ..., 16 "6";
    // empty outside 0 to 16.
    virtual QString GetWindowsVersionText();
    // "name ( 2.39 GHz )".
    virtual QString GetProcessorDescription();
    static QString MakeProcessorDescription(const QString& name, quint32 megahertz);

    // Refills the name arrays from the language's current table and the
    // currency rows and signs. Needs a language.
    virtual void ReloadTexts();

    static constexpr int kCurrencyRowCount = 159;
    static constexpr int kCurrencySignCount = 12;

    // Formats numbers and amounts; not owned, null until the document sets it.
    CSettings* m_pSettings = nullptr;
    // Each row: three-letter code, a tab, the English name.
    std::array<QString, kCurrencyRowCount> m_currencyRows;
    // One character each.
    std::array<QString, kCurrencySignCount> m_currencySigns;
    CLanguage* m_pLanguage = nullptr;
    // Indexed by month 1 to 12 and weekday 1 (Sunday) to 7 (Saturday);
    // entry 0 holds the error text.
    std::array<QString, 13> m_monthNames;
    std::array<QString, 13> m_monthShortNames;
    std::array<QString, 8> m_weekdayNames;
    std::array<QString, 8> m_weekdayShortNames;
};

// The global toolbox, built with g_language (which is constructed first).
extern CUtilFuncs g_utilFuncs;
