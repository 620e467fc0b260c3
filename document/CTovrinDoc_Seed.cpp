// What every new project starts with: the currency list, two accounts, a
// tree of income and expense categories and the built-in report definitions,
// and the fresh default project built from them in new working files. The
// names come from the current text table, so a project keeps the language it
// was created in. The seed's change records are not kept: creating a project
// cannot be undone.

#include "document/BuiltInReports.h"
#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "model/CProject.h"
#include "platform/CMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Name, three-letter code, symbol and the currency number under which the
// rate store keeps its rates (the row's position), each ended by "|". The
// names are English in every language. A row beginning with "#" is left out.
// clang-format off
const char* const s_currencyRows[] = {
    "Albanian Lek|ALL|Lek|1|", "Algerian Dinar|DZD|DZD|2|", "Aluminium Ounces|XAL|XAL|3|",
    "Argentine Peso|ARS|$|4|", "Aruba Florin|AWG|ƒ|5|", "Australian Dollar|AUD|$|6|",
    "Bahamian Dollar|BSD|$|7|", "Bahraini Dinar|BHD|BHD|8|", "Bangladesh Taka|BDT|Tk|9|",
    "Barbados Dollar|BBD|$|10|", "Belarus Ruble|BYR|p.|11|", "Belize Dollar|BZD|BZ$|12|",
    "Bermuda Dollar|BMD|$|13|", "Bhutan Ngultrum|BTN|Nu.|14|", "Bolivian Boliviano|BOB|$b|15|",
    "#Botswana Pula|BWP|P|16|", "Brazilian Real|BRL|R$|17|", "British Pound|GBP|£|18|",
    "Brunei Dollar|BND|$|19|", "Bulgarian Lev|BGN|лв|20|", "Burundi Franc|BIF|BIF|21|",
    "Cambodia Riel|KHR|KHR|22|", "Canadian Dollar|CAD|$|23|", "Cape Verde Escudo|CVE|CVE|24|",
    "Cayman Islands Dollar|KYD|$|25|", "CFA Franc ( BCEAO )|XOF|XOF|26|", "CFA Franc ( BEAC )|XAF|XAF|27|",
    "Chilean Peso|CLP|$|28|", "Chinese Yuan|CNY|¥|29|", "Colombian Peso|COP|$|30|",
    "Comoros Franc|KMF|KMF|31|", "Copper Ounces|XCP|XCP|32|", "Costa Rica Colon|CRC|₡|33|",
    "Croatian Kuna|HRK|kn|34|", "Cuban Peso|CUP|₱|35|", "Cyprus Pound|CYP|£|36|",
    "Czech Koruna|CZK|Kč|37|", "Danish Krone|DKK|kr|38|", "Dijibouti Franc|DJF|DJF|39|",
    "Dominican Peso|DOP|RD$|40|", "East Caribbean Dollar|XCD|$|41|", "Ecuador Sucre|ECS|ECS|42|",
    "Egyptian Pound|EGP|£|43|", "El Salvador Colon|SVC|$|44|", "Eritrea Nakfa|ERN|ERN|45|",
    "Estonian Kroon|EEK|kr|46|", "Ethiopian Birr|ETB|ETB|47|", "Euro|EUR|€|48|",
    "Malaysian Ringgit|MYR|MYR|49|", "Fiji Dollar|FJD|$|50|", "Gambian Dalasi|GMD|GMD|51|",
    "Ghanian Cedi|GHC|¢|52|", "Gibraltar Pound|GIP|£|53|", "Gold Ounces|XAU|XAU|54|",
    "Guatemala Quetzal|GTQ|Q|55|", "Guinea Franc|GNF|GNF|56|", "Guyana Dollar|GYD|$|57|",
    "Haiti Gourde|HTG|HTG|58|", "Honduras Lempira|HNL|L|59|", "Hong Kong Dollar|HKD|$|60|",
    "Hungarian Forint|HUF|Ft|61|", "Iceland Krona|ISK|kr|62|", "Indian Rupee|INR|Rs|63|",
    "Indonesian Rupiah|IDR|Rp|64|", "Iran Rial|IRR|IRR|65|", "Iraqi Dinar|IQD|IQD|66|",
    "Israeli Shekel|ILS|₪|67|", "Jamaican Dollar|JMD|J$|68|", "Japanese Yen|JPY|¥|69|",
    "Jordanian Dinar|JOD|JOD|70|", "Kazakhstan Tenge|KZT|KZT|71|", "Kenyan Shilling|KES|KES|72|",
    "Korean Won|KRW|₩|73|", "Kuwaiti Dinar|KWD|KWD|74|", "Lao Kip|LAK|₭|75|",
    "Latvian Lat|LVL|Ls|76|", "Lebanese Pound|LBP|£|77|", "Lesotho Loti|LSL|LSL|78|",
    "Liberian Dollar|LRD|$|79|", "Libyan Dinar|LYD|LYD|80|", "Lithuanian Lita|LTL|Lt|81|",
    "Macau Pataca|MOP|MOP|82|", "Macedonian Denar|MKD|ден|83|", "Malawi Kwacha|MWK|MWK|84|",
    "Malaysian Ringgit|MYR|RM|85|", "Maldives Rufiyaa|MVR|MVR|86|", "Maltese Lira|MTL|MTL|87|",
    "Mauritania Ougulya|MRO|MRO|88|", "Mauritius Rupee|MUR|Rs|89|", "Mexican Peso|MXN|$|90|",
    "Moldovan Leu|MDL|MDL|91|", "Mongolian Tugrik|MNT|₮|92|", "Moroccan Dirham|MAD|MAD|93|",
    "Myanmar Kyat|MMK|MMK|94|", "Namibian Dollar|NAD|$|95|", "Nepalese Rupee|NPR|Rs|96|",
    "Neth Antilles Guilder|ANG|ƒ|97|", "New Turkish Lira|TRY|YTL|98|", "New Zealand Dollar|NZD|$|99|",
    "New Zimbabwe Dollar|ZWD|Z$|100|", "Nicaragua Cordoba|NIO|C$|101|", "Nigerian Naira|NGN|₦|102|",
    "Serbian Dinar|RSD|Дин.|103|", "Norwegian Krone|NOK|kr|104|", "Omani Rial|OMR|OMR|105|",
    "Pacific Franc|XPF|XPF|106|", "Pakistani Rupee|PKR|Rs|107|", "Palladium Ounces|XPD|XPD|108|",
    "Panama Balboa|PAB|B/.|109|", "Papua New Guinea Kina|PGK|PGK|110|", "Paraguayan Guarani|PYG|Gs|111|",
    "Peruvian Nuevo Sol|PEN|S/.|112|", "Philippine Peso|PHP|Php|113|", "Platinum Ounces|XPT|XPT|114|",
    "Polish Zloty|PLN|zł|115|", "Qatar Rial|QAR|QAR|116|", "Romanian New Leu|RON|lei|117|",
    "Russian Rouble|RUB|р|118|", "Rwanda Franc|RWF|RWF|119|", "Samoa Tala|WST|WST|120|",
    "Sao Tome Dobra|STD|STD|121|", "Saudi Arabian Riyal|SAR|SAR|122|", "Seychelles Rupee|SCR|Rs|123|",
    "Sierra Leone Leone|SLL|Le|124|", "Singapore Dollar|SGD|$|125|", "Slovak Koruna|SKK|Sk|126|",
    "Slovenian Tolar|SIT|SIT|127|", "Solomon Islands Dollar|SBD|$|128|", "Somali Shilling|SOS|S|129|",
    "South African Rand|ZAR|R|130|", "Sri Lanka Rupee|LKR|Rs|131|", "St Helena Pound|SHP|£|132|",
    "Sudanese Dinar|SDD|SDD|133|", "Swaziland Lilageni|SZL|SZL|134|", "Swedish Krona|SEK|kr|135|",
    "Swiss Franc|CHF|CHF|136|", "Syrian Pound|SYP|£|137|", "Taiwan Dollar|TWD|NT$|138|",
    "Tanzanian Shilling|TZS|TZS|139|", "Thai Baht|THB|฿|140|", "Tonga Pa'anga|TOP|T$|141|",
    "Trinidad&Tobago Dollar|TTD|TT$|142|", "Tunisian Dinar|TND|TND|143|", "U.S. Dollar|USD|$|144|",
    "UAE Dirham|AED|AED|145|", "Ugandan Shilling|UGX|UGX|146|", "Ukraine Hryvnia|UAH|₴|147|",
    "Uruguayan New Peso|UYU|$U|148|", "Vanuatu Vatu|VUV|VUV|149|", "Venezuelan Bolivar|VEB|Bs|150|",
    "Vietnam Dong|VND|₫|151|", "Yemen Riyal|YER|YER|152|", "Zambian Kwacha|ZMK|ZMK|153|",
    "Malagasy Ariary|MGA|MGA|154|",
};
// clang-format on

