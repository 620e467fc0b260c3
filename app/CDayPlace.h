#pragma once

#include "model/CAccountFilterEntry.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CCalendarSkin;
class CDay;
class CLanguage;
class CManager;
class CProject;
class CSettings;
class CTransaction;
class CUndoRecord;
class CUtilFuncs;
class QBrush;
class QPainter;
class QPen;

// One place of the month grid: a day of the shown month with its number,
// icons, transaction lines and the two strips of the day's change and
// closing balance, or an empty place of the month before or after. It is
// copied by value into the grid's list and owns nothing; the grid gives it
// its size and state before every paint.
class CDayPlace
{
public:
    enum NeighbourKind
    {
        ShownMonth = 0,
        MonthBefore = 1,
        MonthAfter = 2
    };
    enum DayKind
    {
        OtherMonth = 0,
        WorkingDay = 1,
        DayOff = 2
    };
    // Told of the record of a check-box toggle, which is already in the
    // database: the grid keeps it as every change is kept, and saves.
    using CChangeRecorder = std::function<void(const CUndoRecord&)>;

    CDayPlace(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, CProject* pProject);

    // The figures' texts as a cell shows them, formatted once for its key
    // and its drawing: formatting them twice cost a fifth of drawing a cell.
    struct CFigureTexts
    {
        QString change;
        QString balance;
        std::vector<QString> lines;
    };

    virtual void Draw(QPainter& g);
    // Draw with the texts PictureKey gave for the cell as it is now.
    void Draw(QPainter& g, const CFigureTexts& texts);
    // Draw in two steps: everything but the figures (the day's change, the
    // lines' amounts, the closing balance), and the figures over it; the
    // two give Draw's pixels.
    void DrawBelowFigures(QPainter& g, const CFigureTexts& texts);
    void DrawFigures(QPainter& g, const CFigureTexts& texts);
    // Everything of the cell's own that Draw's pixels depend on, the
    // place's size included: two cells with equal keys draw alike with the
    // same skin, settings and painter. The skin's and the settings' part is
    // the caller's to compare.
    // With texts, the figures' texts it formatted go there. The figures'
    // texts come last in the key; with belowFigures, the length of the key
    // before them, which is DrawBelowFigures' key.
    QByteArray PictureKey(CFigureTexts* pTexts = nullptr, qsizetype* pBelowFigures = nullptr) const;
    // Computes the position and the rectangles from the grid place.
    virtual void SetSize(int w, int h);
    virtual void SetGridPos(int column, int row);
    // The grid's shared pens and brush; the cell recolours them as it draws.
    virtual void SetTools(QPen* pThinPen, QPen* pThickPen, QBrush* pFillBrush);
    virtual void SetOrigin(int x0, int y0);
    virtual void DrawDayNumber(QPainter& g);
    virtual void DrawTopCorners(QPainter& g);
    // The strips of the day's change and of the closing balance, and the
    // lines without their amounts: the figures are drawn apart, last.
    virtual void DrawDayChange(QPainter& g);
    virtual void DrawClosingBalance(QPainter& g);
    virtual void DrawTransactions(QPainter& g);
    virtual void MarkToday();
    virtual void DrawIcons(QPainter& g);
    virtual bool HitCell(int x, int y) const;
    virtual bool HitNewTransactionIcon(int x, int y) const;
    virtual bool HitDetailsIcon(int x, int y) const;
    virtual bool HitNoteIcon(int x, int y) const;
    virtual bool HitWarningIcon(int x, int y) const;
    // The transaction whose line lies under the point; a point on a line's
    // check box toggles that transaction's checked flag and gives null.
    CTransaction* HitTransaction(int x, int y);
    // The whole figure at a point of the cell where the cell shows it in
    // short form (too wide for its place at the least readable size);
    // empty elsewhere.
    QString FigureTipAt(int x, int y) const;

    // The amount text of the strips and lines: values beyond 999999999 in
    // the short exponent form.
    static bool IsHuge(double value) { return value > 999999999.0 || value < -999999999.0; }
    static QString ExponentText(double value);
    // How many transaction lines a cell of that height shows.
    static int LineCount(int h) { return (h - 40) / 15; }

    // State the grid sets.
    CCalendarSkin* m_pSkin = nullptr;
    // The id of the line the mouse holds in this cell, drawn highlighted;
    // an id, never the line itself, which an undo may free while the
    // button is down.
    std::optional<int> m_pressedId;
    int m_nNeighbourKind = ShownMonth;
    int m_nNeighbourOffset = 0;
    CChangeRecorder m_recordChange;
    CSettings* m_pSettings = nullptr;
    CUtilFuncs* m_pUtilFuncs = nullptr;
    CDay* m_pDay = nullptr;
    const CAccountFilter* m_pAccountFilter = nullptr;
    CManager* m_pManager = nullptr;
    CProject* m_pProject = nullptr;
    int m_nColumn = 0;
    int m_nRow = 0;
    int m_x = 0;
    int m_y = 0;
    int m_x0 = 0;
    int m_y0 = 0;
    int m_w = 0;
    int m_h = 0;
    int m_nDayKind = OtherMonth;
    QRect m_rcCell;
    QRect m_rcNewTransaction;
    QRect m_rcDetails;
    QRect m_rcNote;
    QRect m_rcWarning;
    bool m_bToday = false;
    bool m_bSelected = false;
    bool m_bHoverNew = false;
    bool m_bHoverDetails = false;
    bool m_bHoverNote = false;
    bool m_bHoverWarning = false;

private:
    // Shown unless the filter hides its account (and, for a transfer, its
    // target account too).
    bool IsShown(const CTransaction& t) const;
    QString TotalText(double value) const;
    // Calls visit with each line the cell shows and its row, top to bottom,
    // until it gives false; the number of lines it was called with and
    // gave true for.
    int ForEachShownLine(const std::function<bool(const CTransaction&, int)>& visit) const;
    // The last line amount text formatted, for the next line of the cell:
    // the lines of a day often show one amount (a group edit gives every
    // line of a month the same).
    struct CLastAmount
    {
        quint64 nValueBits = 0;
        QString symbol;
        QString text;
        bool bSet = false;
    };
    // A line's amount with its currency as the line shows it; with last,
    // taken from there when the line's amount and currency are those.
    QString LineAmountText(const CTransaction& t, const QString& baseSymbol, CLastAmount* pLast = nullptr) const;
    void DrawImage(QPainter& g, int image, int x, int y);
    void FillRect(QPainter& g, int color, qreal x, qreal y, qreal w, qreal h);
    void DrawBody(QPainter& g, int bodyColor, int titleHeightCut, int bodyWidthCut, int bodyHeightCut);
    void DrawFigures(QPainter& g);

    CLanguage* m_pLanguage = nullptr;
    // Set only while Draw(g, texts) runs.
    const CFigureTexts* m_pFigureTexts = nullptr;
    // Set while DrawBelowFigures runs.
    bool m_bFiguresLeft = false;
    QPen* m_pThinPen = nullptr;
    QPen* m_pThickPen = nullptr;
    QBrush* m_pFillBrush = nullptr;
};
