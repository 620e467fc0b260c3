/*
 * Draws one day's cell of the month grid and tells what lies under a point of it. SetSize works
 * out the cell's rectangles from the grid position and the origin, so both must be set before it.
 * Draw paints the body, strips, names and icons first and the money figures last; DrawBelowFigures
 * and DrawFigures do the two halves apart, so that a kept picture can serve again under new
 * figures. PictureKey describes what would be drawn and hands out the figure texts, which the
 * drawing methods then take instead of formatting them again. Drawing, key and tooltip walk the
 * transactions through ForEachShownLine, so they agree on which line is which.
 */
#include "app/CDayPlace.h"

#include "app/CCalendarSkin.h"
#include "controls/CTextFit.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CDay.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CTransaction.h"
#include "model/CUndoRecord.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstring>

namespace {

// The day number's brush: black at alpha 200.
const QColor kDayNumberColor(0, 0, 0, 200);
// The settings' default symbol stands in for a transaction without a
// currency.
const char* const kDefaultSymbol = "{_def_}";

void DrawElided(QPainter& g, CCalendarSkin& skin, const QColor& colour, const QRectF& rect, Qt::Alignment align,
                const QString& text)
{
    g.setFont(skin.m_textFont);
    g.setPen(colour);
    skin.m_textCache.DrawElided(g, skin.m_textFont, rect, int(align | Qt::AlignTop) | Qt::TextSingleLine, text);
}

// An amount shows whole: one too wide for its strip is drawn in a smaller
// font, never cut (a balance without its decimals reads as another number),
// and below the least readable size in short form, whole in the cell's
// tooltip.
void DrawFigure(QPainter& g, CCalendarSkin& skin, const QColor& colour, const QRectF& rect, Qt::Alignment align,
                const QString& text)
{
    const qreal advance = skin.m_textCache.Advance(skin.m_textFont, text);
    if (advance <= rect.width())
        return DrawElided(g, skin, colour, rect, align, text);
    // The smaller text is centred in the strip's height, while one that fits hangs from the top.
    const CTextFit::CFitted fitted = CTextFit::FitFigure(skin.m_textFont, text, rect.width(), advance);
    g.setFont(fitted.font);
    g.setPen(colour);
    // Kept as well: the balances of a large project are drawn smaller on
    // every paint.
    skin.m_textCache.Draw(g, rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, fitted.text);
}

// The places of the day's change, its closing balance and a line's amount.
QRectF ChangeRect(int x, int y, int w, int h)
{
    // For a cell of 120 by 90 at the origin this is 118 / 2 - 6 = 53 wide from x = 5, with its top
    // at 73, one pixel below the top of the coloured strip. DrawFigures and FigureTipAt both take
    // their places from these functions: a tooltip tested against another width would miss figures
    // that were shortened.
    return QRectF(x + 5, y + h - 17, (w - 2) / 2 - 6, 15);
}

QRectF BalanceRect(int x, int y, int w, int h)
{
    // In the same cell it runs from x = 59 to 112, one pixel clear of the change, which ends at
    // 58.
    return QRectF(x + (w - 2) / 2, y + h - 17, (w - 2) / 2 - 6, 15);
}

QRectF LineAmountRect(int x, int w, qreal top)
{
    return QRectF(x + w / 2 + 3, top, w / 2.0 - 5, 15);
}

} // namespace

CDayPlace::CDayPlace(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, CProject* pProject)
    : m_pUtilFuncs(pUtilFuncs), m_pProject(pProject), m_pLanguage(pLanguage)
{
}

void CDayPlace::SetGridPos(int column, int row)
{
    // Only stored; the cell moves at the next SetSize.
    m_nColumn = column;
    m_nRow = row;
}

void CDayPlace::SetTools(QPen* pThinPen, QPen* pThickPen, QBrush* pFillBrush)
{
    // Kept by pointer and recoloured while drawing, so they must live as long as the cell is
    // drawn, and whoever shares them must set the colour again before use.
    m_pThinPen = pThinPen;
    m_pThickPen = pThickPen;
    m_pFillBrush = pFillBrush;
}

