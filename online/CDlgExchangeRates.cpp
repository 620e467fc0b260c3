/*
 * Lets the user edit the project's currencies, their symbols, its base and the rates of one day,
 * and downloads rates. SetRequest has to come before DoModal, which builds the list's columns and
 * fills them before the dialog runs. An edit goes through the manager or StoreRate and ends in
 * FillList, which rebuilds the list from the settings and the project, so the widgets never hold
 * the data themselves. m_bListReady and m_bSettingCheck keep the program's own list changes from
 * passing as the user's. m_bBusy blocks closing during a request, and m_bCancelled tells a
 * multi-step download to stop.
 */
#include "online/CDlgExchangeRates.h"

#include "controls/CCvListCtrl.h"
#include "controls/CDialogAccelerators.h"
#include "controls/CDlgWait.h"
#include "core/CAmountText.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CAccount.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CRateManager.h"
#include "online/CHttpClient.h"
#include "online/CRateDownload.h"
#include "online/CServiceQuery.h"
#include "online/CWebService.h"
#include "online/DownloadTexts.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace {

// Numbers of texts in the language table, read through CLanguage::GetText; the texts of the
// dialog's own controls come from the resources by control id instead.
constexpr int kTextCurrency = 160;
constexpr int kTextSymbol = 161;
constexpr int kTextRate = 162;
constexpr int kTextReverseRate = 163;
constexpr int kTextCode = 184;
constexpr int kTextMainCurrency = 186;
constexpr int kTextUsedByAccounts = 232;
constexpr COLORREF kBaseRowColour = RGB(235, 245, 217);
// The longest input the two rate fields and the symbol field accept, in characters.
constexpr int kRateLimit = 25;
constexpr int kSymbolLimit = 3;
// The remembered day of the last change of rates.
constexpr const char* kRateChangeValue = "1044";
// The dialog's Undo and Redo commands of its accelerator table.
constexpr int kCommandUndo = 32976;
constexpr int kCommandRedo = 32977;

// Each "%s" of the pattern takes the next argument in turn.
QString FormatS(const QString& pattern, const QStringList& arguments)
{
    // The search moves on in the pattern, not in the result, so a "%s" inside an argument is not
    // replaced again. "%s: %s" with "A" and "B" gives "A: B"; where arguments run out, value()
    // supplies an empty string.
    QString result;
    qsizetype from = 0;
    int next = 0;
    for (qsizetype at = pattern.indexOf(QLatin1String("%s")); at >= 0;
         at = pattern.indexOf(QLatin1String("%s"), from)) {
        result += pattern.mid(from, at - from) + arguments.value(next++);
        from = at + 2;
    }
    return result + pattern.mid(from);
}

// Tested before a rate is inverted or stored. Zero, negative numbers, infinity and NaN all fail,
// so no caller divides by zero.
bool IsUsableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

// A typed rate is read as every typed amount is: "1e3" or "1.234,50" (where
// "," groups) is no rate, where keeping only its digits and marks made it
// 13 or 1.2345 and stored that.
std::optional<double> ReadRate(const QString& text, const CUtilFuncs& toolbox)
{
    // The settings decide how the text is read; without them the reader works by its own defaults.
    return toolbox.m_pSettings ? CAmountText::Read(text, *toolbox.m_pSettings) : CAmountText::Read(text);
}

} // namespace

