#include "reports/CReportGenerator.h"

#include "controls/CCompactReport.h"
#include "controls/CCvRichEditCtrl.h"
#include "controls/CRichContent.h"
#include "controls/ControlFonts.h"
#include "core/CCurrencyItem.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/CTransaction.h"
#include "reports/CImageDataObject.h"
#include "reports/CReportColumns.h"
#include "resources/pictures/CPictures.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// A colour wheel from green through blue and violet to red and orange.
constexpr quint8 kPalette[CReportGenerator::kPaletteSize][3] = {
    {149, 204, 59}, {135, 202, 78}, {119, 201, 98}, {99, 199, 125},  {80, 196, 151}, {65, 191, 176},
    {58, 185, 193}, {59, 173, 204}, {81, 149, 204}, {114, 121, 204}, {154, 89, 204}, {186, 64, 204},
    {204, 57, 173}, {204, 57, 140}, {204, 57, 107}, {202, 57, 79},   {203, 57, 59},  {208, 65, 57},
    {214, 80, 57},  {221, 97, 57},  {229, 117, 57}, {236, 134, 63},  {241, 148, 67}, {241, 178, 67},
};

// What StopIfCancelled throws: the builders leave through it from any
// depth, and Generate alone catches it.
struct CReportCancelled
{
};

// The rows the viewer reads its first page from.
constexpr size_t kHeadRows = 3 * CCvRichEditCtrl::kFirstRows;
// The text handed on at a time: some fifteen hundred rows.
constexpr qsizetype kPieceLength = qsizetype(1) << 19;

} // namespace

CReportGenerator::CReportGenerator(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs)
    : m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    for (int i = 0; i < kPaletteSize; ++i)
        m_palette[i] = QColor(kPalette[i][0], kPalette[i][1], kPalette[i][2]);
}

CReportGenerator::~CReportGenerator() = default;

void CReportGenerator::SetProject(CProject* pProject)
{
    m_pProject = pProject;
}

QString CReportGenerator::Generate(int kind, const CTime& start, const CTime& finish, CMonthList* pMonths,
                                   bool includeTransactions)
{
    SetPeriod(start, finish);
    QString out;
    m_shortDates.clear();
    m_pLastShortDateDay = nullptr;
    m_bCountingLists = false;
    m_nListRows = 0;
    m_nListRowsBefore = 0;
    m_nRowsMade = 0;
    m_nWholeRows = 0;
    m_bHeadHandedOn = false;
    m_headPlacings.clear();
    try {
        if (m_nEndRows > 0 && includeTransactions && (kind == 0 || kind == 2 || kind == 5)) {
            // Which rows of the lists the end holds depends on how many
            // follow each list: a first pass counts them, writing none.
            m_bCountingLists = true;
            BuildKind(out, kind, start, finish, pMonths, includeTransactions);
            m_bCountingLists = false;
            m_nListRows = std::exchange(m_nListRowsBefore, 0);
            out.clear();
            if (m_pContent)
                *m_pContent = CRichContent();
        }
        BuildKind(out, kind, start, finish, pMonths, includeTransactions);
        // What the content got, with its tags marked.
        if (m_pContent && kind >= 0 && kind <= 5)
            out = m_pContent->text;
    } catch (const CReportCancelled&) {
        m_bCountingLists = false;
        out.clear();
        if (m_pContent)
            *m_pContent = CRichContent();
    }
    m_shortDates.clear();
    m_pLastShortDateDay = nullptr;
    m_headPlacings.clear();
    return out;
}

double CListFigures::Expense(const CCategory& category) const
{
    const auto found = amounts.find(category.m_nId);
    return found == amounts.end() ? 0.0 : found->second.first;
}

double CListFigures::Income(const CCategory& category) const
{
    const auto found = amounts.find(category.m_nId);
    return found == amounts.end() ? 0.0 : found->second.second;
}

