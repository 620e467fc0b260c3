#pragma once

#include <QCheckBox>

// A three-state check box that goes round as the system's own does:
// unchecked, checked, then the third state. Qt's goes through the third
// state first, so one click on an unchecked box would give the state that
// changes nothing.
class CThreeStateBox : public QCheckBox
{
public:
    CThreeStateBox(const QString& text, QWidget* pParent);

protected:
    void nextCheckState() override;
};