void CDayPlace::SetOrigin(int x0, int y0)
{
    m_x0 = x0;
    m_y0 = y0;
}

void CDayPlace::SetSize(int w, int h)
{
    m_w = w;
    m_h = h;
    // Column 2 with w = 120 and an origin of 10 starts at 2 * 120 + 10 = 250. The three icons at
    // the right are 13 pixels wide and 15 apart; the last starts at 353 and ends 4 pixels before
    // the cell's edge at 370. These rectangles serve both DrawIcons and the hit tests.
    m_x = m_nColumn * w + m_x0;
    m_y = m_nRow * h + m_y0;
    m_rcCell = QRect(m_x, m_y, w, h);
    m_rcNote = QRect(m_x + w - 47, m_y + 2, 13, 13);
    m_rcNewTransaction = QRect(m_x + w - 32, m_y + 2, 13, 13);
    m_rcDetails = QRect(m_x + w - 17, m_y + 2, 13, 13);
    m_rcWarning = QRect(m_x + w / 2 - 25, m_y + 2, 13, 13);
}

void CDayPlace::MarkToday()
{
    // Holds for one Draw, which clears it on both of its ways out, so it must be set again before
    // the next. PictureKey reads it without clearing it and must therefore be asked before the
    // cell is drawn.
    m_bToday = true;
}

// QRect::contains takes the right and bottom edges inside; here they lie
// outside, as for every rectangle of the grid.
static bool InRect(const QRect& r, int x, int y)
{
    return x >= r.x() && y >= r.y() && x < r.x() + r.width() && y < r.y() + r.height();
}

bool CDayPlace::HitCell(int x, int y) const
{
    // With the edges outside, neighbours share no pixel: at origin 0 and w = 120 the first column
    // takes x from 0 to 119, and 120 belongs to the second.
    return InRect(m_rcCell, x, y);
}

bool CDayPlace::HitNewTransactionIcon(int x, int y) const
{
    return InRect(m_rcNewTransaction, x, y);
}

bool CDayPlace::HitDetailsIcon(int x, int y) const
{
    return InRect(m_rcDetails, x, y);
}

bool CDayPlace::HitNoteIcon(int x, int y) const
{
    return InRect(m_rcNote, x, y);
}

bool CDayPlace::HitWarningIcon(int x, int y) const
{
    // This icon is there only for a day over budget, grey or not, so the day is asked as well as
    // the place.
    return m_pDay && m_pDay->m_nOverBudget && InRect(m_rcWarning, x, y);
}

QString CDayPlace::ExponentText(double value)
{
    // One digit and the power of ten: 1234567890 becomes "1E+09".
    return QString::asprintf("%.0E", value);
}

bool CDayPlace::IsShown(const CTransaction& t) const
{
    // Without a filter nothing is hidden.
    if (!m_pAccountFilter || !m_pUtilFuncs)
        return true;
    if (m_pUtilFuncs->IsListIdEnabled(t.m_nAccountId, *m_pAccountFilter))
        return true;
    // A transfer touches two accounts and shows when either of them passes the filter.
    return t.m_nType == CTransaction::Transfer &&
           m_pUtilFuncs->IsListIdEnabled(t.m_nTargetAccountId, *m_pAccountFilter);
}

QString CDayPlace::TotalText(double value) const
{
    // Tested before the settings: a huge total has no currency symbol even where totals are to
    // show one.
    if (IsHuge(value))
        return ExponentText(value);
    if (m_pSettings && m_pSettings->showCurencyOnTotalAmounts)
        return m_pUtilFuncs->FormatCurrency(value, m_pProject ? m_pProject->GetBaseCurrencySymbol() : QString(), -1);
    return m_pUtilFuncs->FormatNumber(value, -1);
}