// The category tree: the category with id n is entry n - 1. A subcategory
// names its parent's id and takes its parent's type; parent 0 is the top
// level. Texts 246 and 247 are used twice, under Bills and under Office.
struct CSeedCategory
{
    int nText;
    int nParentId;
    int nType;
};
constexpr int I = CCategory::Income;
constexpr int E = CCategory::Expense;
// clang-format off
const CSeedCategory s_categories[] = {
    {230, 0, I}, {231, 0, E},
    {233, 0, E}, {234, 3, E}, {235, 3, E}, {236, 3, E},
    {237, 0, E},
    {239, 0, E}, {240, 8, E}, {241, 8, E}, {242, 8, E}, {243, 8, E}, {244, 8, E}, {245, 8, E}, {246, 8, E},
    {247, 8, E}, {248, 8, E},
    {249, 0, E}, {250, 0, E}, {251, 0, E},
    {252, 0, E}, {253, 21, E}, {254, 21, E}, {255, 21, E},
    {256, 0, E}, {257, 0, E}, {258, 0, E},
    {259, 0, E}, {260, 28, E}, {261, 28, E},
    {262, 0, E}, {263, 31, E}, {264, 31, E}, {265, 31, E},
    {266, 0, E},
    {267, 0, E}, {268, 36, E}, {269, 36, E}, {270, 36, E}, {271, 36, E}, {272, 36, E}, {273, 36, E},
    {274, 36, E}, {275, 36, E},
    {276, 0, E},
    {277, 0, E}, {278, 46, E}, {279, 46, E}, {280, 46, E},
    {281, 0, E}, {247, 50, E}, {246, 50, E}, {282, 50, E}, {283, 50, E},
    {284, 0, E},
    {285, 0, E}, {286, 56, E}, {287, 56, E},
    {288, 0, I}, {289, 59, I}, {290, 59, I}, {291, 59, I},
    {292, 0, I}, {293, 0, I},
    {294, 0, I}, {295, 65, I}, {296, 65, I},
};
// clang-format on

