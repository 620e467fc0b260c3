/*
 * Collects one set of field values for a group of transactions and hands them over as plain
 * members. The owner sets the settings, the account and category lists and the starting approval
 * state, then calls OnInitDialog to fill the controls and OnOK to copy them into the result
 * members. Nothing is validated or applied to a transaction here: the amount stays text, and empty
 * fields come out as empty strings. The calculator button is a side path that reads the amount
 * field and writes a formatted number back.
 */
#include "dialogs/transactions/CGEditGeneralDialog.h"

#include "controls/CChoiceSearch.h"
#include "controls/CCvCalculatorCtrl.h"
#include "controls/CCvPlainTextEdit.h"
#include "controls/CThreeStateBox.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/DialogParts.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "document/CDialogChoices.h"
#include "document/CGroupEdit.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

QString GroupEditLabel(int nControl)
{
    return g_resources.GetDialogText(CGEditGeneralDialog::kDialogId, nControl);
}

} // namespace

CGEditGeneralDialog::CGEditGeneralDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QWidget(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    BuildLayout();
}

void CGEditGeneralDialog::BuildLayout()
{
    auto label = [this](int nId) { return Named(new QLabel(GroupEditLabel(nId), this), nId); };
    m_pName = Named(new QLineEdit(this), IdName);
    m_pCategory = Named(new QComboBox(this), IdCategory);
    CChoiceSearch::Install(m_pCategory);
    m_pAmount = Named(new QLineEdit(this), IdAmount);
    m_pCalculate = Named(new QPushButton(GroupEditLabel(IdCalculate), this), IdCalculate);
    m_pOrigin = Named(new QComboBox(this), IdOrigin);
    m_pTarget = Named(new QComboBox(this), IdTarget);
    // Sizing by a minimum of 20 characters keeps a long account or category name from widening the
    // whole page.
    for (QComboBox* pBox : {m_pCategory, m_pOrigin, m_pTarget}) {
        pBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        pBox->setMinimumContentsLength(20);
    }
    m_pKeepTime = Named(new QRadioButton(GroupEditLabel(IdKeepTime), this), IdKeepTime);
    m_pChangeTime = Named(new QRadioButton(this), IdChangeTime);
    // The group makes the two time choices exclude each other, so OnOK needs to look at only one
    // of them.
    auto* pTimeGroup = new QButtonGroup(this);
    pTimeGroup->addButton(m_pKeepTime);
    pTimeGroup->addButton(m_pChangeTime);
    m_pKeepTime->setChecked(true);
    m_pTime = Named(new QTimeEdit(this), IdTime);
    m_pNotes = Named(new CCvPlainTextEdit(this), IdNotes);
    // Tab moves on to the next control instead of entering a tab character in the notes.
    m_pNotes->setTabChangesFocus(true);
    // Room for three text lines plus 12 pixels: a line spacing of 16 gives a height of 60.
    m_pNotes->setFixedHeight(m_pNotes->fontMetrics().lineSpacing() * 3 + 12);
    // One click on an unchecked box approves, as on the system's own box.
    m_pApproved = Named(new CThreeStateBox(GroupEditLabel(IdApproved), this), IdApproved);

    auto* pGrid = new QGridLayout;
    pGrid->addWidget(label(IdNameLabel), 0, 0);
    pGrid->addWidget(m_pName, 0, 1, 1, 2);
    pGrid->addWidget(label(IdCategoryLabel), 1, 0);
    pGrid->addWidget(m_pCategory, 1, 1, 1, 2);
    pGrid->addWidget(label(IdAmountLabel), 2, 0);
    pGrid->addWidget(m_pAmount, 2, 1);
    pGrid->addWidget(m_pCalculate, 2, 2);
    pGrid->addWidget(label(IdOriginLabel), 3, 0);
    pGrid->addWidget(m_pOrigin, 3, 1, 1, 2);
    pGrid->addWidget(label(IdTargetLabel), 4, 0);
    pGrid->addWidget(m_pTarget, 4, 1, 1, 2);
    auto* pTimeRow = new QHBoxLayout;
    pTimeRow->addWidget(m_pKeepTime);
    pTimeRow->addSpacing(12);
    pTimeRow->addWidget(m_pChangeTime);
    pTimeRow->addWidget(m_pTime);
    pTimeRow->addStretch(1);
    pGrid->addWidget(label(IdTimeLabel), 5, 0);
    pGrid->addLayout(pTimeRow, 5, 1, 1, 2);
    pGrid->addWidget(label(IdNotesLabel), 6, 0, Qt::AlignTop);
    pGrid->addWidget(m_pNotes, 6, 1, 1, 2);
    pGrid->addWidget(m_pApproved, 7, 1, 1, 2);
    pGrid->setColumnStretch(1, 1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);

    connect(m_pCalculate, &QPushButton::clicked, this, &CGEditGeneralDialog::OnCalculate);
    // Both handlers test the change button, not their own sender, so the time field ends up right
    // whichever of the two toggles last.
    connect(m_pKeepTime, &QRadioButton::toggled, this, [this] { m_pTime->setEnabled(m_pChangeTime->isChecked()); });
    connect(m_pChangeTime, &QRadioButton::toggled, this, [this] { m_pTime->setEnabled(m_pChangeTime->isChecked()); });
}

