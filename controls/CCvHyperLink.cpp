/*
 * Paints a one-line link itself instead of leaving it to QLabel, and acts on a left click. Mouse
 * moves set m_bHover and repaint at once; the paint picks the hover colour and clears the flag
 * again. A click goes through OnClicked, which either opens the stored address or emits the
 * command id, depending on m_bUrlMode.
 */
#include "controls/CCvHyperLink.h"

#include "platform/CUrlOpener.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

CCvHyperLink::CCvHyperLink(QWidget* pParent)
    : QLabel(pParent)
{
    Init();
}

CCvHyperLink::CCvHyperLink(const QString& windowText, QWidget* pParent)
    : QLabel(windowText, pParent)
{
    Init();
}

void CCvHyperLink::Init()
{
    setCursor(Qt::PointingHandCursor);
    // Without tracking, Qt sends move events only while a button is held, so the hover colour
    // would not show.
    setMouseTracking(true);
    // The system's default interface font.
    setFont(QApplication::font());
}

bool CCvHyperLink::IsOpenableUrl(const QString& url)
{
    // Strict parsing refuses malformed text instead of repairing it, and the host check refuses
    // forms such as "http:page" that name no server.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void CCvHyperLink::paintEvent(QPaintEvent*)
{
    if (!m_bVisible)
        return;
    COLORREF colour = m_bUrlMode ? m_crUrlColor : m_crLinkColor;
    if (m_bHover) {
        colour = m_crHoverColor;
        // The hover colour lasts one paint; the next move sets it again.
        m_bHover = false;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ToQColor(colour));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void CCvHyperLink::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bTrackHover) {
        m_bHover = rect().contains(pEvent->position().toPoint());
        repaint();
    }
    QLabel::mouseMoveEvent(pEvent);
}

void CCvHyperLink::leaveEvent(QEvent* pEvent)
{
    if (m_bTrackHover) {
        m_bHover = false;
        repaint();
    }
    QLabel::leaveEvent(pEvent);
}

void CCvHyperLink::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // A release counts only if the left button comes up inside the label, so dragging off it
    // before letting go cancels the click.
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        OnClicked();
    QLabel::mouseReleaseEvent(pEvent);
}

void CCvHyperLink::OnClicked()
{
    if (m_bUrlMode) {
        // The target may come from a server's answer: nothing but a web page
        // is ever handed to the desktop. A refused or failed open is silent.
        if (IsOpenableUrl(m_strUrl))
            CUrlOpener::OpenUrl(QUrl(m_strUrl, QUrl::StrictMode));
    } else {
        emit LinkCommand(m_nCommandId);
    }
    m_bHover = false;
    repaint();
}

void CCvHyperLink::showEvent(QShowEvent* pEvent)
{
    m_bVisible = true;
    QLabel::showEvent(pEvent);
}

void CCvHyperLink::hideEvent(QHideEvent* pEvent)
{
    m_bVisible = false;
    QLabel::hideEvent(pEvent);
}
