#pragma once

#include "controls/CRichContent.h"
#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "platform/CTime.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CCvRichEditCtrl;
class CReportColumns;
struct CValueRange;
class CLanguage;
class CManager;
class CProject;
class CProjectCalculator;
class CSettings;
class CTransaction;
class CUtilFuncs;

// One entry of the reports' category filter: a top-level category (or null
// for the transactions without a category) and whether reports show it.
class CCategoryFilterEntry
{
public:
    CCategoryFilterEntry() = default;
    CCategoryFilterEntry(CCategory* pCategory, bool shown) : m_pCategory(pCategory), m_bShown(shown) {}

    CCategory* m_pCategory = nullptr;
    bool m_bShown = true;
};

using CCategoryFilter = std::list<CCategoryFilterEntry>;

// A chart point of the summary and accounts reports: month, year and a total.
class _2Int1Double
{
public:
    _2Int1Double(qint32 first, qint32 second, double value) : m_n1(first), m_n2(second), m_d(value) {}
    _2Int1Double(const _2Int1Double& other) = default;
    _2Int1Double& operator=(const _2Int1Double& other) = default;
    virtual ~_2Int1Double() = default;

    qint32 m_n1;
    qint32 m_n2;
    double m_d;
};

// A chart point of the summary report: an account and two totals.
class _1P2Double
{
public:
    _1P2Double(CAccount* pAccount, double first, double second) : m_p(pAccount), m_d1(first), m_d2(second) {}
    _1P2Double(const _1P2Double& other) = default;
    _1P2Double& operator=(const _1P2Double& other) = default;
    virtual ~_1P2Double() = default;

    CAccount* m_p;
    double m_d1;
    double m_d2;
};

// A repeated block of a template cut out in place: the text in front of the
// start tag, the block without its two tags, and the text after the end tag.
struct CSectionCut
{
    QString before;
    QString block;
    QString after;
};

// A text of a chart in its layout box.
struct CChartText
{
    QRectF rect;
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
};

// One filled bar of a bar chart.
struct CChartBar
{
    QRect rect;
    QColor color;
};

// What a bar chart draws on the canvas beside its axes: the heights of the
// dashed grid lines, the value labels at the left, the bars and the labels
// under the bars. A pure result, so a chart's geometry is tested by numbers.
struct CBarChartLayout
{
    // Where the value axis stands: x 70, or further right when the widest
    // value label needs more room at its left.
    int axis = 70;
    std::vector<double> gridLines;
    std::vector<CChartText> labels;
    std::vector<CChartBar> bars;
    std::vector<CChartText> barLabels;
};

// The bars of a bar chart in the room right of its axis: each bar's height
// in pixels up from the zero line (down when below 0), the zero line's
// height and whether the bars get their numbers under them.
struct CBarChartBars
{
    std::vector<int> heights;
    int zeroLine = 370;
    bool numbered = true;
};

// What the income-versus-spending pie draws: a whole circle in one colour
// and, over it, a wedge from twelve o'clock clockwise. A pure result, so
// the chart's geometry is tested by numbers.
struct CPieChartLayout
{
    QRectF rect;
    QColor circle;
    QColor wedge;
    // Degrees clockwise from twelve o'clock; 0 draws no wedge.
    float sweep = 0.0f;
};

class CReportGenerator;

// A long report text made in one piece: every piece is appended as the
// finished report has it (the language header and fonts in place of their
// tags, the currency signs escaped for the language, and, for a content,
// the picture tags marked), so the text is never copied whole once more
// for those steps. What makes this give the same text as finishing the
// whole text at the end: every tag lies whole in one piece of template
// text, and values hold no "<" (EscapeValue) and none of the signs'
// escapes bring one in.
class CReportText
{
public:
    CReportText(const CReportGenerator& generator, bool markPictureTags);

    // The piece as the finished text has it.
    QString Finish(QStringView piece) const;
    // Appends the piece finished.
    void Append(QStringView piece);
    // Appends a piece that Finish already gave.
    void AppendFinished(QStringView piece) { m_text += piece; }
    bool MarksPictureTags() const { return m_bMark; }
    // The text made so far.
    const QString& Text() const { return m_text; }
    QString Take() { return std::move(m_text); }

private:
    void AppendEscaped(QString& out, QStringView piece) const;

