/*
 * Fills the tables of month and weekday names, long and short, from the current language, and
 * those of currency rows and signs from the fixed lists below. ReloadTexts does it all in one run
 * and overwrites what the tables held, so it must run again after a change of language for the
 * names to follow. Fill maps table entries to text numbers by an offset. The currency tables do
 * not depend on the language and get the same content on each run.
 */
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"

namespace {

// The currency list, the same in every language. It is not the list of
// currency numbers the rate store uses: row 144 here is the Thai baht.
// Rows 48 and 85 both hold the ringgit, as the list always has.
// clang-format off
const char* const kCurrencyRows[CUtilFuncs::kCurrencyRowCount] = {
    "ALL\tAlbanian Lek", "DZD\tAlgerian Dinar", "XAL\tAluminium Ounces", "ARS\tArgentine Peso",
    "AWG\tAruba Florin", "AUD\tAustralian Dollar", "BSD\tBahamian Dollar", "BHD\tBahraini Dinar",
    "BDT\tBangladesh Taka", "BBD\tBarbados Dollar",
    "BYR\tBelarus Ruble", "BZD\tBelize Dollar", "BMD\tBermuda Dollar", "BTN\tBhutan Ngultrum",
    "BOB\tBolivian Boliviano", "BWP\tBotswana Pula", "BRL\tBrazilian Real", "GBP\tBritish Pound",
    "BND\tBrunei Dollar", "BGN\tBulgarian Lev",
    "BIF\tBurundi Franc", "KHR\tCambodia Riel", "CAD\tCanadian Dollar", "CVE\tCape Verde Escudo",
    "KYD\tCayman Islands Dollar", "XOF\tCFA Franc", "XAF\tCFA Franc", "CLP\tChilean Peso", "CNY\tChinese Yuan",
    "COP\tColombian Peso",
    "KMF\tComoros Franc", "XCP\tCopper Ounces", "CRC\tCosta Rica Colon", "HRK\tCroatian Kuna", "CUP\tCuban Peso",
    "CYP\tCyprus Pound", "CZK\tCzech Koruna", "DKK\tDanish Krone", "DJF\tDijibouti Franc", "DOP\tDominican Peso",
    "XCD\tEast Caribbean Dollar", "ECS\tEcuador Sucre", "EGP\tEgyptian Pound", "SVC\tEl Salvador Colon",
    "ERN\tEritrea Nakfa", "EEK\tEstonian Kroon", "ETB\tEthiopian Birr", "EUR\tEuro", "MYR\tMalaysian Ringgit",
    "FJD\tFiji Dollar",
    "GMD\tGambian Dalasi", "GHC\tGhanian Cedi", "GIP\tGibraltar Pound", "XAU\tGold Ounces",
    "GTQ\tGuatemala Quetzal", "GNF\tGuinea Franc", "GYD\tGuyana Dollar", "HTG\tHaiti Gourde",
    "HNL\tHonduras Lempira", "HKD\tHong Kong Dollar",
    "HUF\tHungarian Forint", "ISK\tIceland Krona", "INR\tIndian Rupee", "IDR\tIndonesian Rupiah", "IRR\tIran Rial",
    "IQD\tIraqi Dinar", "ILS\tIsraeli Shekel", "JMD\tJamaican Dollar", "JPY\tJapanese Yen", "JOD\tJordanian Dinar",
    "KZT\tKazakhstan Tenge", "KES\tKenyan Shilling", "KRW\tKorean Won", "KWD\tKuwaiti Dinar", "LAK\tLao Kip",
    "LVL\tLatvian Lat", "LBP\tLebanese Pound", "LSL\tLesotho Loti", "LRD\tLiberian Dollar", "LYD\tLibyan Dinar",
    "LTL\tLithuanian Lita", "MOP\tMacau Pataca", "MKD\tMacedonian Denar", "MGF\tMalagasy Franc",
    "MWK\tMalawi Kwacha", "MYR\tMalaysian Ringgit", "MVR\tMaldives Rufiyaa", "MTL\tMaltese Lira",
    "MRO\tMauritania Ougulya", "MUR\tMauritius Rupee",
    "MXN\tMexican Peso", "MDL\tMoldovan Leu", "MNT\tMongolian Tugrik", "MAD\tMoroccan Dirham",
    "MZM\tMozambique Metical", "MMK\tMyanmar Kyat", "NAD\tNamibian Dollar", "NPR\tNepalese Rupee",
    "ANG\tNeth Antilles Guilder", "TRY\tNew Turkish Lira",
    "NZD\tNew Zealand Dollar", "ZWN\tNew Zimbabwe Dollar", "NIO\tNicaragua Cordoba", "NGN\tNigerian Naira",
    "RSD\tSerbian Dinar", "NOK\tNorwegian Krone", "OMR\tOmani Rial", "XPF\tPacific Franc", "PKR\tPakistani Rupee",
    "XPD\tPalladium Ounces",
    "PAB\tPanama Balboa", "PGK\tPapua New Guinea Kina", "PYG\tParaguayan Guarani", "PEN\tPeruvian Nuevo Sol",
    "PHP\tPhilippine Peso", "XPT\tPlatinum Ounces", "PLN\tPolish Zloty", "QAR\tQatar Rial", "ROL\tRomanian Leu",
    "RON\tRomanian New Leu",
    "RUB\tRussian Rouble", "RWF\tRwanda Franc", "WST\tSamoa Tala", "STD\tSao Tome Dobra",
    "SAR\tSaudi Arabian Riyal", "SCR\tSeychelles Rupee", "SLL\tSierra Leone Leone", "XAG\tSilver Ounces",
    "SGD\tSingapore Dollar", "SKK\tSlovak Koruna",
    "SIT\tSlovenian Tolar", "SBD\tSolomon Islands Dollar", "SOS\tSomali Shilling", "ZAR\tSouth African Rand",
    "LKR\tSri Lanka Rupee", "SHP\tSt Helena Pound", "SDD\tSudanese Dinar", "SRG\tSurinam Guilder",
    "SZL\tSwaziland Lilageni", "SEK\tSwedish Krona",
    "CHF\tSwiss Franc", "SYP\tSyrian Pound", "TWD\tTaiwan Dollar", "TZS\tTanzanian Shilling", "THB\tThai Baht",
    "TOP\tTonga Pa'anga", "TTD\tTrinidad&Tobago Dollar", "TND\tTunisian Dinar", "USD\tU.S. Dollar",
    "AED\tUAE Dirham",
    "UGX\tUgandan Shilling", "UAH\tUkraine Hryvnia", "UYU\tUruguayan New Peso", "VUV\tVanuatu Vatu",
    "VEB\tVenezuelan Bolivar", "VND\tVietnam Dong", "YER\tYemen Riyal", "ZMK\tZambian Kwacha",
    "ZWD\tZimbabwe Dollar",
};
// clang-format on

const char16_t kCurrencySigns[CUtilFuncs::kCurrencySignCount] = {
    u'\u0024', u'\u00A2', u'\u00A3', u'\u00A4', u'\u00A5', u'\u0E3F',
    u'\u20A3', u'\u20A4', u'\u20A7', u'\u20AA', u'\u20AB', u'\u20AC',
};

// Text numbers of the names: entry k of each array is text k + offset; entry 0 is the error text.
constexpr int kErrorText = 45;
// Months count from 1 while their texts start at 0: month 1 is text 0 and month 12 is text 11, the
// same numbers FormatMonthYear uses. The four blocks follow one another without a gap, so the
// short month names take 12 to 23, the weekdays 24 to 30 and the short weekdays 31 to 37. A text
// added inside one block shifts the offsets after it.
constexpr int kMonthOffset = -1;
constexpr int kMonthShortOffset = 11;
constexpr int kWeekdayOffset = 23;
constexpr int kWeekdayShortOffset = 30;

// The table's size comes from its type, so the loop cannot run past the end. Entry 0 gets the
// error text, so an index of 0 shows that text instead of a real name. N must be at least 1.
template <std::size_t N> void Fill(std::array<QString, N>& names, const CLanguage& language, int offset)
{
    names[0] = language.GetText(kErrorText);
    for (int k = 1; k < int(N); ++k)
        names[k] = language.GetText(k + offset);
}

} // namespace

void CUtilFuncs::ReloadTexts()
{
    // The pointer is followed without a test, so the language must be set before this is called;
    // FormatMonthYear, by contrast, copes without one.
    const CLanguage& language = *m_pLanguage;
    Fill(m_monthNames, language, kMonthOffset);
    Fill(m_monthShortNames, language, kMonthShortOffset);
    Fill(m_weekdayNames, language, kWeekdayOffset);
    Fill(m_weekdayShortNames, language, kWeekdayShortOffset);
    // Each row keeps its code, tab and name in one string, and as the rows are plain ASCII,
    // Latin-1 reads them unchanged. The count and the list must grow together: too many rows do
    // not compile, while too few leave null pointers at the end, which become empty texts.
    for (int i = 0; i < kCurrencyRowCount; ++i)
        m_currencyRows[i] = QString::fromLatin1(kCurrencyRows[i]);
    // Each sign is a single UTF-16 unit and becomes a text of one character. Latin-1 would not do
    // here, as the euro sign, U+20AC, lies outside it.
    for (int i = 0; i < kCurrencySignCount; ++i)
        m_currencySigns[i] = QString(QChar(kCurrencySigns[i]));
}
