#pragma once

#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

class CCvSplitter;

// A bar of CCvSplitter: ignores the mouse while its splitter is locked.
class CCvSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    CCvSplitterHandle(Qt::Orientation orientation, CCvSplitter* pParent);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;

private:
    bool IsLocked() const;
    void UpdateCursor();
};

// The main frame's splitter: 6-pixel bars and gaps, a 1-pixel border inside
// its client area, and two switches the frame sets after creating it.
class CCvSplitter : public QSplitter
{
    Q_OBJECT
public:
    // What OnDrawSplitter is asked to draw.
    enum ESplitType
    {
        splitBox,
        splitBar,
        splitIntersection,
        splitBorder,
    };

    static constexpr int kBarSize = 6;
    static constexpr int kBorder = 1;

    explicit CCvSplitter(QWidget* pParent = nullptr);
    explicit CCvSplitter(Qt::Orientation orientation, QWidget* pParent = nullptr);

    // While true no bar can be dragged.
    bool m_bLocked = false;
    // Border drawn as flat lines (top, left, right) instead of a 3-D frame.
    bool m_bFlat = false;

    virtual void OnDrawSplitter(QPainter* pDC, ESplitType nType, const QRect& rect);

    // Called once the splitter has shared a new size out among its panes,
    // for an owner that shares it by rules of its own.
    std::function<void()> m_onResized;
    // Called once the splitter has taken a change of its panes' least
    // sizes, for an owner that keeps a pane's size by rules of its own.
    std::function<void()> m_onLeastChanged;
    // Called when a pane asks for a height of its own (a list that wants
    // room for all its rows), for an owner that shares the height by rules
    // of its own: it gives what the other panes can spare.
    std::function<void(QWidget* pPane, int height)> m_onPaneAsks;

    // The least size across the panes (the width of a splitter whose panes
    // lie one under the other). The splitter is never narrower than this,
    // nor than its widest pane needs: a pane that needs more width for its
    // texts tells it through updateGeometry().
    void SetLeastBreadth(int breadth);
    QSize minimumSizeHint() const override;

protected:
    QSplitterHandle* createHandle() override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    void Init();

    int m_nLeastBreadth = 0;
};
