#pragma once

#include "exchange/CExchangeDialogBase.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"

class CManager;
class CProjectCalculator;
class CSettings;
struct CImportReport;
struct CImportTarget;

// The Import dialog: a QIF or CSV file (the ending, in any case, picks the
// reader), the parts and the dates. The readers add what they find to the
// project at once; an import cannot be undone. The path is remembered as
// typed ("1034") with its folder ("1033", ending in "/"). A file that
// cannot be read is reported and the dialog stays open.
class CDlgImport : public CExchangeDialogBase
{
public:
    CDlgImport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    bool OnInitDialog();
    void OnImportOk();
    void OnBrowse();
    // False (and reported) when the file could not be opened.
    bool ReadCsv();
    bool ReadQif();
    CManager* GetManager() const { return m_pManager; }
    int DoModal();

    CManager* m_pManager = nullptr;
    CSettings* m_pSettings = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    // Set when a reader brought something in: the document then
    // recomputes and saves.
    bool m_bImported = false;
    CProject* m_pProject = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CMonthList* m_pMonths = nullptr;

private:
    CImportTarget Target() const;
    // Reads the file with the reader (a callable taking the target and the
    // text); false when the file cannot be opened.
    template <typename Reader> bool ReadWith(Reader read);
    void ShowReport(const CImportReport& report);
};
