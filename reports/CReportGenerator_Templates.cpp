// Reading the report templates, cutting their sections, the tags every
// report fills alike and the language header.
#include "reports/CReportGenerator.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CProject.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>

namespace {

// A common tag and the numbered texts that make its value, joined by "/".
struct CTextTag
{
    const char* tag;
    int first;
    int second; // -1: one text only
};

// The order of the entries does not matter. Each tag includes its closing ">", so the tag for one
// account cannot match inside the tag for several.
constexpr CTextTag kTextTags[] = {
    {"<Text-Accounts>", 49, -1},
    {"<Text-Month/Year>", 166, 167},
    {"<Text-Income>", 57, -1},
    {"<Text-Expense>", 59, -1},
    {"<Text-Difference>", 127, -1},
    {"<Text-Total>", 53, -1},
    {"<Text-Startup-Capital>", 129, -1},
    {"<Text-Expense-Categories>", 193, -1},
    {"<Text-Income-Categories>", 218, -1},
    {"<Text-Income/Expense>", 57, 59},
    {"<Text-Please-Wait>", 191, -1},
    {"<Text-Category>", 50, -1},
    {"<Text-Grand-Total>", 190, -1},
    {"<Text-through>", 194, -1},
    {"<Text-Date>", 62, -1},
    {"<Text-Transaction>", 90, -1},
    {"<Text-Transactions>", 138, -1},
    {"<Text-Account>", 48, -1},
    {"<Text-Amount>", 51, -1},
    {"<Text-Type>", 64, -1},
    {"<Text-Summary-Report>", 192, -1},
    {"<Text-Spending-By-Category>", 96, -1},
    {"<Text-BudgetReport>", 207, -1},
    {"<Text-Plan>", 208, -1},
    {"<Text-Actual>", 209, -1},
    {"<Text-Actual%>", 210, -1},
};

// A currency sign or letter and its escape in Russian and in every other
// language; null means the character stays as it is. U+20AA is built apart,
// since its escape names the language.
struct CSignEscape
{
    char16_t sign;
    const char* russian;
    const char* other;
};

constexpr CSignEscape kSignEscapes[] = {
    {0x20A0, "\\f0\\u8352?", "\\f0\\u8352?"},
    {0x20A1, "\\f0\\u8353?", "\\f0\\u8353?"},
    {0x20A2, "\\f0\\u8354?", "\\f0\\u8354?"},
    {0x20A3, "\\f0\\u8355?", "\\f0\\u8355?"},
    {0x20A4, "\\f0\\u8356?", "\\f0\\u8356?"},
    {0x20A5, "\\f0\\u8357?", "\\f0\\u8357?"},
    {0x20A6, "\\f0\\u8358?", "\\f0\\u8358?"},
    {0x20A7, "\\f0\\u8359?", "\\f0\\u8359?"},
    {0x20A8, "\\f0\\u8360?", "\\f0\\u8360?"},
    {0x20A9, "\\f0\\u8361?", "\\f0\\u8361?"},
    {0x20AA, "\\lang1037\\f1\\rtlch\\'a4\\ltrch\\lang0149 ", nullptr},
    {0x20AB, "\\f2\\u8363?", "\\f2\\u8363?"},
    {0x20AC, "\\f0\\'88", "\\f0\\'80"},
    {0x20AD, "\\f0\\u8365?", "\\f0\\u8365?"},
    {0x20AE, "\\f0\\u8366?", "\\f0\\u8366?"},
    {0x20AF, "\\f0\\u8367?", "\\f0\\u8367?"},
    {0x00A2, "\\f0\\u162?", "\\f0\\'a2"},
    {0x00A3, "\\f0\\u163?", "\\f0\\'a3"},
    {0x00A4, "\\f0\\'a4", "\\f0\\'a4"},
    {0x00A5, "\\f0\\u165?", "\\f0\\'a5"},
    {0x0142, "\\f0\\u322?", "\\f0\\u322?"},
    {0x010D, "\\f0\\u269?", "\\f0\\u269?"},
    {0x0192, "\\f0\\u402?", "\\f0\\'83"},
    {0x0440, nullptr, "\\f0\\u1088?"},
    {0x0443, nullptr, "\\f0\\u1091?"},
    {0x0431, nullptr, "\\f0\\u1073?"},
};

// The header and the language number of the non-Russian U+20AA escape.
struct CLanguageHeader
{
    const char* code;
    const char* header;
    // Null marks Russian: the CReportText constructor chooses its fonts and escapes by this test,
    // so an entry for another language needs a number here.
    const char* sheqelLanguage;
};

constexpr CLanguageHeader kHeaders[] = {
    {"ru", "{\\rtf1\\fbidis\\ansi\\ansicpg1251\\deff0\\deflang1049", nullptr},
    {"de", "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1031", "1031"},
    {"es", "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang3082", "1033"},
    {"pt-br", "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1046", "1046"},
};
constexpr CLanguageHeader kEnglishHeader = {"en", "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033", "1033"};

// The match is exact, including case: "pt-BR" does not find "pt-br" and gets the English header,
// as an empty or unlisted code does. The reference stays valid, since the tables live as long as
// the program.
const CLanguageHeader& HeaderOf(const QString& code)
{
    for (const CLanguageHeader& h : kHeaders)
        if (code == QLatin1String(h.code))
            return h;
    return kEnglishHeader;
}

QString FindBetween(const QString& text, const QString& startTag, const QString& endTag)
{
    // ExtractSection takes its text by non-const reference because it can remove the section, so a
    // const text needs a copy to pass.
    QString copy = text;
    return CReportGenerator::ExtractSection(copy, startTag, endTag, false);
}

// Where the section's start tag begins and where its end tag ends; nothing
// when either is missing or the end comes before the start.
bool SectionBounds(const QString& text, const QString& startTag, const QString& endTag, qsizetype& s, qsizetype& e)
{
    // Only the first occurrence of each tag counts, and e is one past the end tag. In
    // "ab<S>x<E>cd" s is 2 and e is 9. On failure s may still have been written, so callers use
    // the bounds only after a true result.
    s = text.indexOf(startTag);
    const qsizetype end = text.indexOf(endTag);
    if (s < 0 || end < 0 || end < s)
        return false;
    e = end + endTag.size();
    return true;
}

} // namespace

