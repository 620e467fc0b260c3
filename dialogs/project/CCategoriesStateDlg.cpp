/*
 * Shows how income and expenses divide among the categories, as a list beside two pies, for one
 * day or for a span of days that ends on it. Run fills a dialog from the request and, when it can,
 * points it at a calculator that works on a private copy. A change of range goes through
 * Recompute, which runs the calculator and loads the chart, and then FillList, which writes the
 * list. Both views read the amounts held in the categories, so the calculation has to come first.
 */
#include "dialogs/project/CCategoriesStateDlg.h"

#include "controls/CCvListCtrl.h"
#include "core/CLanguage.h"
#include "core/CLocaleInfo.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/ChartPalette.h"
#include "dialogs/DialogParts.h"
#include "dialogs/project/CCircleChart.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CProjectCopy.h"
#include "resources/pictures/CPictures.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using namespace ProjectDlg;

namespace {
constexpr int kCategoryText = 50;
constexpr int kToText = 181;
constexpr int kCategoryChartText = 224;
constexpr int kIconStrip = 182;
constexpr int kIconSize = 16;
// From the 25th category on the pies take the palette from this colour.
constexpr int kWrapColour = 5;

// The strip's 16-pixel squares, white made transparent.
std::vector<QPixmap> IconsOfStrip()
{
    // A format with an alpha channel is needed here, as the loop below makes pixels transparent.
    const QImage strip = LoadPicture(kIconStrip).convertToFormat(QImage::Format_ARGB32);
    std::vector<QPixmap> icons;
    // Only whole squares are cut: a strip 40 pixels wide gives two icons and its last 8 pixels are
    // dropped. An empty picture gives no icons.
    for (int x = 0; x + kIconSize <= strip.width(); x += kIconSize) {
        QImage icon = strip.copy(x, 0, kIconSize, kIconSize);
        // The mask leaves the alpha byte out of the comparison, so only the colour decides.
        // Nothing but pure white is cleared; a near-white pixel stays opaque.
        for (int py = 0; py < icon.height(); ++py)
            for (int px = 0; px < icon.width(); ++px)
                if ((icon.pixel(px, py) & 0xFFFFFF) == 0xFFFFFF)
                    icon.setPixel(px, py, 0);
        icons.push_back(QPixmap::fromImage(icon));
    }
    return icons;
}
} // namespace

// Builds the controls and their connections only. The data members are filled after construction,
// so nothing here may depend on them; OnInitDialog puts the texts and dates in.
CCategoriesStateDlg::CCategoriesStateDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pList = Named(new CCvListCtrl(this), kList);
    m_pChart = Named(new CCircleChart(this), kChart);
    m_pSelectedDay = Labelled<QRadioButton>(this, kDialogId, kSelectedDay);
    m_pFrom = Labelled<QRadioButton>(this, kDialogId, kFrom);
    m_pDatePicker = Named(new QDateEdit(this), kDatePicker);
    m_pDatePicker->setCalendarPopup(true);
    // The user's short date, as the program writes dates elsewhere.
    m_pDatePicker->setDisplayFormat(CLocaleInfo::UserDefault().Get(CLocaleInfo::SShortDate));
    m_pToCurrentDay = Labelled<QLabel>(this, kDialogId, kToCurrentDay);
    auto* pClose = Labelled<QPushButton>(this, kDialogId, kClose);

    auto* pRange = new QHBoxLayout;
    pRange->addWidget(Labelled<QLabel>(this, kDialogId, kRangeLabel));
    pRange->addWidget(m_pSelectedDay);
    pRange->addSpacing(8);
    pRange->addWidget(m_pFrom);
    pRange->addWidget(m_pDatePicker);
    pRange->addWidget(m_pToCurrentDay);
    pRange->addStretch(1);
    auto* pMiddle = new QHBoxLayout;
    pMiddle->addWidget(m_pList, 1);
    pMiddle->addWidget(m_pChart);
    auto* pButtons = ButtonRow({pClose});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRange);
    pLayout->addLayout(pMiddle, 1);
    pLayout->addLayout(pButtons);

    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes from the user and not from setChecked, so OnInitDialog can preset a
    // radio without running these handlers.
    connect(m_pSelectedDay, &QRadioButton::clicked, this, &CCategoriesStateDlg::OnSelectedDay);
    connect(m_pFrom, &QRadioButton::clicked, this, &CCategoriesStateDlg::OnFrom);
    // Unlike clicked, dateChanged also fires when code sets the date, which is why OnInitDialog
    // blocks the picker's signals.
    connect(m_pDatePicker, &QDateEdit::dateChanged, this, [this] { OnDateChanged(); });
    // Both signals are needed: a click on the row already selected changes no selection, and
    // moving by keyboard makes no click.
    connect(m_pList, &QTreeWidget::itemClicked, this, [this] { ShowSelection(); });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelection(); });
}

