/*
 * Turns RTF text into a CRtfDocument in a single pass. CTokenizer cuts the text into tokens;
 * CParser::Run takes them one by one, keeps a stack of State that follows the open groups, and
 * handles each token by the destination of the innermost group. Text gathers in a paragraph, then
 * in cells and rows, and ends up in the document. For long texts the parser can cut after a number
 * of table rows, hand the finished part to a sink and be copied there, so that ReadPart or
 * CPartStream can go on from the copy.
 */
#include "platform/CRtfReader.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace {

// ---------------------------------------------------------------- tokens

enum class TokenKind
{
    // Also what a lone backslash or a cut-off hex escape at the very end gives, so Run stops there
    // as at the normal end.
    End,
    GroupOpen,
    GroupClose,
    Word,   // control word, with or without a number
    Symbol, // control symbol: a backslash and one non-letter
    Hex,    // \'hh
    Char    // one character of plain text
};

struct Token
{
    TokenKind kind = TokenKind::End;
    QStringView name; // control word
    bool hasParam = false;
    int param = 0;
    QChar ch; // symbol or text character; the byte of a hex escape
};

// Splits the text into tokens. Numbers saturate at the 32-bit range, names
// are bounded, and a truncated escape at the end is dropped.
class CTokenizer
{
public:
    explicit CTokenizer(QStringView text) : m_text(text) {}

    Token Next()
    {
        Token token;
        if (m_pos >= m_text.size())
            return token;
        const QChar c = m_text[m_pos++];
        if (c == u'{') {
            token.kind = TokenKind::GroupOpen;
        } else if (c == u'}') {
            token.kind = TokenKind::GroupClose;
        } else if (c == u'\\') {
            ReadEscape(token);
        } else {
            token.kind = TokenKind::Char;
            token.ch = c;
        }
        return token;
    }

    // The index just after the last token, its delimiting space included. EndPart hands it on as
    // the place where the next part begins.
    qsizetype Position() const { return m_pos; }
    void SetPosition(qsizetype pos) { m_pos = pos; }

    // The raw data of \binN: at most what is left.
    QStringView TakeRaw(qsizetype count)
    {
        // A negative count becomes 0 and one past the end becomes the rest, so a false \bin number
        // moves the position neither back nor beyond the text.
        count = std::clamp<qsizetype>(count, 0, m_text.size() - m_pos);
        const QStringView raw = m_text.mid(m_pos, count);
        m_pos += count;
        return raw;
    }

private:
    static bool IsLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static int HexValue(QChar c)
    {
        if (IsDigit(c))
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    }

    // Reads what follows a backslash, which Next has already taken. A non-letter makes a symbol or
    // a hex escape; letters make a control word with an optional signed number and one optional
    // space. In "\li-720 x" the token is the name li with param -720, the space is swallowed and x
    // is the next token.
    void ReadEscape(Token& token)
    {
        if (m_pos >= m_text.size())
            return; // a lone backslash at the end: End
        const QChar c = m_text[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            if (c == u'\'') {
                ReadHex(token);
                return;
            }
            token.kind = TokenKind::Symbol;
            token.ch = c;
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && IsLetter(m_text[m_pos]))
            ++m_pos;
        // Real control words are short; a longer run of letters is kept
        // as one unknown word.
        token.kind = TokenKind::Word;
        // The whole run is passed over but at most 32 letters are kept. The names in Words() are
        // all shorter, so a cut name cannot match one by accident.
        token.name = m_text.mid(start, std::min<qsizetype>(m_pos - start, 32));
        bool negative = false;
        // A minus sign counts only with a digit after it; otherwise it stays in the text as a
        // character of its own.
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == u'-' && IsDigit(m_text[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
            qint64 value = 0;
            while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
                // The cap of 2^32 in each round keeps the 64-bit product from overflowing however
                // many digits come. The clamp below then brings 99999999999 down to 2147483647.
                value = std::min<qint64>(value * 10 + (m_text[m_pos].unicode() - u'0'), qint64(1) << 32);
                ++m_pos;
            }
            if (negative)
                value = -value;
            token.hasParam = true;
            token.param = int(std::clamp<qint64>(value, -2147483647, 2147483647));
        }
        if (m_pos < m_text.size() && m_text[m_pos] == u' ')
            ++m_pos; // the delimiter belongs to the word
    }

