/*
 * Builds the controls that the export and import dialogs share and moves their values between
 * widgets and members. The constructor makes the controls but places just the path row. A derived
 * dialog then adds its own rows with AddRow and ends with FinishLayout, which appends the parts,
 * the range and the buttons. SetPeriod limits the pickers to the project, ExchangePathAndRange
 * loads and saves the choices, and RangeStart and RangeEnd read the pickers directly. The folder
 * helpers work on m_strPath, so it has to be current before they are called.
 */
#include "exchange/CExchangeDialogBase.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CLocaleInfo.h"
#include "document/CFileDialogFolders.h"
#include "exchange/ExchangeIds.h"
#include "model/CProject.h"
#include "platform/CMessageBox.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace ExchangeId;

namespace {

// The object name is the control's id in decimal, so a control can be looked up by the id its
// label text is fetched with. The pointer comes back with its own type, which lets creation and
// naming stand in one expression.
template <typename Widget> Widget* Named(Widget* pWidget, int id)
{
    pWidget->setObjectName(QString::number(id));
    return pWidget;
}

// Keeps the calendar day and drops the time of day, which a date picker has no use for.
QDate DateOf(const CTime& time)
{
    return QDate(time.GetYear(), time.GetMonth(), time.GetDay());
}

} // namespace

// Cancel is connected here, while OK and "..." are left to the derived dialog, whose checks and
// file dialog differ. m_pProgress stays null unless that dialog makes one.
CExchangeDialogBase::CExchangeDialogBase(int dialogId, CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_nDialogId(dialogId), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(dialogId));
    // Id 0 fetches the dialog's own title instead of a control's text.
    setWindowTitle(Label(0));
    m_pPathEdit = Named(new QLineEdit(this), ExchangeId::PathEdit);
    m_pPathEdit->setMaxLength(260);
    m_pPathEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    m_pBrowse = Named(new QToolButton(this), BrowseButton);
    m_pBrowse->setText(Label(BrowseButton));
    m_pTransactionsCheck = Named(new QCheckBox(Label(TransactionsCheck), this), TransactionsCheck);
    m_pAccountsCheck = Named(new QCheckBox(Label(AccountsCheck), this), AccountsCheck);
    m_pCategoriesCheck = Named(new QCheckBox(Label(CategoriesCheck), this), CategoriesCheck);
    m_pAllDates = Named(new QRadioButton(Label(AllDatesRadio), this), AllDatesRadio);
    m_pFromDate = Named(new QRadioButton(Label(FromRadio), this), FromRadio);
    // Radio buttons with the same parent exclude each other by default. The group keeps these two
    // apart from radio buttons a derived dialog may put on the same parent.
    auto* pRange = new QButtonGroup(this);
    pRange->addButton(m_pAllDates, 0);
    pRange->addButton(m_pFromDate, 1);
    const QString dateFormat = CLocaleInfo::UserDefault().Get(CLocaleInfo::SShortDate);
    m_pFromPicker = Named(new QDateEdit(this), FromPicker);
    m_pToPicker = Named(new QDateEdit(this), ToPicker);
    for (QDateEdit* pPicker : {m_pFromPicker, m_pToPicker}) {
        pPicker->setCalendarPopup(true);
        pPicker->setDisplayFormat(dateFormat);
    }
    m_pToLabel = Named(new QLabel(Label(ToLabel), this), ToLabel);
    m_pOk = Named(new QPushButton(Label(OkButton), this), OkButton);
    m_pOk->setDefault(true);
    m_pCancel = Named(new QPushButton(Label(CancelButton), this), CancelButton);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the user and not from setChecked, so loading a saved choice leaves the
    // pickers as they were. A dialog that restores "from" has to call OnFromDate itself.
    connect(m_pAllDates, &QRadioButton::clicked, this, &CExchangeDialogBase::OnAllDates);
    connect(m_pFromDate, &QRadioButton::clicked, this, &CExchangeDialogBase::OnFromDate);

    m_pGrid = new QGridLayout;
    m_pGrid->setColumnStretch(1, 1);
    auto* pPath = new QHBoxLayout;
    pPath->addWidget(m_pPathEdit, 1);
    pPath->addWidget(m_pBrowse);
    AddRow(PathLabel, pPath);
}

QString CExchangeDialogBase::Label(int controlId) const
{
    return g_resources.GetDialogText(m_nDialogId, controlId);
}

void CExchangeDialogBase::AddRow(int labelId, QWidget* pField)
{
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pField, 1);
    AddRow(labelId, pRow);
}

// Each call takes the next free grid row, so the order of calls is the order on screen and a row
// cannot be slipped in later.
void CExchangeDialogBase::AddRow(int labelId, QLayout* pField)
{
    auto* pLabel = Named(new QLabel(Label(labelId), this), labelId);
    m_pGrid->addWidget(pLabel, m_nRows, 0);
    m_pGrid->addLayout(pField, m_nRows, 1);
    ++m_nRows;
}

