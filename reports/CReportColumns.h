#pragma once

#include <QFontMetricsF>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// The smallest and the largest of the values a column shows: the widest of
// their texts is the widest of the column (digits are all of one width).
struct CValueRange
{
    double min = 0.0;
    double max = 0.0;
    bool empty = true;
    void Add(double value)
    {
        min = empty ? value : std::min(min, value);
        max = empty ? value : std::max(max, value);
        empty = false;
    }
};

// The columns of a report's tables fitted to their widest figures, so that
// no amount, date or number is ever wrapped or cut inside itself.
//
// A template's tables are its row definitions ("\trowd" and the "\cellx"
// edges of its cells, in twips) and the tags in their cells. The builder
// says, once per report, which text is the widest a tag stands for (the
// largest and the smallest amount of a column, the longest type word);
// each column gets the width its widest tag needs in the font size the
// template writes it in. What a column grows by is taken first from the
// columns that hold no figure (names, which may wrap), down to an inch
// each, and only then widens the table. Columns are known by their two
// edges in the template, so the rows of one table (its head, its rows and
// its totals) and tables of the same columns keep lining up.
class CReportColumns
{
public:
    // face: the report's font (empty: the default font).
    explicit CReportColumns(const QString& face);
    ~CReportColumns();
    CReportColumns(const CReportColumns&) = delete;
    CReportColumns& operator=(const CReportColumns&) = delete;

    // Takes the row definitions and the tags of their cells from the
    // template (the whole template, before any section is cut out).
    void ReadTables(const QString& templateText);
    // The tag stands for this text at most (a call per candidate; the
    // widest counts).
    void Need(const QString& tag, const QString& text);
    // The text with the edges of every row definition of a table read
    // from the template fitted. Any piece of the template may be given,
    // as long as it holds its row definitions whole.
    QString Apply(const QString& text);

    // The width in twips a table cell needs to show the text on one line in
    // bold at this size (half points): the text, the cell's padding and
    // borders, and a little room for rounding.
    int CellTwips(const QString& text, int halfPoints);

    // The narrowest a column without figures is made to give room.
    static constexpr int kNameFloorTwips = 1440;

private:
    // A column by its edges in the template.
    using Column = std::pair<int, int>;
    struct CRowDefinition
    {
        qsizetype start = 0; // of "\trowd"
        qsizetype end = 0;   // of the definition (its first "\pard")
        std::vector<int> edges;
        std::vector<std::pair<qsizetype, qsizetype>> edgeDigits; // where each edge's number stands
    };
    static std::vector<CRowDefinition> FindRows(QStringView text);
    void Fit();

    QString m_face;
    std::map<int, QFontMetricsF> m_metrics;
    // Each tag's widest text, and the sizes it is written in by column.
    std::map<QString, std::vector<QString>> m_needs;
    std::map<Column, std::vector<std::pair<QString, int>>> m_tagsByColumn;
    std::vector<std::vector<int>> m_shapes;
    std::map<std::vector<int>, std::vector<int>> m_fitted;
    bool m_bFitted = false;
};