std::shared_ptr<const CListFigures> CReportGenerator::ListFigures(CMonthList* pMonths, const CTime& from,
                                                                  const CTime& to, bool includeTransactions)
{
    if (m_pListFigures)
        return m_pListFigures;
    RecalculatePeriod();
    auto figures = std::make_shared<CListFigures>();
    if (m_pCategories)
        for (const CCategory& category : *m_pCategories) {
            figures->amounts[category.m_nId] = {category.m_dExpenseAmount, category.m_dIncomeAmount};
            for (const CCategory& sub : category.m_subcategories)
                figures->amounts[sub.m_nId] = {sub.m_dExpenseAmount, sub.m_dIncomeAmount};
        }
    if (includeTransactions)
        figures->lists = CollectTransactionsByCategory(pMonths, from, to);
    StopIfCancelled();
    if (m_onListFigures)
        m_onListFigures(figures);
    return figures;
}

size_t CReportGenerator::RowsWithLists(const CTransactionsByCategory& lists,
                                       const std::function<bool(const CCategory&)>& shown) const
{
    // A row for each category shown and each of its subcategories, and
    // under each the rows of its list with their header.
    const auto listRows = [&lists](int categoryId) -> size_t {
        const auto found = lists.find(categoryId);
        return found == lists.end() || found->second.empty() ? 0 : 1 + found->second.size();
    };
    size_t rows = 0;
    if (m_pCategories)
        for (const CCategory& category : *m_pCategories) {
            if (!shown(category))
                continue;
            rows += 1 + listRows(category.m_nId);
            for (const CCategory& sub : category.m_subcategories)
                rows += 1 + listRows(sub.m_nId);
        }
    return rows;
}

void CReportGenerator::HandOnWithBeginning(const CTagPictures& pictures)
{
    m_headPlacings.clear();
    for (const auto& [tag, picture] : pictures)
        m_headPlacings.push_back({PictureMarker(tag), picture, false});
}

void CReportGenerator::PlaceAtTags(const CTagPictures& pictures)
{
    for (const auto& [tag, picture] : pictures)
        InsertBitmapAtTag(picture, tag);
}

void CReportGenerator::HandOnRow(CReportText& report)
{
    if (!m_pStream || !m_pContent)
        return;
    // The beginning is all the first page shows: it goes to the viewer at
    // once, with its pictures, while the rest is made; then the text goes
    // on as it is made, each piece ending after a whole row.
    if (!m_bHeadHandedOn) {
        if (++m_nRowsMade < kHeadRows)
            return;
        m_bHeadHandedOn = true;
        if (m_pStream->head)
            m_pStream->head(CRichContent{report.Text(), m_headPlacings, m_nWholeRows});
        return;
    }
    if (m_pStream->piece && report.Text().size() >= kPieceLength)
        m_pStream->piece(report.Take());
}

void CReportGenerator::BuildKind(QString& out, int kind, const CTime& start, const CTime& finish, CMonthList* pMonths,
                                 bool includeTransactions)
{
    StopIfCancelled();
    switch (kind) {
    case 0:
        BuildSpendingByCategory(out, pMonths, start, finish, includeTransactions);
        break;
    case 1:
        BuildTransactions(out);
        break;
    case 2:
        BuildIncomeVsSpending(out, pMonths, start, finish, includeTransactions);
        break;
    case 3:
        BuildSummary(out);
        break;
    case 4:
        BuildAccounts(out);
        break;
    case 5:
        BuildBudget(out, pMonths, start, finish, includeTransactions);
        break;
    default:
        break;
    }
}

void CReportGenerator::StopIfCancelled() const
{
    if (m_pCancel && m_pCancel->load(std::memory_order_relaxed))
        throw CReportCancelled();
}

void CReportGenerator::SetPeriod(const CTime& start, const CTime& finish)
{
    CTime from = start;
    CTime to = finish;
    if (m_pProject) {
        if (from < m_pProject->m_start)
            from = m_pProject->m_start;
        if (m_pProject->m_finish < to)
            to = m_pProject->m_finish;
    }
    m_start = CTime(from.GetYear(), from.GetMonth(), from.GetDay(), 0, 0, 0);
    m_finish = CTime(to.GetYear(), to.GetMonth(), to.GetDay(), 23, 59, 59);
}

