/*
 * Runs the modal reports window, in which the reader picks a report definition, a period, accounts
 * and categories, and views, saves or prints the result. Selecting a definition fills the
 * controls; OnUpdateReport then freezes the controls into a CReportRequest and gives the viewer
 * two makers, MakeReport for the whole and MakeReportEnd for its last rows. Both work off the
 * window's thread on one shared copy of the project, under separate locks for the generator, the
 * figures and the copy. Saving and printing ask the viewer for the whole report. Run must set the
 * data pointers before OnInitDialog, and that must come before exec.
 */
#include "reports/CDlgReportsEx.h"

#include "controls/CCompactReport.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvRichEditCtrl.h"
#include "controls/CDialogAccelerators.h"
#include "controls/CDiscardedDocuments.h"
#include "controls/CDlgWait.h"
#include "controls/CPrintDialogs.h"
#include "controls/CReportPages.h"
#include "controls/CReportWindow.h"
#include "controls/CRichContent.h"
#include "controls/CRichPages.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/BuiltInReports.h"
#include "document/CDialogFactory.h"
#include "document/CFileDialogFolders.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CProjectCopy.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/DialogResults.h"
#include "reports/CNewReportDlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int kUndoCommand = 32976;
constexpr int kRedoCommand = 32977;
constexpr int kDeleteQuestionText = 221;
constexpr int kStartAfterFinishText = 44;
constexpr int kDetailsShownText = 69;
constexpr int kDetailsHiddenText = 70;
constexpr int kSaveFailedString = 20342;
// Said instead of saving or printing a report that lacks some of its text.
constexpr int kNotWholeString = 20349;
// Said while a report prints, and when Cancel stopped it partway.
constexpr int kPrintingString = 20358;
constexpr int kPrintCancelledString = 20359;
// The steps of the print's and the save's progress bars.
constexpr int kPrintSteps = 1000;
constexpr int kSaveSteps = 1000;
// Asked before the window closes while a copy waits for the report.
constexpr int kCopyEndsString = 20357;
// Asked before another report replaces the one a copy waits for.
constexpr int kCopyEndsOnReplaceString = 20360;
constexpr int kNoDefinitionsString = 20343;
constexpr int kNewString = 20344;
// Both lists keep the id of their account or category as text in this hidden column. Checks are
// matched to the filters by that id and not by row number, because the category list may leave out
// its "-" row.
constexpr int kIdColumn = 1;
// Half an inch, in twips, from every edge of the printed page.
constexpr int kPrintMargin = 720;
constexpr int kViewerMinimumHeight = 160;

// The date-range box's entries: range type and text.
struct CRangeText
{
    // The value a definition stores as its range type, and the one RangeOfType takes.
    int nRangeType;
    int nText;
};
// The order here is the order in the box. Type 7 is the custom range, whose dates come from the
// pickers or the definition; RangeOfType has no dates for it.
constexpr CRangeText kRanges[] = {{0, 66}, {2, 65}, {3, 67}, {1, 68}, {7, 137}, {5, 188}, {6, 189}};
// This id and the next repeat ids used in kRanges and must stay equal to them: the box's entries
// are told apart by comparing their texts.
constexpr int kCustomText = 137;
constexpr int kPreviousMonthText = 67;

// Report types 0 to 5.
constexpr CDlgReportsEx::CTypeSettings kTypes[] = {
    {3, false, true}, {4, false, true}, {5, true, true}, {2, true, false}, {0, true, false}, {1, false, true},
};

// Names of the values remembered between two openings of the window: OnInitDialog reads them and
// OnCloseButton writes them. A renamed one reads as missing the next time.
const char* const kRegReport = "1045";
const char* const kRegRange = "1046";
const char* const kRegStart = "1047";
const char* const kRegFinish = "1048";
const char* const kRegInclude = "1049";
const char* const kRegDetails = "1050";

