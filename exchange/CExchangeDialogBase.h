#pragma once

#include "platform/CTime.h"

#include <QDialog>

class CLanguage;
class CProject;
class CUtilFuncs;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

// What the export and import dialogs share: the path with its "..." button,
// the three parts (transactions, accounts, categories), the range of dates
// and OK and Cancel, laid out in a grid of labels and controls.
class CExchangeDialogBase : public QDialog
{
public:
    CExchangeDialogBase(int dialogId, CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent);

    // The range radios: "All dates" disables the pickers and the "to"
    // label, "From" enables them.
    void OnAllDates();
    void OnFromDate();

    QLineEdit* PathEdit() const { return m_pPathEdit; }

protected:
    // Label text of a control of this dialog from the language files.
    QString Label(int controlId) const;
    // A row of the grid under its label, built in order.
    void AddRow(int labelId, QWidget* pField);
    void AddRow(int labelId, QLayout* pField);
    // The separator and the buttons; the grid is complete.
    void FinishLayout();
    // Both pickers limited to the project period, showing its ends.
    void SetPeriod(const CProject& project);
    // The members from the controls (save) or the controls from the members.
    void ExchangePathAndRange(bool save);
    CTime RangeStart() const;
    CTime RangeEnd() const;
    // A refusal in a message box; the dialog stays open.
    void Refuse(int messageId, const QString& path) const;
    // Where "..." opens its file dialog and keeps the folder of the file
    // chosen there: the folder of the path shown when it exists, else the
    // one of the file last chosen for an import or an export.
    QString BrowseStartFolder() const;
    void RememberBrowsedFolder() const;

    int m_nDialogId;
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;

    QString m_strPath;
    int m_nTransactions = 0;
    int m_nAccounts = 0;
    int m_nCategories = 0;
    // 0 all dates, 1 from a date.
    int m_nRangeChoice = 0;

    QLineEdit* m_pPathEdit = nullptr;
    QToolButton* m_pBrowse = nullptr;
    QCheckBox* m_pTransactionsCheck = nullptr;
    QCheckBox* m_pAccountsCheck = nullptr;
    QCheckBox* m_pCategoriesCheck = nullptr;
    QRadioButton* m_pAllDates = nullptr;
    QRadioButton* m_pFromDate = nullptr;
    QDateEdit* m_pFromPicker = nullptr;
    QDateEdit* m_pToPicker = nullptr;
    QLabel* m_pToLabel = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    // Beside the buttons when a dialog made it before FinishLayout.
    QProgressBar* m_pProgress = nullptr;

private:
    QGridLayout* m_pGrid = nullptr;
    int m_nRows = 0;
};
