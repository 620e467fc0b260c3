/*
 * Shows a project's figures and balance chart in a modal dialog that has a single Close button.
 * Run builds the dialog, hands it the request's pointers and calls the inherited DoModal, which
 * reaches OnInitDialog before anything is shown. OnInitDialog works out the dates, percentage and
 * totals, copies the series from CProjectStatistics into the chart and ends with UpdateData, which
 * puts the strings into the labels. The pointers must therefore be set between construction and
 * DoModal, and what they point to must outlive the modal run.
 */
#include "dialogs/project/CSummaryIndoDlg.h"

#include "controls/CGChart.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "document/CProjectStatistics.h"
#include "model/CProject.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using namespace ProjectDlg;

CSummaryIndoDlg::CSummaryIndoDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    // Without tracking, Qt reports mouse moves only while a button is held, and mouseMoveEvent
    // would miss plain hovering.
    setMouseTracking(true);
    m_pChart = Named(new CGChart(this), kChart);
    m_pChart->m_pUtil = pUtilFuncs;
    m_pChart->setFixedSize(CGChart::kLayoutWidth, CGChart::kLayoutHeight);
    m_pChart->setMouseTracking(true);

    // The position in this array is the index into m_pTexts, used by the layout below and by
    // UpdateData; a change of order here must be made in both.
    const int ids[8] = {kName, kStart, kFinish, kComplete, kStartupLine, kEndLine, kSmall1, kSmall2};
    for (int i = 0; i < 8; ++i)
        m_pTexts[i] = Labelled<QLabel>(this, kDialogId, ids[i]);

    auto* pProject = Labelled<QGroupBox>(this, kDialogId, kProjectGroup);
    auto* pForm = new QFormLayout(pProject);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kProjectLabel), m_pTexts[0]);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kStartLabel), m_pTexts[1]);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kFinishLabel), m_pTexts[2]);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kCompleteLabel), m_pTexts[3]);

    auto* pFinances = Labelled<QGroupBox>(this, kDialogId, kFinancesGroup);
    auto* pLines = new QGridLayout(pFinances);
    pLines->addWidget(m_pTexts[4], 0, 0);
    pLines->addWidget(m_pTexts[6], 0, 1, Qt::AlignRight);
    pLines->addWidget(m_pTexts[5], 1, 0);
    pLines->addWidget(m_pTexts[7], 1, 1, Qt::AlignRight);
    pLines->addWidget(m_pChart, 2, 0, 1, 2);

    auto* pClose = Labelled<QPushButton>(this, kDialogId, kClose);
    pClose->setDefault(true);
    // Close accepts, so Run reports QDialog::Accepted for it and Rejected when the dialog is left
    // with Escape.
    connect(pClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* pButtons = ButtonRow({pClose});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pProject);
    pLayout->addWidget(pFinances);
    pLayout->addLayout(pButtons);
}

CSummaryIndoDlg::~CSummaryIndoDlg() = default;

CDialogResult CSummaryIndoDlg::Run(const CProjectStatisticsRequest& request)
{
    CSummaryIndoDlg dialog(&g_language, &g_utilFuncs);
    dialog.m_pSettings = request.pSettings;
    dialog.m_pProject = request.pProject;
    dialog.m_pMonths = request.pMonths;
    CDialogResult result;
    result.nModalResult = dialog.DoModal();
    return result;
}

bool CSummaryIndoDlg::OnInitDialog()
{
    m_pChart->InitFonts(m_pSettings);
    // Without a project or months the dialog still opens: the labels keep the texts given at
    // construction and the chart gets no values.
    if (!m_pProject || !m_pMonths)
        return true;
    const CTime& start = m_pProject->m_start;
    const CTime& finish = m_pProject->m_finish;
    auto longDate = [this](const CTime& t) {
        return m_pUtilFuncs->FormatLongDateNoWeekday(t.GetMonth(), t.GetDay(), t.GetYear());
    };
    m_strName = m_pProject->m_strName;
    m_strStart = longDate(start);
    m_strFinish = longDate(finish);
    const qint64 percent = CProjectStatistics::CompletionPercent(start, finish, CTime::GetCurrentTime());
    m_strComplete = QString::number(percent) + QStringLiteral(" %");

    // A project of the current format keeps no startup total: its first
    // day's opening balance stands for it.
    m_dStartupTotal = m_pProject->m_dAmountA;
    // Only the first day of the first month is looked at. With a stored amount of 0 and an opening
    // balance of 500 the total becomes 500; a stored amount other than 0 is kept.
    if (m_dStartupTotal == 0.0 && !m_pMonths->empty() && !m_pMonths->front().m_days.empty())
        m_dStartupTotal = m_pMonths->front().m_days.front().m_dOpeningBalance;
    m_dClosingTotal = 0.0;
    // Walks back over trailing months without days. If three months hold 31, 28 and 0 days, the
    // total is the closing balance of the 28th day of the second; with no days at all it stays 0.
    for (auto month = m_pMonths->rbegin(); month != m_pMonths->rend(); ++month) {
        if (!month->m_days.empty()) {
            m_dClosingTotal = month->m_days.back().m_dClosingBalance;
            break;
        }
    }

    const QString symbol = m_pProject->GetBaseCurrencySymbol();
    const int digits = m_pSettings ? m_pSettings->decimals : 2;
    const CProjectStatistics::CChart chart = CProjectStatistics::MakeChart(
        *m_pMonths, CProjectStatistics::PeriodDays(start, finish), *m_pUtilFuncs, symbol, digits);
    // The same values fill both series of the chart. std::copy checks no bounds, so the chart's
    // arrays must have room for everything MakeChart returns.
    std::copy(chart.values.begin(), chart.values.end(), m_pChart->m_dValues);
    std::copy(chart.values.begin(), chart.values.end(), m_pChart->m_dValues2);
    std::copy(chart.dateLabels.begin(), chart.dateLabels.end(), m_pChart->m_strLabels);
    std::copy(chart.amountLabels.begin(), chart.amountLabels.end(), m_pChart->m_strLabels2);
    m_pChart->m_dScale = chart.dScale;
    m_pChart->m_nMaxIndex = chart.nPeakIndex;

    m_strStartupLine = m_strStart + QStringLiteral(": ") +
                       m_pUtilFuncs->FormatCurrency(m_dStartupTotal, symbol, digits);
    m_strEndLine = m_strFinish + QStringLiteral(": ") + m_pUtilFuncs->FormatCurrency(m_dClosingTotal, symbol, digits);
    m_pChart->m_strCurrency = symbol;
    // Comes after values, labels, scale, peak index and currency are all in place, so the chart
    // never takes up a half-filled set.
    m_pChart->DataChanged();
    UpdateData();
    return true;
}

void CSummaryIndoDlg::UpdateData()
{
    // Same order as the ids in the constructor: entry 4, the startup line, goes to the label
    // kStartupLine.
    const QString texts[8] = {m_strName,      m_strStart,   m_strFinish, m_strComplete,
                              m_strStartupLine, m_strEndLine, QString(),   QString()};
    for (int i = 0; i < 8; ++i)
        m_pTexts[i]->setText(texts[i]);
}

void CSummaryIndoDlg::mouseMoveEvent(QMouseEvent* pEvent)
{
    m_pChart->OnMouseMove();
    QDialog::mouseMoveEvent(pEvent);
}