// Packs a date into one decimal number that sorts like the date: 15 March 2024 gives 2024 * 10000
// + 3 * 100 + 15 = 20240315.
int PackedDate(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// The reverse of PackedDate: 20240315 / 10000 is 2024, 202403 % 100 is 3 and 20240315 % 100 is 15.
// A number such as 20241340 gives month 13 and so an invalid QDate; callers must test isValid.
QDate UnpackDate(int packed)
{
    return QDate(packed / 10000, packed / 100 % 100, packed % 100);
}

// A remembered number: 0 when missing or not a number.
int NumberOf(const QString& text)
{
    bool ok = false;
    // toInt also clears ok for a number too large for an int, so such a value reads as 0 as well.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Turns an entry of the report box back into the definition's name. FillReportCombo puts " - "
// before the names of saved definitions, so " - Trip" gives "Trip" while a built-in report's entry
// comes back unchanged.
QString NameOfBoxText(const QString& text)
{
    // A text of nothing but the prefix is left as it is, so the result is not an empty name.
    if (text.size() > 3 && text.startsWith(QStringLiteral(" - ")))
        return text.mid(3);
    return text;
}

// Makes a text usable as one file name: the characters that separate folders or stand for
// wildcards or drives become "-", so "Home: 1/2" gives "Home- 1-2".
QString Unslashed(QString name)
{
    for (const QChar c : {u'/', u'\\', u'*', u'?', u':'})
        name.replace(c, u'-');
    return name;
}

} // namespace

// The report type is the index into kTypes, so type 0 is generated as kind 3 and type 4 as kind 0.
// A type outside 0 to 5, which a stored definition could hold, gets default settings instead of
// reading past the table.
CDlgReportsEx::CTypeSettings CDlgReportsEx::SettingsOfType(int reportType)
{
    if (reportType < 0 || reportType >= int(std::size(kTypes)))
        return CTypeSettings();
    return kTypes[reportType];
}

// Computes the first and last moment of a period, from 0:00:00 on its first day to 23:59:59 on its
// last, so that the last day counts in full. With 15 March 2024 as today, type 1 gives 1 to 31
// March, type 3 gives 1 to 29 February, type 5 gives 1 to 15 March and type 6 gives 1 January to
// 15 March. Type 0 takes the project's own dates. For another type, 7 included, it returns false
// and leaves start and finish untouched.
bool CDlgReportsEx::RangeOfType(int rangeType, const CTime& today, const CProject& project, CTime& start, CTime& finish)
{
    const int y = today.GetYear();
    const int m = today.GetMonth();
    const auto lastDay = [](int year, int month) { return QDate(year, month, 1).daysInMonth(); };
    switch (rangeType) {
    case 0:
        start = project.m_start;
        finish = project.m_finish;
        return true;
    case 1:
        start = CTime(y, m, 1, 0, 0, 0);
        finish = CTime(y, m, lastDay(y, m), 23, 59, 59);
        return true;
    case 2:
        start = CTime(y, 1, 1, 0, 0, 0);
        finish = CTime(y, 12, 31, 23, 59, 59);
        return true;
    case 3: {
        // In January the previous month is December of the year before: for January 2024 this
        // gives 2023 and 12.
        const int py = m == 1 ? y - 1 : y;
        const int pm = m == 1 ? 12 : m - 1;
        start = CTime(py, pm, 1, 0, 0, 0);
        finish = CTime(py, pm, lastDay(py, pm), 23, 59, 59);
        return true;
    }
    case 5:
        start = CTime(y, m, 1, 0, 0, 0);
        finish = CTime(y, m, today.GetDay(), 23, 59, 59);
        return true;
    case 6:
        start = CTime(y, 1, 1, 0, 0, 0);
        finish = CTime(y, m, today.GetDay(), 23, 59, 59);
        return true;
    default:
        return false;
    }
}

// Shows the window and returns once it is closed. The pointers are set before OnInitDialog because
// that fills the lists and pickers from them. The modal result is IDCANCEL however the window was
// left; bChanged is what tells the caller about changed definitions.
CChangedResult CDlgReportsEx::Run(const CReportsRequest& request)
{
    CDlgReportsEx dialog(&g_language, &g_utilFuncs);
    dialog.m_pSettings = request.pSettings;
    dialog.m_pManager = request.pManager;
    dialog.m_pReports = request.pReports;
    dialog.m_pDocAccountFilter = request.pAccountFilter;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_pProject = request.pProject;
    dialog.OnInitDialog();
    dialog.exec();
    CChangedResult result;
    result.nModalResult = IDCANCEL;
    result.bChanged = dialog.m_bChanged;
    return result;
}

// Builds the controls and the generator but reads no project data, since the data pointers are set
// later; OnInitDialog does the rest.
CDlgReportsEx::CDlgReportsEx(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pGenerator(std::make_unique<CReportGenerator>(pLanguage, pUtilFuncs)), m_pLanguage(pLanguage),
      m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(g_resources.GetDialogText(kDialogId, 0));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    BuildLayout();
    // The window never gets smaller than this: the filter area and a
    // useful part of the report fit.
    KeepMinimumSize();
    m_pAccelerators = new CDialogAccelerators(this, kAcceleratorTable, [this](int command) {
        if (command == kUndoCommand)
            OnUndo();
        else if (command == kRedoCommand)
            OnRedo();
        else
            return false;
        return true;
    });
    // The first report waits for this single-shot timer, so that the window can appear with its
    // waiting page. OnInitDialog starts it, and OnUpdateReport stops it when the reader is
    // quicker.
    m_pFirstReport = new QTimer(this);
    m_pFirstReport->setObjectName(QString::number(kFirstReportTimer));
    m_pFirstReport->setSingleShot(true);
    m_pFirstReport->setInterval(kFirstReportDelay);
    connect(m_pFirstReport, &QTimer::timeout, this, &CDlgReportsEx::OnUpdateReport);
}

CDlgReportsEx::~CDlgReportsEx()
{
    // The timer goes before the builds are stopped, so that it cannot ask for another report while
    // the window is being taken down.
    m_pFirstReport->stop();
    // A report still being made reads the members below.
    m_viewer->StopBuilds();
    m_accountRows.clear();
    m_accountFilter.clear();
    m_categoryFilter.clear();
}

QString CDlgReportsEx::Text(int id) const
{
    return m_pLanguage ? m_pLanguage->GetText(id) : QString();
}

// Creates the controls and connects them. A control's id serves twice: it finds the control's text
// in the dialog's resources and, as a number in text form, becomes its object name. Nothing is
// filled in here; that is left to OnInitDialog.
void CDlgReportsEx::BuildLayout()
{
    const auto label = [](int id) { return g_resources.GetDialogText(kDialogId, id); };
    const auto named = [](auto* pWidget, int id) {
        pWidget->setObjectName(QString::number(id));
        return pWidget;
    };
    const auto button = [&](int id) {
        auto* pButton = named(new QPushButton(label(id), this), id);
        // In a QDialog a push button is an auto-default button unless told otherwise, and Enter
        // pressed elsewhere in the window could then trigger it.
        pButton->setAutoDefault(false);
        return pButton;
    };
    const auto line = [&](int id) {
        auto* pLine = named(new QFrame(this), id);
        pLine->setFrameShape(QFrame::HLine);
        pLine->setFrameShadow(QFrame::Sunken);
        return pLine;
    };

    m_pReportBox = named(new QComboBox(this), IdReportBox);
    m_pReportBox->setMinimumContentsLength(28);
    m_pReportBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pSaveAs = button(IdSaveAs);
    m_pDelete = button(IdDelete);
    m_pNew = new QPushButton(g_resources.GetString(kNewString), this);
    // This button takes its text from the string table and has a word for its object name, unlike
    // the numbered ones. It stays hidden unless there are no definitions at all.
    m_pNew->setObjectName(QStringLiteral("New"));
    m_pNew->setAutoDefault(false);
    m_pNew->setVisible(false);
    m_pDetails = button(IdDetails);
    // Wide enough for both of its texts.
    m_pDetails->setMinimumWidth(std::max(m_pDetails->fontMetrics().horizontalAdvance(Text(kDetailsShownText)),
                                         m_pDetails->fontMetrics().horizontalAdvance(Text(kDetailsHiddenText))) +
                                m_pDetails->sizeHint().width() -
                                m_pDetails->fontMetrics().horizontalAdvance(m_pDetails->text()));
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pReportBox, 1);
    pTop->addWidget(m_pSaveAs);
    pTop->addWidget(m_pDelete);
    pTop->addWidget(m_pNew);
    pTop->addStretch(1);
    pTop->addWidget(m_pDetails);

    m_pFilterArea = new QWidget(this);
    QWidget* pArea = m_pFilterArea;
    m_pDateRange = named(new QComboBox(pArea), IdDateRange);
    m_pStart = named(new QDateEdit(pArea), IdStart);
    m_pFinish = named(new QDateEdit(pArea), IdFinish);
    for (QDateEdit* pPicker : {m_pStart, m_pFinish})
        pPicker->setCalendarPopup(true);
    m_pInclude = named(new QCheckBox(label(IdIncludeTransactions), pArea), IdIncludeTransactions);
    m_pUpdate = named(new QPushButton(label(IdUpdate), pArea), IdUpdate);
    m_pUpdate->setAutoDefault(false);
    m_pAccountList = named(new CCvListCtrl(pArea), IdAccounts);
    m_pCategoryList = named(new CCvListCtrl(pArea), IdCategories);
    for (CCvListCtrl* pList : {m_pAccountList, m_pCategoryList}) {
        pList->EnableCheckBoxes();
        pList->setMinimumHeight(120);
    }

    auto* pPeriod = new QGridLayout;
    auto* pPeriodLabel = named(new QLabel(label(IdPeriodLabel), pArea), IdPeriodLabel);
    QFont bold = pPeriodLabel->font();
    bold.setBold(true);
    pPeriodLabel->setFont(bold);
    pPeriod->addWidget(pPeriodLabel, 0, 0, 1, 2);
    const auto periodRow = [&](int row, int labelId, QWidget* pField) {
        auto* pLabel = named(new QLabel(label(labelId), pArea), labelId);
        pLabel->setBuddy(pField);
        pPeriod->addWidget(pLabel, row, 0);
        pPeriod->addWidget(pField, row, 1);
    };
    periodRow(1, IdDateRangeLabel, m_pDateRange);
    periodRow(2, IdStartLabel, m_pStart);
    periodRow(3, IdFinishLabel, m_pFinish);
    pPeriod->addWidget(m_pInclude, 4, 0, 1, 2);
    pPeriod->setRowStretch(5, 1);
    pPeriod->addWidget(m_pUpdate, 6, 0, 1, 2, Qt::AlignLeft);

    const auto listColumn = [&](int labelId, CCvListCtrl* pList) {
        auto* pColumn = new QVBoxLayout;
        auto* pLabel = named(new QLabel(label(labelId), pArea), labelId);
        pLabel->setFont(bold);
        pColumn->addWidget(pLabel);
        pColumn->addWidget(pList, 1);
        return pColumn;
    };
    auto* pFilters = new QHBoxLayout;
    pFilters->addLayout(pPeriod);
    pFilters->addLayout(listColumn(IdAccountsLabel, m_pAccountList), 1);
    pFilters->addLayout(listColumn(IdCategoriesLabel, m_pCategoryList), 1);
    auto* pAreaLayout = new QVBoxLayout(pArea);
    pAreaLayout->setContentsMargins(0, 0, 0, 0);
    pAreaLayout->addLayout(pFilters);
    pAreaLayout->addWidget(line(IdFilterLine));

    m_viewer = new CCvRichEditCtrl(this);
    m_viewer->Create(CCvRichEditCtrl::kWindowVisible, QRect(), this, IdViewer);
    m_viewer->setMinimumHeight(kViewerMinimumHeight);

    m_pSave = button(IdSave);
    m_pPrint = button(IdPrint);
    m_pClose = button(IdClose);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(m_pSave);
    pBottom->addWidget(m_pPrint);
    pBottom->addStretch(1);
    pBottom->addWidget(m_pClose);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(line(IdTopLine));
    pLayout->addWidget(m_pFilterArea);
    pLayout->addWidget(m_viewer, 1);
    pLayout->addLayout(pBottom);

    // QComboBox emits activated for a choice made by the reader, not for setCurrentIndex. Code
    // that moves a box's selection must therefore call OnSelchangeReport or OnSelchangeDateRange
    // itself when the other controls are to follow.
    connect(m_pReportBox, &QComboBox::activated, this, &CDlgReportsEx::OnSelchangeReport);
    connect(m_pDateRange, &QComboBox::activated, this, &CDlgReportsEx::OnSelchangeDateRange);
    connect(m_pUpdate, &QPushButton::clicked, this, &CDlgReportsEx::OnUpdateReport);
    connect(m_pSave, &QPushButton::clicked, this, &CDlgReportsEx::OnSaveRtf);
    connect(m_pPrint, &QPushButton::clicked, this, &CDlgReportsEx::OnPrint);
    connect(m_pDetails, &QPushButton::clicked, this, &CDlgReportsEx::OnDetails);
    connect(m_pSaveAs, &QPushButton::clicked, this, &CDlgReportsEx::OnSaveAs);
    connect(m_pDelete, &QPushButton::clicked, this, &CDlgReportsEx::OnDelete);
    connect(m_pNew, &QPushButton::clicked, this, &CDlgReportsEx::OnNew);
    connect(m_pClose, &QPushButton::clicked, this, &CDlgReportsEx::OnCloseButton);
    // Ticking the box only notes the choice; the report shown changes with the next update.
    connect(m_pInclude, &QCheckBox::toggled, this, [this](bool checked) { m_bIncludeTransactions = checked; });
    // The report box keeps the focus while a report is made and shown; the
    // date pickers and the two lists keep their own Select All and Copy.
    for (QWidget* pControl :
         std::initializer_list<QWidget*>{m_pReportBox, m_pSaveAs, m_pDelete, m_pNew, m_pDetails, m_pDateRange,
                                         m_pInclude, m_pUpdate, m_pSave, m_pPrint, m_pClose})
        pControl->installEventFilter(this);
}