// An empty path means that no install folder is known; ReadTemplate turns it into an empty text.
QString CReportGenerator::GetTemplatePath(const QString& fileName) const
{
    const QString install = m_pSettings ? m_pSettings->GetInstallFolder() : QString();
    if (install.isEmpty())
        return QString();
    return QDir(install).filePath(QStringLiteral("Resources/Templates/") + fileName);
}

// Reads the file line by line and ends each line with a single "\n", the last one included:
// "a\r\nb" becomes "a\nb\n". A file that is missing, cannot be opened or is empty gives the same
// empty result.
QString CReportGenerator::ReadTemplate(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // Bytes are characters of the same number: the template's RTF escapes,
    // not a code page, decide what the reader shows.
    QString result;
    result.reserve(bytes.size() + 1);
    qsizetype lineStart = 0;
    while (lineStart < bytes.size()) {
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        const qsizetype next = lineEnd < 0 ? bytes.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = bytes.size();
        qsizetype contentEnd = lineEnd;
        // Only a "\r" directly before the line's end is dropped. The first test keeps an empty
        // line from looking at the byte before its own start.
        if (contentEnd > lineStart && bytes.at(contentEnd - 1) == '\r')
            --contentEnd;
        result += QString::fromLatin1(bytes.constData() + lineStart, contentEnd - lineStart);
        result += QLatin1Char('\n');
        lineStart = next;
    }
    return result;
}

// Returns the text between the tags, without them, or nothing when SectionBounds finds no section.
// With remove set, the tags are taken out of the text even if only one of them is there.
QString CReportGenerator::ExtractSection(QString& text, const QString& startTag, const QString& endTag, bool remove)
{
    qsizetype s = 0;
    qsizetype e = 0;
    QString content;
    if (SectionBounds(text, startTag, endTag, s, e)) {
        content = text.mid(s, e - s);
        content.replace(startTag, QString());
        content.replace(endTag, QString());
    }
    if (remove) {
        // An empty search string would match at every position, so empty content is not searched
        // for.
        if (!content.isEmpty())
            text.replace(content, QString());
        text.replace(startTag, QString());
        text.replace(endTag, QString());
    }
    return content;
}

QString CReportGenerator::GetHeader(const QString& text)
{
    return FindBetween(text, QStringLiteral("<Header>"), QStringLiteral("</Header>"));
}

QString CReportGenerator::GetFooter(const QString& text)
{
    return FindBetween(text, QStringLiteral("<Footer>"), QStringLiteral("</Footer>"));
}