// The built-in report definitions: report type and name text (type 3 joins
// two texts with "/").
struct CSeedReport
{
    int nType;
    int nText;
    int nSecondText;
};
const CSeedReport s_reports[] = {
    {0, 192, 0}, {1, 49, 0}, {2, 207, 0}, {3, 57, 59}, {4, 96, 0}, {5, 138, 0},
};

constexpr int kCashText = 101;
constexpr int kBankText = 100;


CCurrencyItem ParseCurrencyRow(const QString& row)
{
    const QStringList fields = row.split(QLatin1Char('|'));
    CCurrencyItem item;
    item.name = fields.value(0);
    item.codeStr = fields.value(1);
    item.symbol = fields.value(2);
    item.code = fields.value(3).toInt();
    return item;
}

void ShowMessage(const QString& text)
{
    CMessageBox::Message(text, g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
}

} // namespace

void CTovrinDoc::CreateDefaultCurrencies()
{
    m_pSettings->ClearCurrencyItems();
    const QString& defaultCode = m_pSettings->defaultCurrency;
    CCurrencyList working;
    for (const char* text : s_currencyRows) {
        const QString row = QString::fromUtf8(text);
        if (row.startsWith(QLatin1Char('#')))
            continue;
        CCurrencyItem item = ParseCurrencyRow(row);
        if (item.codeStr == defaultCode) {
            item.inProject = item.isBase = true;
            m_pProject->m_currencies.push_back(item);
            m_pProject->m_pBase = &m_pProject->m_currencies.back();
        }
        working.push_back(item);
    }

    // A default currency that is not in the table would leave a new project
    // without any currency, and its accounts without one to convert from:
    // such a project gets the stated fallback as its base.
    if (!m_pProject->m_pBase && m_pProject->m_currencies.empty()) {
        for (CCurrencyItem& item : working) {
            if (item.codeStr == QLatin1String(kFallbackBaseCurrency)) {
                item.inProject = item.isBase = true;
                m_pProject->m_currencies.push_back(item);
                m_pProject->m_pBase = &m_pProject->m_currencies.back();
                break;
            }
        }
    }

    // By name, plainly compared; of two rows with one name only the first.
    QStringList names;
    for (const CCurrencyItem& item : working)
        names << item.name;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    m_manager.RunInTransaction([&] {
        for (const QString& name : names) {
            const auto first = std::find_if(working.begin(), working.end(),
                                            [&name](const CCurrencyItem& item) { return item.name == name; });
            m_manager.InsertCurrency(*first, m_pSettings->currencyItems, true);
        }
    });
}