// Lets Select All and Copy work on the report while one of the buttons or boxes has the focus.
// Returning true keeps the key from the control itself; other keys and events take their usual
// way.
bool CDlgReportsEx::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress || pWatched == m_viewer)
        return QDialog::eventFilter(pWatched, pEvent);
    const auto* pKey = static_cast<QKeyEvent*>(pEvent);
    if (pKey->matches(QKeySequence::SelectAll)) {
        m_viewer->selectAll();
        return true;
    }
    if (pKey->matches(QKeySequence::Copy)) {
        m_viewer->copy();
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// Without m_pUtilFuncs the text is empty, which NumberOf turns into 0, so a value that cannot be
// read looks the same as one not yet written.
QString CDlgReportsEx::ReadValue(const char* name) const
{
    return m_pUtilFuncs ? m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), QLatin1String(name))
                        : QString();
}

void CDlgReportsEx::WriteValue(const char* name, const QString& value) const
{
    if (m_pUtilFuncs)
        m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), QLatin1String(name), value);
}

// Fills the window from the pointers set by Run. Handlers called on the way see m_bReady still
// unset and so arrange the controls without asking questions or making a report. The lists come
// before the definition is selected, because selecting it ticks their rows.
bool CDlgReportsEx::OnInitDialog()
{
    // 1. The remembered values.
    m_strLastReport = ReadValue(kRegReport);
    m_strLastRange = ReadValue(kRegRange);
    m_nLastStart = NumberOf(ReadValue(kRegStart));
    m_nLastFinish = NumberOf(ReadValue(kRegFinish));
    m_nLastInclude = NumberOf(ReadValue(kRegInclude));
    m_nLastDetails = NumberOf(ReadValue(kRegDetails));
    // The Details button turns the area to the other state: starting from
    // "hidden" shows it.
    m_bDetailsHidden = m_nLastDetails != 0;

    // 2. The pickers span the project.
    m_pGenerator->m_pSettings = m_pSettings;
    if (m_pProject) {
        for (QDateEdit* pPicker : {m_pStart, m_pFinish}) {
            // The pickers bring a later date outside these limits to the nearest one. With a
            // project from March to June, choosing the whole year therefore shows March to June.
            pPicker->setDateRange(
                QDate(m_pProject->m_start.GetYear(), m_pProject->m_start.GetMonth(), m_pProject->m_start.GetDay()),
                QDate(m_pProject->m_finish.GetYear(), m_pProject->m_finish.GetMonth(), m_pProject->m_finish.GetDay()));
        }
    }

    // 3. Every account and category, all shown.
    m_accountRows.clear();
    // The rows hold the addresses of the document's own accounts, not copies, so the list must
    // outlive them.
    if (m_pAccounts)
        for (CAccount& account : *m_pAccounts)
            m_accountRows.push_back({&account, true});
    m_categoryFilter.clear();
    // The entry without a category comes first. In the list it is the row named "-" with the id
    // -1, and FillCategoryList shows or leaves it out as the report type needs.
    m_categoryFilter.emplace_back(nullptr, true);
    if (m_pCategories)
        for (CCategory& category : *m_pCategories)
            m_categoryFilter.emplace_back(&category, true);

    // 4. The two lists.
    m_pAccountList->clear();
    m_pAccountList->setColumnCount(0);
    m_pAccountList->InsertColumn(0, QStringLiteral(" "), 0, 20);
    m_pAccountList->InsertColumn(1, QStringLiteral(" "), 0, 0);
    m_pAccountList->InsertColumn(2, Text(48), 0, 160);
    m_pAccountList->setColumnHidden(kIdColumn, true);
    m_pCategoryList->clear();
    m_pCategoryList->setColumnCount(0);
    m_pCategoryList->InsertColumn(0, QStringLiteral(" "), 0, 20);
    m_pCategoryList->InsertColumn(1, QStringLiteral(" "), 0, 0);
    m_pCategoryList->InsertColumn(2, Text(50), 0, 130);
    m_pCategoryList->InsertColumn(3, Text(64), 0, 68);
    m_pCategoryList->setColumnHidden(kIdColumn, true);
    int row = 0;
    for (const CAccountRow& entry : m_accountRows) {
        m_pAccountList->InsertItemEx(row, QString());
        m_pAccountList->AddSubItemText(row, 1, QString::number(entry.pAccount->m_nId));
        m_pAccountList->AddSubItemText(row, 2, entry.pAccount->m_strName);
        m_pAccountList->SetCheck(row, true);
        ++row;
    }

    // 5.
    SetNoCategoryRowShown(true);

    // 6. The date ranges; "Previous Month" only when the project has it.
    const CTime today = CTime::GetCurrentTime();
    m_pDateRange->clear();
    for (const CRangeText& range : kRanges) {
        if (range.nText == kPreviousMonthText &&
            !(m_pManager && m_pMonths && m_pManager->FindPreviousMonth(*m_pMonths, today.GetYear(), today.GetMonth())))
            continue;
        m_pDateRange->addItem(Text(range.nText));
    }
    // Text 189 belongs to range type 6, from 1 January to today. It is the starting choice until a
    // definition or a remembered range replaces it.
    m_pDateRange->setCurrentIndex(m_pDateRange->findText(Text(189), Qt::MatchExactly));
    OnSelchangeDateRange();

    // 7. The filter the reports count with. The balance engine of the
    // window's own and the generator work on a copy of the project, made
    // with the first report (MakeReport).
    m_accountFilter.clear();
    if (m_pDocAccountFilter)
        m_accountFilter = *m_pDocAccountFilter;

    // 8. The generator.
    CReportGenerator& g = *m_pGenerator;
    // The generator starts with the document's project and its full period; the lists it counts
    // with are attached later, by the first MakeReport.
    g.SetProject(m_pProject);
    if (m_pProject) {
        g.m_start = m_pProject->m_start;
        g.m_finish = m_pProject->m_finish;
    }

    m_undo.SetExecutor(CDialogUndo::ManagerExecutor({.pManager = m_pManager,
                                                     .pMonths = m_pMonths,
                                                     .pAccounts = m_pAccounts,
                                                     .pCategories = m_pCategories,
                                                     .pProject = m_pProject,
                                                     .pSettings = m_pSettings,
                                                     .pReports = m_pReports,
                                                     .pLanguage = m_pLanguage}));
    // After a replay the box shows the definitions as they are now, the
    // first one selected and generated.
    m_undo.SetRefresh([this] {
        // Undoing the batch that OnNew added can leave no definitions; the button that adds them
        // then has to come back.
        m_pNew->setVisible(!HasDefinitions());
        FillReportCombo(HasDefinitions() ? m_pReports->front().m_strName : QString());
        if (!HasDefinitions())
            ShowNoDefinitions();
    });

    // 9. - 10.
    FillReportCombo(QString());
    if (m_pReportBox->count() > 0)
        m_pReportBox->setCurrentIndex(0);
    m_viewer->ShowScrollBars(true);

    // 11. The remembered state.
    if (!m_strLastReport.isEmpty())
        SelectPrefix(m_pReportBox, m_strLastReport);
    // A missing value reads as 0 and fails the first test, as does a date before the year 2000,
    // such as 19991231. The second test drops numbers that are no date, such as 20241340.
    if (m_nLastStart > 20000000 && UnpackDate(m_nLastStart).isValid())
        m_pStart->setDate(UnpackDate(m_nLastStart));
    if (m_nLastFinish > 20000000 && UnpackDate(m_nLastFinish).isValid())
        m_pFinish->setDate(UnpackDate(m_nLastFinish));
    if (!m_strLastRange.isEmpty())
        SelectPrefix(m_pDateRange, m_strLastRange);
    m_pInclude->setEnabled(m_nLastInclude != 0);

    // 12. - 13. The window opens with the waiting page; the first report
    // follows once it shows.
    OnDetails();
    // Called while m_bReady is unset, so the controls take over the definition but no report is
    // made yet; the timer started below sees to that.
    OnSelchangeReport();
    m_bReady = true;
    if (!HasDefinitions()) {
        // Nothing to wait for: no report would ever come.
        ShowNoDefinitions();
        return true;
    }
    ShowPleaseWait();
    m_pFirstReport->start();
    return true;
}