// Clears the combo boxes before filling them, so a second call does not double the entries.
// Missing account or category lists leave just the blank entry.
void CGEditGeneralDialog::OnInitDialog()
{
    m_pTime->setDisplayFormat(PickerTimeFormat(m_pSettings));
    for (QComboBox* pBox : {m_pCategory, m_pOrigin, m_pTarget}) {
        pBox->clear();
        // The blank entry sits at index 0 and is selected below; left alone, it yields an empty
        // text in OnOK.
        pBox->addItem(QString());
    }
    if (m_pAccounts)
        for (const CAccount& account : *m_pAccounts) {
            m_pOrigin->addItem(account.m_strName);
            m_pTarget->addItem(account.m_strName);
        }
    if (m_pCategories)
        for (const CCategory& category : *m_pCategories) {
            // The id is stored as item data, but OnOK works from the visible text. A category
            // "Car" with a subcategory "Fuel" gives the entries "Car" and "   Car : Fuel"; a
            // change to the indent or the separator has to suit GroupEdit::SplitCategoryText,
            // which takes the text apart again.
            m_pCategory->addItem(category.m_strName, category.m_nId);
            for (const CCategory& sub : category.m_subcategories)
                m_pCategory->addItem(QStringLiteral("   ") + category.m_strName + QStringLiteral(" : ") + sub.m_strName,
                                     sub.m_nId);
        }
    for (QComboBox* pBox : {m_pCategory, m_pOrigin, m_pTarget})
        pBox->setCurrentIndex(0);
    m_pName->setMaxLength(kMaxNameLength);
    m_pAmount->setMaxLength(kMaxAmountLength);
    m_pKeepTime->setChecked(true);
    // Set directly, because checking a button that is already checked sends no toggled signal.
    m_pTime->setEnabled(false);
    // m_nApproved is input here and result in OnOK, with the same mapping both ways. Any value
    // other than Mixed or Approved shows as unchecked.
    m_pApproved->setCheckState(m_nApproved == CGroupEditValues::Mixed      ? Qt::PartiallyChecked
                               : m_nApproved == CGroupEditValues::Approved ? Qt::Checked
                                                                           : Qt::Unchecked);
}

void CGEditGeneralDialog::OnOK()
{
    m_strName = m_pName->text();
    m_strAmount = m_pAmount->text();
    m_strNotes = m_pNotes->toPlainText();
    // The time below is stored whichever button is chosen, so hour, minute and second count only
    // when this option is 1.
    m_nTimeOption = m_pChangeTime->isChecked() ? 1 : 0;
    const QTime time = m_pTime->time();
    m_nHour = time.hour();
    m_nMinute = time.minute();
    m_nSecond = time.second();
    // Cleared first, since with no current entry the split is skipped and values from an earlier
    // call would remain.
    m_strCategory.clear();
    m_strSubcategory.clear();
    if (m_pCategory->currentIndex() >= 0)
        GroupEdit::SplitCategoryText(m_pCategory->currentText(), m_strCategory, m_strSubcategory);
    switch (m_pApproved->checkState()) {
    case Qt::Checked:
        m_nApproved = CGroupEditValues::Approved;
        break;
    case Qt::PartiallyChecked:
        m_nApproved = CGroupEditValues::Mixed;
        break;
    default:
        m_nApproved = CGroupEditValues::Unapproved;
        break;
    }
    m_strOrigin = m_pOrigin->currentText();
    m_strTarget = m_pTarget->currentText();
}

// The result is written only on the path that returns true. Being virtual, the method lets a
// subclass supply a value without opening the pop-up.
bool CGEditGeneralDialog::RunCalculator(double dValue, double& dResult)
{
    CCvCalculatorCtrl calculator(this);
    calculator.SetValue(dValue);
    calculator.SetEntry(dValue, -1);
    if (calculator.DoModal() != IDCANCEL)
        return false;
    dResult = calculator.m_dValue;
    return true;
}

// An amount that can't be read, or a page without settings, starts the calculator at 0. When
// RunCalculator returns false the field keeps its text, even one that could not be read.
void CGEditGeneralDialog::OnCalculate()
{
    double value = 0.0;
    if (m_pSettings)
        value = DialogChoices::ReadAmount(m_pAmount->text(), *m_pSettings).value_or(0.0);
    double result = 0.0;
    if (RunCalculator(value, result))
        m_pAmount->setText(m_pUtilFuncs->FormatNumber(result, m_pSettings ? m_pSettings->decimals : -1));
}
