/*
 * Replaces the step a click makes: the next state is worked out from the current one, and three
 * steps return to the start.
 */
#include "controls/CThreeStateBox.h"

CThreeStateBox::CThreeStateBox(const QString& text, QWidget* pParent) : QCheckBox(text, pParent)
{
    setTristate(true);
}

void CThreeStateBox::nextCheckState()
{
    switch (checkState()) {
    case Qt::Unchecked:
        setCheckState(Qt::Checked);
        break;
    case Qt::Checked:
        setCheckState(Qt::PartiallyChecked);
        break;
    default:
        setCheckState(Qt::Unchecked);
        break;
    }
}