// Only builds and wires the dialog. The refresh set here calls FillList, which dereferences the
// request's pointers, so no undo, redo or refill may run before SetRequest.
CDlgExchangeRates::CDlgExchangeRates(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtil(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    BuildControls();
    // The handler returns true for a command it has dealt with, even if there was nothing to undo
    // or redo, and false for one that is not its own.
    m_pAccelerators = new CDialogAccelerators(this, kAcceleratorTable, [this](int nCommand) {
        if (nCommand == kCommandUndo)
            return OnUndo(), true;
        if (nCommand == kCommandRedo)
            return OnRedo(), true;
        return false;
    });
    m_undo.SetRefresh([this] { FillList(); });
}

CDlgExchangeRates::~CDlgExchangeRates() = default;

// A control's object name is its numeric id, and the same id finds its text in the resources. The
// name label and the four labels around the rates start empty, since their text depends on the
// selected currency.
void CDlgExchangeRates::BuildControls()
{
    const auto text = [](int id) { return g_resources.GetDialogText(kDialogId, id); };
    // Returns the plain QWidget pointer it was given, so each caller casts back to the very type
    // it has just created.
    const auto name = [](QWidget* pWidget, int id) {
        pWidget->setObjectName(QString::number(id));
        return pWidget;
    };
    setWindowTitle(text(0));

    auto* pDateLabel = static_cast<QLabel*>(name(new QLabel(text(IdDateLabel), this), IdDateLabel));
    m_pDate = static_cast<QDateEdit*>(name(new QDateEdit(this), IdDate));
    m_pDate->setCalendarPopup(true);
    pDateLabel->setBuddy(m_pDate);
    m_pShowAll = static_cast<QCheckBox*>(name(new QCheckBox(text(IdShowAll), this), IdShowAll));
    m_pUpdateSelected = static_cast<QPushButton*>(name(new QPushButton(text(IdUpdateSelected), this), IdUpdateSelected));
    m_pList = static_cast<CCvListCtrl*>(name(new CCvListCtrl(this), IdList));

    m_pCurrencyLabel = static_cast<QLabel*>(name(new QLabel(text(IdCurrencyLabel), this), IdCurrencyLabel));
    m_pCurrencyName = static_cast<QLabel*>(name(new QLabel(this), IdCurrencyName));
    m_pSymbolLabel = static_cast<QLabel*>(name(new QLabel(text(IdSymbolLabel), this), IdSymbolLabel));
    m_pSymbol = static_cast<QLineEdit*>(name(new QLineEdit(this), IdSymbol));
    m_pSymbolLabel->setBuddy(m_pSymbol);
    m_pBase = static_cast<QCheckBox*>(name(new QCheckBox(text(IdBase), this), IdBase));
    m_pRateBefore = static_cast<QLabel*>(name(new QLabel(this), IdRateBefore));
    m_pRate = static_cast<QLineEdit*>(name(new QLineEdit(this), IdRate));
    m_pRateAfter = static_cast<QLabel*>(name(new QLabel(this), IdRateAfter));
    m_pReverseBefore = static_cast<QLabel*>(name(new QLabel(this), IdReverseBefore));
    m_pReverseRate = static_cast<QLineEdit*>(name(new QLineEdit(this), IdReverseRate));
    m_pReverseAfter = static_cast<QLabel*>(name(new QLabel(this), IdReverseAfter));
    m_pDownload = static_cast<QPushButton*>(name(new QPushButton(text(IdDownload), this), IdDownload));
    m_pSave = static_cast<QPushButton*>(name(new QPushButton(text(IdSave), this), IdSave));
    m_pClose = static_cast<QPushButton*>(name(new QPushButton(text(IdClose), this), IdClose));
    m_pSave->setDefault(true);
    m_pRate->setMaxLength(kRateLimit);
    m_pReverseRate->setMaxLength(kRateLimit);
    m_pSymbol->setMaxLength(kSymbolLimit);
    m_pRate->setAlignment(Qt::AlignRight);
    m_pReverseRate->setAlignment(Qt::AlignRight);
    m_pSymbol->setMaximumWidth(m_pSymbol->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);

    // Date, "Show all currencies" and "Update Selected" above the list.
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pDateLabel);
    pTop->addWidget(m_pDate);
    pTop->addSpacing(12);
    pTop->addWidget(m_pShowAll);
    pTop->addStretch(1);
    pTop->addWidget(m_pUpdateSelected);

    // The selected currency: name, symbol, base, and the two rates between
    // the base and it.
    auto* pDetails = new QGridLayout;
    pDetails->addWidget(m_pCurrencyLabel, 0, 0);
    pDetails->addWidget(m_pCurrencyName, 0, 1, 1, 3);
    pDetails->addWidget(m_pSymbolLabel, 1, 0);
    auto* pSymbolRow = new QHBoxLayout;
    pSymbolRow->addWidget(m_pSymbol);
    pSymbolRow->addSpacing(12);
    pSymbolRow->addWidget(m_pBase);
    pSymbolRow->addStretch(1);
    pDetails->addLayout(pSymbolRow, 1, 1, 1, 3);
    pDetails->addWidget(m_pRateBefore, 0, 4, Qt::AlignRight);
    pDetails->addWidget(m_pRate, 0, 5);
    pDetails->addWidget(m_pRateAfter, 0, 6);
    pDetails->addWidget(m_pReverseBefore, 1, 4, Qt::AlignRight);
    pDetails->addWidget(m_pReverseRate, 1, 5);
    pDetails->addWidget(m_pReverseAfter, 1, 6);
    pDetails->setColumnStretch(3, 1);
    pDetails->setColumnMinimumWidth(6, m_pRateAfter->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
    auto* pDetailButtons = new QVBoxLayout;
    pDetailButtons->addWidget(m_pDownload);
    pDetailButtons->addWidget(m_pSave);
    auto* pLower = new QHBoxLayout;
    pLower->addLayout(pDetails, 1);
    pLower->addSpacing(8);
    pLower->addLayout(pDetailButtons);

    auto* pBottom = new QHBoxLayout;
    pBottom->addStretch(1);
    pBottom->addWidget(m_pClose);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pLower);
    pLayout->addLayout(pBottom);

    // clicked comes only from the user, whereas a toggled signal would also follow a setChecked by
    // the program.
    connect(m_pShowAll, &QCheckBox::clicked, this, [this] { OnShowAllCurrencies(); });
    connect(m_pUpdateSelected, &QPushButton::clicked, this, [this] { OnUpdateSelected(); });
    connect(m_pDownload, &QPushButton::clicked, this, [this] { OnDownload(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pClose, &QPushButton::clicked, this, &CDlgExchangeRates::reject);
    // textEdited is not sent for setText. That matters because each of the two fields writes the
    // other: with textChanged they would keep answering one another, and a rounded reciprocal
    // would overwrite the number being typed.
    connect(m_pRate, &QLineEdit::textEdited, this, [this] { OnRateChanged(); });
    connect(m_pReverseRate, &QLineEdit::textEdited, this, [this] { OnReverseRateChanged(); });
    connect(m_pList, &CCvListCtrl::ListCheckChanged, this, &CDlgExchangeRates::OnListCheckChanged);
    // FillList clears and reselects rows with m_bListReady off, so a rebuild does not reach the
    // detail fields through this handler.
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_bListReady)
            return;
        ShowSelectedCurrency();
        UpdateControls();
    });
}