QColor CReportGenerator::GetPaletteColor(int index) const
{
    return m_palette[std::max(index, 0) % kPaletteSize];
}

QImage CReportGenerator::MakeColorSquare(const QColor& color) const
{
    QImage square = LoadPicture(kColorSquarePicture);
    if (square.isNull())
        return square;
    square = square.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&square);
    painter.fillRect(QRect(2, 2, 12, 12), color);
    // A faint outline, so a light colour still stands out from the page.
    painter.setPen(QPen(QColor(0, 0, 0, 20), 1.0));
    painter.drawRect(QRect(2, 2, 11, 11));
    return square;
}

QImage CReportGenerator::MakeStateMark() const
{
    return LoadPicture(kStateMarkPicture);
}

bool CReportGenerator::IsCategorySelected(int categoryId) const
{
    if (!m_pCategoryFilter)
        return false;
    for (const CCategoryFilterEntry& entry : *m_pCategoryFilter) {
        if (entry.m_pCategory) {
            if (entry.m_pCategory->m_nId == categoryId || entry.m_pCategory->FindSubcategory(categoryId))
                return entry.m_bShown;
        } else if (categoryId == -1) {
            return entry.m_bShown;
        }
    }
    return false;
}

bool CReportGenerator::IsAccountSelected(int accountId) const
{
    if (!m_pAccountFilter)
        return false;
    for (const CAccountFilterEntry& entry : *m_pAccountFilter)
        if (entry.m_pAccount && entry.m_pAccount->m_nId == accountId)
            return entry.m_bShown;
    return false;
}

QString CReportGenerator::PictureMarker(const QString& tag)
{
    if (!tag.startsWith(u'<'))
        return tag;
    return kPictureMark + tag.mid(1);
}

bool CReportGenerator::InsertBitmapAtTag(const QImage& bitmap, const QString& tag)
{
    if (m_pContent && !tag.isEmpty() && !bitmap.isNull()) {
        m_pContent->placings.push_back({PictureMarker(tag), bitmap, false});
        return true;
    }
    if (!m_pRichEdit || tag.isEmpty())
        return false;
    // The viewer finds the tag and puts the picture in its place itself, so
    // that the placing also works on a content it is still collecting.
    return m_pRichEdit->InsertPictureAtText(PictureMarker(tag), bitmap, false) > 0;
}

int CReportGenerator::InsertBitmapAtEveryTag(const QImage& bitmap, const QString& tag)
{
    if (m_pContent && !tag.isEmpty() && !bitmap.isNull()) {
        m_pContent->placings.push_back({PictureMarker(tag), bitmap, true});
        return 1;
    }
    if (!m_pRichEdit || tag.isEmpty())
        return 0;
    return m_pRichEdit->InsertPictureAtText(PictureMarker(tag), bitmap, true);
}

size_t CReportGenerator::FirstWrittenRow(size_t rows) const
{
    // A part of the viewer's holds so many rows of a table, counted from
    // its first: the end's parts are the whole's when it leaves out a
    // multiple of them, whatever rows stand before in the table.
    const size_t part = CCompactReport::RowsPerPart();
    if (m_nEndRows == 0 || rows <= m_nEndRows)
        return 0;
    return (rows - m_nEndRows) / part * part;
}

QString CReportGenerator::ReadReportTemplate(const QString& fileName) const
{
    return ReadTemplate(GetTemplatePath(fileName));
}

void CReportGenerator::RecalculatePeriod()
{
    StopIfCancelled();
    if (m_pCalculator)
        m_pCalculator->RecalculateRange(m_start.GetYear(), m_start.GetMonth(), m_start.GetDay(), m_finish.GetYear(),
                                        m_finish.GetMonth(), m_finish.GetDay());
    StopIfCancelled();
}

