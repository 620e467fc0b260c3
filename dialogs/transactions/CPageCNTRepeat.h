#pragma once

#include "platform/CTime.h"

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class CLanguage;
class CProject;
class CUtilFuncs;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// The Frequency page of the new-transaction sheet (dialog 210): the repeat
// rule of the transaction being made. The page only gathers the rule; the
// owner reads the members after the sheet has ended. The positions of the
// "Every ..." lists reach the members only in OnDestroy, which the owner
// runs for a page that was shown; a page never shown keeps the values it
// was constructed with (a single transaction).
class CPageCNTRepeat : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 210;
    enum EControlId
    {
        IdOnce = 1080,
        IdDaily = 1088,
        IdWeekly = 1081,
        IdMonthlyByDay = 1005,
        IdMonthlyByWeekday = 1006,
        IdEveryDays = 1015,
        IdDay = 1168,
        IdWorkday = 1169,
        IdEveryWeeks = 1014,
        IdWeekOn = 1087,
        IdSunday = 1050,
        IdDayNumber = 1000,
        IdDayOf = 1082,
        IdEveryMonthsByDay = 1017,
        IdMonthByDay = 1090,
        IdOrdinal = 1016,
        IdWeekday = 1028,
        IdOf = 1083,
        IdEveryMonthsByWeekday = 1018,
        IdMonthByWeekday = 1089,
        IdRange = 1084,
        IdStartLabel = 1085,
        IdStart = 1031,
        IdEndBy = 1092,
        IdEndAfter = 1091,
        IdEndDate = 1032,
        IdCount = 1007,
        IdOccurrences = 1086,
    };

    // Neither is owned.
    CPageCNTRepeat(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CPageCNTRepeat() override;

    // Fills the lists and limits the pickers to the project; run once after
    // the references below are set.
    void OnInitDialog();
    // Whether the page has been shown since it was made.
    bool WasShown() const { return m_bShown; }
    // Asked before the sheet closes with OK: an End By date before the start
    // date would make no series. Tells the user so and answers false then.
    bool CheckRange();

    virtual void DisableRuleControls();
    virtual void EnableRangeControls();
    void OnOnce();
    void OnWeekly();
    void OnMonthlyByDay();
    void OnMonthlyByWeekday();
    void OnEndAfter();
    void OnEndBy();
    // Reads every control into the members and turns the list positions
    // into numbers.
    void OnDestroy();
    void OnDaily();

    void ReadControls();
    void WriteControls();

    // Set by the owner before the sheet runs; not owned.
    CProject* m_pProject = nullptr;
    CTime m_start;
    CTime m_end;

    // 0 once, 1 every N days, 2 every N weeks, 3 a day of every N months,
    // 4 a weekday of every N months.
    int m_nKind = 0;
    // Sunday first.
    std::array<bool, 7> m_weekdays{true, true, true, true, true, true, true};
    // 0 every day, 1 working days.
    int m_nDayChoice = 0;
    // 0 End By, 1 End After.
    int m_nEndChoice = 0;
    QString m_strCount = QStringLiteral("15");
    QString m_strDayNumber = QStringLiteral("1");
    QString m_strEveryDays;
    QString m_strEveryWeeks;
    QString m_strEveryMonthsByDay;
    QString m_strOrdinal;
    QString m_strWeekday;
    QString m_strEveryMonthsByWeekday;
    // List positions + 1, set by OnDestroy; 0 until then.
    int m_nEveryDays = 0;
    int m_nEveryWeeks = 0;
    int m_nEveryMonthsByDay = 0;
    int m_nOrdinal = 0;
    int m_nEveryMonthsByWeekday = 0;

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildControls();
    void BuildLayout();
    void ConnectControls();
    void FillList(QComboBox* pList, const std::vector<int>& texts);
    void EnableRule(const std::vector<QWidget*>& controls);
    QString Label(int nControlId) const;

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    bool m_bShown = false;

    QButtonGroup* m_pKinds = nullptr;
    std::array<QRadioButton*, 5> m_kindButtons{};
    QComboBox* m_pEveryDays = nullptr;
    QRadioButton* m_pDay = nullptr;
    QRadioButton* m_pWorkday = nullptr;
    QComboBox* m_pEveryWeeks = nullptr;
    std::array<QCheckBox*, 7> m_weekdayBoxes{};
    QLineEdit* m_pDayNumber = nullptr;
    QComboBox* m_pEveryMonthsByDay = nullptr;
    QComboBox* m_pOrdinal = nullptr;
    QComboBox* m_pWeekday = nullptr;
    QComboBox* m_pEveryMonthsByWeekday = nullptr;
    QGroupBox* m_pRange = nullptr;
    QDateEdit* m_pStart = nullptr;
    QRadioButton* m_pEndBy = nullptr;
    QRadioButton* m_pEndAfter = nullptr;
    QDateEdit* m_pEndDate = nullptr;
    QLineEdit* m_pCount = nullptr;

    std::vector<QWidget*> m_dailyControls;
    std::vector<QWidget*> m_weeklyControls;
    std::vector<QWidget*> m_monthlyByDayControls;
    std::vector<QWidget*> m_monthlyByWeekdayControls;
};
