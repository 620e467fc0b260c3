/*
 * Turns radio buttons, lists and date pickers into the plain members that describe how a
 * transaction repeats. The constructor builds, arranges and connects the widgets. OnInitDialog
 * then fills the lists and pushes the members into the widgets, so m_start, m_end and, for limited
 * dates, m_pProject have to be set before it runs. From there a click on a rule enables that
 * rule's controls and greys the others. ReadControls and WriteControls are the two directions of
 * the exchange; they carry the lists as text, and OnDestroy adds the numbers at the end.
 */
#include "dialogs/transactions/CPageCNTRepeat.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CLocaleInfo.h"
#include "core/CNumberText.h"
#include "core/EngineTexts.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "model/CProject.h"
#include "platform/CMessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

// These limits count characters, not values: 3 lets the user type up to 999, 4 up to 9999.
constexpr int kDayNumberLimit = 3;
constexpr int kCountLimit = 4;

// The texts of the lists: "Every", "Every other", ... (N = position + 1).
std::vector<int> TextRange(int first, int last)
{
    // Both ends are included, so 195 to 206 gives twelve ids; a first above last gives an empty
    // vector.
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<int> DayTexts()
{
    // The ids come in two blocks, 12 from 140 to 151 and 19 from 313 to 331, 31 in all. The second
    // block must follow the first without a gap in position: id 313 lands at index 12 and so
    // stands for N = 13.
    std::vector<int> ids = TextRange(140, 151);
    const std::vector<int> more = TextRange(313, 331);
    ids.insert(ids.end(), more.begin(), more.end());
    return ids;
}

QDate ToDate(const CTime& time)
{
    // The time of day is dropped here and FromDate sets midnight, so a date that has passed
    // through a picker comes back without its time.
    return QDate(time.GetYear(), time.GetMonth(), time.GetDay());
}

CTime FromDate(const QDate& date)
{
    return CTime(date.year(), date.month(), date.day(), 0, 0, 0);
}

QComboBox* MakeList(int nId, QWidget* pParent)
{
    auto* pList = new QComboBox(pParent);
    pList->setObjectName(QString::number(nId));
    pList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return pList;
}

QLineEdit* MakeNumberEdit(int nId, int nLimit, QWidget* pParent)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QString::number(nId));
    pEdit->setMaxLength(nLimit);
    // Room for two digits more than may be typed, plus 12 pixels: a limit of 3 gives the width of
    // five zeros and the 12.
    pEdit->setFixedWidth(pEdit->fontMetrics().horizontalAdvance(QString(nLimit + 2, u'0')) + 12);
    return pEdit;
}

QDateEdit* MakeDatePicker(int nId, QWidget* pParent)
{
    auto* pPicker = new QDateEdit(pParent);
    pPicker->setObjectName(QString::number(nId));
    pPicker->setCalendarPopup(true);
    const QString pattern = CLocaleInfo::UserDefault().Get(CLocaleInfo::SShortDate);
    // With no pattern in the locale settings the picker keeps Qt's own display format.
    if (!pattern.isEmpty())
        pPicker->setDisplayFormat(pattern);
    return pPicker;
}

int ListNumber(const QComboBox* pList)
{
    // Turns the zero-based position into N: the first entry gives 1. A list with nothing selected
    // has index -1 and gives 0.
    return pList->currentIndex() + 1;
}

} // namespace