void CReportGenerator::LoadCanvas()
{
    m_canvas = LoadPicture(kCanvasPicture).convertToFormat(QImage::Format_RGB32);
}

QString CReportGenerator::BaseSymbol() const
{
    return m_pProject ? m_pProject->GetBaseCurrencySymbol() : QString();
}

QString CReportGenerator::MoneyText(double amount) const
{
    return m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(amount, BaseSymbol(), -1) : QString::number(amount, 'f', 2);
}

QString CReportGenerator::ReportFace() const
{
    return m_pSettings ? FaceName(m_pSettings->font) : QString();
}

void CReportGenerator::NeedMoney(CReportColumns& columns, const QString& tag, const CValueRange& range,
                                 const QString& symbol) const
{
    if (range.empty)
        return;
    for (double value : {range.min, range.max})
        columns.Need(tag,
                     m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(value, symbol, -1) : QString::number(value, 'f', 2));
}

void CReportGenerator::NeedTransactionAmounts(CReportColumns& columns, const CTransactionsByCategory& lists) const
{
    // Rows of one currency share their symbol: one range per currency.
    std::map<const CCurrencyItem*, CValueRange> ranges;
    for (const auto& [id, list] : lists)
        for (const auto& [pTransaction, pDay] : list) {
            const CAccount* pAccount = pTransaction->m_pAccount;
            ranges[pAccount ? pAccount->m_pCurrency : nullptr].Add(pTransaction->GetAmount());
        }
    for (const auto& [pCurrency, range] : ranges)
        NeedMoney(columns, QStringLiteral("<TransactionAmount>"), range, pCurrency ? pCurrency->symbol : QString());
}

QString CReportGenerator::MarkPictureTags(const QString& text)
{
    QString marked;
    marked.reserve(text.size() + 1024);
    AppendMarked(marked, text);
    return marked;
}

void CReportGenerator::AppendMarked(QString& marked, QStringView text)
{
    // Every tag still in the finished text came from the template: values
    // have their "<" escaped, and every value's tag has been replaced. Such
    // a tag starts with the picture mark instead of "<" in the viewer, so a
    // name typed like a tag reads as typed and never receives a picture.
    static const QString kMarkRtf = QStringLiteral("\\u%1?").arg(qint16(kPictureMark.unicode()));
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        qsizetype end = at + 1;
        if (end >= text.size() || !text.at(end).isLetter() || text.at(end).unicode() > 0x7F)
            continue;
        while (end < text.size() && text.at(end).unicode() < 0x80 &&
               (text.at(end).isLetterOrNumber() || text.at(end) == u'-'))
            ++end;
        if (end >= text.size() || text.at(end) != u'>')
            continue;
        marked += text.mid(done, at - done);
        marked += kMarkRtf;
        done = at + 1;
    }
    marked += text.mid(done);
}

bool CReportGenerator::ShowInViewer(const QString& text)
{
    StopIfCancelled();
    if (m_pContent) {
        m_pContent->text = MarkPictureTags(text);
        m_pContent->placings.clear();
        m_pContent->rows = m_nWholeRows;
        return true;
    }
    if (!m_pRichEdit)
        return false;
    m_pRichEdit->SetRtfText(MarkPictureTags(text), 0, 1200);
    return true;
}

bool CReportGenerator::ShowInViewer(CReportText& text, QString& out)
{
    StopIfCancelled();
    // Only a report for a content is made with its tags marked.
    if (m_pContent && text.MarksPictureTags()) {
        m_pContent->text = text.Take();
        m_pContent->placings.clear();
        m_pContent->rows = m_nWholeRows;
        out = m_pContent->text;
        return true;
    }
    out = text.Take();
    return ShowInViewer(out);
}

