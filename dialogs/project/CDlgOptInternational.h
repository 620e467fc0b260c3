#pragma once

#include "dialogs/project/COptionsPage.h"

#include <QSpinBox>

class QCheckBox;
class QComboBox;

// The decimals' spin box: its one-character edit turns a digit past the
// range into the nearest end of it instead of refusing the key.
class CDecimalsSpin : public QSpinBox
{
public:
    explicit CDecimalsSpin(QWidget* pParent = nullptr);
    QValidator::State validate(QString& input, int& pos) const override;
    QLineEdit* Edit() const { return lineEdit(); }
};

// The International page of the options (dialog 234): the interface
// language, the decimals, the thousands separator, the currency symbols,
// the first day of the week and the working days.
class CDlgOptInternational : public COptionsPage
{
public:
    enum
    {
        kDialogId = 234,
        kLanguage = 1031,
        kDecimals = 1000,
        kDecimalsSpin = 1149,
        kUseThousand = 1051,
        kShowDefaultSymbol = 1059,
        kShowSymbolOnTotals = 1050,
        kFirstDay = 1032,
        kSunday = 1052,
        kRestoreDefaults = 1158,
        kLanguageLabel = 65001,
        kDecimalsLabel = 65002,
        kFirstDayLabel = 65003,
        kWorkDaysGroup = 65004,
        // The languages' names, in the order of their codes.
        kFirstLanguageName = 65010,
    };
    static constexpr int kLanguageCount = 5;
    static const char* const kLanguageCodes[kLanguageCount];
    static const char* const kLanguageOwnNames[kLanguageCount];

    // The entry of the language box for the language index (the order of
    // the codes): its name in the interface language with its own name
    // beside it, "Russian (Русский)".
    static QString LanguageEntry(int index);

    CDlgOptInternational(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    void OnInitDialog() override;
    void Apply() override;
    void OnRestoreDefaults();

private:
    QComboBox* m_pLanguageBox;
    CDecimalsSpin* m_pDecimals;
    QCheckBox* m_pUseThousand;
    QCheckBox* m_pShowDefaultSymbol;
    QCheckBox* m_pShowSymbolOnTotals;
    QComboBox* m_pFirstDay;
    QCheckBox* m_pWorkDays[7];
};
