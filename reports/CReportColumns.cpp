#include "reports/CReportColumns.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Beside its text a cell holds its padding (2 pixels each side) and its
// borders; the rest is room for the rounding of the layout.
constexpr double kCellSlackPixels = 8.0;
constexpr double kTwipsPerPixel = 15.0; // the viewer's 96 pixels per inch
// RTF's size when a text names none.
constexpr int kDefaultHalfPoints = 24;

bool IsLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The control word at the position ends there (a "\cell" is no "\cellx").
bool WordEndsAt(QStringView text, qsizetype at)
{
    return at >= text.size() || !IsLetter(text.at(at));
}

// The backslash at the position is a control word's, not the second of an
// escaped one ("\\" in a value).
bool StartsWord(QStringView text, qsizetype at)
{
    qsizetype before = 0;
    while (at - before > 0 && text.at(at - before - 1) == u'\\')
        ++before;
    return before % 2 == 0;
}

// The next control word "\<word>" from the position on that is not the
// start of a longer word; -1 when there is none.
qsizetype FindWord(QStringView text, QStringView word, qsizetype from)
{
    for (qsizetype at = text.indexOf(word, from); at >= 0; at = text.indexOf(word, at + 1))
        if (StartsWord(text, at) && WordEndsAt(text, at + word.size()))
            return at;
    return -1;
}

// The number written from the position on: its digits' end, and its value.
qsizetype ReadNumber(QStringView text, qsizetype at, int& value)
{
    qsizetype end = at;
    if (end < text.size() && text.at(end) == u'-')
        ++end;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 0x80)
        ++end;
    bool ok = false;
    value = text.mid(at, end - at).toInt(&ok);
    return ok ? end : at;
}

} // namespace

CReportColumns::CReportColumns(const QString& face) : m_face(face) {}

CReportColumns::~CReportColumns() = default;