// Selects the first entry that starts with the text. Without Qt::MatchCaseSensitive the comparison
// ignores case. When nothing matches, the selection stays as it was.
void CDlgReportsEx::SelectPrefix(QComboBox* pBox, const QString& text)
{
    const int index = pBox->findText(text, Qt::MatchStartsWith);
    if (index >= 0)
        pBox->setCurrentIndex(index);
}

QString CDlgReportsEx::BoxText() const
{
    return m_pReportBox->currentText();
}

// Finds the definition by the name in the entry, or gives null when there is none. The pointer
// leads into *m_pReports, so it must be fetched again after a change to that list.
CReportInfo* CDlgReportsEx::DefinitionOf(const QString& boxText) const
{
    if (!m_pManager || !m_pReports)
        return nullptr;
    return m_pManager->FindReportByName(*m_pReports, NameOfBoxText(boxText));
}

CReportInfo* CDlgReportsEx::SelectedDefinition() const
{
    return DefinitionOf(BoxText());
}

// The pickers hold days without a time. This one starts at 0:00:00 and PickerFinish ends at
// 23:59:59, so a period from 5 May to 5 May covers that whole day.
CTime CDlgReportsEx::PickerStart() const
{
    const QDate d = m_pStart->date();
    return CTime(d.year(), d.month(), d.day(), 0, 0, 0);
}

CTime CDlgReportsEx::PickerFinish() const
{
    const QDate d = m_pFinish->date();
    return CTime(d.year(), d.month(), d.day(), 23, 59, 59);
}

void CDlgReportsEx::SetPickers(const CTime& start, const CTime& finish)
{
    m_pStart->setDate(QDate(start.GetYear(), start.GetMonth(), start.GetDay()));
    m_pFinish->setDate(QDate(finish.GetYear(), finish.GetMonth(), finish.GetDay()));
}

void CDlgReportsEx::EnablePickers(bool enable)
{
    m_pStart->setEnabled(enable);
    m_pFinish->setEnabled(enable);
}

// The box may lack the previous-month entry, so its index is not an index into kRanges and the
// text decides instead. A text that matches no range counts as custom, 7.
int CDlgReportsEx::RangeTypeOfBox() const
{
    const QString text = m_pDateRange->currentText();
    for (const CRangeText& range : kRanges)
        if (text == Text(range.nText))
            return range.nRangeType;
    return 7;
}

// Decides whether the report shown may give way to another. Without a waiting copy it answers true
// and asks nothing; on false the caller must return before it changes the page.
bool CDlgReportsEx::MayReplaceReport()
{
    // A copy asked for while the report is made needs that report, which
    // the next one replaces: the reader decides whether it may end.
    if (!m_viewer->IsCopyWaiting())
        return true;
    if (CMessageBox::Message(g_resources.GetString(kCopyEndsOnReplaceString), Text(CLanguage::kProductNameText),
                             CMessageBox::IconQuestion, CMessageBox::ButtonsYesNo) != IDYES)
        return false;
    m_viewer->EndWaitingCopy();
    return true;
}

// Carries the chosen definition over to the controls: the transactions box, the ticks of both
// lists, the range and the dates. Once the window is ready it then makes the report from those
// controls, not from the definition directly, so what the reader sees set is what gets counted.
void CDlgReportsEx::OnSelchangeReport()
{
    if (m_bReady && !MayReplaceReport()) {
        // The report shown stays, and so does the entry that made it, with
        // the settings it was made with.
        const int shown = m_pReportBox->findText(m_strShownEntry, Qt::MatchExactly);
        // Moving the selection back does not emit activated, so this handler is not entered again.
        if (shown >= 0)
            m_pReportBox->setCurrentIndex(shown);
        return;
    }
    CReportInfo* pDefinition = SelectedDefinition();
    // Only a saved definition shown can be deleted.
    m_pDelete->setEnabled(pDefinition && pDefinition->m_nReportOwner == 1);
    if (!pDefinition)
        return;
    // Remembered so that a refused change can return to the entry the other settings belong to.
    m_strShownEntry = m_pReportBox->currentText();
    // Set directly as well, because setChecked emits toggled only when the tick really changes.
    m_bIncludeTransactions = pDefinition->m_bTransactions;
    m_pInclude->setChecked(m_bIncludeTransactions);
    const int type = pDefinition->m_nReportType;
    if (type >= 0 && type < int(std::size(kTypes)))
        m_pInclude->setEnabled(kTypes[type].bIncludeEnabled);

    // The flag for all accounts wins over the ids, which OnSaveAs leaves empty in that case.
    // Otherwise just the listed ids are ticked: with {3, 7}, the rows of accounts 3 and 7 are
    // ticked and the others cleared.
    const std::set<int> accounts(pDefinition->m_accountIds.begin(), pDefinition->m_accountIds.end());
    for (int row = 0; row < m_pAccountList->GetItemCount(); ++row)
        m_pAccountList->SetCheck(row, pDefinition->m_bAllAccounts ||
                                          accounts.count(m_pAccountList->GetItemText(row, kIdColumn).toInt()));
    const std::set<int> categories(pDefinition->m_categoryIds.begin(), pDefinition->m_categoryIds.end());
    for (int row = 0; row < m_pCategoryList->GetItemCount(); ++row)
        m_pCategoryList->SetCheck(row, pDefinition->m_bAllCategories ||
                                           categories.count(m_pCategoryList->GetItemText(row, kIdColumn).toInt()));

    // A range type not found in kRanges is treated as custom, so the definition's own dates are
    // used.
    int text = kCustomText;
    for (const CRangeText& range : kRanges)
        if (range.nRangeType == pDefinition->m_nRangeType)
            text = range.nText;
    // The entry can be absent, as the previous month is left out of the box when the manager does
    // not find it. The box then keeps its present range.
    const int index = m_pDateRange->findText(Text(text), Qt::MatchExactly);
    if (index >= 0)
        m_pDateRange->setCurrentIndex(index);
    if (text == kCustomText)
        SetPickers(pDefinition->m_start, pDefinition->m_finish);

    // A range other than custom is worked out again from today's date, so a saved "this month"
    // follows the calendar and does not stay with the month in which it was saved.
    if (pDefinition->m_nRangeType == 7)
        EnablePickers(true);
    else
        OnSelchangeDateRange();
    if (m_bReady)
        OnUpdateReport();
}

// Sets the pickers to match the range box and locks them, or unlocks them for the custom range
// with the dates they already show. It makes no report by itself; after a choice in this box the
// reader presses Update.
void CDlgReportsEx::OnSelchangeDateRange()
{
    const QString text = m_pDateRange->currentText();
    if (text == Text(kCustomText)) {
        EnablePickers(true);
        return;
    }
    for (const CRangeText& range : kRanges) {
        if (text != Text(range.nText))
            continue;
        CTime start;
        CTime finish;
        // Without a project, or for a type RangeOfType does not know, the pickers keep their dates
        // and their state.
        if (m_pProject && RangeOfType(range.nRangeType, CTime::GetCurrentTime(), *m_pProject, start, finish)) {
            SetPickers(start, finish);
            EnablePickers(false);
        }
        return;
    }
}

