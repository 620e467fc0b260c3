#pragma once

#include "exchange/CExchangeDialogBase.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"

class QComboBox;
struct CExportOptions;

// The Export dialog: a file, the parts, one account or all, and the dates.
// The file name's ending picks the format (".qif" or ".csv"); the dialog
// writes the file itself and remembers its path ("1032") and, once written,
// its folder ("1031"). A file that cannot be written is reported and the
// dialog stays open.
class CDlgExport : public CExchangeDialogBase
{
public:
    CDlgExport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    bool OnInitDialog();
    void OnExportOk();
    void OnBrowse();
    // False (and reported) when the file could not be written.
    bool WriteQif();
    bool WriteCsv();
    int DoModal();

    // A name made fit to be a file name: "*" and "?" dropped, "\\" and "/"
    // turned into "-", and ":" dropped (the default name) or turned into "-"
    // (the name the file dialog suggests).
    static QString CleanFileName(const QString& name, bool colonAsDash);

    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CMonthList* m_pMonths = nullptr;
    CProject* m_pProject = nullptr;

    QComboBox* AccountCombo() const { return m_pAccountCombo; }

private:
    void UpdateData(bool save);
    CExportOptions Options() const;
    bool WriteFile(const QByteArray& bytes);

    QComboBox* m_pAccountCombo = nullptr;
};