// Call it once, after the derived dialog's own rows and after m_pProgress is made, because the bar
// is placed here or not at all.
void CExchangeDialogBase::FinishLayout()
{
    auto* pParts = new QHBoxLayout;
    pParts->addWidget(m_pTransactionsCheck);
    pParts->addWidget(m_pAccountsCheck);
    pParts->addWidget(m_pCategoriesCheck);
    pParts->addStretch(1);
    AddRow(PartsLabel, pParts);
    auto* pRange = new QHBoxLayout;
    pRange->addWidget(m_pAllDates);
    pRange->addWidget(m_pFromDate);
    pRange->addWidget(m_pFromPicker);
    pRange->addWidget(m_pToLabel);
    pRange->addWidget(m_pToPicker);
    pRange->addStretch(1);
    AddRow(RangeLabel, pRange);

    auto* pLine = new QFrame(this);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    auto* pButtons = new QHBoxLayout;
    if (m_pProgress)
        pButtons->addWidget(m_pProgress, 1);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    // The grid had no parent until now; adding it to this layout hands it to the dialog, which
    // also becomes the parent of the widgets placed in it.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(m_pGrid);
    pLayout->addWidget(pLine);
    pLayout->addLayout(pButtons);
    // The dialog keeps the size its contents ask for: the user cannot resize it, and it adapts
    // when a row grows.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void CExchangeDialogBase::OnAllDates()
{
    m_pFromPicker->setEnabled(false);
    m_pToPicker->setEnabled(false);
    m_pToLabel->setEnabled(false);
}

void CExchangeDialogBase::OnFromDate()
{
    m_pFromPicker->setEnabled(true);
    m_pToPicker->setEnabled(true);
    m_pToLabel->setEnabled(true);
}

void CExchangeDialogBase::SetPeriod(const CProject& project)
{
    const QDate start = DateOf(project.m_start);
    const QDate finish = DateOf(project.m_finish);
    // The limits are set before the dates, since a picker does not take a date outside its current
    // limits as given.
    for (QDateEdit* pPicker : {m_pFromPicker, m_pToPicker})
        pPicker->setDateRange(start, finish);
    m_pFromPicker->setDate(start);
    m_pToPicker->setDate(finish);
    // Matches the pickers to "All dates" but does not check that radio button;
    // ExchangePathAndRange does.
    OnAllDates();
}

// The picker dates are not part of this exchange. On loading, a range choice other than 1 counts
// as all dates.
void CExchangeDialogBase::ExchangePathAndRange(bool save)
{
    if (save) {
        m_strPath = m_pPathEdit->text();
        m_nTransactions = m_pTransactionsCheck->isChecked() ? 1 : 0;
        m_nAccounts = m_pAccountsCheck->isChecked() ? 1 : 0;
        m_nCategories = m_pCategoriesCheck->isChecked() ? 1 : 0;
        m_nRangeChoice = m_pFromDate->isChecked() ? 1 : 0;
    } else {
        m_pPathEdit->setText(m_strPath);
        m_pTransactionsCheck->setChecked(m_nTransactions != 0);
        m_pAccountsCheck->setChecked(m_nAccounts != 0);
        m_pCategoriesCheck->setChecked(m_nCategories != 0);
        (m_nRangeChoice == 1 ? m_pFromDate : m_pAllDates)->setChecked(true);
    }
}

CTime CExchangeDialogBase::RangeStart() const
{
    const QDate date = m_pFromPicker->date();
    return CTime(date.year(), date.month(), date.day(), 0, 0, 0);
}

// The last day counts in full: with 3 May in both pickers, the range runs from 00:00:00 to
// 23:59:59 of that day.
CTime CExchangeDialogBase::RangeEnd() const
{
    const QDate date = m_pToPicker->date();
    return CTime(date.year(), date.month(), date.day(), 23, 59, 59);
}

void CExchangeDialogBase::Refuse(int messageId, const QString& path) const
{
    CMessageBox::Message(Label(messageId).arg(path), m_pLanguage->GetText(ProductNameText),
                         CMessageBox::IconExclamation);
}

// Reads m_strPath and not the edit field, so what was typed has to be saved first. The test for an
// absolute path is needed because absolutePath resolves a bare "a.csv" against the working
// directory, which would then pass as an existing folder.
QString CExchangeDialogBase::BrowseStartFolder() const
{
    const QString shown = QFileInfo(m_strPath).absolutePath();
    if (QDir::isAbsolutePath(m_strPath) && QFileInfo(shown).isDir())
        return shown;
    return CFileDialogFolders::StartFolder(*m_pUtilFuncs, CFileDialogFolders::ExchangeFiles);
}

// m_strPath has to hold the newly chosen file by now, or the old folder is stored again.
void CExchangeDialogBase::RememberBrowsedFolder() const
{
    CFileDialogFolders::Remember(*m_pUtilFuncs, CFileDialogFolders::ExchangeFiles, m_strPath);
}