void CDayPlace::DrawImage(QPainter& g, int image, int x, int y)
{
    g.drawImage(QPointF(x, y), m_pSkin->GetImage(image));
}

void CDayPlace::FillRect(QPainter& g, int color, qreal x, qreal y, qreal w, qreal h)
{
    m_pFillBrush->setColor(m_pSkin->GetColor(color));
    g.fillRect(QRectF(x, y, w, h), *m_pFillBrush);
}

void CDayPlace::Draw(QPainter& g, const CFigureTexts& texts)
{
    // Points at the caller's object for this call only; left set, a later Draw without texts would
    // read figures that are out of date or gone.
    m_pFigureTexts = &texts;
    Draw(g);
    m_pFigureTexts = nullptr;
}

void CDayPlace::Draw(QPainter& g)
{
    const int x = m_x, y = m_y, w = m_w, h = m_h;
    // A cell without a day of the shown month gets a grey body, frame and corners and no figures.
    // Everything after this branch may use m_pDay unchecked.
    if (m_nDayKind == OtherMonth || !m_pDay) {
        FillRect(g, CCalendarSkin::Gray3, x, y, w - 2, h - 2);
        m_pThinPen->setColor(m_pSkin->GetColor(CCalendarSkin::Gray4));
        g.setPen(*m_pThinPen);
        g.setBrush(Qt::NoBrush);
        // The half pixel puts the line's centre in the middle of a pixel: with w = 120 the sides
        // run in columns 0 and 117, the outermost of the fill, which is 118 wide.
        g.drawRect(QRectF(x + 0.5, y + 0.5, w - 3, h - 3));
        DrawImage(g, CCalendarSkin::LtEmpt, x, y);
        DrawImage(g, CCalendarSkin::RtEmpt, x + w - 16, y);
        DrawImage(g, CCalendarSkin::LdEmpt, x, y + h - 16);
        DrawImage(g, CCalendarSkin::RdEmpt, x + w - 16, y + h - 16);
        m_bToday = false;
        return;
    }
    const int title = m_bSelected ? CCalendarSkin::TitleSel : CCalendarSkin::Title;
    if (m_nDayKind == WorkingDay) {
        // Rows must be drawn from the top down: with h = 90 the white body runs from 16 to 106,
        // and drawn later it would cover the title of the cell below. A day off stops at 88,
        // within its cell.
        FillRect(g, title, x, y, w - 3, h);
        // The body reaches below the cell; the next row paints over it.
        FillRect(g, CCalendarSkin::White, x, y + 16, w - 3, h);
    } else {
        FillRect(g, title, x, y, w - 3, h - 2);
        FillRect(g, CCalendarSkin::Blue, x, y + 16, w - 2, h - 18);
    }
    m_pThinPen->setColor(m_pSkin->GetColor(m_bSelected ? CCalendarSkin::Select : CCalendarSkin::Gray2));
    g.setPen(*m_pThinPen);
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(x + 0.5, y + 0.5, w - 3, h - 3));
    // From here the order is the stacking: the corner images lie over the frame just drawn, and
    // the day number over the corner.
    DrawTopCorners(g);
    DrawDayNumber(g);
    DrawDayChange(g);
    DrawClosingBalance(g);
    DrawTransactions(g);
    DrawIcons(g);
    // The figures come last, over everything else (nothing else reaches
    // their places): a cell whose only change is in its figures (every
    // later day's balance after an edit, every line's amount after a group
    // edit) is then its picture without them, and the figures.
    if (!m_bFiguresLeft)
        DrawFigures(g);
    m_bToday = false;
}

void CDayPlace::DrawBelowFigures(QPainter& g, const CFigureTexts& texts)
{
    // Draw does the work, and the flag makes it stop short of the figures. DrawFigures with the
    // same texts on top completes the cell.
    m_pFigureTexts = &texts;
    m_bFiguresLeft = true;
    Draw(g);
    m_bFiguresLeft = false;
    m_pFigureTexts = nullptr;
}