// The dialog and its undo executor work on the opener's own objects through these pointers, so
// those must outlive the dialog. Call it before DoModal, which refuses to start without a project,
// settings and manager.
void CDlgExchangeRates::SetRequest(const CExchangeRatesRequest& request)
{
    m_request = request;
    m_bAutomatic = request.bAutomatic;
    m_undo.SetExecutor(CDialogUndo::ManagerExecutor({.pManager = request.pManager,
                                                     .pMonths = request.pMonths,
                                                     .pAccounts = request.pAccounts,
                                                     .pProject = request.pProject,
                                                     .pSettings = request.pSettings,
                                                     .pCalculator = request.pCalculator}));
}

int CDlgExchangeRates::DoModal()
{
    // These three are used without further checks from here on. The accounts, months, calculator
    // and rate manager may be missing and are tested where they are needed.
    if (!m_request.pProject || !m_request.pSettings || !m_request.pManager)
        return kDialogNotCreated;
    OnInitDialog();
    // The download has already run inside OnInitDialog. IDOK says only that this mode has ended:
    // it is returned after a cancelled or failed download too.
    if (m_bAutomatic)
        return IDOK;
    return exec();
}

// The order counts: the columns must exist before FillList writes into them, and the date must be
// set before it, because the rates are those of the selected day.
bool CDlgExchangeRates::OnInitDialog()
{
    m_pList->EnableCheckBoxes();
    m_pList->InsertColumn(0, m_pLanguage->GetText(kTextCurrency), 0, 180);
    m_pList->InsertColumn(1, m_pLanguage->GetText(kTextCode), 0, 60);
    m_pList->InsertColumn(2, m_pLanguage->GetText(kTextSymbol), 0, 70);
    m_pList->InsertColumn(3, m_pLanguage->GetText(kTextRate), 1, 115);
    m_pList->InsertColumn(4, m_pLanguage->GetText(kTextReverseRate), 1, 115);
    // Each column at least as wide as its heading in the language in use,
    // and the list wide enough for the five without a horizontal scroll bar.
    int nColumns = 0;
    QHeaderView* pHeader = m_pList->header();
    for (int column = 0; column < m_pList->columnCount(); ++column) {
        // The heading is measured in the header's own font with some room at its sides; a column
        // is only ever widened here, never narrowed.
        const int nHeading = pHeader->fontMetrics().horizontalAdvance(m_pList->headerItem()->text(column)) + 16;
        if (pHeader->sectionSize(column) < nHeading)
            pHeader->resizeSection(column, nHeading);
        nColumns += pHeader->sectionSize(column);
    }
    m_pList->setMinimumWidth(nColumns + 2 * m_pList->frameWidth()
                             + m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);

    const CProject& project = *m_request.pProject;
    const auto toDate = [](const CTime& time) { return QDate(time.GetYear(), time.GetMonth(), time.GetDay()); };
    // The range goes in first, so setDate holds today within the project's period: a project that
    // has already finished opens on its last day.
    m_pDate->setDateRange(toDate(project.m_start), toDate(project.m_finish));
    m_pDate->setDate(toDate(CTime::GetCurrentTime()));
    // Connected only after the date is set, so the initial date does not trigger a fill of its own
    // ahead of the one below.
    connect(m_pDate, &QDateEdit::dateChanged, this, [this] { OnDateChanged(); });

    FillList();
    if (m_bAutomatic)
        OnUpdateSelected();
    UpdateControls();
    return true;
}

CTime CDlgExchangeRates::SelectedDay() const
{
    const QDate date = m_pDate->date();
    return CTime(date.year(), date.month(), date.day(), 12, 0, 0);
}

void CDlgExchangeRates::SetSelectedDay(int year, int month, int day)
{
    m_pDate->setDate(QDate(year, month, day));
}