CDialogResult CCategoriesStateDlg::Run(const CCategoryChartRequest& request)
{
    CCategoriesStateDlg dialog(&g_language, &g_utilFuncs);
    // These have to be in place before DoModal, because OnInitDialog and the first calculation
    // read them.
    dialog.m_pSettings = request.pSettings;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pProject = request.pProject;
    dialog.m_pCalculator = request.pCalculator;
    dialog.m_nDay = request.nDay;
    dialog.m_nMonth = request.nMonth;
    dialog.m_nYear = request.nYear;
    dialog.m_strTitle = request.strTitle;
    dialog.m_strDateText = request.strDateText;
    dialog.m_nInitialMode = request.nMode;
    // The totals of a range are counted on a copy of the project, so the
    // balances the main window shows (and the next recalculation starts
    // from) stay exactly as they are.
    std::unique_ptr<CProjectCopy> pCopy;
    // Declared after pCopy, so it is destroyed before the lists it points into. Both stand outside
    // the block below because the dialog uses them until DoModal returns.
    CProjectCalculator calculator;
    if (request.pMonths && request.pAccounts && request.pCategories) {
        // The copy always holds a filter, an empty one when the request has none. Attach gets a
        // null pointer in that case, which keeps "no filter" apart from an empty filter.
        pCopy = std::make_unique<CProjectCopy>(*request.pMonths, *request.pAccounts, *request.pCategories,
                                               request.pAccountFilter ? *request.pAccountFilter : CAccountFilter());
        calculator.Attach(&pCopy->m_months, &pCopy->m_accounts, &pCopy->m_categories, request.pProject,
                          request.pAccountFilter ? &pCopy->m_filter : nullptr);
        // The two pointers must change together: the dialog reads its amounts from the categories
        // that its calculator works on.
        dialog.m_pCategories = &pCopy->m_categories;
        dialog.m_pCalculator = &calculator;
    }
    CDialogResult result;
    result.nModalResult = dialog.DoModal();
    return result;
}

// Puts in the texts and date limits, chooses the starting mode and fills both views. The radios
// must be set before Recompute, which takes the mode from them.
bool CCategoriesStateDlg::OnInitDialog()
{
    m_pChart->m_pSettings = m_pSettings;
    m_pSelectedDay->setText(m_strDateText);
    m_pToCurrentDay->setText(m_pLanguage->GetText(kToText) + QLatin1Char(' ') + m_strDateText);
    m_pToCurrentDay->setEnabled(false);
    m_pDatePicker->setEnabled(false);

    // Columns and icons are added only to a list that has none, so running this again does not
    // double them.
    if (m_pList->columnCount() == 0) {
        m_pList->InsertColumn(0, m_pLanguage->GetText(kCategoryText), 0, 220);
        m_pList->InsertColumn(1, m_pLanguage->GetText(kIncomeText), 1, 98);
        m_pList->InsertColumn(2, m_pLanguage->GetText(kExpenseText), 1, 98);
        m_pList->SetImageList(IconsOfStrip());
        m_pList->setMinimumWidth(220 + 98 + 98 + 4);
    }
    setWindowTitle(m_strTitle);
    if (m_pProject) {
        // Setting the limits or the date could otherwise run OnDateChanged, and with it a
        // calculation, before the mode is chosen.
        const QSignalBlocker block(m_pDatePicker);
        const CTime& start = m_pProject->m_start;
        const CTime& finish = m_pProject->m_finish;
        m_pDatePicker->setDateRange(QDate(start.GetYear(), start.GetMonth(), start.GetDay()),
                                    QDate(finish.GetYear(), finish.GetMonth(), finish.GetDay()));
        m_pDatePicker->setDate(QDate(start.GetYear(), start.GetMonth(), start.GetDay()));
    }
    // Only mode 1 selects the range; any other value falls back to the single day, with the picker
    // and its label left disabled.
    m_nRangeMode = m_nInitialMode;
    (m_nRangeMode == 1 ? m_pFrom : m_pSelectedDay)->setChecked(true);
    if (m_nRangeMode == 1) {
        m_pToCurrentDay->setEnabled(true);
        m_pDatePicker->setEnabled(true);
    }
    Recompute();
    FillList();
    return true;
}