    void ReadHex(Token& token)
    {
        if (m_pos + 1 >= m_text.size()) {
            m_pos = m_text.size(); // truncated escape: the input ends
            return;
        }
        const int high = HexValue(m_text[m_pos]);
        const int low = HexValue(m_text[m_pos + 1]);
        if (high < 0 || low < 0) {
            // Not an escape after all: leave the characters as text.
            token.kind = TokenKind::Symbol;
            // m_pos still stands before the two characters, so they come back as ordinary tokens;
            // the apostrophe symbol itself shows nothing.
            token.ch = u'\'';
            return;
        }
        m_pos += 2;
        token.kind = TokenKind::Hex;
        // For \'e9 this is 14 * 16 + 9 = 233. In text and font names it is a byte of some code
        // page, not yet a character; DecodeBytes turns it into one.
        token.ch = QChar(ushort(high * 16 + low));
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// ------------------------------------------------------------- words

enum class W
{
    Unknown,
    FontTable,
    ColorTable,
    Pict,
    SkipDest,
    // The group keeps the destination of its parent; the word only prevents the skipping that a \*
    // before it would cause.
    KeepDest,
    Red,
    Green,
    Blue,
    F,
    FCharset,
    Deff,
    AnsiCpg,
    FixedCpg, // \mac \pc \pca: the code page is the argument
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Color,
    Background,
    Pard,
    Align,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    Par,
    Char, // the argument is the character
    Unicode,
    UnicodeSkip,
    Bin,
    RowDefaults,
    CellX,
    Cell,
    Row,
    InTable,
    CellShading,
    CellBorder, // the argument is the side: 0 left, 1 top, 2 right, 3 bottom
    BorderNone,
    PictType, // the argument: 1 PNG, 0 any other kind
    PicWidth,
    PicHeight,
    PicGoalWidth,
    PicGoalHeight,
    PicScaleX,
    PicScaleY
};

// What a control word means to the parser. Several words share one W and differ in arg, as \ql and
// \qc do; a word that is not in the table gives Unknown with 0.
struct WordInfo
{
    W word = W::Unknown;
    int arg = 0;
};

// Built once on first use and only read afterwards, so parsers in several threads can share it.
// Names are matched in their exact case.
const QHash<QString, WordInfo>& Words()
{
    static const QHash<QString, WordInfo> words = [] {
        QHash<QString, WordInfo> w;
        w.insert(QStringLiteral("fonttbl"), {W::FontTable});
        w.insert(QStringLiteral("colortbl"), {W::ColorTable});
        w.insert(QStringLiteral("pict"), {W::Pict});
        // Destinations whose text is not part of the document.
        for (const char* name : {"info", "stylesheet", "header", "footer", "headerl", "headerr", "headerf",
                                 "footerl", "footerr", "footerf", "footnote", "fldinst", "nonshppict", "xe",
                                 "tc", "txe", "private", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                                 "filetbl", "generator", "themedata", "colorschememapping", "latentstyles",
                                 "datastore", "objdata", "objclass", "bkmkstart", "bkmkend", "fldtype"})
            w.insert(QString::fromLatin1(name), {W::SkipDest});
        // Destinations whose content is shown even when marked optional.
        w.insert(QStringLiteral("shppict"), {W::KeepDest});
        // A field's result is shown while its instruction, \fldinst, is skipped. In the same way
        // \shppict is kept and \nonshppict skipped, so a picture written in both forms appears
        // once.
        w.insert(QStringLiteral("fldrslt"), {W::KeepDest});
        w.insert(QStringLiteral("red"), {W::Red});
        w.insert(QStringLiteral("green"), {W::Green});
        w.insert(QStringLiteral("blue"), {W::Blue});
        w.insert(QStringLiteral("f"), {W::F});
        w.insert(QStringLiteral("fcharset"), {W::FCharset});
        w.insert(QStringLiteral("deff"), {W::Deff});
        w.insert(QStringLiteral("ansicpg"), {W::AnsiCpg});
        w.insert(QStringLiteral("mac"), {W::FixedCpg, 10000});
        w.insert(QStringLiteral("pc"), {W::FixedCpg, 437});
        w.insert(QStringLiteral("pca"), {W::FixedCpg, 850});
        w.insert(QStringLiteral("plain"), {W::Plain});
        w.insert(QStringLiteral("b"), {W::Bold});
        w.insert(QStringLiteral("i"), {W::Italic});
        for (const char* name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulth", "ulw",
                                 "ulwave", "ulthd", "ulthdash"})
            w.insert(QString::fromLatin1(name), {W::Underline});
        w.insert(QStringLiteral("ulnone"), {W::UnderlineNone});
        w.insert(QStringLiteral("strike"), {W::Strike});
        w.insert(QStringLiteral("fs"), {W::FontSize});
        w.insert(QStringLiteral("cf"), {W::Color});
        w.insert(QStringLiteral("cb"), {W::Background});
        w.insert(QStringLiteral("highlight"), {W::Background});
        w.insert(QStringLiteral("pard"), {W::Pard});
        w.insert(QStringLiteral("ql"), {W::Align, int(CRtfAlign::Left)});
        w.insert(QStringLiteral("qc"), {W::Align, int(CRtfAlign::Center)});
        w.insert(QStringLiteral("qr"), {W::Align, int(CRtfAlign::Right)});
        w.insert(QStringLiteral("qj"), {W::Align, int(CRtfAlign::Justify)});
        w.insert(QStringLiteral("li"), {W::LeftIndent});
        w.insert(QStringLiteral("ri"), {W::RightIndent});
        w.insert(QStringLiteral("fi"), {W::FirstIndent});
        w.insert(QStringLiteral("sb"), {W::SpaceBefore});
        w.insert(QStringLiteral("sa"), {W::SpaceAfter});
        // Nested tables are not modelled: the end of a nested cell or row only ends a paragraph,
        // which stays in the outer cell while \intbl holds. Section and page breaks count as
        // paragraph ends too.
        for (const char* name : {"par", "sect", "page", "nestcell", "nestrow"})
            w.insert(QString::fromLatin1(name), {W::Par});
        w.insert(QStringLiteral("tab"), {W::Char, u'\t'});
        w.insert(QStringLiteral("line"), {W::Char, QChar::LineSeparator});
        w.insert(QStringLiteral("emdash"), {W::Char, 0x2014});
        w.insert(QStringLiteral("endash"), {W::Char, 0x2013});
        w.insert(QStringLiteral("bullet"), {W::Char, 0x2022});
        w.insert(QStringLiteral("lquote"), {W::Char, 0x2018});
        w.insert(QStringLiteral("rquote"), {W::Char, 0x2019});
        w.insert(QStringLiteral("ldblquote"), {W::Char, 0x201C});
        w.insert(QStringLiteral("rdblquote"), {W::Char, 0x201D});
        w.insert(QStringLiteral("emspace"), {W::Char, 0x2003});
        w.insert(QStringLiteral("enspace"), {W::Char, 0x2002});
        w.insert(QStringLiteral("qmspace"), {W::Char, 0x2005});
        w.insert(QStringLiteral("u"), {W::Unicode});
        w.insert(QStringLiteral("uc"), {W::UnicodeSkip});
        w.insert(QStringLiteral("bin"), {W::Bin});
        w.insert(QStringLiteral("trowd"), {W::RowDefaults});
        w.insert(QStringLiteral("cellx"), {W::CellX});
        w.insert(QStringLiteral("cell"), {W::Cell});
        w.insert(QStringLiteral("row"), {W::Row});
        w.insert(QStringLiteral("intbl"), {W::InTable});
        w.insert(QStringLiteral("clcbpat"), {W::CellShading});
        w.insert(QStringLiteral("clbrdrl"), {W::CellBorder, 0});
        w.insert(QStringLiteral("clbrdrt"), {W::CellBorder, 1});
        w.insert(QStringLiteral("clbrdrr"), {W::CellBorder, 2});
        w.insert(QStringLiteral("clbrdrb"), {W::CellBorder, 3});
        w.insert(QStringLiteral("brdrnone"), {W::BorderNone});
        w.insert(QStringLiteral("pngblip"), {W::PictType, 1});
        for (const char* name : {"jpegblip", "emfblip", "wmetafile", "dibitmap", "wbitmap", "macpict",
                                 "pmmetafile"})
            w.insert(QString::fromLatin1(name), {W::PictType, 0});
        w.insert(QStringLiteral("picw"), {W::PicWidth});
        w.insert(QStringLiteral("pich"), {W::PicHeight});
        w.insert(QStringLiteral("picwgoal"), {W::PicGoalWidth});
        w.insert(QStringLiteral("pichgoal"), {W::PicGoalHeight});
        w.insert(QStringLiteral("picscalex"), {W::PicScaleX});
        w.insert(QStringLiteral("picscaley"), {W::PicScaleY});
        return w;
    }();
    return words;
}

// ------------------------------------------------------------- parser

enum class Dest
{
    Text,
    Skip,
    FontTable,
    ColorTable,
    Picture
};

// The settings of one group. Opening a group copies the whole State and closing it drops the copy,
// so a \b inside braces ends with them.
struct State
{
    Dest dest = Dest::Text;
    CRtfCharFormat chars;
    int font = -1; // RTF font number; its character set decodes \'hh
    CRtfParaFormat para;
    bool inTable = false;
    int unicodeSkip = 1; // \uc
};

struct FontEntry
{
    QString face;
    int charset = -1;
};

struct CellDefinition
{
    int rightEdge = 0;
    CRtfColor shading;
    CRtfCellBorders borders;
};

struct PictureData
{
    bool png = false;
    QByteArray bytes;
    int nibble = -1; // a first hex digit waiting for its second
    CRtfPicture picture;
};

// Bounds for numbers that become layout lengths, so no input asks for a
// page-sized indent or a font of thousands of points.
constexpr int kMaxTwips = 31680; // 22 inches
// Half of 3276 is 1638, the largest size in points.
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxPictureTwips = 31680;

// The decoders of the code pages met so far. They are made when first
// needed, so a copy of a reader starts without them.
struct CDecoders
{
    std::map<int, QStringDecoder> map;
    CDecoders() = default;
    // A QStringDecoder can be moved but not copied. Leaving the map empty here is what lets
    // CParser, and with it CResume, be copied at all.
    CDecoders(const CDecoders&) {}
    CDecoders& operator=(const CDecoders&)
    {
        map.clear();
        return *this;
    }
};

// Holds the whole state of the reading in members, so that a copy taken right after a row can go
// on by itself. Content moves one way: from m_para to m_cellParagraphs, to m_rowCells, to a row in
// m_doc.blocks; outside tables m_para goes straight to the blocks. One object serves one Run,
// which moves m_doc out.
class CParser
{
public:
    // Hands on the part read so far, where the text goes on, and the reader
    // as it stands there; false stops the reading.
    using CPartSink = std::function<bool(CRtfDocument&& part, qsizetype next, const CParser& reader)>;