// A rate manager given in the request goes before the project's own. The result can be null, which
// StoreRate checks.
CRateManager* CDlgExchangeRates::RateStore() const
{
    return m_request.pRateManager ? m_request.pRateManager : m_request.pProject->GetRateManager();
}

// Column 1 holds the currency's code text, which identifies a currency across refills where a row
// number does not. No selection gives an empty string, and callers take that as "no currency".
QString CDlgExchangeRates::CurrentCode() const
{
    const int row = m_pList->GetSelectedRow();
    return row < 0 ? QString() : m_pList->GetItemText(row, 1);
}

// Typing "4" gives "0.250000"; "0", "-2" or text that is no number gives an empty string, which
// clears the other field.
QString CDlgExchangeRates::ReciprocalText(const QString& text, const CUtilFuncs& toolbox)
{
    const std::optional<double> value = ReadRate(text, toolbox);
    if (!value)
        return QString();
    // The typed rate counts as the 32-bit value the rate store keeps.
    const float rate = float(*value);
    if (!IsUsableRate(rate))
        return QString();
    return QString::asprintf("%.6f", 1.0 / double(rate));
}

// Rebuilds all rows for the selected day. Without "Show all" only currencies of the project
// appear, so the number of rows and a currency's place can differ from one fill to the next.
void CDlgExchangeRates::FillList()
{
    // Until this is set again at the end, the selection and check handlers return at once, so
    // removing and adding rows does not look like the user's work.
    m_bListReady = false;
    // The selection is carried over as a row number, not as a currency code.
    const int mark = m_pList->GetSelectedRow();
    // Stops repainting while the rows are rebuilt. It has to be switched on again below, so no
    // return may be added in between.
    m_pList->setUpdatesEnabled(false);
    m_pList->RemoveAllItems();

    const CTime day = SelectedDay();
    CProject& project = *m_request.pProject;
    const int baseCode = project.GetBaseCurrencyCode();
    const bool showAll = m_pShowAll->isChecked();
    for (const CCurrencyItem& currency : m_request.pSettings->currencyItems) {
        if (!showAll && !currency.inProject)
            continue;
        // The currencies stand in the opposite order to ShowSelectedCurrency. If 1 unit of the
        // base is worth 4 of this currency, the list shows 0.25 here and 4 in the reverse column,
        // while the fields below show 4 as the rate and 0.25 as the reverse.
        const double rate = project.GetRate(currency.code, baseCode, day.GetYear(), day.GetMonth(), day.GetDay());
        const QString rateText = m_pUtil->FormatNumber(rate, 6);
        // A rate that cannot be inverted leaves the reverse column empty.
        const QString reverseText = IsUsableRate(rate) ? m_pUtil->FormatNumber(1.0 / rate, 6) : QString();
        // A negative base code never matches, so no row is then marked as the base.
        const bool isBase = baseCode >= 0 && currency.code == baseCode;
        const int row = m_pList->InsertItemEx(m_pList->GetItemCount(), currency.name, -1, 0,
                                              isBase ? kBaseRowColour : 0, isBase);
        m_pList->AddSubItemText(row, 1, currency.codeStr, 0, isBase);
        m_pList->AddSubItemText(row, 2, currency.symbol, 0, isBase);
        m_pList->AddSubItemText(row, 3, rateText, 0, isBase);
        m_pList->AddSubItemText(row, 4, reverseText, 0, isBase);
        // The tick shows the state the settings already hold; setting it must not be taken for a
        // request to add or remove the currency.
        m_bSettingCheck = true;
        m_pList->SetCheck(row, currency.inProject);
        m_bSettingCheck = false;
    }

    if (mark >= 0 && mark < m_pList->GetItemCount()) {
        CCvListCtrl::SelectRow(m_pList, mark);
        m_pList->scrollToItem(m_pList->topLevelItem(mark));
    } else if (mark >= 0) {
        ShowSelectedCurrency();
    }
    m_bListReady = true;
    m_pList->setUpdatesEnabled(true);
}

void CDlgExchangeRates::OnShowAllCurrencies()
{
    FillList();
}

void CDlgExchangeRates::OnDateChanged()
{
    FillList();
}

