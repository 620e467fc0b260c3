#pragma once

#include "app/CMenuChooser.h"
#include "app/CPaneLook.h"
#include "platform/CViewBase.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <optional>

class CTime;
class CTovrinDoc;

// The date panel at the top of the left column: the selected day as a long
// date over its weekday, and a drop-down strip at the right edge whose menu
// moves the calendar to today, the project's first or last day, or any month
// of the project period.
class CCalendarView : public QWidget, public CViewBase
{
public:
    static constexpr int kTitleText = 139;
    static constexpr int kTodayCommand = 32777;
    static constexpr int kFirstDayCommand = 1025;
    static constexpr int kLastDayCommand = 1026;
    static constexpr int kStripWidth = 21;

    explicit CCalendarView(QWidget* pParent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(CViewBase* pSender, long hint, void* pObject) override;

    // The menu of the strip for a project period, at a moment; empty when
    // the finish lies before the start. A month's command is
    // 100 * year + month + 2000.
    static QList<CPopupEntry> BuildMenu(const CTime& start, const CTime& finish, const CTime& now);
    static int MonthCommand(int year, int month) { return 100 * year + month + 2000; }

    // Null gives back the program's chooser (a QMenu).
    void SetMenuChooser(CMenuChooser* pChooser);
    // The strip as the last paint laid it out.
    QRectF StripRect() const { return m_rcStrip; }
    // Paints the pane as it shows now.
    void Draw(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    CTovrinDoc* GetDocument() const;
    void CreateFonts();
    void DrawDate(QPainter& painter, const QRect& client);
    struct CDayTexts
    {
        QString weekday;
        QString date;
    };
    // The current day as the pane writes it; nothing without a document.
    std::optional<CDayTexts> DayTexts() const;
    // The texts the pane shows: its title, the weekday and the date.
    QStringList ShownTexts() const;
    void OnClick(const QPoint& point);
    void RunChoice(int command);

    CPaneLook m_look;
    QFont m_dateFont;
    QFont m_weekdayFont;
    QFont m_titleFont;
    QRectF m_rcStrip;
    // What the last update asked to be painted.
    QStringList m_shownTexts;
    CMenuChooser m_defaultChooser;
    CMenuChooser* m_pChooser = &m_defaultChooser;
};