    explicit CParser(QStringView text, const std::atomic<bool>* pCancel = nullptr) : m_tokens(text), m_pCancel(pCancel)
    {
    }

    // Goes on as the given reader stood, over the text up to `to`, from the
    // position `from` on.
    CParser(const CParser& reader, QStringView text, qsizetype from, qsizetype to, const std::atomic<bool>* pCancel)
        : CParser(reader)
    {
        // The copy still refers to the text, the cancel flag and the sink of the call it was taken
        // in, which may be gone by now, so all three are replaced. Until SetParts is called it
        // reads on in one piece.
        m_tokens = CTokenizer(text.left(to));
        m_tokens.SetPosition(from);
        m_pCancel = pCancel;
        m_nPartRows = 0;
        m_pSink = nullptr;
    }

    // A part ends after every `rows`-th row of a table.
    void SetParts(size_t rows, const CPartSink* pSink)
    {
        // Only the pointer is kept, so the sink has to live until Run returns. With 0 rows, the
        // initial value, no part ends.
        m_nPartRows = rows;
        m_pSink = pSink;
    }

    // Reads to the end of the text, to the closing brace of the {\rtf group, to a cancel or to the
    // sink's stop, whichever comes first. Each way leads through FinishDocument, so a cancelled
    // read returns what it had so far, and the caller has to look at the flag to tell the
    // difference.
    CRtfDocument Run()
    {
        // A resumed reader brings its stack along. A new one starts with a base entry below the
        // first group, which is why the {\rtf group is found at size 2.
        if (m_stack.empty())
            m_stack.push_back(State());
        // A look at the cancel flag every so many tokens costs nothing.
        constexpr unsigned kCancelEvery = 4096;
        unsigned tokens = 0;
        for (Token token = m_tokens.Next(); token.kind != TokenKind::End && !m_bStopped; token = m_tokens.Next()) {
            if (m_pCancel && ++tokens % kCancelEvery == 0 && m_pCancel->load(std::memory_order_relaxed))
                break;
            // Hex bytes wait in m_bytes until another kind of token comes, because a character may
            // take two: \'82\'a0 in code page 932 is one letter. They are decoded before that
            // token is handled, as a word or brace may change the format they were written in.
            if (token.kind != TokenKind::Hex)
                FlushBytes();
            // Inside a group nested too deeply only the depth is counted: for {a{b}c} m_overflow
            // goes 1, 2, 1, 0. The data of \binN is still jumped over, because it may contain
            // braces.
            if (m_overflow > 0) {
                if (token.kind == TokenKind::GroupOpen)
                    ++m_overflow;
                else if (token.kind == TokenKind::GroupClose)
                    --m_overflow;
                else if (token.kind == TokenKind::Word && token.name == u"bin" && token.param > 0)
                    m_tokens.TakeRaw(token.param);
                continue;
            }
            if (token.kind == TokenKind::GroupOpen) {
                m_skip = 0;
                m_starred = false;
                // The base entry counts in the size, so kMaxDepth nested groups fit and the next
                // one is refused.
                if (int(m_stack.size()) > CRtfReader::kMaxDepth) {
                    m_overflow = 1;
                    m_doc.bCut = true;
                    continue;
                }
                m_stack.push_back(m_stack.back());
                continue;
            }
            if (token.kind == TokenKind::GroupClose) {
                m_skip = 0;
                m_starred = false;
                // TakeParagraph reads the format from the top State, so this has to come before
                // CloseGroup pops it.
                if (m_rtfGroup && m_stack.size() == 2 && !m_para.runs.empty())
                    EndParagraph(); // the last paragraph, in the format it was written in
                CloseGroup();
                // The outermost group ends the document; what follows it
                // (an extra closing brace, trailing text) is not read.
                if (m_rtfGroup && m_stack.size() == 1)
                    break;
                continue;
            }
            if (m_skip > 0) {
                // A \uN's fallback: each text character, escape or control
                // word counts as one; the data of \binN goes with it.
                --m_skip;
                if (token.kind == TokenKind::Word && token.name == u"bin" && token.param > 0)
                    m_tokens.TakeRaw(token.param);
                continue;
            }
            switch (token.kind) {
            case TokenKind::Word:
                OnWord(token);
                break;
            case TokenKind::Symbol:
                OnSymbol(token.ch);
                break;
            case TokenKind::Hex:
                OnHex(uchar(token.ch.unicode()));
                break;
            case TokenKind::Char:
                OnChar(token.ch);
                break;
            default:
                break;
            }
        }
        FlushBytes();
        FinishDocument();
        return std::move(m_doc);
    }

private:
    State& Cur() { return m_stack.back(); }