void CDayPlace::DrawFigures(QPainter& g, const CFigureTexts& texts)
{
    m_pFigureTexts = &texts;
    // The same test as in Draw: a blank cell has no figures, and m_pDay may be null there.
    if (m_nDayKind != OtherMonth && m_pDay)
        DrawFigures(g);
    m_pFigureTexts = nullptr;
}

void CDayPlace::DrawFigures(QPainter& g)
{
    const int x = m_x, y = m_y, w = m_w, h = m_h;
    const double c = m_pDay->m_dChange;
    // DrawDayChange and PictureKey use this same condition. If they differed, a figure would stand
    // without its strip, or the key would not tell of it.
    if (!m_pDay->m_transactions.empty() && c != 0.0) {
        const QColor colour = QColor::fromRgba(c > 0 ? m_pSettings->positiveTextArgb : m_pSettings->negativeTextArgb);
        DrawFigure(g, *m_pSkin, colour, ChangeRect(x, y, w, h), Qt::AlignLeft,
                   m_pFigureTexts ? m_pFigureTexts->change : TotalText(c));
    }
    if (!m_pDay->m_transactions.empty()) {
        const QColor defaultColour = QColor::fromRgba(m_pSettings->defaultTextArgb);
        const QString baseSymbol = m_pProject ? m_pProject->GetBaseCurrencySymbol() : QString();
        ForEachShownLine([&](const CTransaction& t, int i) {
            const double a = t.m_dAmount;
            QColor colour = defaultColour;
            // The type gives the colour, not the sign of the stored amount; a zero amount keeps
            // the default colour whatever its type.
            if (t.m_nType == CTransaction::Expense) {
                if (a != 0)
                    colour = QColor::fromRgba(m_pSettings->negativeTextArgb);
            } else if (t.m_nType == CTransaction::Transfer) {
                if (a != 0)
                    colour = QColor::fromRgba(m_pSettings->extraTextArgb);
            } else if (a != 0) {
                colour = QColor::fromRgba(m_pSettings->positiveTextArgb);
            }
            DrawFigure(g, *m_pSkin, colour, LineAmountRect(x, w, y + 17 + 15 * i), Qt::AlignRight,
                       m_pFigureTexts && size_t(i) < m_pFigureTexts->lines.size() ? m_pFigureTexts->lines[size_t(i)]
                                                                                  : LineAmountText(t, baseSymbol));
            return true;
        });
    }
    // Shown for a day without transactions too, and a balance of exactly 0 takes the positive
    // colour, as its strip does.
    const double b = m_pDay->m_dClosingBalance;
    const QColor colour = QColor::fromRgba(b >= 0 ? m_pSettings->positiveTextArgb : m_pSettings->negativeTextArgb);
    DrawFigure(g, *m_pSkin, colour, BalanceRect(x, y, w, h), Qt::AlignRight,
               m_pFigureTexts ? m_pFigureTexts->balance : TotalText(b));
}

void CDayPlace::DrawTopCorners(QPainter& g)
{
    DrawImage(g, m_bSelected ? CCalendarSkin::SelLt : CCalendarSkin::LtW, m_x, m_y);
    DrawImage(g, m_bSelected ? CCalendarSkin::SelRt : CCalendarSkin::RtW, m_x + m_w - 16, m_y);
}

void CDayPlace::DrawDayNumber(QPainter& g)
{
    g.setFont(m_pSkin->m_dayNumberFont);
    g.setPen(kDayNumberColor);
    m_pSkin->m_textCache.Draw(g, QRectF(m_x + 5, m_y, m_w, m_h), int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextDontClip,
                              QString::number(m_pDay->GetDate().GetDay()));
}