// Makes the report from the controls as they stand. It is reached from the first-report timer, the
// Update button and OnSelchangeReport. The period is checked before the waiting page replaces the
// old report, so a wrong date costs the reader nothing.
void CDlgReportsEx::OnUpdateReport()
{
    // A timer still pending would make the same report a second time.
    m_pFirstReport->stop();
    // A period that ends before it starts would only give an empty report.
    if (m_pStart->date() > m_pFinish->date()) {
        CMessageBox::Message(Text(kStartAfterFinishText), Text(CLanguage::kProductNameText),
                             CMessageBox::IconExclamation);
        m_pFinish->setFocus();
        return;
    }
    if (!MayReplaceReport())
        return;
    if (!HasDefinitions()) {
        ShowNoDefinitions();
        return;
    }
    ShowPleaseWait();
    const CReportInfo* pDefinition = SelectedDefinition();
    if (!pDefinition)
        return;
    const CTypeSettings settings = SettingsOfType(pDefinition->m_nReportType);
    if (settings.nKind < 0)
        return;
    // Adds or removes the "-" row to suit this type. It refills the list, so it comes before the
    // ticks are read for the request.
    SetNoCategoryRowShown(settings.bNoCategoryRow);
    ReadFilterChecks();
    // The request holds the values themselves, and the makers capture it by copy. Changing a
    // picker or a tick while the report is being made has no effect on it.
    CReportRequest request;
    request.nKind = settings.nKind;
    request.start = PickerStart();
    request.finish = PickerFinish();
    request.bIncludeTransactions = m_bIncludeTransactions;
    for (const CAccountFilterEntry& entry : m_accountFilter)
        request.accounts.emplace_back(entry.m_pAccount, entry.m_bShown);
    for (const CCategoryFilterEntry& entry : m_categoryFilter)
        request.categories.emplace_back(entry.m_pCategory, entry.m_bShown);
    // The report is made off the window's thread; the waiting page shows
    // until its first page is ready.
    m_viewer->SetRtfStream([this, request](const std::atomic<bool>& cancel,
                                           const CRichStream& stream) { return MakeReport(request, cancel, &stream); },
                           [this, request](const std::atomic<bool>& cancel) { return MakeReportEnd(request, cancel); });
}

// Makes the whole report off the window's thread with the window's own generator. m_reportLock
// lets one build at a time use it, so a newer report waits here until the cancelled one before it
// has left. The first call attaches the generator and the balance engine to the copy of the
// project; later ones find them attached and replace just the filters.
CRichContent CDlgReportsEx::MakeReport(const CReportRequest& request, const std::atomic<bool>& cancel,
                                       const CRichStream* pStream)
{
    std::lock_guard<std::mutex> lock(m_reportLock);
    CRichContent content;
    // Looked at after the lock is held: a report cancelled while it waited its turn ends here with
    // empty content.
    if (cancel.load() || !m_pMonths || !m_pAccounts || !m_pCategories)
        return content;
    CReportGenerator& g = *m_pGenerator;
    CProjectCopy& copy = TheCopy();
    if (g.m_pMonths != &copy.m_months) {
        m_calculator.Attach(&copy.m_months, &copy.m_accounts, &copy.m_categories, m_pProject, &copy.m_filter);
        g.m_pAccounts = &copy.m_accounts;
        g.m_pCategories = &copy.m_categories;
        g.m_pMonths = &copy.m_months;
        g.m_pAccountFilter = &copy.m_filter;
        g.m_pCalculator = &m_calculator;
        g.m_pCategoryFilter = &m_copyCategoryFilter;
    }
    copy.m_filter.clear();
    // The request names the document's accounts, whereas the generator works on the copy; each
    // entry is therefore translated to its counterpart before use.
    for (const auto& [pAccount, shown] : request.accounts)
        copy.m_filter.emplace_back(copy.CopyOf(pAccount), shown);
    m_copyCategoryFilter.clear();
    for (const auto& [pCategory, shown] : request.categories)
        m_copyCategoryFilter.emplace_back(copy.CopyOf(pCategory), shown);
    // The output goes into content and not into a control, since this thread must not touch the
    // window.
    g.m_pRichEdit = nullptr;
    g.m_pContent = &content;
    g.m_pSettings = m_pSettings;
    g.m_pManager = m_pManager;
    // A report no longer wanted (another chosen, the window closing) stops
    // as it goes, so nothing waits for it.
    g.m_pCancel = &cancel;
    g.m_pStream = pStream;
    {
        // Drops the figures of the report before. Until the generator hands over new ones,
        // MakeReportEnd finds none and gives no end for the reports that need them.
        std::lock_guard<std::mutex> figures(m_figuresLock);
        m_figuresOf = CReportRequest();
        m_pFigures.reset();
    }
    // Called during Generate, once the figures are known. They are stored together with their
    // request, so that MakeReportEnd can tell whether they are the ones it needs.
    g.m_onListFigures = [this, &request](const std::shared_ptr<const CListFigures>& pFigures) {
        std::lock_guard<std::mutex> figures(m_figuresLock);
        m_figuresOf = request;
        m_pFigures = pFigures;
    };
    g.Generate(request.nKind, request.start, request.finish, &copy.m_months, request.bIncludeTransactions);
    // The generator outlives this call, while these members point to its arguments and locals or
    // refer to them. They are cleared before returning so that nothing stale is left behind.
    g.m_onListFigures = nullptr;
    g.m_pStream = nullptr;
    g.m_pCancel = nullptr;
    g.m_pContent = nullptr;
    return content;
}

// Made once, by whichever of MakeReport and MakeReportEnd gets here first; the lock keeps two
// threads from both making it. Callers must have checked the months, accounts and categories,
// which are dereferenced here without a test.
CProjectCopy& CDlgReportsEx::TheCopy()
{
    std::lock_guard<std::mutex> lock(m_copyLock);
    // The document does not change while the window is open.
    if (!m_pCopy)
        m_pCopy = std::make_unique<CProjectCopy>(*m_pMonths, *m_pAccounts, *m_pCategories, CAccountFilter());
    return *m_pCopy;
}

// Makes the last rows of a long report alone, so that its end can be shown before the whole is
// ready. It does not take m_reportLock and may run beside MakeReport, hence its own generator and
// filters. Empty content means that there is no such end.
CRichContent CDlgReportsEx::MakeReportEnd(const CReportRequest& request, const std::atomic<bool>& cancel)
{
    CRichContent content;
    // The reports that grow with the transactions: the transactions report,
    // and the three with the transaction lists under their categories. The
    // summary and accounts reports have a row a month, of balances that
    // need every month before; they are short, and shown whole at once.
    const bool lists = request.nKind == 0 || request.nKind == 2 || request.nKind == 5;
    // Kind 1 passes with or without transactions, kinds 0, 2 and 5 pass when transactions are
    // included, and the others get no end of their own.
    if ((request.nKind != 1 && !(lists && request.bIncludeTransactions)) || cancel.load() || !m_pMonths ||
        !m_pAccounts || !m_pCategories)
        return content;
    // The category rows and totals, and the lists, are those the report
    // itself computed for the same request, known before its first page
    // shows (else there is no end alone): the end never waits for the
    // rest of the report, and no second pass over the period is made.
    std::shared_ptr<const CListFigures> figures;
    if (lists) {
        std::lock_guard<std::mutex> lock(m_figuresLock);
        if (cancel.load() || !m_pFigures || !(m_figuresOf == request))
            return content;
        // The shared pointer keeps the figures alive after the lock is released, even if a newer
        // report resets m_pFigures meanwhile.
        figures = m_pFigures;
    }
    const CProjectCopy& copy = TheCopy();
    // Filters of its own: the report's are set again for each report.
    CAccountFilter accounts;
    for (const auto& [pAccount, shown] : request.accounts)
        accounts.emplace_back(copy.CopyOf(pAccount), shown);
    CCategoryFilter categories;
    for (const auto& [pCategory, shown] : request.categories)
        categories.emplace_back(copy.CopyOf(pCategory), shown);
    CReportGenerator g(m_pLanguage, m_pUtilFuncs);
    g.m_pSettings = m_pSettings;
    g.m_pProject = m_pProject;
    // The casts are needed because the generator's pointers are not const. MakeReport may be using
    // the same copy at this moment, so nothing reached through them may be changed here.
    g.m_pMonths = const_cast<CMonthList*>(&copy.m_months);
    g.m_pAccounts = const_cast<CAccountList*>(&copy.m_accounts);
    g.m_pCategories = const_cast<CCategoryList*>(&copy.m_categories);
    g.m_pAccountFilter = &accounts;
    g.m_pCategoryFilter = &categories;
    // No balance engine: the transactions report's rows and totals need
    // none, the lists' reports take the figures of the report's own, and
    // it may still be busy with the whole.
    g.m_pCalculator = nullptr;
    g.m_pListFigures = figures;
    g.m_pManager = m_pManager;
    g.m_pContent = &content;
    g.m_pCancel = &cancel;
    // The last page shows the last parts of the end; the lists' rows stand
    // between category rows and may break into tables of their own, so
    // their ends keep more rows than the last page needs.
    g.m_nEndRows = (lists ? 4 : 1) * (CReportWindow::kWindowParts + 1) * CCompactReport::RowsPerPart();
    g.Generate(request.nKind, request.start, request.finish, g.m_pMonths, request.bIncludeTransactions);
    return content;
}