    QString m_text;
    QString m_header;
    QString m_fonts;
    std::vector<std::pair<char16_t, QString>> m_escapes;
    bool m_bMark = false;
};

// A row block cut at its tags once, so that a report of many rows puts each
// row together from finished pieces and values instead of searching the
// block for every tag of every row. The values never hold a tag (they are
// escaped, and a tag placed as a value is none of the row's), so this gives
// what replacing the tags one after the other gives.
class CRowPieces
{
public:
    CRowPieces(const QString& block, const std::vector<QString>& tags, const CReportText& text);

    // Appends one row: the pieces, and between them the value of each tag
    // (valueOf gets the tag's index in the list given at construction and
    // appends the value to the text).
    template <typename F> void Append(CReportText& text, F valueOf) const
    {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            text.AppendFinished(m_pieces[i]);
            valueOf(m_fields[i]);
        }
        text.AppendFinished(m_pieces.back());
    }

private:
    std::vector<QString> m_pieces;
    std::vector<int> m_fields;
};

// The transactions of a period by category id, each list in month, day and
// list order.
using CTransactionsByCategory = std::unordered_map<int, std::vector<std::pair<const CTransaction*, const CDay*>>>;

// What the reports with transaction lists under their categories take from
// the balance engine and the months: each category's expense and income in
// the period, by id, and the transactions of each category. A report makes
// them once, before its rows; the end of the same report made alone takes
// them as they are, so that its every figure is the whole's without a pass
// of its own over the period.
struct CListFigures
{
    // Expense, then income, by category id.
    std::unordered_map<int, std::pair<double, double>> amounts;
    CTransactionsByCategory lists;

    double Expense(const CCategory& category) const;
    double Income(const CCategory& category) const;
};

// Turns the project's data into one of six reports: reads the kind's RTF
// template, fills its tags and sections, draws the report's chart on an
// image, puts the finished RTF into the viewer and places the chart and the
// legend pictures at their tags. Works without a window: with no viewer the
// text is only returned, and the last chart stays in m_canvas.
//
// Every value put in place of a tag is escaped for RTF (EscapeValue), so a
// name can neither change the document's structure nor be taken for a tag
// by a later step.
class CReportGenerator
{
public:
    static constexpr int kPaletteSize = 24;
    static constexpr int kCanvasPicture = 267;
    static constexpr int kColorSquarePicture = 268;
    static constexpr int kStateMarkPicture = 209;
    // The bar charts' plot: from the largest value 350 pixels down to the
    // base line.
    static constexpr int kPlotHeight = 350;
    // Stands in the viewer for the "<" of a tag the generator placed: a
    // private-use character, which no value can bring in (EscapeValue
    // replaces it).
    static constexpr QChar kPictureMark = QChar(0xE000);

    CReportGenerator(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs);
    ~CReportGenerator();
    CReportGenerator(const CReportGenerator&) = delete;
    CReportGenerator& operator=(const CReportGenerator&) = delete;

    void SetProject(CProject* pProject);
    // Kinds 0 to 5; the text given to the viewer (picture tags still in it;
    // with a content, its text, where they are marked), empty for any other
    // kind, and empty when the report was cancelled (m_pCancel): the viewer
    // and the content then get nothing.
    QString Generate(int kind, const CTime& start, const CTime& finish, CMonthList* pMonths, bool includeTransactions);
    // The period clamped to the project, from 00:00:00 of its first day to
    // 23:59:59 of its last.
    void SetPeriod(const CTime& start, const CTime& finish);
    QColor GetPaletteColor(int index) const;
    QImage MakeColorSquare(const QColor& color) const;
    QImage MakeStateMark() const;
    bool IsCategorySelected(int categoryId) const;
    bool IsAccountSelected(int accountId) const;
    // Puts a copy of the picture in place of the first occurrence of the tag
    // in the viewer; false when the viewer (or its text) has no such tag or
    // refused the picture.
    bool InsertBitmapAtTag(const QImage& bitmap, const QString& tag);
    // Puts a copy of the picture in place of every occurrence of the tag,
    // from the start of the text on, and stops at the first picture the
    // viewer refuses; the number of pictures placed (while the viewer
    // collects its next content, the number of placings asked for).
    int InsertBitmapAtEveryTag(const QImage& bitmap, const QString& tag);
    // The finished text with each tag's "<" turned into the picture mark.
    static QString MarkPictureTags(const QString& text);
    // Appends the text with its tags marked as MarkPictureTags does.
    static void AppendMarked(QString& out, QStringView text);
    // The tag as the viewer shows it after MarkPictureTags.
    static QString PictureMarker(const QString& tag);
    // The type column of the transactions report: "Expense", "Income" or
    // "Transfer" by the transaction's kind, whole (its column takes the
    // width of the longest).
    QString TransactionTypeText(const CTransaction& transaction) const;