void CDayPlace::DrawDayChange(QPainter& g)
{
    const int x = m_x, y = m_y, w = m_w, h = m_h;
    const double c = m_pDay->m_dChange;
    const bool any = !m_pDay->m_transactions.empty();
    // Without a change to show there is no strip, and the corner must match the bare body, which
    // differs between working days and days off. This also holds for a day whose transactions
    // leave a change of 0.
    if (!any || c == 0.0) {
        int corner;
        if (m_bSelected)
            corner = m_nDayKind == DayOff ? CCalendarSkin::SelLdHol : CCalendarSkin::SelLdWrk;
        else
            corner = m_nDayKind == DayOff ? CCalendarSkin::LdH : CCalendarSkin::LdW;
        DrawImage(g, corner, x, y + h - 16);
        return;
    }
    const bool positive = c > 0;
    // With w = 120 this fills columns 1 to 59. The balance's strip starts at 59 and is drawn
    // afterwards, so it wins the shared column.
    FillRect(g, positive ? CCalendarSkin::Income3 : CCalendarSkin::Expense3, x + 1, y + h - 18, (w - 2) / 2, 15);
    int corner;
    if (positive)
        corner = m_bSelected ? CCalendarSkin::SelLdInc : CCalendarSkin::LdI;
    else
        corner = m_bSelected ? CCalendarSkin::SelLdExp : CCalendarSkin::LdE;
    DrawImage(g, corner, x, y + h - 16);
    m_pThinPen->setColor(m_pSkin->GetColor(CCalendarSkin::Gray2));
    g.setPen(*m_pThinPen);
    g.drawLine(QPointF(x + 1 + 0.5, y + h - 18 + 0.5), QPointF(x + (w - 2) / 2 + 0.5, y + h - 18 + 0.5));
}

void CDayPlace::DrawClosingBalance(QPainter& g)
{
    const int x = m_x, y = m_y, w = m_w, h = m_h;
    const double b = m_pDay->m_dClosingBalance;
    // One pixel narrower than the half, which keeps the frame's right side visible: with w = 120
    // the strip ends in column 116 and the frame runs in 117.
    const QRect strip(x + (w - 2) / 2, y + h - 18, (w - 2) / 2 - 1, 15);
    const bool positive = b >= 0;
    FillRect(g, positive ? CCalendarSkin::Income2 : CCalendarSkin::Expense2, strip.x(), strip.y(), strip.width(),
             strip.height());
    int corner;
    if (positive)
        corner = m_bSelected ? CCalendarSkin::SelRdInc : CCalendarSkin::RdI;
    else
        corner = m_bSelected ? CCalendarSkin::SelRdExp : CCalendarSkin::RdE;
    DrawImage(g, corner, x + w - 16, y + h - 16);
    m_pThinPen->setColor(m_pSkin->GetColor(CCalendarSkin::Gray2));
    g.setPen(*m_pThinPen);
    g.drawLine(QPointF(strip.x() + 0.5, strip.y() + 0.5), QPointF(strip.x() + strip.width() - 1 + 0.5, strip.y() + 0.5));
}

int CDayPlace::ForEachShownLine(const std::function<bool(const CTransaction&, int)>& visit) const
{
    // Calls visit with each transaction that passes the filter and its row, as many as the height
    // has room for. A hidden one takes no row. The result is the number of lines visited, not
    // counting one whose visit returned false: six shown lines in a cell of four rows give 4, and
    // a stop at row 2 gives 2. m_pDay must be set.
    const int rows = LineCount(m_h);
    int i = 0;
    for (const CTransaction& t : m_pDay->m_transactions) {
        if (!IsShown(t))
            continue;
        if (i >= rows)
            break;
        if (!visit(t, i))
            return i;
        ++i;
    }
    return i;
}

