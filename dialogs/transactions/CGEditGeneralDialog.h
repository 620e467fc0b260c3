#pragma once

#include "model/CAccount.h"
#include "model/CCategory.h"

#include <QWidget>

class CLanguage;
class CSettings;
class CUtilFuncs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The "General" page of the group edit (page 272): every field starts
// empty, which changes nothing; a filled field is given to every selected
// transaction. The Approved box has a third state that leaves approval
// alone.
class CGEditGeneralDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 272;
    enum EControlId
    {
        IdName = 1000,
        IdAmount = 1002,
        IdKeepTime = 1003,
        IdChangeTime = 1004,
        IdNotes = 1005,
        IdCategory = 1028,
        IdTime = 1031,
        IdOrigin = 1051,
        IdTarget = 1053,
        IdTargetLabel = 1073,
        IdNotesLabel = 1074,
        IdCalculate = 1079,
        IdApproved = 1219,
        // Labels without a number of their own, named for the language files.
        IdNameLabel = 60001,
        IdCategoryLabel = 60002,
        IdAmountLabel = 60003,
        IdOriginLabel = 60004,
        IdTimeLabel = 60005,
    };

    // Neither is owned.
    CGEditGeneralDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    // Fills the lists and sets the start states from the members below.
    void OnInitDialog();
    // Collects the results from the controls.
    void OnOK();
    void OnCalculate();

    template <typename T> T* Control(int nId) const { return findChild<T*>(QString::number(nId)); }

    // Set by the search dialog; none is owned.
    CSettings* m_pSettings = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    int m_nApproved = 1;

    // Results.
    QString m_strName;
    QString m_strAmount;
    QString m_strNotes;
    QString m_strCategory;
    QString m_strSubcategory;
    QString m_strOrigin;
    QString m_strTarget;
    int m_nTimeOption = 0;
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;

protected:
    // Opens the pop-up calculator on the value; false when it gave nothing.
    virtual bool RunCalculator(double dValue, double& dResult);

private:
    void BuildLayout();

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pCategory = nullptr;
    QLineEdit* m_pAmount = nullptr;
    QPushButton* m_pCalculate = nullptr;
    QComboBox* m_pOrigin = nullptr;
    QComboBox* m_pTarget = nullptr;
    QRadioButton* m_pKeepTime = nullptr;
    QRadioButton* m_pChangeTime = nullptr;
    QTimeEdit* m_pTime = nullptr;
    QPlainTextEdit* m_pNotes = nullptr;
    QCheckBox* m_pApproved = nullptr;
};
