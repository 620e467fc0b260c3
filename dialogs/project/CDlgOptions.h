#pragma once

#include "document/DialogTypes.h"

#include "dialogs/project/CProjectCommandDialog.h"

#include <memory>

class CDlgOptBackup;
class CDlgOptGeneral;
class CDlgOptInternational;
class CDlgOptionNetwork;
class CLanguage;
class COptionsPage;
class CUtilFuncs;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Tools > Options (dialog 232): a tree of four entries and, beside it, the
// page of the chosen one. The pages edit a working copy of the settings,
// which the document takes over only when the dialog ends with OK.
class CDlgOptions : public CProjectCommandDialog
{
public:
    enum
    {
        kDialogId = 232,
        kTree = 1147,
        kOk = 1,
        kCancel = 2,
    };

    CDlgOptions(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDlgOptions() override;

    static CDialogResult Run(const COptionsRequest& request);

    bool OnInitDialog() override;
    void OnSelectionChanged(QTreeWidgetItem* pItem);
    void OnOK();

    CDlgOptGeneral* General() const { return m_pGeneral; }
    CDlgOptInternational* International() const { return m_pInternational; }
    CDlgOptBackup* Backup() const { return m_pBackup; }
    CDlgOptionNetwork* Network() const { return m_pNetwork; }
    QTreeWidget* Tree() const { return m_pTree; }
    // The page shown now.
    COptionsPage* CurrentPage() const;

    // The working copy, set by the document.
    CSettings* m_pSettings = nullptr;

private:
    void ShowPage(COptionsPage* pPage);

    QTreeWidget* m_pTree;
    QStackedWidget* m_pStack;
    CDlgOptGeneral* m_pGeneral;
    CDlgOptInternational* m_pInternational;
    CDlgOptBackup* m_pBackup;
    CDlgOptionNetwork* m_pNetwork;
};