void CDayPlace::DrawTransactions(QPainter& g)
{
    if (m_pDay->m_transactions.empty())
        return;
    const int x = m_x, y = m_y, w = m_w, h = m_h;
    const QColor defaultColour = QColor::fromRgba(m_pSettings->defaultTextArgb);
    const int shown = ForEachShownLine([&](const CTransaction& t, int i) {
        const qreal top = y + 17 + 15 * i;
        // The pressed line's background goes down before its name; the amount, drawn with the
        // figures, comes over it later.
        if (m_pressedId && t.m_nId == *m_pressedId) {
            int fill = CCalendarSkin::White;
            if (t.m_nType == CTransaction::Expense)
                fill = CCalendarSkin::Expense3;
            else if (t.m_nType == CTransaction::Income)
                fill = CCalendarSkin::Income3;
            else if (t.m_nType == CTransaction::Transfer)
                fill = CCalendarSkin::Gray3;
            FillRect(g, fill, x + 9, top, w - 12, 15);
        }
        DrawElided(g, *m_pSkin, defaultColour, QRectF(x + 9, top, w / 2.0, 15), Qt::AlignLeft,
                   t.m_strName);
        if (t.m_bChecked)
            DrawImage(g, m_nDayKind == DayOff ? CCalendarSkin::CheckSmb : CCalendarSkin::CheckSm, x + 2,
                      y + 22 + 15 * i);
        // The amount is drawn with the cell's other figures, last.
        return true;
    });
    // There is more than the cell shows (hidden transactions count too).
    if (shown < int(m_pDay->m_transactions.size()))
        g.drawImage(QPointF(x + w / 2 - 16, y + h - 26), m_pSkin->GetMoreIconImage());
}

void CDayPlace::DrawIcons(QPainter& g)
{
    auto icon = [&](int image, const QRect& target) {
        // The source is cut to the target's size, so the image is drawn pixel for pixel and never
        // scaled.
        g.drawImage(target, m_pSkin->GetIconImage(image), QRect(0, 0, target.width(), target.height()));
    };
    // Sits beside the warning icon without touching it: with w = 120 the warning covers columns 35
    // to 47 and this one 50 to 66.
    if (m_bToday)
        icon(CCalendarSkin::IcnToday, QRect(m_x + m_w / 2 - 10, m_y + 1, 17, 13));
    icon(m_bHoverNew ? CCalendarSkin::IcnAddH : CCalendarSkin::IcnAdd, m_rcNewTransaction);
    icon(m_bHoverDetails ? CCalendarSkin::IcnDetailsH : CCalendarSkin::IcnDetails, m_rcDetails);
    if (!m_pDay->m_strNote.isEmpty())
        icon(m_bHoverNote ? CCalendarSkin::IcnNotesH : CCalendarSkin::IcnNotes, m_rcNote);
    else
        icon(m_bHoverNote ? CCalendarSkin::IcnNoNotesH : CCalendarSkin::IcnNoNotes, m_rcNote);
    if (m_pDay->m_nOverBudget) {
        if (m_pDay->m_nHasOverrun)
            icon(m_bHoverWarning ? CCalendarSkin::DayWarningHover : CCalendarSkin::DayWarning, m_rcWarning);
        else
            icon(CCalendarSkin::DayWarningGray, m_rcWarning);
    }
}