    // Templates and their tags.
    // <install>/Resources/Templates/<file name>
    QString GetTemplatePath(const QString& fileName) const;
    // One character per byte; every line ends in a single LF.
    static QString ReadTemplate(const QString& path);
    static QString ExtractSection(QString& text, const QString& startTag, const QString& endTag, bool remove);
    static QString GetHeader(const QString& text);
    static QString GetFooter(const QString& text);
    // A start or end tag that is missing (or an end before the start) gives
    // an empty block and leaves the whole text in front of it.
    static CSectionCut CutSection(const QString& text, const QString& startTag, const QString& endTag);
    QString ReplaceCommonTags(const QString& text) const;
    QString ApplyLanguageHeader(const QString& text) const;
    // The value as literal RTF text: "\", "{" and "}" escaped, "<" written as
    // its hexadecimal escape so that no tag can start inside it.
    static QString EscapeValue(const QString& value);
    // Replaces every occurrence of the tag by the escaped value.
    static void ReplaceTagByValue(QString& text, const QString& tag, const QString& value);

    // The bar charts' frame: axes, dashed grid lines, value labels, bars and
    // their labels, drawn on the canvas (loaded first when it is empty).
    void DrawBarChart(const CBarChartLayout& layout);
    // A value label of a bar chart: the amount in the base currency without
    // decimals.
    QString FormatChartValue(double value) const;
    // The spending-by-category chart for these category amounts (in row
    // order) and the largest of them.
    CBarChartLayout LayoutSpendingChart(const std::vector<double>& amounts, double largest) const;
    // The income-versus-spending pie: the expense's share of income plus
    // expense as a wedge over the income circle, a grey circle when nothing
    // came in or went out.
    static CPieChartLayout LayoutIncomeVsSpendingPie(double totalIncome, double totalExpense);
    // Draws the pie on a white canvas.
    void DrawPieChart(const CPieChartLayout& layout);
    // The width in pixels of a text in the charts' font.
    double ChartTextWidth(const QString& text) const;
    // Sets the axis right of the widest value label and every label's box
    // from x 1 to 4 pixels left of it (65 pixels wide at least).
    void PlaceValueLabels(CBarChartLayout& layout) const;
    // Adds the bars right of the layout's axis, each in its palette colour:
    // a step of 560 / n pixels at the axis of x 70 (less when the axis
    // stands further right), 2 pixels between bars; from 187 bars on, bars
    // of one pixel at their share of the width. The numbers under them are
    // thinned (every second, sixth, twelfth... bar) until no two of them
    // touch.
    void PlaceBars(CBarChartLayout& layout, const CBarChartBars& bars) const;
    // The summary chart of the running totals after each month, in row
    // order: bars up or down from the zero line on a scale from the lowest
    // to the highest total (0 always in it). Totals that are all 0 give no
    // scale: the chart keeps its axes only.
    CBarChartLayout LayoutSummaryChart(const std::vector<double>& totals) const;
    // The accounts report's chart of one account: a bar per month total (in
    // row order), scaled from the smallest total (0 at most) to the largest
    // (0 at least), labelled in the account's currency; axes alone when every
    // total is 0.
    CBarChartLayout LayoutAccountChart(const std::vector<double>& totals, const QString& symbol) const;