// Copies the ticks from both lists into the filters, matching by id. An entry that has no row at
// the moment, such as the one without a category while its row is left out, keeps the mark it had.
void CDlgReportsEx::ReadFilterChecks()
{
    for (int row = 0; row < m_pAccountList->GetItemCount(); ++row) {
        const int id = m_pAccountList->GetItemText(row, kIdColumn).toInt();
        const bool shown = m_pAccountList->GetCheck(row) == 1;
        for (CAccountFilterEntry& entry : m_accountFilter)
            if (entry.m_pAccount && entry.m_pAccount->m_nId == id)
                entry.m_bShown = shown;
        for (CAccountRow& entry : m_accountRows)
            if (entry.pAccount->m_nId == id)
                entry.bShown = shown;
    }
    for (int row = 0; row < m_pCategoryList->GetItemCount(); ++row) {
        const int id = m_pCategoryList->GetItemText(row, kIdColumn).toInt();
        const bool shown = m_pCategoryList->GetCheck(row) == 1;
        for (CCategoryFilterEntry& entry : m_categoryFilter) {
            // The id -1 stands for the entry without a category, which has no id of its own to
            // compare.
            if ((id == -1 && !entry.m_pCategory) || (entry.m_pCategory && entry.m_pCategory->m_nId == id)) {
                entry.m_bShown = shown;
                break;
            }
        }
    }
}

// The ticks are read before the refill, because FillCategoryList sets them again from the filter
// and would otherwise undo what the reader has just ticked.
void CDlgReportsEx::SetNoCategoryRowShown(bool bShown)
{
    ReadFilterChecks();
    m_bShowNoCategoryRow = bShown;
    FillCategoryList();
}

// Rebuilds the rows from m_categoryFilter. Painting is off meanwhile, so the list does not flicker
// while it is emptied and filled row by row.
void CDlgReportsEx::FillCategoryList()
{
    m_pCategoryList->setUpdatesEnabled(false);
    m_pCategoryList->RemoveAllItems();
    int row = 0;
    for (const CCategoryFilterEntry& entry : m_categoryFilter) {
        QString id;
        QString name;
        QString type;
        if (entry.m_pCategory) {
            id = QString::number(entry.m_pCategory->m_nId);
            name = entry.m_pCategory->m_strName;
            type = Text(entry.m_pCategory->m_nType == CCategory::Expense ? 59 : 57);
        } else if (m_bShowNoCategoryRow) {
            id = QStringLiteral("-1");
            name = QStringLiteral("-");
            type = Text(61);
        } else {
            // Leaves row as it is, so the rows stay numbered without a gap when this entry is
            // skipped.
            continue;
        }
        m_pCategoryList->InsertItemEx(row, QString());
        m_pCategoryList->AddSubItemText(row, 1, id);
        m_pCategoryList->AddSubItemText(row, 2, name);
        m_pCategoryList->AddSubItemText(row, 3, type);
        m_pCategoryList->SetCheck(row, entry.m_bShown);
        ++row;
    }
    // The type words of some languages are wider than the column.
    const int typeWidth = m_pCategoryList->columnWidth(3);
    // Fitting to the contents can also make the column narrower, so the old width is put back
    // then: from 68, contents of 50 leave 68 and contents of 90 give 90.
    m_pCategoryList->resizeColumnToContents(3);
    if (m_pCategoryList->columnWidth(3) < typeWidth)
        m_pCategoryList->setColumnWidth(3, typeWidth);
    m_pCategoryList->setUpdatesEnabled(true);
}

// Refills the box from the definitions. With a text it also selects the entry that starts with it
// and runs OnSelchangeReport, which makes the report once the window is ready. With an empty text,
// the selection and what follows are left to the caller.
void CDlgReportsEx::FillReportCombo(const QString& text)
{
    m_pReportBox->clear();
    if (m_pReports)
        for (const CReportInfo& report : *m_pReports)
            m_pReportBox->addItem(report.m_nReportOwner == 1 ? QStringLiteral(" - ") + report.m_strName
                                                             : report.m_strName);
    if (m_pReportBox->count() == 0)
        m_pDelete->setEnabled(false);
    if (text.isEmpty())
        return;
    SelectPrefix(m_pReportBox, text);
    OnSelchangeReport();
}

// Shows the waiting page at once, before the report itself is begun. The template's tags are
// filled in first and the language's header is applied to the result.
void CDlgReportsEx::ShowPleaseWait()
{
    // A generator of its own: the window's may be making a report.
    CReportGenerator page(m_pLanguage, m_pUtilFuncs);
    page.m_pSettings = m_pSettings;
    page.SetProject(m_pProject);
    QString text = CReportGenerator::ReadTemplate(page.GetTemplatePath(QStringLiteral("plswait.rtf")));
    text = page.ReplaceCommonTags(text);
    text = page.ApplyLanguageHeader(text);
    // A page set while drawing is off would not appear, so drawing is turned on first.
    const bool redraw = m_viewer->IsRedrawOn();
    if (!redraw)
        m_viewer->SetRedraw(true);
    m_viewer->SetRtfText(text, 0, 1200);
}

bool CDlgReportsEx::HasDefinitions() const
{
    return m_pReports && !m_pReports->empty();
}

void CDlgReportsEx::ShowNoDefinitions()
{
    // The text goes through EscapeValue because a bare brace or backslash would count as markup in
    // RTF.
    QString text = QStringLiteral("{\\rtf1\\ansi\\deff0\\pard\\sb240 ") +
                   CReportGenerator::EscapeValue(g_resources.GetString(kNoDefinitionsString)) +
                   QStringLiteral("\\par}");
    const bool redraw = m_viewer->IsRedrawOn();
    if (!redraw)
        m_viewer->SetRedraw(true);
    m_viewer->SetRtfText(text, 0, 1200);
    m_pNew->setVisible(true);
}

void CDlgReportsEx::OnNew()
{
    if (!m_pManager || !m_pReports)
        return;
    CUndoRecord record;
    // One batch: all six or none, in the database and in the list.
    const CReportList before = *m_pReports;
    // The transaction covers just the database. The list in memory may already hold some of the
    // new reports when a later one fails, so it is put back from the copy.
    if (!RunAction([&] {
            m_pManager->RunInTransaction(
                [&] { AddBuiltInReports(*m_pManager, *m_pReports, record.m_strUndo, record.m_strRedo); });
        })) {
        *m_pReports = before;
        return;
    }
    m_bChanged = true;
    m_pNew->setVisible(false);
    // Selecting the first new definition also makes its report, which replaces the page shown
    // while there were none.
    FillReportCombo(m_pReports->empty() ? QString() : m_pReports->front().m_strName);
    AddUndoRecord(record);
}

// Turns the filter area to its other state. OnInitDialog relies on this too: it sets
// m_bDetailsHidden to the opposite of the wanted state and then calls this once.
void CDlgReportsEx::OnDetails()
{
    if (m_bDetailsHidden)
        ShowDetails();
    else
        HideDetails();
    m_viewer->viewport()->update();
}

