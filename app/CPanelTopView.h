#pragma once

#include "platform/CViewBase.h"

#include <QWidget>

#include <array>
#include <memory>

class CCvStatic;
class CTovrinDoc;
class CUtilFuncs;

// The strip above the month grid: the previous, the shown and the next
// month side by side. A click on the previous or next month moves the
// calendar there; at the ends of the project period the label that would
// lead outside it is hidden.
class CPanelTopView : public QWidget, public CViewBase
{
public:
    static constexpr int kPreviousId = 1099;
    static constexpr int kNextId = 1100;
    static constexpr int kCurrentId = 1101;

    explicit CPanelTopView(QWidget* pParent = nullptr);
    ~CPanelTopView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CViewBase* pSender, long hint, void* pObject) override;

    CCvStatic* Previous() const { return m_pPrevious; }
    CCvStatic* Current() const { return m_pCurrent; }
    CCvStatic* Next() const { return m_pNext; }
    // Where the three labels go in a strip of that size: in thirds, at y 2.
    static std::array<QRect, 3> LabelRects(int width, int height);
    void Draw(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CTovrinDoc* GetDocument() const;
    void SetTexts(bool changeVisibility);
    void CreateFonts();
    void PlaceLabels();
    void OnStaticClicked(int commandId);

    CCvStatic* m_pPrevious;
    CCvStatic* m_pNext;
    CCvStatic* m_pCurrent;
    std::unique_ptr<CUtilFuncs> m_pUtilFuncs;
};
