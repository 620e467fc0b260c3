#pragma once

#include <QWidget>

class CCvStatic;
class CLanguage;
class CSettings;
class CUtilFuncs;

// One page of the Options dialog: a child of the dialog with its title in
// white on grey, editing the dialog's working copy of the settings. Enter
// inside the page applies the page's values without closing anything;
// Escape inside the page does nothing.
class COptionsPage : public QWidget
{
public:
    enum
    {
        kTitle = 1148,
    };

    COptionsPage(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, int nDialogId, QWidget* pParent = nullptr);

    // Loads the controls from the working settings.
    virtual void OnInitDialog() = 0;
    // Writes the values the page keeps until OK into the working settings.
    virtual void Apply() = 0;

    // A typed number as the page reads it: leading blanks and a sign, then
    // the digits up to the first other character; 0 without digits.
    static int ReadDecimal(const QString& text);

    CSettings* m_pSettings = nullptr;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    int m_nDialogId;
    CCvStatic* m_pTitle;
};