CPageCNTRepeat::CPageCNTRepeat(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QWidget(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    BuildControls();
    BuildLayout();
    ConnectControls();
}

CPageCNTRepeat::~CPageCNTRepeat() = default;

QString CPageCNTRepeat::Label(int nControlId) const
{
    return g_resources.GetDialogText(kDialogId, nControlId);
}

void CPageCNTRepeat::BuildControls()
{
    m_pKinds = new QButtonGroup(this);
    // The order of this array is the meaning of m_nKind. The index becomes the button's id in the
    // group, its place in m_kindButtons and the case in ConnectControls, so all of them must
    // change together.
    const int kindIds[5] = {IdOnce, IdDaily, IdWeekly, IdMonthlyByDay, IdMonthlyByWeekday};
    for (int i = 0; i < 5; ++i) {
        // The daily and weekly buttons have no caption: their lists say it.
        const bool captioned = kindIds[i] != IdDaily && kindIds[i] != IdWeekly;
        auto* pButton = new QRadioButton(captioned ? Label(kindIds[i]) : QString(), this);
        pButton->setObjectName(QString::number(kindIds[i]));
        if (!captioned)
            pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_pKinds->addButton(pButton, i);
        m_kindButtons[size_t(i)] = pButton;
    }
    m_pEveryDays = MakeList(IdEveryDays, this);
    m_pDay = new QRadioButton(Label(IdDay), this);
    m_pDay->setObjectName(QString::number(IdDay));
    m_pWorkday = new QRadioButton(Label(IdWorkday), this);
    m_pWorkday->setObjectName(QString::number(IdWorkday));
    // A group of its own keeps this pair apart from the rule buttons, which share the same parent;
    // choosing a day type must not clear the chosen rule.
    auto* pDayChoice = new QButtonGroup(this);
    pDayChoice->addButton(m_pDay, 0);
    pDayChoice->addButton(m_pWorkday, 1);
    m_pEveryWeeks = MakeList(IdEveryWeeks, this);
    for (int i = 0; i < 7; ++i) {
        // Relies on seven consecutive control ids, IdSunday being the first: i = 6 gives 1056.
        m_weekdayBoxes[size_t(i)] = new QCheckBox(Label(IdSunday + i), this);
        m_weekdayBoxes[size_t(i)]->setObjectName(QString::number(IdSunday + i));
    }
    m_pDayNumber = MakeNumberEdit(IdDayNumber, kDayNumberLimit, this);
    m_pEveryMonthsByDay = MakeList(IdEveryMonthsByDay, this);
    m_pOrdinal = MakeList(IdOrdinal, this);
    m_pWeekday = MakeList(IdWeekday, this);
    m_pEveryMonthsByWeekday = MakeList(IdEveryMonthsByWeekday, this);

    m_pRange = new QGroupBox(Label(IdRange), this);
    m_pRange->setObjectName(QString::number(IdRange));
    m_pStart = MakeDatePicker(IdStart, m_pRange);
    m_pEndBy = new QRadioButton(Label(IdEndBy), m_pRange);
    m_pEndBy->setObjectName(QString::number(IdEndBy));
    m_pEndAfter = new QRadioButton(Label(IdEndAfter), m_pRange);
    m_pEndAfter->setObjectName(QString::number(IdEndAfter));
    // The ids 0 and 1 match m_nEndChoice, though ReadControls asks the button itself and not the
    // group.
    auto* pEndChoice = new QButtonGroup(this);
    pEndChoice->addButton(m_pEndBy, 0);
    pEndChoice->addButton(m_pEndAfter, 1);
    m_pEndDate = MakeDatePicker(IdEndDate, m_pRange);
    m_pCount = MakeNumberEdit(IdCount, kCountLimit, m_pRange);
    // A day number or count that is no positive number becomes 1 when the
    // edit is left.
    m_pDayNumber->installEventFilter(this);
    m_pCount->installEventFilter(this);
}

void CPageCNTRepeat::BuildLayout()
{
    const auto label = [this](int nId, QWidget* pParent) {
        auto* pLabel = new QLabel(Label(nId), pParent);
        pLabel->setObjectName(QString::number(nId));
        return pLabel;
    };
    // Lays widgets out from the left; the stretch at the end takes up the spare width.
    const auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* pRow = new QHBoxLayout;
        for (QWidget* pWidget : widgets)
            pRow->addWidget(pWidget);
        pRow->addStretch(1);
        return pRow;
    };

    auto* pRules = new QGridLayout;
    pRules->setColumnStretch(1, 1);
    pRules->addWidget(m_kindButtons[0], 0, 0, 1, 2, Qt::AlignLeft);

    pRules->addWidget(m_kindButtons[1], 1, 0, Qt::AlignLeft);
    auto* pDaily = row({m_pEveryDays});
    // The row already ends in a stretch, so the gap and the two buttons are inserted at 1, 2 and
    // 3, ahead of it. Appending them would push them to the right edge.
    pDaily->insertSpacing(1, 12);
    pDaily->insertWidget(2, m_pDay);
    pDaily->insertWidget(3, m_pWorkday);
    pRules->addLayout(pDaily, 1, 1);
    // These vectors decide what gets enabled with a rule. A new control of a rule must be added to
    // its vector as well as to the layout, or it stays enabled under the other rules.
    m_dailyControls = {m_pEveryDays, m_pDay, m_pWorkday};

    QLabel* pWeekOn = label(IdWeekOn, this);
    pRules->addWidget(m_kindButtons[2], 2, 0, Qt::AlignLeft);
    pRules->addLayout(row({m_pEveryWeeks, pWeekOn}), 2, 1);
    auto* pWeekdays = new QGridLayout;
    // Four boxes to a row: i = 3 ends the first row and i = 4 starts the second at column 0.
    for (int i = 0; i < 7; ++i)
        pWeekdays->addWidget(m_weekdayBoxes[size_t(i)], i / 4, i % 4);
    pRules->addLayout(pWeekdays, 3, 1);
    m_weeklyControls = {m_pEveryWeeks, pWeekOn};
    m_weeklyControls.insert(m_weeklyControls.end(), m_weekdayBoxes.begin(), m_weekdayBoxes.end());

    QLabel* pDayOf = label(IdDayOf, this);
    QLabel* pMonthByDay = label(IdMonthByDay, this);
    pRules->addWidget(m_kindButtons[3], 4, 0, Qt::AlignLeft);
    pRules->addLayout(row({m_pDayNumber, pDayOf, m_pEveryMonthsByDay, pMonthByDay}), 4, 1);
    m_monthlyByDayControls = {pDayOf, m_pDayNumber, m_pEveryMonthsByDay, pMonthByDay};

    QLabel* pOf = label(IdOf, this);
    QLabel* pMonthByWeekday = label(IdMonthByWeekday, this);
    pRules->addWidget(m_kindButtons[4], 5, 0, Qt::AlignLeft);
    pRules->addLayout(row({m_pOrdinal, m_pWeekday, pOf, m_pEveryMonthsByWeekday, pMonthByWeekday}), 5, 1);
    m_monthlyByWeekdayControls = {pOf, m_pWeekday, m_pOrdinal, m_pEveryMonthsByWeekday, pMonthByWeekday};

    auto* pRange = new QGridLayout(m_pRange);
    pRange->addWidget(label(IdStartLabel, m_pRange), 0, 0);
    pRange->addWidget(m_pStart, 0, 1);
    pRange->setColumnMinimumWidth(2, 12);
    pRange->addWidget(m_pEndBy, 0, 3);
    // Spans columns 4 and 5, which the row below uses for the count and its label.
    pRange->addWidget(m_pEndDate, 0, 4, 1, 2);
    pRange->addWidget(m_pEndAfter, 1, 3);
    pRange->addWidget(m_pCount, 1, 4);
    pRange->addWidget(label(IdOccurrences, m_pRange), 1, 5);
    pRange->setColumnStretch(6, 1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRules);
    pLayout->addWidget(m_pRange);
    pLayout->addStretch(1);
}