// Copies the selected currency from the settings' list into the fields. With no selection, or a
// code the list does not know, the fields keep what they showed.
void CDlgExchangeRates::ShowSelectedCurrency()
{
    const QString code = CurrentCode();
    if (code.isEmpty())
        return;
    CCurrencyItem* pCurrency = m_request.pManager->FindCurrencyByCodeStr(code, m_request.pSettings->currencyItems);
    if (!pCurrency)
        return;
    const CProject& project = *m_request.pProject;
    const QString baseCode = project.m_pBase ? project.m_pBase->codeStr : QString();
    m_pCurrencyName->setText(pCurrency->name);
    m_pSymbol->setText(pCurrency->symbol);
    m_pRateBefore->setText(QStringLiteral("1 ") + baseCode + QStringLiteral(" ="));
    m_pRateAfter->setText(pCurrency->codeStr);
    m_pReverseBefore->setText(QStringLiteral("1 ") + pCurrency->codeStr + QStringLiteral(" ="));
    m_pReverseAfter->setText(baseCode);
    const CTime day = SelectedDay();
    // Asked from the base to the currency, to match the labels: "1 EUR =", the value, then the
    // currency's code. The second field is the same rate the other way round.
    const double value =
        project.GetRate(project.GetBaseCurrencyCode(), pCurrency->code, day.GetYear(), day.GetMonth(), day.GetDay());
    m_pRate->setText(m_pUtil->FormatNumber(value, 6));
    m_pReverseRate->setText(IsUsableRate(value) ? m_pUtil->FormatNumber(1.0 / value, 6) : QString());
    m_pBase->setChecked(pCurrency->isBase);
}

// Enables everything first and then takes away what does not apply, since an earlier selection may
// have left some controls disabled. No selection disables all editing; the project's base keeps
// its symbol and buttons but loses both rate fields.
void CDlgExchangeRates::UpdateControls()
{
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pRate), static_cast<QWidget*>(m_pReverseRate),
                             static_cast<QWidget*>(m_pSymbol), static_cast<QWidget*>(m_pCurrencyLabel),
                             static_cast<QWidget*>(m_pSymbolLabel), static_cast<QWidget*>(m_pBase)})
        pWidget->setEnabled(true);
    const QString code = CurrentCode();
    if (code.isEmpty()) {
        for (QWidget* pWidget : {static_cast<QWidget*>(m_pSave), static_cast<QWidget*>(m_pDownload),
                                 static_cast<QWidget*>(m_pBase), static_cast<QWidget*>(m_pSymbol),
                                 static_cast<QWidget*>(m_pRate), static_cast<QWidget*>(m_pReverseRate),
                                 static_cast<QWidget*>(m_pCurrencyLabel), static_cast<QWidget*>(m_pSymbolLabel)})
            pWidget->setEnabled(false);
        return;
    }
    m_pSave->setEnabled(true);
    m_pDownload->setEnabled(true);
    // The base's rate against itself is always 1.
    const CProject& project = *m_request.pProject;
    const CCurrencyItem* pInProject =
        m_request.pManager->FindCurrencyByCodeStr(code, m_request.pProject->m_currencies);
    if (pInProject && project.m_pBase && project.m_pBase->codeStr == code) {
        m_pRate->setEnabled(false);
        m_pReverseRate->setEnabled(false);
    }
}

// Either rate field rewrites the other as its reciprocal, so OnSave needs to read only m_pRate.
void CDlgExchangeRates::OnRateChanged()
{
    m_pReverseRate->setText(ReciprocalText(m_pRate->text(), *m_pUtil));
}

void CDlgExchangeRates::OnReverseRateChanged()
{
    m_pRate->setText(ReciprocalText(m_pReverseRate->text(), *m_pUtil));
}

void CDlgExchangeRates::OnListCheckChanged(int nRow)
{
    if (!m_bListReady || m_bSettingCheck)
        return;
    // The code and the new state are copied now and handed over by value, because the row number
    // may mean another currency by the time the timer fires. With this as its context, the call is
    // dropped if the dialog is gone by then.
    const QString code = m_pList->GetItemText(nRow, 1);
    const bool bChecked = m_pList->GetCheck(nRow) == 1;
    // The list is refilled by the change: not inside its own signal.
    QTimer::singleShot(0, this, [this, code, bChecked] { ApplyCheck(code, bChecked); });
}

// Puts a tick back after a refused change. m_bSettingCheck makes OnListCheckChanged ignore it;
// otherwise restoring the tick would itself schedule an ApplyCheck.
void CDlgExchangeRates::SetCheckQuietly(const QString& codeStr, bool bChecked)
{
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetItemText(row, 1) == codeStr) {
            m_bSettingCheck = true;
            m_pList->SetCheck(row, bChecked);
            m_bSettingCheck = false;
        }
    }
}