    // The report builders, one per kind.
    void BuildSpendingByCategory(QString& out, CMonthList* pMonths, const CTime& start, const CTime& finish,
                                 bool includeTransactions);
    void BuildTransactions(QString& out);
    void BuildIncomeVsSpending(QString& out, CMonthList* pMonths, const CTime& start, const CTime& finish,
                               bool includeTransactions);
    void BuildSummary(QString& out);
    void BuildAccounts(QString& out);
    void BuildBudget(QString& out, CMonthList* pMonths, const CTime& start, const CTime& finish,
                     bool includeTransactions);

    CSettings* m_pSettings = nullptr;
    CAccountFilter* m_pAccountFilter = nullptr;
    CMonthList* m_pMonths = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryFilter* m_pCategoryFilter = nullptr;
    CProject* m_pProject = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    CCvRichEditCtrl* m_pRichEdit = nullptr;
    // Where the finished text and its pictures go instead, when set: a
    // report made off the window's thread, which no viewer may be touched
    // from, hands them to the viewer afterwards.
    CRichContent* m_pContent = nullptr;
    // Set by the owner with a content: what the transactions report and
    // the reports with transaction lists hand on as they are made, their
    // beginning (with its pictures) and then their text some fifteen
    // hundred rows at a time, so that the first page shows at once and the
    // whole text of a long report is never held. Generate then returns,
    // and the content gets, only the text not handed on.
    const CRichStream* m_pStream = nullptr;
    CManager* m_pManager = nullptr;
    // Set by the owner while a report is made off the window's thread: the
    // builders look at it as they go, month by month and row by row, and
    // stop soon after it is set, so a report no longer wanted lets the
    // window go on at once.
    const std::atomic<bool>* m_pCancel = nullptr;
    // Set by the owner for the end of a report alone (the viewer shows it
    // on Ctrl+End while the whole is made): the transactions report then
    // writes only its last rows, at least this many, from one that begins
    // a part of the whole in the viewer, and what follows them; its totals
    // are those of the whole. The reports with transaction lists under
    // their categories (spending by category, income versus spending,
    // budget) write every category row and total, and of each list the
    // rows from one a multiple of a part's rows into it, so that at least
    // this many of the lists' last rows are written whole. 0 for the whole
    // report.
    size_t m_nEndRows = 0;
    // Set by the owner: told the figures of a report with transaction
    // lists as soon as they are known, before its first row is written.
    std::function<void(const std::shared_ptr<const CListFigures>&)> m_onListFigures;
    // Set by the owner for the end alone of a report with transaction
    // lists: the figures the whole report made for the same request, taken
    // instead of computing them again.
    std::shared_ptr<const CListFigures> m_pListFigures;
    // The first of the rows listed that the report writes.
    size_t FirstWrittenRow(size_t rows) const;
    // The chart of the current (or last) report: loaded from picture 267
    // by a builder that draws.
    QImage m_canvas;
    std::array<QColor, kPaletteSize> m_palette;
    int m_nShownCategories = 0;
    CTime m_start;
    CTime m_finish;
    CLanguage* m_pLanguage = nullptr;
    CUtilFuncs* m_pUtilFuncs = nullptr;

private:
    // The font of the charts' texts: the settings' font.
    QFont ChartFont() const;
    // The chart of month totals the summary and accounts reports share, its
    // values labelled in the currency of the symbol without decimals.
    CBarChartLayout LayoutTotalsChart(const std::vector<double>& totals, const QString& symbol) const;
    // Ends the report being built when it was cancelled: Generate catches
    // what this throws.
    void StopIfCancelled() const;
    // Calls visit(day, date) for each day with transactions whose noon lies
    // in the period, in month and day order, looking for a cancel once a
    // month.
    template <typename F>
    void ForEachDayInPeriod(const CMonthList* pMonths, const CTime& from, const CTime& to, F visit) const
    {
        if (!pMonths)
            return;
        for (const CMonth& month : *pMonths) {
            StopIfCancelled();
            for (const CDay& day : month.m_days) {
                if (day.m_transactions.empty())
                    continue;
                const CSimpleDate& date = day.GetDate();
                const CTime noon(date.GetYear(), date.GetMonth(), date.GetDay(), 12, 0, 0);
                if (!(noon < from || to < noon))
                    visit(day, date);
            }
        }
    }
    // The figures of a report with transaction lists: those given
    // (m_pListFigures), else computed for the period (the balance engine's
    // category totals, and the lists when they are shown) and told the
    // owner (m_onListFigures).
    std::shared_ptr<const CListFigures> ListFigures(CMonthList* pMonths, const CTime& from, const CTime& to,
                                                    bool includeTransactions);
    // Called after each row of a long report is written: with a stream,
    // hands on the beginning once it holds the first page's rows (with the
    // pictures of m_headPlacings), and then the text as it grows.
    void HandOnRow(CReportText& report);
    // Rows are written this many at a time between two looks at the
    // cancel flag.
    static constexpr size_t kRowsBetweenCancelChecks = 4096;
    size_t m_nRowsMade = 0;
    // The table rows of the whole report, about, once known (each report
    // knows them before it writes its first row): the content says so.
    size_t m_nWholeRows = 0;
    // The rows of a report of the categories shown with their lists.
    size_t RowsWithLists(const CTransactionsByCategory& lists, const std::function<bool(const CCategory&)>& shown) const;
    bool m_bHeadHandedOn = false;
    std::vector<CRichPlacing> m_headPlacings;
    // Pictures each placed at the first occurrence of its tag: the tag and
    // the picture.
    using CTagPictures = std::vector<std::pair<QString, QImage>>;
    // They go with the beginning handed on for the first page, and are
    // placed once the text is whole.
    void HandOnWithBeginning(const CTagPictures& pictures);
    void PlaceAtTags(const CTagPictures& pictures);
    void BuildKind(QString& out, int kind, const CTime& start, const CTime& finish, CMonthList* pMonths,
                   bool includeTransactions);
    // Steps shared by the builders.
    QString ReadReportTemplate(const QString& fileName) const;
    void RecalculatePeriod();
    void LoadCanvas();
    QString BaseSymbol() const;
    // Puts the finished text into the viewer; false without a viewer.
    bool ShowInViewer(const QString& text);
    // The same for a text made in one piece; out gets what Generate returns.
    bool ShowInViewer(CReportText& text, QString& out);
    // The text a long report is made in: it marks the picture tags as it
    // goes when the report goes to a content.
    CReportText StartReportText() const { return CReportText(*this, m_pContent != nullptr); }
    // The transactions of exactly each category id on the days whose noon
    // lies in the period, in one walk over the months: what
    // CManager::CollectCategoryTransactions gives for each id. Empty without
    // a manager (the lists need one) or months.
    CTransactionsByCategory CollectTransactionsByCategory(CMonthList* pMonths, const CTime& from,
                                                          const CTime& to) const;
    // The rows of the transactions of exactly the category, after the
    // finished header; each of a row's three fields (date, name, amount)
    // is set in italics, which closeItalic ends. False when it has none.
    bool AppendTransactionRows(CReportText& report, const CRowPieces& row, const QString& finishedHeader,
                               const CTransactionsByCategory& lists, int categoryId, const QString& closeItalic);
    // The rows of the transaction lists the report writes, counted by a
    // first pass when only its end is made, and the rows of the lists
    // before the one being written.
    bool m_bCountingLists = false;
    size_t m_nListRows = 0;
    size_t m_nListRowsBefore = 0;
    // The short date of a day, formatted once per report.
    const QString& ShortDateText(const CDay& day);
    // The short dates of the current report by packed date.
    std::unordered_map<qint32, QString> m_shortDates;
    // The day last asked for and its text (in m_shortDates).
    const CDay* m_pLastShortDateDay = nullptr;
    const QString* m_pLastShortDate = nullptr;
    QString SpendingAmountText(double amount) const;
    // An amount in the base currency with the settings' decimals, also 0.
    QString MoneyText(double amount) const;
    // The tag "<TransactionAmount>" shows the amounts of the lists, each in
    // its account's currency.
    void NeedTransactionAmounts(CReportColumns& columns, const CTransactionsByCategory& lists) const;
    // The face of the report's font (empty: the default font).
    QString ReportFace() const;
    // The tag shows amounts of the range in the currency of the symbol with
    // the settings' decimals: the texts of its two ends.
    void NeedMoney(CReportColumns& columns, const QString& tag, const CValueRange& range, const QString& symbol) const;
};