void CPageCNTRepeat::ConnectControls()
{
    // idClicked comes from a click and not from setChecked, so WriteControls can select a rule
    // without running these handlers.
    connect(m_pKinds, &QButtonGroup::idClicked, this, [this](int kind) {
        switch (kind) {
        case 0:
            OnOnce();
            break;
        case 1:
            OnDaily();
            break;
        case 2:
            OnWeekly();
            break;
        case 3:
            OnMonthlyByDay();
            break;
        default:
            OnMonthlyByWeekday();
            break;
        }
    });
    connect(m_pEndAfter, &QRadioButton::clicked, this, &CPageCNTRepeat::OnEndAfter);
    connect(m_pEndBy, &QRadioButton::clicked, this, &CPageCNTRepeat::OnEndBy);
}

void CPageCNTRepeat::FillList(QComboBox* pList, const std::vector<int>& texts)
{
    pList->clear();
    for (int id : texts)
        pList->addItem(m_pLanguage->GetText(id));
    pList->setCurrentIndex(0);
}

// The order matters. The lists are filled before their first texts are taken as defaults, and the
// date range is set before WriteControls sets the dates, so that a date outside the project is
// drawn to the nearest limit. The day number is taken from m_start and replaces the initial "1".
void CPageCNTRepeat::OnInitDialog()
{
    m_strDayNumber = QString::number(m_start.GetDay());
    FillList(m_pEveryDays, DayTexts());
    FillList(m_pEveryWeeks, TextRange(195, 206));
    FillList(m_pEveryMonthsByDay, TextRange(140, 151));
    FillList(m_pEveryMonthsByWeekday, TextRange(140, 151));
    FillList(m_pOrdinal, TextRange(152, 156));
    FillList(m_pWeekday, TextRange(kSundayText, kSundayText + 6));
    if (m_pProject) {
        for (QDateEdit* pPicker : {m_pStart, m_pEndDate})
            pPicker->setDateRange(ToDate(m_pProject->m_start), ToDate(m_pProject->m_finish));
    }
    m_strEveryDays = m_pEveryDays->itemText(0);
    m_strEveryWeeks = m_pEveryWeeks->itemText(0);
    m_strEveryMonthsByDay = m_pEveryMonthsByDay->itemText(0);
    m_strEveryMonthsByWeekday = m_pEveryMonthsByWeekday->itemText(0);
    m_strOrdinal = m_pOrdinal->itemText(0);
    m_strWeekday = m_pWeekday->itemText(0);
    WriteControls();
    DisableRuleControls();
}

