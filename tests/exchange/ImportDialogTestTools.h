#pragma once

// The import dialog tied to a document's project, as the document ties it
// before it runs the dialog.
#include "document/CTovrinDoc.h"
#include "exchange/CDlgImport.h"

namespace ExchangeTest {

inline void TieImportDialog(CDlgImport& dialog, CTovrinDoc& doc)
{
    dialog.m_pAccounts = &doc.m_accounts;
    dialog.m_pCategories = &doc.m_categories;
    dialog.m_pMonths = doc.m_pMonths.get();
    dialog.m_pProject = doc.m_pProject.get();
    dialog.m_pManager = &doc.m_manager;
    dialog.m_pSettings = doc.m_pSettings;
    dialog.m_pCalculator = &doc.m_calculator;
}

} // namespace ExchangeTest