// The smallest size is worked out again because the filter area now counts in the layout;
// HideDetails does the same once it no longer does.
void CDlgReportsEx::ShowDetails()
{
    m_bDetailsHidden = false;
    m_pFilterArea->setVisible(true);
    m_pDetails->setText(Text(kDetailsShownText));
    KeepMinimumSize();
}

void CDlgReportsEx::HideDetails()
{
    m_bDetailsHidden = true;
    m_pFilterArea->setVisible(false);
    m_pDetails->setText(Text(kDetailsHiddenText));
    KeepMinimumSize();
}

void CDlgReportsEx::KeepMinimumSize()
{
    // Never below 800 by 600, nor below what the controls need in the
    // language in use.
    layout()->invalidate();
    // A layout keeps the sizes it has computed, hence the invalidate before asking. expandedTo
    // takes the larger value in each direction: 800 by 600 against a need of 760 by 640 gives 800
    // by 640.
    setMinimumSize(QSize(kMinimumWidth, kMinimumHeight).expandedTo(layout()->totalMinimumSize()));
}

// Runs a change of the database and returns whether it went through. A SQLite3Exception is
// reported to the reader here and ends in false; other exceptions pass on to the caller. What the
// action had already changed in memory is for the caller to put back, as OnNew does.
bool CDlgReportsEx::RunAction(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const SQLite3Exception& error) {
        // The rollback comes before the message, which waits for the reader and would otherwise
        // keep the transaction open all that time.
        if (m_pManager) {
            try {
                m_pManager->RollbackOpenTransaction();
            } catch (const SQLite3Exception&) {
                // The database may have ended the transaction itself.
            }
        }
        CMessageBox::Message(EngineTexts::Get(EngineTexts::DatabaseFailure) + QStringLiteral("\n\n") +
                                 QString::fromUtf8(error.errorMessage()),
                             Text(CLanguage::kProductNameText), CMessageBox::IconExclamation);
        return false;
    }
}

bool CDlgReportsEx::RunNewReportDialog(CNewReportDlg& dialog)
{
    dialog.OnInitDialog();
    return dialog.exec() == QDialog::Accepted;
}

// Saves the controls as they stand, not the definition they came from, as a new definition under
// the name asked for. It has owner 1, which marks saved definitions, and afterwards it is selected
// and its report made.
void CDlgReportsEx::OnSaveAs()
{
    CUndoRecord record;
    CNewReportDlg dialog(m_pLanguage, m_pUtilFuncs, this);
    dialog.m_pReports = m_pReports;
    dialog.m_pManager = m_pManager;
    if (!RunNewReportDialog(dialog)) {
        AddUndoRecord(record);
        return;
    }
    m_bChanged = true;
    const QString name = CNewReportDlg::StoredName(dialog.m_strName, m_pUtilFuncs);

    const CReportInfo* pBase = SelectedDefinition();
    // When a saved definition is selected, the built-in one of the same type takes its place as
    // the base. Just the report type is taken from it, and without a base nothing is added.
    if (pBase && pBase->m_nReportOwner == 1 && m_pManager && m_pReports)
        pBase = m_pManager->FindReportByOwnerAndType(*m_pReports, 0, pBase->m_nReportType);
    if (!pBase || !m_pManager || !m_pReports)
        return;

    CReportInfo info;
    info.m_nReportOwner = 1;
    info.m_strName = name;
    info.m_nReportType = pBase->m_nReportType;
    info.m_nRangeType = RangeTypeOfBox();
    info.m_bTransactions = m_bIncludeTransactions;
    // Other ranges are worked out from today whenever the definition is selected, so dates are
    // stored for the custom one alone.
    if (info.m_nRangeType == 7)
        info.SetDates(PickerStart(), PickerFinish());
    // Turns the ticks into a flag and a list of ids. Rows 3 and 7 ticked with 4 clear give all =
    // false and ids {3, 7}. With every row ticked the ids are dropped and the flag stands alone,
    // so an account or category added later is included too. An empty list also counts as all.
    const auto checked = [](const CCvListCtrl* pList, bool& all, std::vector<int>& ids) {
        all = true;
        ids.clear();
        for (int row = 0; row < pList->GetItemCount(); ++row) {
            if (pList->GetCheck(row) == 1)
                ids.push_back(pList->GetItemText(row, kIdColumn).toInt());
            else
                all = false;
        }
        if (all)
            ids.clear();
    };
    checked(m_pAccountList, info.m_bAllAccounts, info.m_accountIds);
    checked(m_pCategoryList, info.m_bAllCategories, info.m_categoryIds);

    int id = -1;
    if (!RunAction(
            [&] { id = m_pManager->AddReportFromInfo(*m_pReports, info, record.m_strUndo, record.m_strRedo, true); }))
        return;
    // The name as the data manager keeps it.
    const CReportInfo* pAdded = m_pManager->FindReportById(*m_pReports, id);
    // Saved definitions carry this prefix in the box, so the entry is found only with it.
    FillReportCombo(QStringLiteral(" - ") + (pAdded ? pAdded->m_strName : name));
    AddUndoRecord(record);
}

// Deletes the selected definition after a question, provided it is a saved one; built-in reports,
// whose owner is not 1, are left alone.
void CDlgReportsEx::OnDelete()
{
    CUndoRecord record;
    const int index = m_pReportBox->currentIndex();
    if (index >= 0 && CMessageBox::Message(Text(kDeleteQuestionText), Text(CLanguage::kProductNameText),
                                           CMessageBox::IconQuestion, CMessageBox::ButtonsYesNo) == IDYES) {
        const CReportInfo* pDefinition = SelectedDefinition();
        if (pDefinition && pDefinition->m_nReportOwner == 1) {
            m_bChanged = true;
            // Copied first: pDefinition points into the list from which DeleteReport takes the
            // entry.
            const QString name = pDefinition->m_strName;
            if (RunAction([&] { m_pManager->DeleteReport(*m_pReports, name, record.m_strUndo, record.m_strRedo); })) {
                FillReportCombo(QString());
                // The selection stays at the same place or moves to the new last entry: after
                // deleting the last of five, min(4, 3) gives 3. With no entry left the index
                // becomes -1, which clears the selection.
                m_pReportBox->setCurrentIndex(std::min(index, m_pReportBox->count() - 1));
                OnSelchangeReport();
            }
        }
    }
    AddUndoRecord(record);
}

void CDlgReportsEx::AddUndoRecord(const CUndoRecord& record)
{
    m_undo.AddUndoRecord(record);
}

void CDlgReportsEx::OnUndo()
{
    m_undo.OnUndo();
}

void CDlgReportsEx::OnRedo()
{
    m_undo.OnRedo();
}

// Joins the project's name and the box entry. A saved definition's entry brings its own " - ", so
// project "Home" and entry " - Food" give "Home -  - Food".
QString CDlgReportsEx::PrintDocumentName() const
{
    return Unslashed((m_pProject ? m_pProject->m_strName : QString()) + QStringLiteral(" - ") + BoxText());
}

QString CDlgReportsEx::ProposedFileName() const
{
    QString name = PrintDocumentName();
    name.remove(u'"');
    name.remove(u'\'');
    // One pass replaces pairs without looking at its own result, so "----" becomes "--" and the
    // second pass makes it "-".
    for (int pass = 0; pass < 2; ++pass)
        name.replace(QStringLiteral("--"), QStringLiteral("-"));
    return name;
}