    // --------------------------------------------------- groups

    void CloseGroup()
    {
        if (m_stack.size() <= 1)
            return;
        // Copied before the pop, since the steps below need the parent on top: FinishPicture takes
        // the character format from there.
        const State closing = m_stack.back();
        m_stack.pop_back();
        const Dest parent = Cur().dest;
        if (closing.dest == Dest::FontTable)
            FlushFontBytes();
        // Leaving the table commits an entry that had no ';' of its own. With {\fonttbl{\f0
        // Arial;}} the name was stored at the ';', so both closing braces find it empty and change
        // nothing.
        if (closing.dest == Dest::FontTable && parent != Dest::FontTable)
            CommitFont();
        else if (closing.dest == Dest::FontTable && !m_fontName.trimmed().isEmpty())
            CommitFont(); // an entry in its own group without its ';'
        // Groups inside a picture inherit its destination, so the picture is finished where the
        // \pict group closes. One that stands inside the font or colour table is dropped.
        if (closing.dest == Dest::Picture && parent != Dest::Picture)
            FinishPicture(parent == Dest::Text);
    }

    // --------------------------------------------------- words

    void OnWord(const Token& token)
    {
        // A \* holds for the next word alone, so it is taken and cleared at once.
        const bool starred = m_starred;
        m_starred = false;
        if (token.name == u"rtf" && m_stack.size() == 2)
            m_rtfGroup = true;
        const WordInfo info = Words().value(token.name.toString());
        State& s = Cur();
        const int p = token.param;
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !token.hasParam || p != 0;

        // Handled before the destination is looked at, in skipped groups too: the raw data has to
        // be taken out of the text, or its bytes would be read as braces and words.
        if (info.word == W::Bin) {
            const QStringView raw = m_tokens.TakeRaw(token.hasParam ? p : 0);
            if (s.dest == Dest::Picture)
                for (QChar c : raw)
                    m_picture.bytes.append(char(c.unicode() & 0xFF));
            return;
        }
        // In a picture's {\*\blipuid ...} the word is unknown, so the group is skipped and its hex
        // digits do not mix with those of the picture.
        if (starred && info.word != W::KeepDest && s.dest != Dest::Skip) {
            // An optional destination we do not know: its group is skipped.
            if (info.word != W::FontTable && info.word != W::ColorTable && info.word != W::Pict) {
                s.dest = Dest::Skip;
                return;
            }
        }
        if (s.dest == Dest::Skip)
            return;

        switch (info.word) {
        case W::FontTable:
            s.dest = Dest::FontTable;
            m_fontName.clear();
            m_fontBytes.clear();
            return;
        case W::ColorTable:
            s.dest = Dest::ColorTable;
            m_colorPending = {};
            return;
        case W::Pict:
            s.dest = Dest::Picture;
            m_picture = PictureData();
            return;
        case W::SkipDest:
            s.dest = Dest::Skip;
            return;
        default:
            break;
        }
        if (s.dest == Dest::FontTable) {
            OnFontTableWord(info, p);
            return;
        }
        if (s.dest == Dest::ColorTable) {
            // Each mask clears just its own byte, so the three words may come in any order:
            // \red255\green128\blue0 builds 0xFF8000. An entry without any of them stays invalid,
            // which is the automatic colour.
            const int component = std::clamp(p, 0, 255);
            if (info.word == W::Red)
                m_colorPending.rgb = (m_colorPending.rgb & 0x00FFFF) | (quint32(component) << 16);
            else if (info.word == W::Green)
                m_colorPending.rgb = (m_colorPending.rgb & 0xFF00FF) | (quint32(component) << 8);
            else if (info.word == W::Blue)
                m_colorPending.rgb = (m_colorPending.rgb & 0xFFFF00) | quint32(component);
            else
                return;
            m_colorPending.valid = true;
            return;
        }
        if (s.dest == Dest::Picture) {
            OnPictureWord(info, p);
            return;
        }
        OnTextWord(info, token, on);
    }

    void OnFontTableWord(const WordInfo& info, int p)
    {
        // The bytes read so far belong to the character set that holds before this word, so they
        // are decoded before it can change.
        FlushFontBytes();
        if (info.word == W::F) {
            if (!m_fontName.trimmed().isEmpty())
                CommitFont();
            m_fontNumber = p;
            // Reset so that an entry without \fcharset does not take over the set of the entry
            // before it.
            m_fontCharset = -1;
        } else if (info.word == W::FCharset) {
            m_fontCharset = p;
        } else if (info.word == W::Unicode) {
            m_fontName += UnicodeChar(p);
            m_skip = Cur().unicodeSkip;
        }
    }