QString CCategoriesStateDlg::BaseSymbol() const
{
    return m_pProject ? m_pProject->GetBaseCurrencySymbol() : QString();
}

// Reads the mode from the radio and overwrites m_nRangeMode with it, so a caller has to have the
// radio right beforehand. It refills the chart but neither repaints it nor touches the list.
void CCategoriesStateDlg::Recompute()
{
    m_nRangeMode = m_pFrom->isChecked() ? 1 : 0;
    m_pChart->m_nMargin = 15;
    m_pChart->m_bTwoPies = true;
    if (m_pCalculator) {
        if (m_nRangeMode == 1) {
            const QDate from = m_pDatePicker->date();
            m_pCalculator->RecalculateRange(from.year(), from.month(), from.day(), m_nYear, m_nMonth, m_nDay);
        } else {
            // A single day is a range whose first and last day are the same.
            m_pCalculator->RecalculateRange(m_nYear, m_nMonth, m_nDay, m_nYear, m_nMonth, m_nDay);
        }
    }
    // SetData appends, so the old slices must go first. Clearing before the check below also
    // leaves the chart empty when there are no categories.
    m_pChart->Clear();
    if (!m_pCategories)
        return;
    // A category without a total still takes its colour, so the colours of
    // the others stay when it gains one.
    int colour = -1;
    for (const CCategory& category : *m_pCategories) {
        // Counting starts at -1, so the first category gets colour 0. Past the last colour it goes
        // on with 5, 6 and so on, which means colours 0 to 4 are used once only.
        if (++colour == ChartPalette::kCount)
            colour = kWrapColour;
        const COLORREF rgb = ChartPalette::kColors[size_t(colour)];
        // Both amounts are offered under the same id; SetData drops a zero, so a category gets a
        // slice only in a pie where it has an amount.
        m_pChart->SetData(category.m_nId, category.m_dIncomeAmount, rgb, true);
        m_pChart->SetData(category.m_nId, category.m_dExpenseAmount, rgb, false);
    }
}

// Existing rows are rewritten in place, which keeps the user's selection, and missing ones are
// inserted. No row is removed, so this relies on the category list not shrinking while the dialog
// is open.
void CCategoriesStateDlg::FillList()
{
    if (!m_pCategories)
        return;
    const int digits = m_pSettings ? m_pSettings->decimals : 2;
    const COLORREF plain = m_pSettings ? m_pSettings->defaultTextColor : 0;
    const COLORREF positive = m_pSettings ? m_pSettings->positiveTextColor : 0;
    const COLORREF negative = m_pSettings ? m_pSettings->negativeTextColor : 0;
    const QString symbol = BaseSymbol();
    const QString none = QStringLiteral("-");
    int row = 0;
    for (const CCategory& category : *m_pCategories) {
        const bool income = category.IsIncome();
        const QString incomeText =
            income ? m_pUtilFuncs->FormatCurrency(category.m_dIncomeAmount, symbol, digits) : none;
        // Expenses are held as positive amounts and shown negated: 120 is formatted as -120. The
        // colour test below therefore looks for a value above zero.
        const QString expenseText =
            income ? none : m_pUtilFuncs->FormatCurrency(-category.m_dExpenseAmount, symbol, digits);
        const COLORREF incomeColour = category.m_dIncomeAmount > 0 ? positive : plain;
        const COLORREF expenseColour = category.m_dExpenseAmount > 0 ? negative : plain;
        if (row < m_pList->GetItemCount()) {
            m_pList->UpdateItemText(row, 0, category.m_strName, plain);
            m_pList->UpdateItemText(row, 1, incomeText, incomeColour);
            m_pList->UpdateItemText(row, 2, expenseText, expenseColour);
        } else {
            m_pList->InsertItemEx(row, category.m_strName, row % ChartPalette::kCount, plain);
            m_pList->AddSubItemText(row, 1, incomeText, incomeColour);
            m_pList->AddSubItemText(row, 2, expenseText, expenseColour);
        }
        ++row;
    }
    // Widths are measured from the texts, so this has to follow the loop.
    FitAmountColumns();
}