// Prints the whole report through the program's shared printer. Sizes are worked out in twips,
// 1440 to the inch, and the pages are made off the window's thread. The locals captured by
// reference carry the outcome back, and the message follows once the wait dialog has closed.
void CDlgReportsEx::OnPrint()
{
    QPrinter& printer = ProgramPrinter();
    if (!CPrintDialogs::Get().AskPrint(printer, this))
        return;
    // The printer is the whole program's: the calendar's print and preview
    // that follow must find it laid out and named as before, not placed from
    // the paper's edge under this report's name.
    struct CRestorePrinter
    {
        // Members are initialised in the order they are declared, and the next two read from this
        // one, so it must stay first.
        QPrinter& printer;
        const bool fullPage = printer.fullPage();
        const QString docName = printer.docName();
        ~CRestorePrinter()
        {
            printer.setFullPage(fullPage);
            printer.setDocName(docName);
        }
    } restore{printer};
    // The page from its physical edges, so the margins are measured from
    // the paper's edge.
    printer.setFullPage(true);
    const int dpiX = printer.logicalDpiX();
    const int dpiY = printer.logicalDpiY();
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    // Converts pixels to twips: 2550 pixels at 300 dots per inch give 2550 * 1440 / 300 = 12240,
    // which is 8.5 inches. The product is formed in 64 bits, and a resolution of 0 cannot cause a
    // division by zero.
    const int pageWidth = int(qint64(paper.width()) * 1440 / std::max(1, dpiX));
    const int pageHeight = int(qint64(paper.height()) * 1440 / std::max(1, dpiY));
    // With a width of 12240 twips, the text area runs from 720 to 11520.
    const QRectF rc(QPointF(kPrintMargin, kPrintMargin), QPointF(pageWidth - kPrintMargin, pageHeight - kPrintMargin));
    const QRectF area = CRichPages::AreaOf(rc, &printer);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    printer.setDocName(PrintDocumentName());
    // The whole report, also one still being made, is laid out and printed
    // a run of its parts at a time off the window's thread; the window waits
    // behind the wait dialog, whose Cancel ends the job. Each page is laid
    // out before it is printed, so the pages are counted as they go.
    const CCvRichEditCtrl::CReportMaker makeReport = m_viewer->WholeReport();
    bool refused = false;
    // The pages printed, and about how many the whole takes, once Cancel
    // stopped the print partway.
    long stoppedAt = 0;
    long stoppedOf = 0;
    CDlgWait::RunWork(
        [&](const std::atomic<bool>& cancel, const CDlgWait::CProgress& progress) {
            std::shared_ptr<const CCompactReport> report = makeReport(cancel);
            if (!report || cancel.load())
                return;
            // Pages that lacked some of the report would look whole.
            if (report->IsCut()) {
                refused = true;
                return;
            }
            // Laid out for the printer, its lines as wide as the page's area.
            CReportPages pages(std::move(report), &printer, area.width());
            const long length = pages.Length();
            QPainter painter;
            bool good = painter.begin(&printer);
            long printed = 0;
            // The expected number of pages, scaled from the text printed so far: 3 pages that
            // reach position 6000 of 20000 give 3 * 20000 / 6000 = 10. It is at least the number
            // already printed.
            long estimate = 0;
            for (long position = 0; good && position < length;) {
                if (cancel.load()) {
                    // The pages printed go out as they are; no more follow.
                    stoppedAt = printed;
                    stoppedOf = std::max(estimate, printed);
                    // After at least one page the job is ended normally, so those pages come out.
                    // Cancelled before the first page, it is dropped below as a whole.
                    good = printed > 0;
                    break;
                }
                // Starting the painter already opens the first page, so a new one is asked for
                // from the second on; otherwise the job would begin with a blank sheet.
                if (printed > 0)
                    good = printer.newPage();
                if (!good)
                    break;
                const long next = pages.Page(position, area, &painter);
                // A page that takes up no text would be repeated without end, so the loop stops
                // there.
                if (next <= position)
                    break;
                position = next;
                ++printed;
                // The pages are laid out as they are printed: the whole's
                // count is that of the text so far, exact at the end.
                estimate = std::max(printed, long(std::llround(double(printed) * double(length) / double(position))));
                progress(int(qint64(position) * kPrintSteps / std::max(1L, length)), kPrintSteps,
                         g_resources.GetString(kPrintingString).arg(printed).arg(estimate));
            }
            // Ending the painter sends the job off. After a failure the job is dropped instead,
            // but only if the painter had started, since otherwise there is no job to abort.
            if (good)
                painter.end();
            else if (painter.isActive())
                printer.abort();
        },
        QString(), this);
    CDiscardedDocuments::GiveBack();
    // A cancel before the first page leaves stoppedAt at 0, and no message follows.
    if (refused)
        CMessageBox::Message(g_resources.GetString(kNotWholeString), Text(CLanguage::kProductNameText),
                             CMessageBox::IconExclamation);
    else if (stoppedAt > 0)
        CMessageBox::Message(g_resources.GetString(kPrintCancelledString).arg(stoppedAt).arg(stoppedOf),
                             Text(CLanguage::kProductNameText), CMessageBox::IconInformation);
}

// Asks for a file and writes the whole report to it as RTF. A report that lacks some of its text
// is refused before the file is written to, since it would look complete.
void CDlgReportsEx::OnSaveRtf()
{
    CFileDialogRequest request;
    request.strStartFolder = CFileDialogFolders::StartFolder(*m_pUtilFuncs, CFileDialogFolders::Reports);
    request.strProposedPath = ProposedFileName() + QStringLiteral(".rtf");
    request.strDefaultExtension = QStringLiteral("rtf");
    request.strFilter = QStringLiteral("Rich Text Format ( RTF ) (*.rtf)");
    const CFileDialogResult result = CDialogFactory::Current().RunSaveFileDialog(request);
    if (result.nModalResult != IDOK || result.strPath.isEmpty())
        return;
    // Remembered as soon as the file is chosen, so the next dialog starts there even if this save
    // is cancelled or fails.
    CFileDialogFolders::Remember(*m_pUtilFuncs, CFileDialogFolders::Reports, result.strPath);
    // The whole report, also one still being made, is written off the
    // window's thread behind the wait dialog; Cancel leaves the file as it
    // was.
    const CCvRichEditCtrl::CReportMaker makeReport = m_viewer->WholeReport();
    bool written = false;
    bool refused = false;
    const bool done = CDlgWait::RunWork(
        [&](const std::atomic<bool>& cancel, const CDlgWait::CProgress& progress) {
            const std::shared_ptr<const CCompactReport> report = makeReport(cancel);
            refused = report && report->IsCut();
            // A long report takes a while to write: the bar follows the
            // parts written.
            written = report && !refused &&
                      CCvRichEditCtrl::SaveRtfToFile(
                          *report, result.strPath, &cancel, [&progress](size_t partsDone, size_t parts) {
                              // With 25 of 200 parts written the bar stands at 25 * 1000 / 200 =
                              // 125. The lower bound of 1 keeps a report without parts from
                              // dividing by zero.
                              progress(int(qint64(partsDone) * kSaveSteps / qint64(std::max<size_t>(parts, 1))),
                                       kSaveSteps, QString());
                          }) == 0;
        },
        QString(), this);
    CDiscardedDocuments::GiveBack();
    // When RunWork returns false, neither message is shown.
    if (done && refused)
        CMessageBox::Message(g_resources.GetString(kNotWholeString), Text(CLanguage::kProductNameText),
                             CMessageBox::IconExclamation);
    else if (done && !written)
        CMessageBox::Message(g_resources.GetString(kSaveFailedString).arg(result.strPath),
                             Text(CLanguage::kProductNameText), CMessageBox::IconExclamation);
}

// The one way out of the window, also for Escape and the title bar's close button, which arrive
// through reject. If the reader wants to keep a waiting copy, the window stays open and nothing is
// written.
void CDlgReportsEx::OnCloseButton()
{
    // A copy asked for while the report is made needs the report, which
    // goes with the window: the reader decides whether it may end.
    if (m_viewer->IsCopyWaiting() &&
        CMessageBox::Message(g_resources.GetString(kCopyEndsString), Text(CLanguage::kProductNameText),
                             CMessageBox::IconQuestion, CMessageBox::ButtonsYesNo) != IDYES)
        return;
    // Stored with the " - " of a saved definition, just as it stands in the box, so SelectPrefix
    // finds the entry at the next opening.
    WriteValue(kRegReport, BoxText());
    WriteValue(kRegRange, m_pDateRange->currentText());
    WriteValue(kRegStart, QString::number(PackedDate(m_pStart->date())));
    WriteValue(kRegFinish, QString::number(PackedDate(m_pFinish->date())));
    WriteValue(kRegInclude, m_pInclude->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // A shown area is stored as 1. The next opening reads that as hidden and calls OnDetails,
    // which then shows it; 0 or a missing value ends with the area hidden.
    WriteValue(kRegDetails, m_bDetailsHidden ? QStringLiteral("0") : QStringLiteral("1"));
    // Names the base class on purpose: this class's own reject calls OnCloseButton, and the two
    // would call each other without end.
    QDialog::reject();
}

// QDialog calls this for Escape and when the window is closed from its title bar, so those ways
// also ask about a waiting copy and remember the settings.
void CDlgReportsEx::reject()
{
    OnCloseButton();
}
