#pragma once

#include "controls/ControlColors.h"

#include <QLabel>
#include <QString>

// A link-style label: coloured text and a hand cursor. A click opens the link
// target (link mode) or reports the command id through LinkCommand.
class CCvHyperLink : public QLabel
{
    Q_OBJECT
public:
    explicit CCvHyperLink(QWidget* pParent = nullptr);
    explicit CCvHyperLink(const QString& windowText, QWidget* pParent = nullptr);

    void SetWindowText(const QString& text) { setText(text); }
    QString GetWindowText() const { return text(); }

    // Only web addresses (http, https) are opened; any other target, an empty
    // one included, is refused without reaching the desktop.
    static bool IsOpenableUrl(const QString& url);

    COLORREF m_crLinkColor = 0x02FF6E00;  // RGB(0,110,255)
    COLORREF m_crHoverColor = 0x02FF8811; // RGB(17,136,255)
    COLORREF m_crUrlColor = 0x02FF6E00;   // RGB(0,110,255)
    int m_nCommandId = 0;
    bool m_bUrlMode = false;
    QString m_strUrl;
    bool m_bTrackHover = true;
    bool m_bHover = false;
    bool m_bVisible = true;

signals:
    // A click on a link that is not in link mode.
    void LinkCommand(int nCommandId);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    void Init();
    void OnClicked();
};
