/*
 * Gives the option pages their common title, number reading and key handling; each page supplies
 * OnInitDialog and Apply.
 */
#include "dialogs/project/COptionsPage.h"

#include "controls/CCvStatic.h"
#include "dialogs/project/ProjectDlgParts.h"

#include <QKeyEvent>

#include <limits>

using namespace ProjectDlg;

COptionsPage::COptionsPage(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, int nDialogId, QWidget* pParent)
    : QWidget(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs), m_nDialogId(nDialogId)
{
    setObjectName(QString::number(nDialogId));
    m_pTitle = Labelled<CCvStatic>(this, nDialogId, kTitle);
    m_pTitle->m_crText = RGB(255, 255, 255);
    m_pTitle->m_crBack = RGB(128, 128, 128);
    m_pTitle->SetTextSize(16);
    m_pTitle->SetTextVAlign(1);
}

int COptionsPage::ReadDecimal(const QString& text)
{
    // For example, " -42px" gives -42 and "px" gives 0.
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // A longer run of digits stops at the largest number an int holds.
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();
            break;
        }
    }
    return int(negative ? -value : value);
}

void COptionsPage::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Apply();
        // An accepted key does not travel on to the parent dialog, where Enter could press the
        // default button and Escape would close it.
        pEvent->accept();
        return;
    case Qt::Key_Escape:
        pEvent->accept();
        return;
    default:
        QWidget::keyPressEvent(pEvent);
    }
}
