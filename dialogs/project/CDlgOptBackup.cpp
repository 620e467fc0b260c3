/*
 * Shows the backup switch and the number of copies from the working settings and writes them back
 * in Apply. Until then edits live only in the controls, except that restoring the defaults changes
 * the settings at once and reloads the page from them.
 */
#include "dialogs/project/CDlgOptBackup.h"

#include "controls/CCvStatic.h"
#include "core/CSettings.h"
#include "dialogs/project/ProjectDlgParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectDlg;

CDlgOptBackup::CDlgOptBackup(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : COptionsPage(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pEnable = Labelled<QCheckBox>(this, kDialogId, kEnable);
    m_pCount = Named(new QLineEdit(this), kCount);
    m_pCount->setMaximumWidth(60);
    m_pLimitLabel = Labelled<QLabel>(this, kDialogId, kLimitLabel);
    m_pFilesLabel = Labelled<QLabel>(this, kDialogId, kFilesLabel);
    auto* pDefaults = Labelled<QPushButton>(this, kDialogId, kRestoreDefaults);
    pDefaults->setAutoDefault(false);
    auto* pLimit = new QHBoxLayout;
    pLimit->addWidget(m_pLimitLabel);
    pLimit->addWidget(m_pCount);
    pLimit->addWidget(m_pFilesLabel);
    pLimit->addStretch(1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pEnable);
    pLayout->addLayout(pLimit);
    pLayout->addStretch(1);
    pLayout->addWidget(pDefaults, 0, Qt::AlignRight);
    // clicked comes from the user and not from setChecked, which is why OnInitDialog calls
    // EnableControls itself.
    connect(m_pEnable, &QCheckBox::clicked, this, &CDlgOptBackup::EnableControls);
    connect(pDefaults, &QPushButton::clicked, this, &CDlgOptBackup::OnRestoreDefaults);
}

void CDlgOptBackup::OnInitDialog()
{
    m_pEnable->setChecked(m_pSettings->backup != 0);
    m_pCount->setText(QString::number(m_pSettings->backupCount));
    EnableControls();
}

// Disabling the count leaves its text alone, so it is there again when backups are turned back on.
void CDlgOptBackup::EnableControls()
{
    const bool on = m_pEnable->isChecked();
    m_pLimitLabel->setEnabled(on);
    m_pFilesLabel->setEnabled(on);
    m_pCount->setEnabled(on);
}

// The count is written even while backups are off, so the number survives for later use.
void CDlgOptBackup::Apply()
{
    m_pSettings->backup = m_pEnable->isChecked() ? 1 : 0;
    // A count below 1 is raised when the settings take the copy over.
    m_pSettings->backupCount = ReadDecimal(m_pCount->text());
}

void CDlgOptBackup::OnRestoreDefaults()
{
    // The settings go first, since OnInitDialog fills the controls from them; a count typed but
    // not applied is lost.
    m_pSettings->SetBackupDefaults();
    OnInitDialog();
}