bool CReportGenerator::AppendTransactionRows(CReportText& report, const CRowPieces& row, const QString& finishedHeader,
                                             const CTransactionsByCategory& lists, int categoryId,
                                             const QString& closeItalic)
{
    const auto found = lists.find(categoryId);
    if (found == lists.end() || found->second.empty())
        return false;
    StopIfCancelled();
    const auto& list = found->second;
    const size_t before = std::exchange(m_nListRowsBefore, m_nListRowsBefore + list.size());
    if (m_bCountingLists)
        return true;
    // The end alone leaves out of each list a multiple of a part's rows
    // from its beginning, short of the last rows it writes: each such run
    // in one table takes exactly one of the viewer's part ends with it, and
    // those after stand where they stand in the whole.
    size_t first = 0;
    if (m_nEndRows > 0 && m_nListRows > m_nEndRows) {
        const size_t keepFrom = m_nListRows - m_nEndRows;
        const size_t part = CCompactReport::RowsPerPart();
        if (keepFrom > before)
            first = std::min(keepFrom - before, list.size()) / part * part;
    }
    report.AppendFinished(finishedHeader);
    for (auto it = list.begin() + qsizetype(first); it != list.end(); ++it) {
        if ((it - list.begin()) % kRowsBetweenCancelChecks == 0)
            StopIfCancelled();
        const CTransaction* pTransaction = it->first;
        const CDay* pDay = it->second;
        row.Append(report, [&](int field) {
            report.AppendFinished(field == 0 ? QStringLiteral(" \\i ") : QStringLiteral("\\i "));
            if (field == 0)
                report.Append(EscapeValue(ShortDateText(*pDay)));
            else if (field == 1)
                report.Append(EscapeValue(pTransaction->m_strName));
            else
                report.Append(EscapeValue(
                    m_pUtilFuncs
                        ? m_pUtilFuncs->FormatCurrency(pTransaction->GetAmount(), pTransaction->GetCurrencySymbol(), -1)
                        : QString()));
            report.AppendFinished(closeItalic);
        });
        HandOnRow(report);
    }
    return true;
}

CTransactionsByCategory CReportGenerator::CollectTransactionsByCategory(CMonthList* pMonths, const CTime& from,
                                                                        const CTime& to) const
{
    CTransactionsByCategory lists;
    if (!m_pManager || !pMonths)
        return lists;
    ForEachDayInPeriod(pMonths, from, to, [&lists](const CDay& day, const CSimpleDate&) {
        for (const CTransaction& t : day.m_transactions)
            lists[t.GetCategoryId()].emplace_back(&t, &day);
    });
    return lists;
}

const QString& CReportGenerator::ShortDateText(const CDay& day)
{
    // Rows come day after day: the last day's text is asked for most.
    if (&day == m_pLastShortDateDay)
        return *m_pLastShortDate;
    const CSimpleDate& date = day.GetDate();
    auto [it, added] = m_shortDates.try_emplace(date.GetPacked());
    if (added && m_pUtilFuncs)
        it->second = m_pUtilFuncs->FormatShortDate(date.GetMonth(), date.GetDay(), date.GetYear());
    m_pLastShortDateDay = &day;
    m_pLastShortDate = &it->second;
    return it->second;
}

QString CReportGenerator::FormatChartValue(double value) const
{
    return m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(value, BaseSymbol(), 0) : QString::number(value, 'f', 0);
}

QFont CReportGenerator::ChartFont() const
{
    QFont font;
    if (m_pSettings) {
        font = ToQFont(m_pSettings->GetLogFont(0, false));
        if (FaceName(m_pSettings->font).isEmpty())
            font.setFamily(QFont().family());
    }
    return font;
}

double CReportGenerator::ChartTextWidth(const QString& text) const
{
    // Measured on a picture as the chart is drawn on one, at its resolution.
    const QImage device = m_canvas.isNull() ? QImage(1, 1, QImage::Format_RGB32) : m_canvas;
    return QFontMetricsF(ChartFont(), &device).horizontalAdvance(text);
}