void CCategoriesStateDlg::FitAmountColumns()
{
    // Totals in the millions are wider than the amount columns: they are
    // shown whole, and the category column gives up what its names leave.
    const auto widest = [this](int column) {
        int width = 0;
        for (int row = 0; row < m_pList->GetItemCount(); ++row)
            width = std::max(width, m_pList->WidthToShowText(row, column));
        return width;
    };
    // Amount columns only grow. If they are 98 wide and need 130 and 90, the first becomes 130,
    // the second stays, and grown is 32.
    int grown = 0;
    for (const int column : {1, 2}) {
        const int needed = widest(column);
        if (needed > m_pList->columnWidth(column)) {
            grown += needed - m_pList->columnWidth(column);
            m_pList->setColumnWidth(column, needed);
        }
    }
    const int names = m_pList->columnWidth(0);
    // With 32 to give up, a category column of 220 becomes 188, or 200 if the longest name needs
    // 200.
    m_pList->setColumnWidth(0, std::max(widest(0), names - grown));
    // The list is as wide as its columns, its frame and a scroll bar.
    const int columns = m_pList->columnWidth(0) + m_pList->columnWidth(1) + m_pList->columnWidth(2);
    // The scroll bar's width is counted even while it is hidden, so its appearance does not cover
    // the amounts.
    const int outer = columns + 2 * m_pList->frameWidth() + m_pList->verticalScrollBar()->sizeHint().width();
    m_pList->setMinimumWidth(std::max(m_pList->minimumWidth(), outer));
}

// Finds the category by the name in the row's first column and passes its id to the chart. Without
// a selected row the chart keeps its earlier choice.
void CCategoriesStateDlg::ShowSelection()
{
    const int row = m_pList->GetSelectedRow();
    if (row >= 0 && m_pCategories) {
        const QString name = m_pList->GetItemText(row, 0);
        for (const CCategory& category : *m_pCategories)
            if (category.m_strName == name)
                m_pChart->SetSelected(category.m_nId);
    }
    // Needed even when nothing was selected: OnDateChanged relies on it to bring the new slices to
    // the screen.
    m_pChart->repaint();
}

// Called from the radios' click handlers, when the clicked radio is already checked; Recompute
// would otherwise put the old mode back.
void CCategoriesStateDlg::SetRangeMode(int nMode)
{
    m_pToCurrentDay->setEnabled(nMode == 1);
    m_pDatePicker->setEnabled(nMode == 1);
    m_nRangeMode = nMode;
    Recompute();
    FillList();
    m_pChart->repaint();
}

void CCategoriesStateDlg::OnSelectedDay()
{
    SetRangeMode(0);
    setWindowTitle(m_pLanguage->GetText(kCategoryChartText) + QStringLiteral(": ") +
                   m_pUtilFuncs->FormatLongDate(m_nMonth, m_nDay, m_nYear));
}

void CCategoriesStateDlg::OnFrom()
{
    SetRangeMode(1);
    const QDate from = m_pDatePicker->date();
    setWindowTitle(m_pLanguage->GetText(kCategoryChartText) + QStringLiteral(": ") +
                   m_pUtilFuncs->FormatShortDate(from.month(), from.day(), from.year()) + QStringLiteral(" - ") +
                   m_strDateText);
}

// The mode stays as it is. ShowSelection comes last, as it marks the selected row's slice among
// the rebuilt ones and repaints.
void CCategoriesStateDlg::OnDateChanged()
{
    Recompute();
    FillList();
    ShowSelection();
}