void CTovrinDoc::OnDefaultCurrenciesCreated() {}

void CTovrinDoc::CreateDefaultAccount()
{
    // The settings' default currency, or the project's base when the project
    // does not hold it (the fallback above).
    QString code = m_pSettings->defaultCurrency;
    if (!m_pProject->FindCurrencyByCode(code) && m_pProject->m_pBase)
        code = m_pProject->m_pBase->codeStr;

    const std::pair<int, int> accounts[] = {{kCashText, CAccount::Cash}, {kBankText, CAccount::Bank}};
    for (const auto& [text, type] : accounts) {
        CAccount account;
        account.m_nId = m_manager.GetMaxAccountId() + 1;
        account.m_strName = g_language.GetText(text);
        account.m_nType = type;
        account.m_strCurrencyCode = code;
        account.m_pCurrency = m_pProject->FindCurrencyByCode(code);
        QString undo;
        QString redo;
        m_manager.InsertAccount(account, m_accounts, *m_pProject, undo, redo, true);
    }
}

void CTovrinDoc::CreateDefaultCategories()
{
    m_manager.RunInTransaction([this] {
        CCategory* pTopLevel = nullptr;
        int id = 0;
        for (const CSeedCategory& seed : s_categories) {
            ++id;
            CCategory category;
            category.m_nId = id;
            category.m_strName = g_language.GetText(seed.nText);
            QString undo;
            QString redo;
            if (seed.nParentId == 0) {
                category.m_nType = seed.nType;
                m_manager.InsertCategory(category, m_categories, undo, redo, true);
                pTopLevel = m_pUtilFuncs->FindCategoryById(id, m_categories);
            } else if (pTopLevel) {
                pTopLevel->AttachSubcategory(&category);
                m_manager.InsertCategory(category, pTopLevel->m_subcategories, undo, redo, true);
            }
        }
    });
}

void CTovrinDoc::CreateDefaultReports()
{
    m_manager.DeleteAllReports(m_reports);
    QString undo;
    QString redo;
    AddBuiltInReports(m_manager, m_reports, undo, redo);
}

