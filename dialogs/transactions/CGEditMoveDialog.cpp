/*
 * Lets the user choose one of five ways to move a group of transactions and returns the choice as
 * plain members. The option number ties the code together: it is the index into the radio button
 * array, the button group id and the value of m_nOption. OnInitDialog fills the lists and selects
 * the starting option, EnableOptions leaves only the chosen option's inputs usable, and OnOK reads
 * everything back. No transaction is moved here.
 */
#include "dialogs/transactions/CGEditMoveDialog.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CLocaleInfo.h"
#include "core/CUtilFuncs.h"
#include "dialogs/DialogParts.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "model/CProject.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// These four are numbers in the language's text table, fetched with GetText when the lists are
// filled.
constexpr int kBusinessDayText = 212;
constexpr int kHolidayText = 213;
constexpr int kForwardText = 214;
constexpr int kBackwardText = 215;
// Three characters match the validator's upper bound of 999.
constexpr int kMaxDaysLength = 3;

QString GroupMoveLabel(int nControl)
{
    return g_resources.GetDialogText(CGEditMoveDialog::kDialogId, nControl);
}

} // namespace

CGEditMoveDialog::CGEditMoveDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QWidget(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    BuildLayout();
}

void CGEditMoveDialog::BuildLayout()
{
    // The position in this array is the option number, and EnableOptions and OnOK rely on it: 1 is
    // the weekday, 2 the workday kind, 3 the date and 4 the number of days. Reordering the ids
    // would change the meaning of m_nOption.
    static constexpr int kOptionIds[5] = {IdDoNotMove, IdMoveToWeekday, IdMoveToWorkday, IdMoveToDate, IdMoveByDays};
    auto* pGroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        m_pOptions[i] = Named(new QRadioButton(GroupMoveLabel(kOptionIds[i]), this), kOptionIds[i]);
        pGroup->addButton(m_pOptions[i], i);
    }
    m_pWeekday = Named(new QComboBox(this), IdWeekday);
    m_pWorkdayKind = Named(new QComboBox(this), IdWorkdayKind);
    m_pDate = Named(new QDateEdit(this), IdDate);
    m_pDate->setCalendarPopup(true);
    m_pDate->setDisplayFormat(CLocaleInfo::UserDefault().Get(CLocaleInfo::SShortDate));
    m_pDays = Named(new QLineEdit(this), IdDays);
    m_pDays->setMaxLength(kMaxDaysLength);
    m_pDays->setValidator(new QIntValidator(0, 999, m_pDays));
    // Wide enough for four digits plus 16 pixels, one digit more than can be typed.
    m_pDays->setMaximumWidth(m_pDays->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    m_pDirection = Named(new QComboBox(this), IdDirection);

    auto* pGrid = new QGridLayout;
    pGrid->addWidget(m_pOptions[0], 0, 0, 1, 2);
    pGrid->addWidget(m_pOptions[1], 1, 0);
    pGrid->addWidget(m_pWeekday, 1, 1, Qt::AlignLeft);
    pGrid->addWidget(m_pOptions[2], 2, 0);
    pGrid->addWidget(m_pWorkdayKind, 2, 1, Qt::AlignLeft);
    pGrid->addWidget(m_pOptions[3], 3, 0);
    pGrid->addWidget(m_pDate, 3, 1, Qt::AlignLeft);
    auto* pDaysRow = new QHBoxLayout;
    pDaysRow->addWidget(m_pDays);
    pDaysRow->addWidget(Named(new QLabel(GroupMoveLabel(IdDaysLabel), this), IdDaysLabel));
    pDaysRow->addWidget(m_pDirection);
    pDaysRow->addStretch(1);
    pGrid->addWidget(m_pOptions[4], 4, 0);
    pGrid->addLayout(pDaysRow, 4, 1);
    pGrid->setColumnStretch(1, 1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);

    // idClicked fires for user clicks only, which is why OnInitDialog calls EnableOptions itself
    // after checking a button.
    connect(pGroup, &QButtonGroup::idClicked, this, [this] { EnableOptions(); });
}

QRadioButton* CGEditMoveDialog::Option(int nOption) const
{
    return nOption >= 0 && nOption < 5 ? m_pOptions[nOption] : nullptr;
}

void CGEditMoveDialog::OnInitDialog()
{
    m_pWeekday->clear();
    // Seven consecutive texts starting at kSundayText, so the list index is the offset from that
    // first day.
    for (int text = kSundayText; text < kSundayText + 7; ++text)
        m_pWeekday->addItem(m_pLanguage->GetText(text));
    m_pWeekday->setCurrentIndex(0);
    m_pWorkdayKind->clear();
    m_pWorkdayKind->addItem(m_pLanguage->GetText(kBusinessDayText));
    m_pWorkdayKind->addItem(m_pLanguage->GetText(kHolidayText));
    m_pWorkdayKind->setCurrentIndex(0);
    m_pDirection->clear();
    m_pDirection->addItem(m_pLanguage->GetText(kForwardText));
    m_pDirection->addItem(m_pLanguage->GetText(kBackwardText));
    m_pDirection->setCurrentIndex(0);
    m_pDays->setText(QStringLiteral("1"));
    if (m_pProject) {
        // Confines the choice to the project's span and starts at its first day. Without a project
        // the date field keeps its default range and date.
        m_pDate->setDateRange(ToQDate(m_pProject->m_start), ToQDate(m_pProject->m_finish));
        m_pDate->setDate(ToQDate(m_pProject->m_start));
    }
    // An option outside 0 to 4 has no button, so the buttons stay as they are.
    if (QRadioButton* pChosen = Option(m_nOption))
        pChosen->setChecked(true);
    EnableOptions();
}

// With no button checked, option 0 is assumed and all five inputs are disabled.
void CGEditMoveDialog::EnableOptions()
{
    int chosen = 0;
    for (int i = 0; i < 5; ++i)
        if (m_pOptions[i]->isChecked())
            chosen = i;
    m_pWeekday->setEnabled(chosen == 1);
    m_pWorkdayKind->setEnabled(chosen == 2);
    m_pDate->setEnabled(chosen == 3);
    m_pDays->setEnabled(chosen == 4);
    m_pDirection->setEnabled(chosen == 4);
}

// Every input is read, even the disabled ones, so m_nOption decides which of the other values
// count.
void CGEditMoveDialog::OnOK()
{
    m_nOption = 0;
    for (int i = 0; i < 5; ++i)
        if (m_pOptions[i]->isChecked())
            m_nOption = i;
    // Turns the list index into a number from 1: the first entry gives 1, the third 3 and the last
    // 7.
    m_nWeekday = m_pWeekday->currentIndex() + 1;
    m_bDayOff = m_pWorkdayKind->currentIndex() == 1;
    m_bForward = m_pDirection->currentIndex() == 0;
    // The validator does not stop the field from being left empty, and an empty text converts to 0
    // days.
    m_nDays = m_pDays->text().toInt();
    const QDate date = m_pDate->date();
    // The date field has no time of day, so the result is midnight at the start of the chosen day.
    m_date = CTime(date.year(), date.month(), date.day(), 0, 0, 0);
}
