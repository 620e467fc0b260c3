#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

class CCvStatic;
class CLanguage;
class CUtilFuncs;
class QLineEdit;
class QPushButton;

// File > Rename (dialog 299): moves the project file to a new name in its
// own folder. A name that leaves nothing for a file name cannot be
// confirmed; another project file of that name is replaced only after
// the user agrees.
class CDlgRenameProject : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 299,
        kName = 1000,
        kWarning = 1238,
        kOk = 1,
        kCancel = 2,
        kNameLabel = 65001,
    };

    CDlgRenameProject(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    static CRenameProjectResult Run(const CRenameProjectRequest& request);

    bool OnInitDialog() override;
    void OnNameChanged();
    void OnOK();

    // Set by the document.
    QString m_strOldName;
    QString m_strPath;
    CProject* m_pProject = nullptr;
    std::function<QString(const QString&, bool, QString*)> m_renameFile;

private:
    QLineEdit* m_pName;
    CCvStatic* m_pWarning;
    QPushButton* m_pOk;
};