// A check adds the currency to the project. An uncheck is refused for the base; for a currency
// that accounts use, it first asks whether to convert them to the base. The steps taken share one
// undo record, and the paths that give up return before it is added.
void CDlgExchangeRates::ApplyCheck(const QString& codeStr, bool bChecked)
{
    CManager& manager = *m_request.pManager;
    CProject& project = *m_request.pProject;
    CCurrencyList& known = m_request.pSettings->currencyItems;
    CUndoRecord record;
    if (bChecked) {
        manager.AddProjectCurrency(codeStr, known, project, record.m_strUndo, record.m_strRedo);
        m_bChanged = true;
    } else {
        CCurrencyItem* pCurrency = manager.FindCurrencyByCodeStr(codeStr, known);
        if (!pCurrency)
            return;
        const QString caption = m_pLanguage->GetText(CLanguage::kProductNameText);
        if (project.m_pBase && project.m_pBase->codeStr == codeStr) {
            // The tick goes back before the message opens, so the list behind it already shows the
            // state that remains.
            SetCheckQuietly(codeStr, true);
            CMessageBox::Message(m_pLanguage->GetText(kTextMainCurrency), caption, CMessageBox::IconExclamation);
            return;
        }
        // Holds pointers into the request's account list, so that list must not change between
        // here and the conversion below. Without an account list the currency counts as unused.
        std::vector<CAccount*> users;
        QString names;
        if (m_request.pAccounts) {
            for (CAccount& account : *m_request.pAccounts) {
                if (account.GetCurrencyCode() == pCurrency->code) {
                    users.push_back(&account);
                    names += QStringLiteral("   \u2022 ") + account.m_strName + QStringLiteral("\r\n");
                }
            }
        }
        if (!users.empty()) {
            // Restored ahead of the question, so "No" needs no further work; after "Yes" the final
            // FillList draws the new state.
            SetCheckQuietly(codeStr, true);
            // The text's four places take the currency, the list of accounts, the base currency
            // and the currency again, in that order.
            const QString baseName = project.m_pBase ? project.m_pBase->name : QString();
            const QString question = FormatS(m_pLanguage->GetText(kTextUsedByAccounts),
                                             {pCurrency->name, names, baseName, pCurrency->name});
            if (CMessageBox::Message(question, caption, CMessageBox::IconQuestion, CMessageBox::ButtonsYesNo) != IDYES)
                return;
            // The conversions belong to the same action: one Undo brings the
            // currency and the accounts' currencies back together.
            if (!project.m_pBase || !m_request.pMonths || !m_request.pCalculator)
                return;
            // The accounts move to the base before the currency is removed, so none is left with a
            // currency the project no longer has.
            for (CAccount* pAccount : users)
                manager.SetAccountCurrency(pAccount, project.m_pBase, m_request.pCalculator, *m_request.pMonths,
                                           record.m_strUndo, record.m_strRedo);
        }
        manager.RemoveProjectCurrency(codeStr, known, project, record.m_strUndo, record.m_strRedo);
        m_bChanged = true;
    }
    m_undo.AddUndoRecord(record);
    FillList();
}

// Typed and downloaded rates both pass through here. A missing store, an unusable rate or a
// negative currency code drops the rate without a message.
void CDlgExchangeRates::StoreRate(float rate, const CTime& day, int nCode)
{
    CRateManager* pStore = RateStore();
    if (!pStore || !IsUsableRate(rate) || nCode < 0)
        return;
    // This call takes day, month, year, while the project's rate functions take year, month, day;
    // swapped arguments would still compile.
    pStore->SetRateFillForward(rate, day.GetDay(), day.GetMonth(), day.GetYear(), nCode);
}

void CDlgExchangeRates::OnSave()
{
    // Set before anything is looked at, so pressing Save counts as a change even when no field
    // differs.
    m_bChanged = true;
    CUndoRecord record;
    const QString code = CurrentCode();
    const CTime day = SelectedDay();
    CManager& manager = *m_request.pManager;
    CProject& project = *m_request.pProject;
    CCurrencyList& known = m_request.pSettings->currencyItems;
    const QString symbol = m_pSymbol->text();
    const bool bBaseChecked = m_pBase->isChecked();
    CCurrencyItem* pCurrency = code.isEmpty() ? nullptr : manager.FindCurrencyByCodeStr(code, known);
    if (pCurrency) {
        manager.SetCurrencySymbol(code, known, project, symbol, record.m_strUndo, record.m_strRedo);
        // True only when the box is unticked and the currency is not the base. When the box has
        // just been ticked, the typed rate is left alone: it was quoted against the old base,
        // which is about to be replaced.
        if (bBaseChecked == pCurrency->isBase && !pCurrency->isBase) {
            const std::optional<double> typed = ReadRate(m_pRate->text(), *m_pUtil);
            // Text that is no number becomes 0, which the test below rejects, so the stored rate
            // stays as it was.
            const float rate = typed ? float(*typed) : 0.0f;
            if (IsUsableRate(rate)) {
                // The dollar's own rate is always 1: its typed rate sets the
                // base currency's instead.
                const int nCode = code == u"USD" ? project.GetBaseCurrencyCode() : pCurrency->code;
                // The field holds a rate against the project's base, but the store keeps rates
                // against the pivot, hence the conversion. With EUR as the base and USD selected,
                // nCode is the code of EUR, and the result is stored under EUR.
                if (nCode >= 0)
                    StoreRate(float(project.BaseRateToPivotRate(nCode, day.GetYear(), day.GetMonth(), day.GetDay(),
                                                                rate)),
                              day, nCode);
            }
        }
        // A currency must belong to the project before it can be its base, so one that is merely
        // known is added first. Both steps go into the same record as the symbol.
        if (bBaseChecked && !pCurrency->isBase) {
            if (!manager.FindCurrencyByCodeStr(code, project.m_currencies))
                manager.AddProjectCurrency(code, known, project, record.m_strUndo, record.m_strRedo);
            manager.SetBaseCurrency(code, known, project, record.m_strUndo, record.m_strRedo);
        }
        // The project keeps its own currency items beside the settings' list, so the symbol is
        // written to that item too. An empty symbol leaves the project's item untouched.
        if (!symbol.isEmpty()) {
            if (CCurrencyItem* pOwn = manager.FindCurrencyByCodeStr(code, project.m_currencies)) {
                if (bBaseChecked && project.m_pBase == pOwn) {
                    // Clears the mark on all items before setting it on one, so the project's list
                    // ends with exactly one base.
                    for (CCurrencyItem& item : project.m_currencies)
                        item.isBase = false;
                    pOwn->isBase = true;
                }
                pOwn->symbol = symbol;
            }
        }
    }
    m_undo.AddUndoRecord(record);
    FillList();
}