namespace {

template <typename T>
void AppendRaw(QByteArray& key, const T& value)
{
    // Copies the bytes as they lie in memory, so T must be a plain value without pointers or
    // padding: padding could differ between equal values. Such a key is for comparing within the
    // running program, not for storing.
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendText(QByteArray& key, const QString& text)
{
    // The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" would otherwise give the same bytes.
    AppendRaw(key, text.size());
    key.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
}

} // namespace

QByteArray CDayPlace::PictureKey(CFigureTexts* pTexts, qsizetype* pBelowFigures) const
{
    // What Draw reads: the texts as drawn, so that a currency, a number
    // format or a filter that changes them changes the key as well. The
    // figures, drawn last, close the key.
    QByteArray key;
    // Filled along the way and written at the end. Two keys with the same bytes before
    // *pBelowFigures share the picture below the figures, and only the figures need drawing again.
    // The cell's position is not in the key, so equal cells at different places match. Nor are the
    // skin and the settings' text colours: a picture kept under a key holds only while those stay
    // the same.
    CFigureTexts texts;
    // Each way out goes through here, so that blank cells, days without lines and full days end in
    // the same layout. The texts are moved to the caller only after they have been written to the
    // key.
    const auto closeWithFigures = [&] {
        if (pBelowFigures)
            *pBelowFigures = key.size();
        AppendText(key, texts.change);
        AppendRaw(key, texts.lines.size());
        for (const QString& line : texts.lines)
            AppendText(key, line);
        AppendText(key, texts.balance);
        if (pTexts)
            *pTexts = std::move(texts);
        return key;
    };
    key.reserve(512);
    AppendRaw(key, m_w);
    AppendRaw(key, m_h);
    const bool blank = m_nDayKind == OtherMonth || !m_pDay;
    AppendRaw(key, blank);
    // Blank cells of one size share one key: their drawing reads nothing of the day, the selection
    // or the hover state.
    if (blank)
        return closeWithFigures();
    AppendRaw(key, m_nDayKind);
    AppendRaw(key, m_bSelected);
    AppendRaw(key, m_bToday);
    // One bit per icon: new and note together give 1 + 4 = 5.
    AppendRaw(key, quint8((m_bHoverNew ? 1 : 0) | (m_bHoverDetails ? 2 : 0) | (m_bHoverNote ? 4 : 0) |
                          (m_bHoverWarning ? 8 : 0)));
    AppendRaw(key, m_pDay->GetDate().GetDay());
    AppendRaw(key, m_pDay->m_strNote.isEmpty());
    AppendRaw(key, m_pDay->m_nOverBudget);
    AppendRaw(key, m_pDay->m_nHasOverrun);
    const double c = m_pDay->m_dChange;
    const bool anyLine = !m_pDay->m_transactions.empty();
    const bool changeShown = anyLine && c != 0.0;
    AppendRaw(key, changeShown);
    if (changeShown) {
        // The sign is written apart from the text because it chooses the strip and the corner,
        // which belong to the part below the figures. The same goes for the balance.
        AppendRaw(key, c > 0);
        texts.change = TotalText(c);
    }
    const double b = m_pDay->m_dClosingBalance;
    AppendRaw(key, b >= 0);
    texts.balance = TotalText(b);
    if (!anyLine)
        return closeWithFigures();
    // Together with the number of shown lines written after the loop, this settles whether the
    // icon for more transactions appears.
    AppendRaw(key, m_pDay->m_transactions.size());
    const QString baseSymbol = m_pProject ? m_pProject->GetBaseCurrencySymbol() : QString();
    CLastAmount last;
    // What is added per line must cover what DrawTransactions and DrawFigures read of a
    // transaction; a new property drawn there has to be added here, or a changed line would keep
    // its old picture.
    const int shown = ForEachShownLine([&](const CTransaction& t, int) {
        AppendRaw(key, m_pressedId && t.m_nId == *m_pressedId);
        AppendRaw(key, t.m_nType);
        AppendRaw(key, t.m_bChecked);
        AppendRaw(key, t.m_dAmount != 0);
        AppendText(key, t.m_strName);
        // Passing last lets a run of lines with equal amount and symbol be formatted once.
        texts.lines.push_back(LineAmountText(t, baseSymbol, &last));
        return true;
    });
    AppendRaw(key, shown);
    return closeWithFigures();
}

QString CDayPlace::LineAmountText(const CTransaction& t, const QString& baseSymbol, CLastAmount* pLast) const
{
    // A transaction without an account or a currency takes the settings' default symbol. One that
    // equals the project's own is dropped unless the settings ask for it.
    QString symbol =
        t.GetAccount() && t.GetCurrencyCode() != -1 ? t.GetCurrencySymbol() : QString::fromLatin1(kDefaultSymbol);
    if (symbol == baseSymbol && !m_pSettings->showDefaultCurrencySymbol)
        symbol.clear();
    const double a = t.m_dAmount;
    // An expense is shown with its sign turned: 25 is written as -25, and 0 becomes a negative
    // zero, which == would not tell from 0.
    const double value = t.m_nType == CTransaction::Expense ? -a : a;
    // The stored amount is tested, not the turned one, so that a large expense is shortened too:
    // 1234567890 becomes "-1E+09", without a symbol.
    if (a > 999999999.0)
        return ExponentText(value);
    if (!pLast)
        return m_pUtilFuncs->FormatCurrency(value, symbol, -1);
    // The value's bits: a zero and a negative zero may be written apart.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (!pLast->bSet || pLast->nValueBits != bits || pLast->symbol != symbol) {
        pLast->text = m_pUtilFuncs->FormatCurrency(value, symbol, -1);
        pLast->nValueBits = bits;
        pLast->symbol = std::move(symbol);
        pLast->bSet = true;
    }
    return pLast->text;
}

