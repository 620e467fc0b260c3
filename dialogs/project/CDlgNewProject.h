#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CCvStatic;
class CLanguage;
class CUtilFuncs;
class QDateEdit;
class QLineEdit;
class QPushButton;

// File > New (dialog 300): the new project's name, shown as a hint while
// the edit is empty, and its first and last month. The name of a project
// file already in the projects folder is refused while it is typed.
class CDlgNewProject : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 300,
        kName = 1000,
        kStartPicker = 1002,
        kFinishPicker = 1003,
        kWarning = 1238,
        kOk = 1,
        kCancel = 2,
        kNameLabel = 65001,
        kPeriodGroup = 65002,
        kStartLabel = 65003,
        kFinishLabel = 65004,
    };

    CDlgNewProject(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    static CNewProjectResult Run(const CNewProjectRequest& request);

    bool OnInitDialog() override;
    void OnNameChanged();
    void OnOK();

    // Set by the document.
    QString m_strDefaultName;
    QString m_strProjectsFolder;
    // What the document takes on OK.
    QString m_strName;
    CTime m_start;
    CTime m_finish;

private:
    QLineEdit* m_pName;
    QDateEdit* m_pStart;
    QDateEdit* m_pFinish;
    CCvStatic* m_pWarning;
    QPushButton* m_pOk;
};