// Returns nothing both when the user cancels and when no rate can be had; only m_bCancelled tells
// the two apart. It is cleared at the start, so it describes the latest request.
std::optional<float> CDlgExchangeRates::RequestRate(const QString& codeStr, const CTime& day)
{
    m_bCancelled = false;
    const QString base = CWebService::BaseUrl(*m_pUtil);
    if (base.isEmpty())
        return std::nullopt;
    CServiceQuery::CInput input;
    input.strAgent = QLatin1String(CWebService::kAgentCurrency);
    input.strUrl = CWebService::RateUrl(*m_pUtil, base, codeStr, day);
    input.proxy = m_request.pSettings->GetProxySettings();
    input.nLimitMs = m_nRequestLimitMs;
    const CCurrencyItem* pCurrency =
        m_request.pManager->FindCurrencyByCodeStr(codeStr, m_request.pSettings->currencyItems);
    const QString text =
        m_pLanguage->GetText(kTextDownloading) + QStringLiteral(": ") + (pCurrency ? pCurrency->name : codeStr);
    // The dialog still exists behind the wait window while events are processed; the flag makes
    // reject ignore a close until the answer is in.
    m_bBusy = true;
    const std::optional<QString> answer = CServiceQuery::RunBehindWait(std::move(input), text);
    m_bBusy = false;
    // A missing answer is taken as the user's Cancel. An answer that arrived but yields no rate
    // leaves through ParseRate with m_bCancelled still false.
    if (!answer) {
        m_bCancelled = true;
        return std::nullopt;
    }
    return CWebService::ParseRate(*answer);
}

void CDlgExchangeRates::DownloadBaseRate()
{
    // Cleared even when there is nothing to download, so callers that test it afterwards do not
    // see an earlier cancel.
    m_bCancelled = false;
    const CCurrencyItem* pBase = m_request.pProject->m_pBase;
    // USD is the pivot the rates are kept against, so a project based on it needs no base rate.
    if (!pBase || pBase->codeStr == u"USD")
        return;
    const CTime day = SelectedDay();
    if (const std::optional<float> rate = RequestRate(pBase->codeStr, day))
        StoreRate(*rate, day, pBase->code);
}

// Needs up to two rates: the base's, then the selected currency's. Both are kept against the
// pivot, and only together do they give the rate between the two currencies.
void CDlgExchangeRates::OnDownload()
{
    m_bListReady = false;
    DownloadBaseRate();
    FillList();
    m_pRate->setFocus();
    QString code = CurrentCode();
    const CProject& project = *m_request.pProject;
    if (code == u"USD" && project.m_pBase)
        code = project.m_pBase->codeStr;
    const CCurrencyItem* pCurrency =
        code.isEmpty() ? nullptr : m_request.pManager->FindCurrencyByCodeStr(code, m_request.pSettings->currencyItems);
    const CTime day = SelectedDay();
    // Cancelling the base's request ends the whole download; the second one is not started.
    if (pCurrency && !m_bCancelled) {
        if (const std::optional<float> rate = RequestRate(code, day)) {
            StoreRate(*rate, day, pCurrency->code);
            // The answer is stored as received, against the pivot, while the field shows it
            // converted to the project's base.
            const double value =
                project.PivotRateToBaseRate(pCurrency->code, day.GetYear(), day.GetMonth(), day.GetDay(), *rate);
            m_pRate->setText(m_pUtil->FormatNumber(value, 6));
            m_pReverseRate->setText(IsUsableRate(value) ? m_pUtil->FormatNumber(1.0 / value, 6) : QString());
        }
    }
    m_bListReady = true;
    FillList();
}