    void OnPictureWord(const WordInfo& info, int p)
    {
        CRtfPicture& pic = m_picture.picture;
        const int length = std::clamp(p, 0, kMaxPictureTwips);
        switch (info.word) {
        case W::PictType:
            m_picture.png = info.arg == 1;
            break;
        case W::PicWidth:
            pic.pixelWidth = length;
            break;
        case W::PicHeight:
            pic.pixelHeight = length;
            break;
        case W::PicGoalWidth:
            pic.goalWidth = length;
            break;
        case W::PicGoalHeight:
            pic.goalHeight = length;
            break;
        case W::PicScaleX:
            pic.scaleX = std::clamp(p, 1, 1000);
            break;
        case W::PicScaleY:
            pic.scaleY = std::clamp(p, 1, 1000);
            break;
        default:
            break;
        }
    }

    void OnTextWord(const WordInfo& info, const Token& token, bool on)
    {
        State& s = Cur();
        const int p = token.param;
        switch (info.word) {
        case W::F:
            s.font = p;
            s.chars.face = FontFace(p);
            break;
        case W::Deff:
            m_defaultFont = p;
            break;
        case W::AnsiCpg:
            m_ansiCodePage = p;
            break;
        case W::FixedCpg:
            m_ansiCodePage = info.arg;
            break;
        case W::Plain:
            s.chars = CRtfCharFormat();
            s.font = m_defaultFont;
            s.chars.face = FontFace(m_defaultFont);
            break;
        case W::Bold:
            s.chars.bold = on;
            break;
        case W::Italic:
            s.chars.italic = on;
            break;
        case W::Underline:
            s.chars.underline = on;
            break;
        case W::UnderlineNone:
            s.chars.underline = false;
            break;
        case W::Strike:
            s.chars.strike = on;
            break;
        case W::FontSize:
            // \fs24 gives 24, that is 12 points; a missing number, 0 or a negative one leaves the
            // size to the viewer.
            s.chars.halfPoints = token.hasParam && p > 0 ? std::min(p, kMaxHalfPoints) : 0;
            break;
        case W::Color:
            s.chars.color = ColorAt(p);
            break;
        case W::Background:
            s.chars.background = ColorAt(p);
            break;
        case W::Pard:
            s.para = CRtfParaFormat();
            // \intbl has to be repeated after \pard. Without it the next \par counts as text
            // outside the table and ends it.
            s.inTable = false;
            break;
        case W::Align:
            s.para.align = CRtfAlign(info.arg);
            break;
        case W::LeftIndent:
            s.para.leftIndent = Twips(p);
            break;
        case W::RightIndent:
            s.para.rightIndent = Twips(p);
            break;
        case W::FirstIndent:
            s.para.firstIndent = Twips(p);
            break;
        case W::SpaceBefore:
            s.para.spaceBefore = std::max(0, Twips(p));
            break;
        case W::SpaceAfter:
            s.para.spaceAfter = std::max(0, Twips(p));
            break;
        case W::Par:
            EndParagraph();
            break;
        case W::Char:
            AddText(QChar(char16_t(info.arg)));
            break;
        case W::Unicode:
            AddText(UnicodeChar(p));
            m_skip = s.unicodeSkip;
            break;
        case W::UnicodeSkip:
            s.unicodeSkip = std::clamp(p, 0, 16);
            break;
        case W::RowDefaults:
            // Nothing else clears the row definition, so a row without its own \trowd takes the
            // columns of the row before.
            m_rowDefinition.clear();
            m_cellDefinition = CellDefinition();
            break;
        case W::CellX:
            // \cellx closes a column, so its shading and borders come before it:
            // \clcbpat2\cellx1440\cellx2880 gives a column in colour 2 up to 1440 twips and a
            // plain one up to 2880.
            m_cellDefinition.rightEdge = std::clamp(p, 0, kMaxTwips);
            m_rowDefinition.push_back(m_cellDefinition);
            m_cellDefinition = CellDefinition();
            break;
        case W::CellShading:
            m_cellDefinition.shading = ColorAt(p);
            break;
        case W::CellBorder:
            // The side is remembered so that a \brdrnone after it takes back the border just set.
            m_borderSide = info.arg;
            SetBorder(true);
            break;
        case W::BorderNone:
            SetBorder(false);
            break;
        case W::InTable:
            s.inTable = true;
            break;
        case W::Cell:
            EndCell();
            break;
        case W::Row:
            // The row has to be finished and counted before the test. With 2 rows to a part, a
            // table of 5 rows is cut after rows 2 and 4.
            EndRow();
            if (m_nPartRows > 0 && m_nTableRows % m_nPartRows == 0)
                EndPart();
            break;
        default:
            break; // unknown words, and \rtlch \ltrch \lang and friends, change nothing
        }
    }

    void OnSymbol(QChar c)
    {
        const bool starred = m_starred;
        m_starred = false;
        Q_UNUSED(starred);
        if (c == u'*') {
            m_starred = true;
            return;
        }
        if (Cur().dest == Dest::Skip)
            return;
        switch (c.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
            OnChar(c);
            break;
        case u'~':
            OnChar(QChar(0x00A0));
            break;
        case u'_':
            OnChar(QChar(0x2011));
            break;
        case u'\n':
        case u'\r':
            if (Cur().dest == Dest::Text)
                EndParagraph();
            break;
        default:
            break; // \- \: \| and others show nothing
        }
    }

    void OnChar(QChar c)
    {
        State& s = Cur();
        switch (s.dest) {
        case Dest::Text:
            // Raw line breaks only wrap the RTF source. They lie below 0x20 and vanish here; a
            // paragraph needs \par or a backslash before the break.
            if (c == u'\t' || c.unicode() >= 0x20)
                AddText(c);
            break;
        case Dest::FontTable:
            FlushFontBytes();
            if (c == u';')
                CommitFont();
            else if (c.unicode() >= 0x20)
                m_fontName += c;
            break;
        case Dest::ColorTable:
            // The position in m_colors is the index that \cf uses. A table that opens with ';'
            // stores an invalid colour at 0, so \cf0 gives the automatic colour and \cf1 the first
            // one spelled out.
            if (c == u';') {
                m_colors.push_back(m_colorPending);
                m_colorPending = {};
            }
            break;
        case Dest::Picture:
            OnPictureHexDigit(c);
            break;
        case Dest::Skip:
            break;
        }
    }