void CReportGenerator::PlaceValueLabels(CBarChartLayout& layout) const
{
    // The labels stand right-aligned in boxes from x 1 and end 4 pixels left
    // of the axis; a label wider than the 65 pixels of the box moves the
    // axis, and the bars with it, rather than losing its first characters
    // off the picture's edge.
    constexpr int kBoxWidth = 65;
    constexpr int kGap = 4;
    double widest = 0.0;
    for (const CChartText& label : layout.labels)
        widest = std::max(widest, ChartTextWidth(label.text));
    const int box = std::max(kBoxWidth, int(std::ceil(widest)) + 1);
    for (CChartText& label : layout.labels)
        label.rect = QRectF(1, label.rect.top(), box, label.rect.height());
    layout.axis = 1 + box + kGap;
}

void CReportGenerator::PlaceBars(CBarChartLayout& layout, const CBarChartBars& bars) const
{
    constexpr int kRight = 632; // where the bars end at the right
    constexpr int kBaseLine = 370;
    constexpr int kGap = 4; // at least between two numbers under the bars
    const int count = int(bars.heights.size());
    if (count == 0)
        return;
    const int left = layout.axis + 2;
    const int room = std::max(1, kRight - left);
    const int step = room / count;
    // Too many bars for a step of 3 pixels (a bar of 1 and 2 between): each
    // bar one pixel wide at its share of the room.
    const bool dense = step < 3;
    const double pitch = dense ? double(room) / count : double(step);
    for (int i = 0; i < count; ++i) {
        const int x = dense ? left + int(qint64(i) * room / count) : left + i * step;
        const int width = dense ? 1 : step - 2;
        const int h = bars.heights[size_t(i)];
        const QRect rect = h >= 0 ? QRect(x, bars.zeroLine - h, width, h) : QRect(x, bars.zeroLine, width, -h);
        layout.bars.push_back({rect, GetPaletteColor(i)});
    }
    if (!bars.numbered)
        return;
    // The numbers under the bars, every one of them when they have room,
    // else every second, every sixth, every twelfth (a year of months)...
    const double widest = ChartTextWidth(QString::number(count)) + kGap;
    int stride = 1;
    for (const int s : {1, 2, 6, 12, 24, 60, 120, 240, 600, 1200}) {
        stride = s;
        if (s * pitch >= widest)
            break;
    }
    while (stride * pitch < widest && stride < count)
        stride *= 10;
    for (int i = 0; i < count; i += stride) {
        const QRect& bar = layout.bars[size_t(i)].rect;
        QRectF box(bar.left(), kBaseLine, step, 20);
        if (dense || stride > 1) {
            const double centre = bar.left() + (dense ? pitch : double(step)) / 2.0;
            const double width = stride * pitch;
            box = QRectF(centre - width / 2.0, kBaseLine, width, 20);
        }
        layout.barLabels.push_back({box, QString::number(i + 1), Qt::AlignHCenter | Qt::AlignTop});
    }
}

void CReportGenerator::DrawBarChart(const CBarChartLayout& layout)
{
    if (m_canvas.isNull())
        LoadCanvas();
    QPainter painter(&m_canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const double axis = layout.axis;
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawLine(QPointF(axis, 20), QPointF(axis, 370));
    painter.drawLine(QPointF(axis, 370), QPointF(630, 370));

    painter.setPen(QPen(QColor(150, 150, 150), 1.0, Qt::DashLine));
    for (double y : layout.gridLines)
        painter.drawLine(QPointF(axis, y), QPointF(630, y));

    painter.setFont(ChartFont());
    painter.setPen(Qt::black);
    for (const CChartText& label : layout.labels)
        painter.drawText(label.rect, int(label.align), label.text);

    for (const CChartBar& bar : layout.bars)
        if (bar.rect.width() > 0 && bar.rect.height() > 0)
            painter.fillRect(bar.rect, bar.color);
    for (const CChartText& label : layout.barLabels)
        painter.drawText(label.rect, int(label.align), label.text);
}
