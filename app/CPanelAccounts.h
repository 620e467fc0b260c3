#pragma once

#include "app/CPaneLook.h"
#include "controls/CKeptAdvance.h"
#include "core/GdiTypes.h"
#include "model/CAccountFilterEntry.h"
#include "platform/CViewBase.h"

#include <QFont>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class CCvListCtrl;
class QStyle;
class CSettings;
class CTovrinDoc;

// The accounts panel in the left column: every account with its balance on
// the selected day under a total row in the base currency. The rows' check
// boxes are the document's account filter, which decides what the other
// panes count; a double click on an account opens the accounts dialog on it.
class CPanelAccounts : public QWidget, public CViewBase
{
public:
    static constexpr int kTitleText = 49;
    static constexpr int kAllAccountsText = 134;
    static constexpr int kListId = 1029;

    explicit CPanelAccounts(QWidget* pParent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(CViewBase* pSender, long hint, void* pObject) override;

    // The height the pane asks for at start-up: 20 pixels per account and 35.
    static int IdealHeight(int accounts) { return 20 * accounts + 35; }
    // The ideal height for the accounts of the open project; 0 before the
    // list is filled.
    int DesiredHeight() const;
    CCvListCtrl* List() const { return m_pList; }
    // Paints the title band.
    void Draw(QPainter& painter);

    // Never narrower than the title, the total row's text and the widest
    // balance need, side by side.
    QSize minimumSizeHint() const override;

    // Sets the texts, balances and checks of every row; a cell that shows
    // its text in its colour already is left alone, so the list repaints
    // only the cells that changed.
    void FillList();
    void ApplyChecks();
    void SyncChecks();
    void ClearFilter();
    void RebuildFilter();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    CTovrinDoc* GetDocument() const;
    void UpdateCell(int row, int column, const QString& text, COLORREF colour, bool bold);
    void CreateFonts();
    void PlaceList();
    void OnListCheckChanged(int row);
    void OnDoubleClick();
    // Asks the splitter the pane sits in for the ideal height: at the
    // start and whenever the number of accounts changed since it last
    // asked, so that rows a person dragged keep their heights otherwise.
    void RequestIdealHeight();
    bool EveryEntryShown() const;
    // Widths of a column's texts, kept until a text of the column or the
    // list's font changes: measuring lays every text out again, and the
    // balances change with every edit while the names seldom do.
    struct CMeasuredTexts
    {
        QStringList texts;
        QFont font;
        std::vector<int> widths;
    };
    const std::vector<int>& Measured(CMeasuredTexts& kept, int column, const std::function<int(int)>& measure) const;
    // The width each row's name needs to show whole, beside its check box.
    const std::vector<int>& NameWidths() const;
    int AmountsWidth() const;
    int NamesWidth() const;
    int ScrollBarWidth() const;
    // The first row's height, which tells whether the rows need a scroll
    // bar. Kept until what the row is laid out from changes: the layout
    // asks for the pane's least size dozens of times while the window is
    // shown, and each ask laid the row out again.
    struct CFirstRow
    {
        QStringList texts;
        QList<QFont> fonts;
        // Per column: whether the cell has a picture and a check box, and
        // the size its item asks for.
        QList<bool> pictures;
        QList<bool> checks;
        QList<QSize> askedSizes;
        QFont font;
        QSize iconSize;
        const QStyle* pStyle = nullptr;
        bool bImages = false;
        bool operator==(const CFirstRow&) const = default;
    };
    int FirstRowHeight() const;
    // The room of the balance the least width is made for, with its padding.
    int ReferenceBalanceWidth() const;
    // Tells the column the pane lies in when the width it needs changed.
    void NoteNeededWidth();

    CCvListCtrl* m_pList;
    CAccountFilter* m_pFilter = nullptr;
    CSettings* m_pSettings = nullptr;
    CPaneLook m_look;
    QFont m_titleFont;
    // The title and its font as the last paint drew them: the pane paints
    // nothing else of its own, so an update that keeps both leaves it (and
    // the list over it) unpainted.
    QString m_paintedTitle;
    QFont m_paintedTitleFont;
    bool m_bFilled = false;
    int m_nAllShown = 1;
    int m_nNeededWidth = 0;
    // The number of accounts the pane last asked for rows for.
    int m_nAskedAccounts = -1;
    mutable CMeasuredTexts m_names;
    mutable CMeasuredTexts m_amounts;
    mutable CFirstRow m_firstRow;
    mutable int m_nFirstRowHeight = -1;
    // The title's and the reference balance's widths.
    CKeptAdvance<QFontMetrics> m_titleWidth;
    CKeptAdvance<QFontMetrics> m_referenceWidth;
};