QString CDayPlace::FigureTipAt(int x, int y) const
{
    if (!m_pDay || !m_pSkin || !m_pSettings)
        return QString();
    // The whole figure where the place shows it short.
    const auto tip = [&](const QRectF& rect, const QString& text) {
        // The place is tested first, so the fitting is worked out only for the figure under the
        // point. A figure merely drawn smaller still shows whole and gives no tip.
        return rect.contains(QPointF(x, y)) && CTextFit::FitFigure(m_pSkin->m_textFont, text, rect.width()).bShortened
                   ? text
                   : QString();
    };
    if (!m_pDay->m_transactions.empty() && m_pDay->m_dChange != 0.0)
        if (QString text = tip(ChangeRect(m_x, m_y, m_w, m_h), TotalText(m_pDay->m_dChange)); !text.isEmpty())
            return text;
    if (QString text = tip(BalanceRect(m_x, m_y, m_w, m_h), TotalText(m_pDay->m_dClosingBalance)); !text.isEmpty())
        return text;
    const QString baseSymbol = m_pProject ? m_pProject->GetBaseCurrencySymbol() : QString();
    QString found;
    ForEachShownLine([&](const CTransaction& t, int i) {
        // An empty tip lets the walk go on; the first one found ends it. Empty at the end means
        // that no shortened figure lies there.
        found = tip(LineAmountRect(m_x, m_w, m_y + 17 + 15 * i), LineAmountText(t, baseSymbol));
        return found.isEmpty();
    });
    return found;
}

CTransaction* CDayPlace::HitTransaction(int x, int y)
{
    // Besides finding the line under the point, this ticks or unticks it when the point is in the
    // column of the check mark. Null is returned then as well, so a caller cannot tell that from a
    // miss.
    if (!m_pDay || m_pDay->m_transactions.empty())
        return nullptr;
    const int rows = LineCount(m_h);
    int i = 0;
    for (CTransaction& t : m_pDay->m_transactions) {
        // The same filter, row limit and line places as in ForEachShownLine and the drawing; they
        // must change together, or a click would reach another line than the one seen.
        if (!IsShown(t))
            continue;
        if (i >= rows)
            return nullptr;
        const int top = m_y + 17 + 15 * i;
        const int bottom = m_y + 32 + 15 * i;
        // Column m_x + 9 belongs to the mark and to the name; the mark is tested first and takes
        // it.
        if (x >= m_x + 1 && x < m_x + 10 && y >= top && y < bottom) {
            CUndoRecord record;
            // Without a manager the mark stays as it is, and the click still counts as used up.
            // The change is reported only after it has been made.
            if (m_pManager) {
                m_pManager->SetChecked(&t, !t.m_bChecked, record.m_strUndo, record.m_strRedo);
                if (m_recordChange)
                    m_recordChange(record);
            }
            return nullptr;
        }
        if (x >= m_x + 9 && x < m_x + m_w + 9 && y >= top && y < bottom)
            return &t;
        ++i;
    }
    return nullptr;
}