    void OnHex(uchar byte)
    {
        State& s = Cur();
        if (s.dest == Dest::Text) {
            const int codePage = CurrentCodePage();
            if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
                FlushBytes();
            m_bytesCodePage = codePage;
            m_bytes.append(char(byte));
        } else if (s.dest == Dest::FontTable) {
            // Decoded together: a name may be written in a code page of
            // two bytes a character.
            m_fontBytes.append(char(byte));
        } else if (s.dest == Dest::Picture) {
            m_picture.bytes.append(char(byte));
        }
    }

    // Joins two hex digits into a byte: an 8 waits in nibble, then a 9 gives 8 * 16 + 9 = 137.
    // Other characters, such as line breaks, are passed over and the waiting digit stays.
    void OnPictureHexDigit(QChar c)
    {
        int value = -1;
        if (c >= u'0' && c <= u'9')
            value = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            value = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            value = c.unicode() - u'A' + 10;
        if (value < 0)
            return;
        if (m_picture.nibble < 0) {
            m_picture.nibble = value;
            return;
        }
        m_picture.bytes.append(char(m_picture.nibble * 16 + value));
        m_picture.nibble = -1;
    }

    // --------------------------------------------------- text

    static QChar UnicodeChar(int value)
    {
        // \u takes a signed 16-bit number: negative values stand for the
        // upper half of the range.
        if (value < -32768 || value > 65535)
            return QChar::ReplacementCharacter;
        return QChar(char16_t(value < 0 ? value + 65536 : value));
    }

    static int Twips(int value) { return std::clamp(value, -kMaxTwips, kMaxTwips); }

    void AddText(QChar c)
    {
        if (Cur().dest != Dest::Text)
            return;
        CRtfCharFormat format = Cur().chars;
        // Text before any \f, or in a font that was not in the table when it was chosen, gets its
        // face from the table as it stands now.
        if (format.face.isEmpty())
            format.face = FontFace(Cur().font < 0 ? m_defaultFont : Cur().font);
        // Characters of equal format grow one run, so a new run begins at a change of format or
        // after a picture, not at each token.
        if (!m_para.runs.empty() && m_para.runs.back().picture < 0 && m_para.runs.back().format == format) {
            m_para.runs.back().text += c;
            return;
        }
        CRtfRun run;
        run.text = QString(c);
        run.format = format;
        m_para.runs.push_back(std::move(run));
    }

    void FlushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString text = DecodeBytes(m_bytes, m_bytesCodePage);
        m_bytes.clear();
        for (QChar c : text)
            AddText(c);
    }

    // The decoders are stateless, so half a character at the end of one stretch of bytes is not
    // carried into the next. A code page without a decoder is read as windows-1252 and, where that
    // is missing too, as Latin-1.
    QString DecodeBytes(const QByteArray& bytes, int codePage)
    {
        auto it = m_decoders.map.find(codePage);
        if (it == m_decoders.map.end()) {
            QStringDecoder decoder(CodePageName(codePage), QStringDecoder::Flag::Stateless);
            if (!decoder.isValid())
                decoder = QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
            it = m_decoders.map.emplace(codePage, std::move(decoder)).first;
        }
        if (!it->second.isValid())
            return QString::fromLatin1(bytes);
        return it->second.decode(bytes);
    }

    static QByteArray CodePageName(int codePage)
    {
        switch (codePage) {
        case 874:
            return "windows-874";
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "windows-949";
        case 950:
            return "Big5";
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        case 10000:
            return "macintosh";
        default:
            if (codePage >= 1250 && codePage <= 1258)
                return "windows-" + QByteArray::number(codePage);
            return "windows-1252";
        }
    }

    // The font's character set goes before the document's code page, and 1252 comes last. With
    // \ansicpg1250 a font of charset 204 is read in 1251, one without a known charset in 1250.
    int CurrentCodePage() const
    {
        const int font = m_stack.back().font;
        const auto it = m_fonts.find(font < 0 ? m_defaultFont : font);
        if (it != m_fonts.end()) {
            const int codePage = CRtfReader::CodePageOfCharset(it->second.charset);
            if (codePage != 0)
                return codePage;
        }
        return m_ansiCodePage > 0 ? m_ansiCodePage : 1252;
    }

    QString FontFace(int number) const
    {
        const auto it = m_fonts.find(number);
        return it == m_fonts.end() ? QString() : it->second.face;
    }

    CRtfColor ColorAt(int index) const
    {
        if (index < 0 || index >= int(m_colors.size()))
            return {};
        return m_colors[size_t(index)];
    }

    // The escaped bytes of the font name being read, in the code page of
    // its own character set (the document's where it names none).
    void FlushFontBytes()
    {
        if (m_fontBytes.isEmpty())
            return;
        const int codePage = CRtfReader::CodePageOfCharset(m_fontCharset);
        m_fontName += DecodeBytes(m_fontBytes, codePage != 0 ? codePage : (m_ansiCodePage > 0 ? m_ansiCodePage : 1252));
        m_fontBytes.clear();
    }

    void CommitFont()
    {
        FlushFontBytes();
        QString name = m_fontName.trimmed();
        m_fontName.clear();
        // An empty name must not wipe a stored font. This happens when the table closes after an
        // entry that had its ';'.
        if (name.isEmpty() && m_fonts.count(m_fontNumber))
            return;
        // Keep the font table bounded whatever the input repeats.
        if (m_fonts.size() < 4096 || m_fonts.count(m_fontNumber))
            m_fonts[m_fontNumber] = FontEntry{name, m_fontCharset};
    }

    void SetBorder(bool on)
    {
        switch (m_borderSide) {
        case 0:
            m_cellDefinition.borders.left = on;
            break;
        case 1:
            m_cellDefinition.borders.top = on;
            break;
        case 2:
            m_cellDefinition.borders.right = on;
            break;
        case 3:
            m_cellDefinition.borders.bottom = on;
            break;
        default:
            break;
        }
    }

