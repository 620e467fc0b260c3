#pragma once

#include "core/CSettings.h"
#include "document/CTovrinDoc.h"
#include "reports/CDlgReportsEx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

// What a test or a benchmark of the reports window needs of its document,
// as the main window hands it over.
namespace ReportsWindowTools {

// Puts the report templates built beside the program into the install
// folder, where the reports window reads them.
inline void CopyTemplates(const QString& install)
{
    const QDir built(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources/Templates")));
    const QDir target(QDir(install).filePath(QStringLiteral("Resources/Templates")));
    QDir().mkpath(target.path());
    for (const QString& name : built.entryList({QStringLiteral("*.rtf")}))
        QFile::copy(built.filePath(name), target.filePath(name));
}

// Gives the window the document's lists and the settings.
inline void Wire(CDlgReportsEx& dialog, CSettings& settings, CTovrinDoc& doc)
{
    dialog.m_pSettings = &settings;
    dialog.m_pManager = &doc.m_manager;
    dialog.m_pReports = &doc.m_reports;
    dialog.m_pDocAccountFilter = &doc.m_accountFilter;
    dialog.m_pMonths = doc.m_pMonths.get();
    dialog.m_pCategories = &doc.m_categories;
    dialog.m_pAccounts = &doc.m_accounts;
    dialog.m_pProject = doc.m_pProject.get();
}

} // namespace ReportsWindowTools