// Updates every currency of the project, whichever row is selected. The base's rate comes first
// behind a wait window of its own, and a cancel there skips the rest. In automatic mode this runs
// before the dialog is ever shown.
void CDlgExchangeRates::OnUpdateSelected()
{
    m_bChanged = true;
    DownloadBaseRate();
    if (m_bCancelled)
        return;

    const CProject& project = *m_request.pProject;
    CRateDownload::CInput input;
    input.strBaseUrl = CWebService::BaseUrl(*m_pUtil);
    input.proxy = m_request.pSettings->GetProxySettings();
    input.nLimitMs = m_nRequestLimitMs;
    input.day = SelectedDay();
    input.bBaseIsUsd = project.m_pBase && project.m_pBase->codeStr == u"USD";
    // Hands the download a list of its own with code text, code and name, so it need not read the
    // project's list while it works.
    for (const CCurrencyItem& currency : project.m_currencies)
        input.currencies.push_back({currency.codeStr, currency.code, currency.name});
    // The count and the day are taken now because input is moved into the download below and must
    // not be read after that.
    const int nCount = int(input.currencies.size());
    const CTime day = input.day;

    CDlgWait wait(nullptr);
    // Points at a local object, so it must be null again before this method returns.
    m_pWait = &wait;
    CRateDownload download(*m_pUtil, std::move(input));
    wait.SetRange(nCount);
    wait.SetPosition(0);
    // TakeRates hands over what has arrived so far. It is called from the wait dialog's handlers
    // and once more after the end, so the rate store is written on this thread only.
    const auto storeReceived = [this, &download, day] {
        for (const CRateDownload::CRate& rate : download.TakeRates())
            StoreRate(rate.rate, day, rate.nCode);
    };
    const QString downloading = m_pLanguage->GetText(kTextDownloading) + QStringLiteral(": ");
    connect(&download, &CRateDownload::Downloading, &wait,
            [&wait, downloading](const QString& name) { wait.SetText(downloading + name); });
    // Naming the wait dialog as the context makes the handler run in that dialog's thread, even
    // when the signal is sent from another.
    connect(&download, &CRateDownload::Progressed, &wait, [&wait, storeReceived](int nDone) {
        storeReceived();
        wait.SetPosition(nDone);
    });
    // Finishing closes the wait dialog just as Cancel does, so the code after DoModal serves both
    // endings.
    connect(&download, &CRateDownload::Finished, &wait, &QDialog::reject);
    // Starts only once the wait dialog is up. An earlier start could finish before the dialog
    // runs, and its reject would then close nothing.
    connect(&wait, &CDlgWait::Shown, &download, &CRateDownload::Start);
    m_bBusy = true;
    wait.DoModal();
    // Cancel ends the request in progress; the worker is gone before the
    // wait dialog and the download are.
    download.Cancel();
    download.Wait();
    m_bBusy = false;
    // Collects rates that came in after the last progress handler ran. After a cancel, the rates
    // already received are kept.
    storeReceived();
    m_pWait = nullptr;
    FillList();
}

// The undo list redraws through the refresh set in the constructor. m_bChanged is not taken back,
// so an undone change still counts as one.
bool CDlgExchangeRates::OnUndo()
{
    return m_undo.OnUndo();
}

bool CDlgExchangeRates::OnRedo()
{
    return m_undo.OnRedo();
}

// The base class is not called, so saving leaves the dialog open.
void CDlgExchangeRates::accept()
{
    OnSave();
}

void CDlgExchangeRates::reject()
{
    // A request is still using this dialog's data, so the attempt to close is dropped, not
    // postponed; the user has to close again afterwards.
    if (m_bBusy)
        return;
    if (m_bChanged) {
        const CTime today = CTime::GetCurrentTime();
        // Packs the day into one number that sorts by date: 5 March 2024 gives 20240000 + 300 + 5
        // = 20240305.
        const int packed = today.GetYear() * 10000 + today.GetMonth() * 100 + today.GetDay();
        m_pUtil->RegWriteString(true, CRegistryStore::ProductKey(), QLatin1String(kRateChangeValue),
                                QString::number(packed));
    }
    done(IDCANCEL);
}

// Runs the dialog with the program's global language and tools and copies out the results before
// it is destroyed. If DoModal refuses to start, the result carries kDialogNotCreated with no
// change reported.
CChangedWithUndoResult RunCurrencyListDialog(const CExchangeRatesRequest& request)
{
    CDlgExchangeRates dialog(&g_language, &g_utilFuncs, nullptr);
    dialog.SetRequest(request);
    CChangedWithUndoResult result;
    result.nModalResult = dialog.DoModal();
    result.bChanged = dialog.IsChanged();
    result.undoRecords = dialog.UndoList();
    return result;
}
