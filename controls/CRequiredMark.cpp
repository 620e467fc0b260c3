/*
 * Builds a bold coloured asterisk whose room is kept while it is hidden, and a legend row that
 * joins such a mark to a text.
 */
#include "controls/CRequiredMark.h"

#include <QBoxLayout>
#include <QLabel>

CRequiredMark::CRequiredMark(int nControlId, QWidget* pParent) : CCvStatic(QStringLiteral("*"), pParent)
{
    setObjectName(QString::number(nControlId));
    m_crText = kColour;
    SetTextSize(kPointSize);
    SetTextBold(true);
    SetTextVAlign(1);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

QHBoxLayout* CRequiredMark::MakeLegend(int nMarkId, int nTextId, const QString& text, QWidget* pParent)
{
    auto* pMark = new CRequiredMark(nMarkId, pParent);
    auto* pText = new QLabel(text, pParent);
    pText->setObjectName(QString::number(nTextId));
    // The two labels belong to pParent, but the row has no parent yet: the caller has to put it
    // into a layout.
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    pRow->addWidget(pMark);
    pRow->addWidget(pText);
    pRow->addStretch(1);
    return pRow;
}
