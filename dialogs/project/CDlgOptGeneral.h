#pragma once

#include "dialogs/project/COptionsPage.h"

#include "core/GdiTypes.h"

class QCheckBox;

// The General page of the options (dialog 233): the default, negative and
// positive text colours and the font, each shown in an example, and the two
// checks made when a project is loaded. Every change goes into the working
// settings at once.
class CDlgOptGeneral : public COptionsPage
{
public:
    enum
    {
        kDialogId = 233,
        kDefaultColor = 1150,
        kNegativeColor = 1151,
        kPositiveColor = 1034,
        kFontButton = 1235,
        kDefaultExample = 1152,
        kNegativeExample = 1153,
        kPositiveExample = 1154,
        kFontExample = 1236,
        kAutoCheckTransactions = 1157,
        kAutoCheckBudget = 1158,
        kRestoreDefaults = 1155,
        kDefaultLabel = 65001,
        kNegativeLabel = 65002,
        kPositiveLabel = 65003,
        kFontLabel = 65004,
    };

    CDlgOptGeneral(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    void OnInitDialog() override;
    // Every field of the page is written when it changes.
    void Apply() override {}

    // The font's size in points on this page's screen, from its height.
    int FontPoints(const LOGFONTW& font) const;
    // "<face>, <points>\r\nExample defalt font 0123456789".
    QString FontExampleText(const LOGFONTW& font) const;

    void OnColor(int nButton);
    void OnFont();
    void OnRestoreDefaults();

private:
    void RefreshColorExamples();
    void LoadChecks();

    CCvStatic* m_pExamples[3];
    CCvStatic* m_pFontExample;
    QCheckBox* m_pAutoTransactions;
    QCheckBox* m_pAutoBudget;
};