std::vector<CReportColumns::CRowDefinition> CReportColumns::FindRows(QStringView text)
{
    std::vector<CRowDefinition> rows;
    static const QString kRow = QStringLiteral("\\trowd");
    static const QString kPard = QStringLiteral("\\pard");
    static const QString kCellX = QStringLiteral("\\cellx");
    for (qsizetype at = FindWord(text, kRow, 0); at >= 0; at = FindWord(text, kRow, at + kRow.size())) {
        CRowDefinition row;
        row.start = at;
        row.end = FindWord(text, kPard, at);
        if (row.end < 0)
            row.end = text.size();
        for (qsizetype x = text.indexOf(kCellX, at); x >= 0 && x < row.end; x = text.indexOf(kCellX, x + 1)) {
            const qsizetype digits = x + kCellX.size();
            int edge = 0;
            const qsizetype end = ReadNumber(text, digits, edge);
            if (end == digits)
                continue;
            row.edges.push_back(edge);
            row.edgeDigits.emplace_back(digits, end);
        }
        if (!row.edges.empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

void CReportColumns::ReadTables(const QString& templateText)
{
    const QStringView text(templateText);
    // The font size in force at a place: the last "\fs" before it. The
    // templates set their sizes outside of groups, so the order of the text
    // tells it.
    std::vector<std::pair<qsizetype, int>> sizes;
    static const QString kSize = QStringLiteral("\\fs");
    for (qsizetype at = text.indexOf(kSize); at >= 0; at = text.indexOf(kSize, at + 1)) {
        int value = 0;
        if (ReadNumber(text, at + kSize.size(), value) > at + kSize.size() && value > 0)
            sizes.emplace_back(at, value);
    }
    const auto sizeAt = [&](qsizetype at) {
        const auto it = std::lower_bound(sizes.begin(), sizes.end(), std::pair<qsizetype, int>(at, 0));
        return it == sizes.begin() ? kDefaultHalfPoints : std::prev(it)->second;
    };

    static const QString kRowEnd = QStringLiteral("\\row");
    static const QString kCell = QStringLiteral("\\cell");
    for (const CRowDefinition& row : FindRows(text)) {
        if (std::find(m_shapes.begin(), m_shapes.end(), row.edges) == m_shapes.end())
            m_shapes.push_back(row.edges);
        qsizetype end = FindWord(text, kRowEnd, row.end);
        if (end < 0)
            end = text.size();
        qsizetype from = row.end;
        for (size_t column = 0; column < row.edges.size() && from < end; ++column) {
            qsizetype cellEnd = FindWord(text, kCell, from);
            if (cellEnd < 0 || cellEnd > end)
                cellEnd = end;
            const Column key(column == 0 ? 0 : row.edges[column - 1], row.edges[column]);
            for (qsizetype tag = text.indexOf(u'<', from); tag >= 0 && tag < cellEnd;
                 tag = text.indexOf(u'<', tag + 1)) {
                const qsizetype close = text.indexOf(u'>', tag);
                if (close < 0 || close > cellEnd)
                    break;
                m_tagsByColumn[key].emplace_back(text.mid(tag, close + 1 - tag).toString(), sizeAt(tag));
            }
            from = cellEnd + kCell.size();
        }
    }
    m_bFitted = false;
}

void CReportColumns::Need(const QString& tag, const QString& text)
{
    m_needs[tag].push_back(text);
    m_bFitted = false;
}

int CReportColumns::CellTwips(const QString& text, int halfPoints)
{
    auto it = m_metrics.find(halfPoints);
    if (it == m_metrics.end()) {
        QFont font;
        if (!m_face.isEmpty())
            font.setFamily(m_face);
        font.setPointSizeF(halfPoints / 2.0);
        // Bold is the widest a figure is written in; the regular and the
        // italic forms take no more.
        font.setBold(true);
        it = m_metrics.emplace(halfPoints, QFontMetricsF(font)).first;
    }
    const double pixels = it->second.horizontalAdvance(text) + kCellSlackPixels;
    return int(std::ceil(pixels * kTwipsPerPixel));
}

void CReportColumns::Fit()
{
    m_fitted.clear();
    // Each column's need, once for every table it stands in.
    std::map<Column, int> needs;
    for (const auto& [column, tags] : m_tagsByColumn) {
        int need = 0;
        bool figures = false;
        for (const auto& [tag, halfPoints] : tags) {
            const auto found = m_needs.find(tag);
            if (found == m_needs.end())
                continue;
            figures = true;
            for (const QString& text : found->second)
                need = std::max(need, CellTwips(text, halfPoints));
        }
        if (figures)
            needs[column] = need;
    }
    for (const std::vector<int>& edges : m_shapes) {
        std::vector<int> widths;
        std::vector<int> spare;
        int left = 0;
        int growth = 0;
        for (int edge : edges) {
            const int width = std::max(0, edge - left);
            const auto found = needs.find(Column(left, edge));
            if (found != needs.end()) {
                growth += std::max(0, found->second - width);
                widths.push_back(std::max(width, found->second));
                spare.push_back(0);
            } else {
                widths.push_back(width);
                spare.push_back(std::max(0, width - kNameFloorTwips));
            }
            left = edge;
        }
        // The names give what they can spare, each by its share of it.
        long long spareTotal = 0;
        for (int s : spare)
            spareTotal += s;
        const long long given = std::min<long long>(growth, spareTotal);
        long long rest = given;
        for (size_t i = 0; i < widths.size() && spareTotal > 0; ++i) {
            const int share = int(given * spare[i] / spareTotal);
            widths[i] -= share;
            spare[i] -= share;
            rest -= share;
        }
        // What the rounding left goes to the first name that still spares it.
        for (size_t i = 0; i < widths.size() && rest > 0; ++i) {
            const int more = int(std::min<long long>(rest, spare[i]));
            widths[i] -= more;
            rest -= more;
        }
        std::vector<int> fitted;
        int edge = 0;
        for (int width : widths)
            fitted.push_back(edge += width);
        m_fitted[edges] = std::move(fitted);
    }
    m_bFitted = true;
}

QString CReportColumns::Apply(const QString& text)
{
    if (!m_bFitted)
        Fit();
    QString out;
    qsizetype copied = 0;
    for (const CRowDefinition& row : FindRows(text)) {
        const auto found = m_fitted.find(row.edges);
        if (found == m_fitted.end() || found->second == row.edges)
            continue;
        if (out.isEmpty())
            out.reserve(text.size() + 64);
        for (size_t i = 0; i < row.edges.size(); ++i) {
            out += QStringView(text).mid(copied, row.edgeDigits[i].first - copied);
            out += QString::number(found->second[i]);
            copied = row.edgeDigits[i].second;
        }
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}