// ------------------------------------------------------------ exchange

void CPageCNTRepeat::ReadControls()
{
    // checkedId gives -1 when no button is checked; that counts as 0, a single transaction.
    m_nKind = std::max(0, m_pKinds->checkedId());
    // The lists are taken as text, which WriteControls can search for again. Their positions are
    // read in OnDestroy.
    m_strEveryDays = m_pEveryDays->currentText();
    m_nDayChoice = m_pWorkday->isChecked() ? 1 : 0;
    m_strEveryWeeks = m_pEveryWeeks->currentText();
    for (size_t i = 0; i < 7; ++i)
        m_weekdays[i] = m_weekdayBoxes[i]->isChecked();
    m_strDayNumber = m_pDayNumber->text();
    m_strEveryMonthsByDay = m_pEveryMonthsByDay->currentText();
    m_strOrdinal = m_pOrdinal->currentText();
    m_strWeekday = m_pWeekday->currentText();
    m_strEveryMonthsByWeekday = m_pEveryMonthsByWeekday->currentText();
    m_start = FromDate(m_pStart->date());
    m_nEndChoice = m_pEndAfter->isChecked() ? 1 : 0;
    m_end = FromDate(m_pEndDate->date());
    m_strCount = m_pCount->text();
}

void CPageCNTRepeat::WriteControls()
{
    // The clamp keeps the index inside the five buttons whatever the owner has put into m_nKind.
    m_kindButtons[size_t(std::clamp(m_nKind, 0, 4))]->setChecked(true);
    const auto select = [](QComboBox* pList, const QString& text) {
        // A text that is not in the list gives -1 and leaves the present selection alone.
        const int index = pList->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            pList->setCurrentIndex(index);
    };
    select(m_pEveryDays, m_strEveryDays);
    (m_nDayChoice == 1 ? m_pWorkday : m_pDay)->setChecked(true);
    select(m_pEveryWeeks, m_strEveryWeeks);
    for (size_t i = 0; i < 7; ++i)
        m_weekdayBoxes[i]->setChecked(m_weekdays[i]);
    m_pDayNumber->setText(m_strDayNumber);
    select(m_pEveryMonthsByDay, m_strEveryMonthsByDay);
    select(m_pOrdinal, m_strOrdinal);
    select(m_pWeekday, m_strWeekday);
    select(m_pEveryMonthsByWeekday, m_strEveryMonthsByWeekday);
    m_pStart->setDate(ToDate(m_start));
    (m_nEndChoice == 1 ? m_pEndAfter : m_pEndBy)->setChecked(true);
    m_pEndDate->setDate(ToDate(m_end));
    m_pCount->setText(m_strCount);
}

// ---------------------------------------------------------------- rules

void CPageCNTRepeat::DisableRuleControls()
{
    for (const auto* pGroup :
         {&m_dailyControls, &m_weeklyControls, &m_monthlyByDayControls, &m_monthlyByWeekdayControls})
        for (QWidget* pControl : *pGroup)
            pControl->setEnabled(false);
    m_pRange->setEnabled(false);
}