// Splits the text so that a caller can repeat the block once per row and join the parts again:
// "ab<S>x<E>cd" gives "ab", "x" and "cd". Without a complete section the whole text goes to
// "before", and joining still gives the text back.
CSectionCut CReportGenerator::CutSection(const QString& text, const QString& startTag, const QString& endTag)
{
    CSectionCut cut;
    qsizetype s = 0;
    qsizetype e = 0;
    if (!SectionBounds(text, startTag, endTag, s, e)) {
        cut.before = text;
        return cut;
    }
    cut.before = text.left(s);
    cut.after = text.mid(e);
    cut.block = text.mid(s, e - s);
    cut.block.replace(startTag, QString());
    cut.block.replace(endTag, QString());
    return cut;
}

// Makes a plain value fit to stand in RTF text: "A{1}" becomes "A\{1\}". The value must not be RTF
// already, since its backslashes would be doubled.
QString CReportGenerator::EscapeValue(const QString& value)
{
    // Most values (names, dates, amounts) hold nothing to escape: they go
    // as they are, without a copy.
    const auto special = [](QChar c) {
        // This test must name the same characters as the switch below. One missing here would go
        // out unescaped whenever it is the only special character in the value.
        const char16_t u = c.unicode();
        return u == u'\\' || u == u'{' || u == u'}' || u == u'<' || u == kPictureMark.unicode();
    };
    if (std::none_of(value.begin(), value.end(), special))
        return value;
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'{':
            escaped += QLatin1String("\\{");
            break;
        case u'}':
            escaped += QLatin1String("\\}");
            break;
        case u'<':
            // Hex 3c is the code of "<", so the reader shows the sign while searches for tags no
            // longer see one.
            escaped += QLatin1String("\\'3c");
            break;
        case kPictureMark.unicode():
            // The mark is replaced, not escaped, so a value cannot bring a picture mark of its own
            // into the report.
            escaped += QChar(QChar::ReplacementCharacter);
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Fills every occurrence of the tag. Because the value's "<" is escaped, a later call cannot take
// part of an earlier value for a tag, and the order of the calls does not matter for that.
void CReportGenerator::ReplaceTagByValue(QString& text, const QString& tag, const QString& value)
{
    text.replace(tag, EscapeValue(value));
}

QString CReportGenerator::ReplaceCommonTags(const QString& text) const
{
    QString result = text;
    const auto longDate = [this](const CTime& t) {
        return m_pUtilFuncs ? m_pUtilFuncs->FormatLongDateNoWeekday(t.GetMonth(), t.GetDay(), t.GetYear()) : QString();
    };
    ReplaceTagByValue(result, QStringLiteral("<StartDate>"), longDate(m_start));
    ReplaceTagByValue(result, QStringLiteral("<FinishDate>"), longDate(m_finish));
    ReplaceTagByValue(result, QStringLiteral("<ProjectName>"), m_pProject ? m_pProject->m_strName : QString());
    ReplaceTagByValue(result, QStringLiteral("<Today>"), longDate(CTime::GetCurrentTime()));
    for (const CTextTag& t : kTextTags) {
        // Without a language the value stays empty, so the tag disappears from the report instead
        // of being printed.
        QString value;
        if (m_pLanguage) {
            value = m_pLanguage->GetText(t.first);
            if (t.second >= 0)
                value += QLatin1Char('/') + m_pLanguage->GetText(t.second);
        }
        ReplaceTagByValue(result, QLatin1String(t.tag), value);
    }
    return result;
}

// Marking is off here, so picture tags stay in the text as they are; BuildSummary names them
// afterwards when it inserts its bitmaps.
QString CReportGenerator::ApplyLanguageHeader(const QString& text) const
{
    return CReportText(*this, false).Finish(text);
}

// Works out the fonts, the header and the list of escapes once, so that each later piece of the
// report is finished from these members without asking the settings again.
CReportText::CReportText(const CReportGenerator& generator, bool markPictureTags) : m_bMark(markPictureTags)
{
    const CSettings* pSettings = generator.m_pSettings;
    const QString code = pSettings ? pSettings->language : QString();
    const CLanguageHeader& language = HeaderOf(code);
    const bool russian = language.sheqelLanguage == nullptr;
    // The font name stands inside an RTF group, where a brace or backslash of its own would break
    // the font table.
    const QString face = pSettings ? CReportGenerator::EscapeValue(FaceName(pSettings->font)) : QString();

    // Both tables define f0, f1 and f2, because the escapes switch to these numbers. f1 has the
    // Hebrew character set, 177, which the sheqel escape relies on.
    if (russian)
        m_fonts = QStringLiteral("{\\f0\\fnil\\fcharset204 ") + face + QStringLiteral(";}{\\f1\\fnil\\fcharset177 ") +
                  face + QStringLiteral(";}{\\f2\\fswiss\\fcharset204{\\*\\fname ") + face + QStringLiteral(";}") +
                  face + QStringLiteral(";}");
    else
        m_fonts = QStringLiteral("{\\f0\\fswiss\\fprq2\\fcharset0 ") + face +
                  QStringLiteral(";}{\\f1\\fswiss\\fprq2\\fcharset177 ") + face +
                  QStringLiteral(";}{\\f2\\fswiss\\fprq2\\fcharset0 ") + face + QStringLiteral(";}");
    m_header = QLatin1String(language.header);

    for (const CSignEscape& s : kSignEscapes) {
        const char* escape = russian ? s.russian : s.other;
        // The sheqel escape switches the language to Hebrew and then back to the report's, so for
        // English it ends in "\lang1033 ". The closing space ends the control word and is not
        // shown.
        if (s.sign == 0x20AA && !russian)
            m_escapes.emplace_back(s.sign, QStringLiteral("\\lang1037\\f1\\rtlch\\'a4\\ltrch\\lang") +
                                               QLatin1String(language.sheqelLanguage) + QLatin1Char(' '));
        else if (escape)
            m_escapes.emplace_back(s.sign, QLatin1String(escape));
    }
}

void CReportText::AppendEscaped(QString& out, QStringView piece) const
{
    // Every escape is plain ASCII, so one pass over the text gives what the
    // replacements one sign after the other would. The text between two
    // signs goes over whole; a report of many rows has few signs among
    // millions of characters.
    qsizetype copied = 0;
    // For "5€" the sign is found at 1: "5" is copied, the escape follows and copied becomes 2,
    // which leaves nothing for the last append.
    for (qsizetype at = 0; at < piece.size(); ++at) {
        const char16_t u = piece[at].unicode();
        if (u < 0xA2)
            continue;
        for (const auto& [sign, escape] : m_escapes) {
            if (sign != u)
                continue;
            out += piece.sliced(copied, at - copied);
            out += escape;
            copied = at + 1;
            break;
        }
    }
    // When the piece ends in a sign, copied equals its size and this appends an empty view.
    out += piece.sliced(copied);
}

QString CReportText::Finish(QStringView piece) const
{
    // The header and fonts go in before the escaping, so a listed sign in the font name is escaped
    // as well. Marking comes last and works on the finished text.
    QString headed = piece.toString();
    headed.replace(QStringLiteral("<Lang-Header>"), m_header);
    headed.replace(QStringLiteral("<Lang-Fonts>"), m_fonts);
    QString escaped;
    escaped.reserve(headed.size() + 16);
    AppendEscaped(escaped, headed);
    if (!m_bMark)
        return escaped;
    QString marked;
    marked.reserve(escaped.size() + 16);
    CReportGenerator::AppendMarked(marked, escaped);
    return marked;
}

// A tag has to lie whole within one piece, since each piece is searched by itself. Values passed
// through EscapeValue hold no "<" and take the shorter way.
void CReportText::Append(QStringView piece)
{
    // A tag can only start at a "<"; without one the piece needs its signs
    // escaped at most.
    if (piece.contains(u'<'))
        m_text += Finish(piece);
    else
        AppendEscaped(m_text, piece);
}

// Splits a row's template at its tags and finishes the fixed text between them once, so this work
// is not repeated for each row. There is one piece more than there are fields: "a<X>b<Y>" gives
// the pieces "a", "b" and an empty one, with fields 0 and 1.
CRowPieces::CRowPieces(const QString& block, const std::vector<QString>& tags, const CReportText& text)
{
    std::vector<std::pair<qsizetype, int>> found;
    // Finds every occurrence of every tag, so a tag used twice is filled twice. Tags must not be
    // empty: the search moves on by the tag's length and would not end.
    for (int field = 0; field < int(tags.size()); ++field)
        for (qsizetype at = block.indexOf(tags[size_t(field)]); at >= 0;
             at = block.indexOf(tags[size_t(field)], at + tags[size_t(field)].size()))
            found.push_back({at, field});
    // Sorts by position, and at the same position by field, so of two tags starting together the
    // one earlier in the list is taken.
    std::sort(found.begin(), found.end());
    qsizetype from = 0;
    for (const auto& [at, field] : found) {
        if (at < from)
            continue; // inside a tag already taken
        m_pieces.push_back(text.Finish(QStringView(block).mid(from, at - from)));
        m_fields.push_back(field);
        from = at + tags[size_t(field)].size();
    }
    // Added even when nothing follows the last tag, which keeps the count of pieces one above that
    // of the fields. A block without tags becomes this single piece.
    m_pieces.push_back(text.Finish(QStringView(block).mid(from)));
}
