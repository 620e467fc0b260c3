#pragma once

#include <QDialog>

#include <array>
#include <memory>

class CCvBitmapButton;
class CCvStatic;
class QPushButton;

// A small four-function calculator in a tool window. Modal from an editing
// dialog (SetValue, SetEntry, DoModal, then read m_dValue), or modeless: one
// window kept for the life of the document and shown again with its
// registers (ShowModeless). Enter computes and Esc clears; neither closes it.
class CCvCalculatorCtrl : public QDialog
{
    Q_OBJECT
public:
    // The dialog whose labels the language files give.
    static constexpr int kDialogId = 278;
    // Control ids of the keys and the display.
    enum EControlId
    {
        IdDisplay = 1213,
        IdDigit0 = 1041,
        IdDigit1 = 1038,
        IdDigit2 = 1039,
        IdDigit3 = 1040,
        IdDigit4 = 1216,
        IdDigit5 = 1036,
        IdDigit6 = 1037,
        IdDigit7 = 1214,
        IdDigit8 = 1215,
        IdDigit9 = 1034,
        IdAdd = 1047,
        IdBackspace = 1048,
        IdSign = 1042,
        IdPoint = 1043,
        IdSubtract = 1046,
        IdMultiply = 1045,
        IdDivide = 1044,
        IdClearEntry = 1049,
        IdClear = 1050,
        IdEquals = 1051,
        IdReciprocal = 1052,
        IdPercent = 1053,
    };
    enum EOperator
    {
        OpNone = 0,
        OpAdd = 1,
        OpSubtract = 2,
        OpMultiply = 3,
        OpDivide = 4,
    };

    explicit CCvCalculatorCtrl(QWidget* pParent = nullptr);
    ~CCvCalculatorCtrl() override;

    // Result register; leaves entry mode and drops a pending operator.
    void SetValue(double dValue);
    // Entry register, shown with that many decimals (-1 automatic).
    void SetEntry(double dValue, int nDecimals);
    // Runs modally; ends when the user closes the window, with IDCANCEL.
    int DoModal();
    // Shows the one modeless window with the title, registers kept.
    void ShowModeless(const QString& title);

    void AddDigit(int nDigit);
    void DecimalPoint();
    void ChangeSign();
    void SetOperator(int nOperator);
    void Evaluate();
    void Equals();
    void Backspace();
    void ClearEntry();
    void ClearAll();
    void Percent();
    void Reciprocal();

    // The display text: the integer digits, always a point, then the
    // decimals (-1: as many as remain of 6 after trailing zeros go); values
    // of more than 19 integer digits, infinities and NaN in the C "%e" form.
    static QString FormatNumber(double dValue, int nDecimals);

    QString DisplayText() const;
    CCvStatic* Display() const { return m_pDisplay; }

    double m_dValue = 0.0;
    double m_dEntry = 0.0;
    bool m_bEntry = true;
    bool m_bDecimalPoint = false;
    int m_nOperator = OpNone;
    int m_nLastOperator = OpNone;
    int m_nDecimals = 0;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void BuildLayout();
    // The caption and the worded keys in the interface language.
    void ApplyLanguageTexts();
    QPushButton* AddKey(int nId, const QString& caption);
    void OnKey(int nId);
    void ShowNumber(int nDecimals);

    // The keys in the order of their control ids in kKeyOrder; % and 1/x
    // are plain buttons.
    std::array<CCvBitmapButton*, 20> m_keys{};
    CCvStatic* m_pDisplay = nullptr;
};