// Expects m_nEndChoice to be up to date. Enabling the group box alone would not do, since just one
// of end date and count may accept input: choice 0 opens the date, choice 1 the count.
void CPageCNTRepeat::EnableRangeControls()
{
    m_pRange->setEnabled(true);
    m_pEndDate->setEnabled(m_nEndChoice != 1);
    m_pCount->setEnabled(m_nEndChoice == 1);
}

// Everything is switched off first, so the controls of the rule chosen before cannot stay open
// beside the new ones.
void CPageCNTRepeat::EnableRule(const std::vector<QWidget*>& controls)
{
    DisableRuleControls();
    for (QWidget* pControl : controls)
        pControl->setEnabled(true);
    EnableRangeControls();
}

// A single transaction has no series, so the range box is greyed along with the rules.
void CPageCNTRepeat::OnOnce()
{
    ReadControls();
    DisableRuleControls();
}

void CPageCNTRepeat::OnDaily()
{
    // Does not read the controls, so m_nKind becomes 1 at the next ReadControls, for instance in
    // CheckRange or OnDestroy. EnableRangeControls can still trust m_nEndChoice, which OnEndBy and
    // OnEndAfter refresh on their own clicks.
    EnableRule(m_dailyControls);
}

void CPageCNTRepeat::OnWeekly()
{
    ReadControls();
    EnableRule(m_weeklyControls);
}

void CPageCNTRepeat::OnMonthlyByDay()
{
    ReadControls();
    EnableRule(m_monthlyByDayControls);
}

void CPageCNTRepeat::OnMonthlyByWeekday()
{
    ReadControls();
    EnableRule(m_monthlyByWeekdayControls);
}

void CPageCNTRepeat::OnEndAfter()
{
    // The button is already checked when clicked arrives, so this reads the new end choice into
    // m_nEndChoice. A later change of rule relies on that value.
    ReadControls();
    m_pEndDate->setEnabled(false);
    m_pCount->setEnabled(true);
}

void CPageCNTRepeat::OnEndBy()
{
    ReadControls();
    m_pEndDate->setEnabled(true);
    m_pCount->setEnabled(false);
}

void CPageCNTRepeat::OnDestroy()
{
    // Needs the widgets alive and the lists filled; an empty list would give the number 0. The
    // weekday gets no number and is handed over as text in m_strWeekday, as are the day number and
    // the count.
    ReadControls();
    m_nEveryWeeks = ListNumber(m_pEveryWeeks);
    m_nEveryDays = ListNumber(m_pEveryDays);
    m_nEveryMonthsByDay = ListNumber(m_pEveryMonthsByDay);
    m_nEveryMonthsByWeekday = ListNumber(m_pEveryMonthsByWeekday);
    m_nOrdinal = ListNumber(m_pOrdinal);
}

bool CPageCNTRepeat::CheckRange()
{
    // A page that was never shown has nothing the user could have entered, so it passes and its
    // members stay untouched.
    if (!m_bShown)
        return true;
    ReadControls();
    // The dates are compared only for a repeating rule that ends by date. Equal dates pass: with a
    // start on 10 May, an end on 10 May is accepted and one on 9 May is refused.
    if (m_nKind == 0 || m_nEndChoice != 0 || m_pEndDate->date() >= m_pStart->date())
        return true;
    CMessageBox::Message(EngineTexts::Get(EngineTexts::SeriesEndsBeforeStart),
                         m_pLanguage->GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
    // Puts the user on the date to correct; the false result is what tells the caller to keep the
    // sheet open.
    m_pEndDate->setFocus();
    return false;
}

void CPageCNTRepeat::showEvent(QShowEvent* pEvent)
{
    // Never reset, so hiding the page later does not exempt it from CheckRange.
    m_bShown = true;
    QWidget::showEvent(pEvent);
}

bool CPageCNTRepeat::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The comparison with the two edits is what makes the cast below valid. The event is passed on
    // to the base class afterwards, so the edit still handles its loss of focus.
    if (pEvent->type() == QEvent::FocusOut && (pWatched == m_pDayNumber || pWatched == m_pCount)) {
        auto* pEdit = static_cast<QLineEdit*>(pWatched);
        if (CNumberText::ToInt(QStringView(pEdit->text())) <= 0)
            pEdit->setText(QStringLiteral("1"));
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