    void FinishPicture(bool show)
    {
        // Taken out and reset first, so that no byte or waiting digit is left behind, whichever
        // way this picture ends.
        PictureData data = std::move(m_picture);
        m_picture = PictureData();
        if (!show || !data.png || data.bytes.isEmpty())
            return; // other kinds of picture are left out
        data.picture.png = std::move(data.bytes);
        CRtfRun run;
        run.format = Cur().chars;
        // The index is taken before the push, so the first picture of a document or part is 0.
        run.picture = int(m_doc.pictures.size());
        m_doc.pictures.push_back(std::move(data.picture));
        m_para.runs.push_back(std::move(run));
    }

    // --------------------------------------------------- structure

    CRtfParagraph TakeParagraph()
    {
        // The format is the one in force when the paragraph ends, not when it began, so a \qc in
        // the middle of a paragraph centres all of it.
        CRtfParagraph paragraph = std::move(m_para);
        paragraph.format = Cur().para;
        m_para = CRtfParagraph();
        return paragraph;
    }

    void EndParagraph()
    {
        // In a table a paragraph only joins the open cell; \cell or the end of the row makes a
        // cell of what has gathered.
        if (Cur().inTable) {
            m_cellParagraphs.push_back(TakeParagraph());
            return;
        }
        // Called with false because the paragraph being read stands after the row and becomes a
        // block of its own.
        if (!m_cellParagraphs.empty() || !m_rowCells.empty())
            EndRow(false); // a row left without \row ends here
        // Text outside a table ends it, so a row after this starts a new CRtfTable.
        m_tableOpen = false;
        m_doc.blocks.emplace_back(TakeParagraph());
    }

    void EndCell()
    {
        // Pushed even when empty, so \cell\cell still makes a second cell and the columns stay in
        // step.
        m_cellParagraphs.push_back(TakeParagraph());
        EndCellOf(std::move(m_cellParagraphs));
    }

    void EndCellOf(std::vector<CRtfParagraph> paragraphs)
    {
        m_cellParagraphs.clear();
        CRtfCell cell;
        cell.paragraphs = std::move(paragraphs);
        // Cells match the \cellx definitions by position. With two definitions a third cell keeps
        // the defaults: right edge 0, no shading and no borders.
        const size_t index = m_rowCells.size();
        if (index < m_rowDefinition.size()) {
            cell.rightEdge = m_rowDefinition[index].rightEdge;
            cell.shading = m_rowDefinition[index].shading;
            cell.borders = m_rowDefinition[index].borders;
        }
        m_rowCells.push_back(std::move(cell));
    }

    // takeOpen: the paragraph being read belongs to the row's last cell.
    void EndRow(bool takeOpen = true)
    {
        if (takeOpen && !m_para.runs.empty())
            EndCell();
        else if (!m_cellParagraphs.empty())
            EndCellOf(std::move(m_cellParagraphs));
        if (m_rowCells.empty())
            return;
        CRtfRow row;
        row.cells = std::move(m_rowCells);
        m_rowCells.clear();
        // Rows join the last table while nothing comes between them. After a cut m_doc is empty
        // but m_tableOpen still holds, so the row opens a new CRtfTable marked as going on, and
        // m_nTableRows counts on instead of starting at 0.
        if (!m_tableOpen || m_doc.blocks.empty() || !std::holds_alternative<CRtfTable>(m_doc.blocks.back())) {
            // A part's first row may go on with the table the part before
            // ended in.
            if (m_tableOpen && m_doc.blocks.empty())
                m_doc.bContinuesTable = true;
            else
                m_nTableRows = 0;
            m_doc.blocks.emplace_back(CRtfTable());
        }
        std::get<CRtfTable>(m_doc.blocks.back()).rows.push_back(std::move(row));
        ++m_nTableRows;
        m_tableOpen = true;
    }

    // Right after a row nothing is open but groups, so the reader as it
    // stands reads the rest alone as it reads it after the part.
    void EndPart()
    {
        // No cut is made while anything is half read or before there is a block to hand on. What
        // the copy carries over is the group stack, the fonts and colours, the row definition and
        // the row count, which it needs to go on.
        if (!m_pSink || m_doc.blocks.empty() || !m_para.runs.empty() || !m_cellParagraphs.empty() ||
            !m_rowCells.empty() || m_overflow > 0 || m_skip > 0 || !m_bytes.isEmpty() || Cur().dest != Dest::Text)
            return;
        // m_doc is emptied before the sink runs, because the sink may copy *this: the copy then
        // starts without the blocks handed on, and each part counts its pictures from 0.
        CRtfDocument part = std::move(m_doc);
        m_doc = CRtfDocument();
        if (!(*m_pSink)(std::move(part), m_tokens.Position(), *this))
            m_bStopped = true;
    }

public:
    // The reader stopped at the sink's word.
    bool IsStopped() const { return m_bStopped; }

private:
    void FinishDocument()
    {
        // Close what the input left open down to the text it was writing,
        // so a picture cut off by the end is still placed, and end the last
        // paragraph and row in the format they were written in.
        while (m_stack.size() > 1 && Cur().dest != Dest::Text)
            CloseGroup();
        // EndParagraph puts open table text into m_cellParagraphs, and the EndRow below makes a
        // row of it, so "{\rtf1\trowd\cellx1000\intbl abc" still gives a table with one cell.
        if (!m_para.runs.empty())
            EndParagraph();
        if (!m_cellParagraphs.empty() || !m_rowCells.empty())
            EndRow();
        while (m_stack.size() > 1)
            CloseGroup();
    }

    CTokenizer m_tokens;
    CRtfDocument m_doc;
    std::vector<State> m_stack;
    int m_overflow = 0;
    int m_skip = 0;
    bool m_starred = false;
    bool m_rtfGroup = false; // the input opened with {\rtf: its end ends the document

    std::map<int, FontEntry> m_fonts;
    int m_fontNumber = 0;
    int m_fontCharset = -1;
    QString m_fontName;
    QByteArray m_fontBytes;
    int m_defaultFont = 0;
    int m_ansiCodePage = 1252;
    std::vector<CRtfColor> m_colors;
    CRtfColor m_colorPending;

    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    CDecoders m_decoders;

