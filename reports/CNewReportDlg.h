#pragma once

#include "model/CReportInfo.h"

#include <QDialog>

class CLanguage;
class CManager;
class CUtilFuncs;
class QLineEdit;
class QPushButton;

// Asks for the name of a new report definition (221): not empty and not
// the name of a definition the list already has.
class CNewReportDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 221;
    static constexpr int kNameEdit = 1123;
    static constexpr int kMaxNameLength = 128;

    // Neither is owned.
    CNewReportDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    bool OnInitDialog();
    // OK: refuses a name that is empty or taken as it will be stored, and
    // keeps the dialog open.
    void OnBnClickedOk();

    // The name as a definition keeps it: line feeds, tabs and backspaces
    // go, the spaces stay.
    static QString StoredName(const QString& typed, const CUtilFuncs* pUtilFuncs);

    // Set by the caller; neither is owned.
    CReportList* m_pReports = nullptr;
    CManager* m_pManager = nullptr;
    // The name on OK.
    QString m_strName;

private:
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    QLineEdit* m_pName;
};