void AddBuiltInReports(CManager& manager, CReportList& reports, QString& undo, QString& redo)
{
    const CTime now = CTime::GetCurrentTime();
    for (const CSeedReport& seed : s_reports) {
        QString name = g_language.GetText(seed.nText);
        if (seed.nSecondText)
            name += QLatin1Char('/') + g_language.GetText(seed.nSecondText);
        manager.AddReport(undo, redo, reports, name, seed.nType, 0, now, now, nullptr, nullptr, 0, true, true, true,
                          true);
    }
}

void CTovrinDoc::CreateWorkingDatabase()
{
    const QString workFolder = GetWorkFolder();
    if (workFolder.isEmpty()) {
        ShowMessage(EngineTexts::Get(EngineTexts::NoWorkFolderNewProject));
        return;
    }
    // The working files are replaced below; a save still reading them must
    // end first.
    WaitForRunningSaves();

    // The fresh project gets a path of its own when it is saved: it must
    // never be written over the file of the project that was open before.
    m_strProjectPath.clear();
    SetPathName(QString());

    // Nothing of the previous project stays: its accounts would point at
    // the currencies the reset below lets go of.
    ResetDocumentData();
    m_pProject->Reset(GetProjectsFolder(), &g_language);
    ApplyNewProjectChoices();

    const CTime now = CTime::GetCurrentTime();
    SetPositionAndToday(now);
    // A period chosen without today in it shows its own days, as after a
    // change of the period; the grid would show a month the project lacks.
    KeepPositionInPeriod();

    m_strWorkName = MakeWorkName(now);
    OpenNewWorkingRateStore(workFolder, now);

    // The previous project's decrypted working database goes with it.
    DeleteWorkingDatabase();
    const QString databasePath = QDir(workFolder).filePath(m_strWorkName + QLatin1Char('d'));
    QFile::remove(databasePath);
    m_manager.CreateDatabase(databasePath);

    ClearMonths();
    m_manager.BuildMonths(m_pProject->m_start, m_pProject->m_finish, *m_pMonths);

    m_pProject->m_pBase = nullptr;
    // One batch: the new project's database is seeded whole or not at all.
    m_manager.RunInTransaction([this] {
        CreateDefaultCurrencies();
        OnDefaultCurrenciesCreated();
        CreateDefaultAccount();
        CreateDefaultCategories();
        CreateDefaultReports();
        // The period and the currencies go into the database too, so that
        // the saved project opens with them.
        m_manager.SaveProjectSettings(*m_pProject);
    });

    m_reminders.clear();
    m_calculator.FillDayBalances();
    SortCurrentMonth();
    Recalculate();
    SetTitle(QString());
    m_updateViews.SetAll();
    UpdateAllViews(nullptr, 0);
    SaveProject(QString());
}

void CTovrinDoc::OpenNewWorkingRateStore(const QString& workFolder, const CTime& now)
{
    const QString shipped = ShippedRateStorePath();
    bool copied = false;
    m_rateManager.Close();
    for (int attempt = 0; attempt < kRateStoreAttempts && !m_rateManager.IsOpen(); ++attempt) {
        const QString previousName = QFileInfo(m_rateManager.GetPath()).fileName();
        if (!previousName.isEmpty() && previousName != QLatin1String(kShippedRateStoreName))
            QFile::remove(QDir(workFolder).filePath(previousName));
        const QString copy = QDir(workFolder).filePath(m_strWorkName);
        QFile::remove(copy);
        copied = !shipped.isEmpty() && QFile::copy(shipped, copy);
        // An installed store may be read-only; its copy must take the
        // project's rates.
        if (copied)
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
        m_rateManager.Open(copy);
        m_strWorkName = MakeWorkName(now);
    }
    if (!m_rateManager.IsOpen())
        ShowMessage(EngineTexts::Get(EngineTexts::NoNewRateStore));
    else if (!copied)
        ShowMessage(EngineTexts::Get(EngineTexts::NoShippedRates));
}