    PictureData m_picture;

    CRtfParagraph m_para;
    std::vector<CRtfParagraph> m_cellParagraphs;
    std::vector<CRtfCell> m_rowCells;
    std::vector<CellDefinition> m_rowDefinition;
    CellDefinition m_cellDefinition;
    int m_borderSide = -1;
    // True from the end of a row until a paragraph outside the table, also across a cut between
    // parts.
    bool m_tableOpen = false;
    // Rows of the table being read so far.
    size_t m_nTableRows = 0;
    size_t m_nPartRows = 0;
    const CPartSink* m_pSink = nullptr;
    bool m_bStopped = false;
    const std::atomic<bool>* m_pCancel;
};

} // namespace

CRtfDocument CRtfReader::Read(QStringView text)
{
    return CParser(text).Run();
}

CRtfDocument CRtfReader::Read(QStringView text, const std::atomic<bool>* pCancel)
{
    return CParser(text, pCancel).Run();
}

// Bytes that are valid UTF-8 are read as such. Otherwise each byte becomes the character of the
// same value, so raw bytes, those of \binN data too, keep their values.
CRtfDocument CRtfReader::ReadBytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return Read(text);
    return Read(QString::fromLatin1(bytes));
}

// A reader as it stood where a part ended.
class CRtfReader::CResume
{
public:
    explicit CResume(const CParser& reader) : parser(reader) {}
    CParser parser;
};

// Cuts the text after every rows-th row of a table and gives each part to onPart with the CPart
// from which ReadPart can read it again. The last part is given too, even without blocks when the
// text ends right after a cut. False means that onPart or the cancel flag stopped the reading.
bool CRtfReader::ReadParts(QStringView text, size_t rows, const CPartSink& onPart, const std::atomic<bool>* pCancel)
{
    CPart part;
    const CParser::CPartSink sink = [&](CRtfDocument&& model, qsizetype next, const CParser& reader) {
        if (!onPart(std::move(model), part))
            return false;
        // Moved on only after onPart has run, which needs the start of the part it was given.
        part.from = next;
        part.resume = std::make_shared<const CResume>(reader);
        return true;
    };
    CParser parser(text, pCancel);
    // The parser takes 0 rows to mean no parts, so 0 is raised to 1.
    parser.SetParts(std::max<size_t>(rows, 1), &sink);
    CRtfDocument last = parser.Run();
    // A cancelled Run returns a document cut short, so it is not handed on as the last part.
    if (parser.IsStopped() || (pCancel && pCancel->load()))
        return false;
    return onPart(std::move(last), part);
}

// Here to is where the following part begins, or the text's length for the last. The text has to
// be the one the CPart was made for, as from is a position in it; a CPart of the stream has 0
// there and goes with the text handed on beside it.
CRtfDocument CRtfReader::ReadPart(QStringView text, const CPart& part, qsizetype to, const std::atomic<bool>* pCancel)
{
    to = std::clamp<qsizetype>(to, part.from, text.size());
    if (!part.resume)
        return CParser(text.left(to), pCancel).Run();
    return CParser(part.resume->parser, text, part.from, to, pCancel).Run();
}

CRtfReader::CPartStream::CPartStream(size_t rows, CTextPartSink onPart)
    : m_nRows(std::max<size_t>(rows, 1)), m_onPart(std::move(onPart))
{
}

// Hands on the parts that end within the text that has come so far. Finish has to follow the last
// piece, or the tail is not handed on.
bool CRtfReader::CPartStream::Add(QStringView piece, const std::atomic<bool>* pCancel)
{
    // A piece that begins a part is read where it is, not copied.
    if (m_pending.isEmpty())
        return Read(piece, false, pCancel);
    m_pending += piece;
    return Read(m_pending, false, pCancel);
}

bool CRtfReader::CPartStream::Finish(const std::atomic<bool>* pCancel)
{
    return Read(m_pending, true, pCancel);
}

bool CRtfReader::CPartStream::Read(QStringView text, bool last, const std::atomic<bool>* pCancel)
{
    // The text is read from where its part begins: a part that has not
    // ended may yet go on, and what the reader made of its end so far is
    // let go of, to be read again with the text that follows.
    qsizetype from = 0;
    std::shared_ptr<const CResume> resume = m_resume;
    const CParser::CPartSink sink = [&](CRtfDocument&& model, qsizetype next, const CParser& reader) {
        // The part's own stretch of text goes along with it, so its position is 0, not from.
        if (!m_onPart(std::move(model), CPart{0, resume}, text.mid(from, next - from)))
            return false;
        from = next;
        resume = std::make_shared<const CResume>(reader);
        return true;
    };
    CParser parser = m_resume ? CParser(m_resume->parser, text, 0, text.size(), pCancel) : CParser(text, pCancel);
    parser.SetParts(m_nRows, &sink);
    CRtfDocument rest = parser.Run();
    // Returning here leaves m_pending and m_resume as they were, even when parts were handed on
    // during this call.
    if (parser.IsStopped() || (pCancel && pCancel->load()))
        return false;
    if (last) {
        const bool kept = m_onPart(std::move(rest), CPart{0, resume}, text.mid(from));
        // Cleared only after onPart has run, as the text given to it is a view of m_pending. The
        // stream can then take another text from its beginning.
        m_pending.clear();
        m_resume.reset();
        return kept;
    }
    // The text may be a view of m_pending, so the tail is copied out before m_pending is replaced.
    QString left = text.mid(from).toString();
    m_pending = std::move(left);
    m_resume = resume;
    return true;
}

// Gives the code page of an \fcharset number, 1251 for 204 for example. The answer 0 means that
// the number is not in the table, and the parser then uses the document's code page.
int CRtfReader::CodePageOfCharset(int charset)
{
    static const std::map<int, int> codePages = {
        {0, 1252},   {77, 10000}, {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},
        {255, 850}};
    const auto it = codePages.find(charset);
    return it == codePages.end() ? 0 : it->second;
}
