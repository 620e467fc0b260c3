/*
 * Holds what the calendar is drawn with: colours, pictures and fonts. The constructor fills in the
 * built-in set, and Load may then lay a theme archive over it by unpacking the members into a
 * working folder and reading the colours, the fonts and the pictures in that order. Whatever a
 * theme does not supply keeps the value it had before. Colours and pictures are addressed by
 * index, and the tables here tie each index to its name in a theme and its built-in value. Load
 * returns false at once unless m_pUtilFuncs has been set.
 */
#include "app/CCalendarSkin.h"

#include "controls/ControlFonts.h"
#include "core/CCvTextFile.h"
#include "core/CSettings.h"
#include "platform/CZipArchive.h"
#include "resources/pictures/CPictures.h"

#include <QDir>
#include <QFile>

namespace {

// One built-in colour and its key in a theme's "colors" member. The place in the table is the
// colour's index, so the rows must keep the order of the indices.
struct CColorEntry
{
    const char* key;
    int red, green, blue;
};

// The built-in colours.
constexpr std::array<CColorEntry, CCalendarSkin::ColorCount> kColors = {{
    {"Black", 0, 0, 0},
    {"White", 255, 255, 255},
    {"Blue", 244, 251, 253},
    {"Income2", 235, 255, 217},
    {"Income3", 243, 255, 232},
    {"Expense2", 255, 229, 221},
    {"Expense3", 255, 247, 244},
    {"Gray2", 178, 178, 178},
    {"Gray3", 250, 250, 250},
    {"Gray4", 232, 232, 232},
    {"Gray5", 115, 115, 115},
    {"Select", 255, 100, 0},
    {"Title", 241, 241, 244},
    {"Title Sel", 255, 239, 224},
}};

// Lines of 16 characters or fewer are not read: the shortest line the
// members hold is a key, a colon and three values.
constexpr qsizetype kShortestLine = 17;

// The archive copy in the working folder; a member of this name would
// overwrite the archive while it is being read.
const char* const kArchiveCopyName = "theme";

// The leading decimal digits after any white space, as the C library reads
// an integer; no digits read as 0.
int LeadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Capped after each digit, so the next multiplication cannot overflow 64 bits and the
        // result fits an int: "99999999999" reads as 2147483647. Reading stops at the first other
        // character, so "12px" gives 12.
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;
    }
    return int(negative ? -value : value);
}

QString WithoutSpaces(QString text)
{
    return text.remove(u' ');
}

} // namespace

QFont FontFromLogFont(const LOGFONTW& lf)
{
    QFont font = ToQFont(lf);
    // A height of 0 names no size, so 11 pixels are set.
    if (lf.lfHeight == 0)
        font.setPixelSize(11);
    return font;
}

QFont MakeSettingsFont(const CSettings* pSettings, int heightChange, bool bold)
{
    return FontFromLogFont(pSettings->GetLogFont(heightChange, bold));
}

// The place in the table is the image's index, beside its file name in a theme and the number of
// its built-in picture. A list shorter than ImageCount still compiles and leaves empty rows at the
// end, so a new index needs its row here.
const std::array<CCalendarSkin::CImageEntry, CCalendarSkin::ImageCount>& CCalendarSkin::ImageTable()
{
    static const std::array<CImageEntry, ImageCount> table = {{
        {"icn-notes.bmp", 264},       {"icn-notes-h.bmp", 263},   {"icn-no-notes.bmp", 274},
        {"icn-no-notes-h.bmp", 275},  {"icn-today.bmp", 196},     {"icn-add.bmp", 195},
        {"icn-add-h.bmp", 199},       {"icn-details.bmp", 198},   {"icn-details-h.bmp", 197},
        {"day-warning.bmp", 294},     {"day-warning-gray.bmp", 103}, {"day-warning-hover.bmp", 295},
        {"lt-empt.bmp", 188},         {"rt-empt.bmp", 184},       {"lt-w.bmp", 187},
        {"rt-w.bmp", 185},            {"rd-empt.bmp", 194},       {"ld-empt.bmp", 183},
        {"ld-w.bmp", 189},            {"ld-h.bmp", 191},          {"ld-i.bmp", 193},
        {"ld-e.bmp", 192},            {"rd-i.bmp", 190},          {"rd-e.bmp", 186},
        {"check-sm.bmp", 209},        {"check-smb.bmp", 226},     {"sel-ld-wrk.bmp", 200},
        {"sel-ld-hol.bmp", 203},      {"sel-ld-exp.bmp", 204},    {"sel-ld-inc.bmp", 205},
        {"sel-rd-exp.bmp", 207},      {"sel-rd-inc.bmp", 206},    {"sel-lt.bmp", 201},
        {"sel-rt.bmp", 202},
    }};
    return table;
}

// The index is not checked; it must be from 0 to ColorCount - 1.
QString CCalendarSkin::ColorKey(int color)
{
    return QString::fromLatin1(kColors[size_t(color)].key);
}

// The settings are read at once to make the fonts, so the pointer must not be null.
CCalendarSkin::CCalendarSkin(CSettings* pSettings) : m_pSettings(pSettings)
{
    LoadDefaultImages();
}

CCalendarSkin::~CCalendarSkin() = default;

// Sets the colours and fonts as well as the pictures, so it also puts back those a theme had
// replaced.
void CCalendarSkin::LoadDefaultImages()
{
    for (size_t i = 0; i < kColors.size(); ++i)
        m_colors[i] = QColor(kColors[i].red, kColors[i].green, kColors[i].blue);
    m_weekHeaderImage = LoadPicture(kWeekHeaderPicture);
    m_moreIconImage = LoadPicture(kMoreIconPicture);
    for (int i = 0; i < ImageCount; ++i)
        SetImage(i, LoadPicture(ImageTable()[size_t(i)].nPicture));
    CreateFonts();
    m_dragLabel.LoadById(kDragLabelPicture);
}

// The day number font starts as the bold text font and a theme's DayNumber line replaces it, so
// running this after Load drops the theme's choice.
void CCalendarSkin::CreateFonts()
{
    m_textFont = FontFromLogFont(m_pSettings->font);
    m_boldFont = MakeSettingsFont(m_pSettings, 0, true);
    m_largeBoldFont = MakeSettingsFont(m_pSettings, -3, true);
    m_largerBoldFont = MakeSettingsFont(m_pSettings, -4, true);
    m_dayNumberFont = m_boldFont;
    // Cleared with the fonts, so that nothing cached under the former ones is used again.
    m_textCache.Clear();
}

void CCalendarSkin::FreeImages()
{
    // Goes through SetImage so that the plain and the keyed copy are emptied together.
    for (int i = 0; i < ImageCount; ++i)
        SetImage(i, QImage());
    m_weekHeaderImage = QImage();
    m_moreIconImage = QImage();
}

// Keeps two copies of a picture: as given, and with the key colour made transparent. A null
// picture has no rows, so the loop does nothing and both copies end up null.
void CCalendarSkin::SetImage(int image, const QImage& picture)
{
    m_images[size_t(image)] = picture;
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // The alpha bits are forced on before comparing, so only red, green and blue decide;
            // the 0 written is a fully transparent pixel.
            if ((line[x] | 0xFF000000u) == kIconKeyColor)
                line[x] = 0;
        }
    }
    m_keyedImages[size_t(image)] = keyed;
}

// Returns true once both text members could be opened; pictures missing from the theme do not make
// it fail.
bool CCalendarSkin::Load(const QString& themePath, const QString& workFolder)
{
    if (!m_pUtilFuncs)
        return false;

    // The archive is read from a copy in the working folder, and every
    // member is written there by an explicit path: the process's current
    // folder never changes.
    const QDir work(workFolder);
    const QString copy = work.filePath(QString::fromLatin1(kArchiveCopyName));
    // QFile::copy does not overwrite, so a copy left from an earlier run would make it fail.
    QFile::remove(copy);
    if (QFile::copy(themePath, copy)) {
        CZipArchive zip;
        if (zip.OpenZip(copy, QByteArray())) {
            const qint64 count = zip.GetItemCount();
            for (qint64 i = 0; i < count; ++i) {
                CZipEntry entry;
                // One unreadable entry is passed over and the rest are still unpacked.
                if (!zip.GetZipItem(i, entry))
                    continue;
                const QString name = CZipArchive::SafeItemName(entry.name);
                if (name.isEmpty() || name == QLatin1String(kArchiveCopyName))
                    continue;
                zip.UnzipItem(i, workFolder, name);
            }
            // Closed before the copy is removed, as some systems refuse to delete an open file.
            zip.CloseZip();
        }
        QFile::remove(copy);
    }

    // Both text members are required, and they are read first: if either cannot be opened, the
    // pictures stay as they were.
    if (!ParseColors(work.filePath(QStringLiteral("colors"))))
        return false;
    if (!ParseFonts(work.filePath(QStringLiteral("fonts"))))
        return false;
    for (int i = 0; i < ImageCount; ++i) {
        const QString path = work.filePath(QString::fromLatin1(ImageTable()[size_t(i)].member));
        SetImage(i, ReplaceBitmapFromFile(path, m_images[size_t(i)]));
    }
    m_bLoaded = true;
    return true;
}

// Reads a text member into its usable "key:values" lines. False means the file could not be
// opened, and the caller's list is then untouched.
bool CCalendarSkin::ReadMemberLines(const QString& path, bool removeSpaces, QStringList& lines)
{
    CCvTextFile file;
    if (!file.Open(path, CCvTextFile::modeRead))
        return false;
    QString text = file.ReadAllUnicode();
    file.Close();
    // The first unit is the byte-order mark, and is dropped whatever it is.
    text.remove(0, 1);
    text.remove(u'\r');
    text.remove(u'\t');
    if (removeSpaces)
        text.remove(u' ');
    lines.clear();
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // The length is taken after the removals above: "Gray2:178,178,178" has exactly 17
        // characters and just passes.
        if (line.size() >= kShortestLine && line.contains(u':'))
            lines << line;
    }
    return true;
}

bool CCalendarSkin::ParseColors(const QString& path)
{
    QStringList lines;
    if (!ReadMemberLines(path, true, lines))
        return false;
    // The report lists the keys of this read only. A key that occurs twice is listed twice, and
    // its last line sets the colour.
    m_report.colorKeys.clear();
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        const QString key = line.left(colon);
        // Empty parts vanish rather than count as 0: "10,,30" gives red 10, green 30 and blue 0.
        const QStringList values = line.mid(colon + 1).split(u',', Qt::SkipEmptyParts);
        for (int c = 0; c < ColorCount; ++c) {
            // The line has lost its spaces, so the table's key must lose them too: "Title Sel" is
            // matched as "TitleSel". Case counts, and a key that matches no row is ignored.
            if (key != WithoutSpaces(ColorKey(c)))
                continue;
            // A missing value reads as 0; only the low 8 bits of each count.
            int rgb[3] = {0, 0, 0};
            // Values after the third are ignored. The mask wraps rather than limits: 300 becomes
            // 44 and -1 becomes 255.
            for (qsizetype v = 0; v < 3 && v < values.size(); ++v)
                rgb[v] = LeadingInteger(values.at(v)) & 0xFF;
            m_colors[size_t(c)] = QColor(rgb[0], rgb[1], rgb[2]);
            m_report.colorKeys << ColorKey(c);
        }
    }
    return true;
}

// Only DayNumber lines have an effect, in the order face, pixel size, weight:
// "DayNumber:Arial,14,Bold" gives bold Arial of 14 pixels. The last valid line wins, and a file
// without one still returns true.
bool CCalendarSkin::ParseFonts(const QString& path)
{
    QStringList lines;
    if (!ReadMemberLines(path, false, lines))
        return false;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (line.left(colon) != QLatin1String("DayNumber"))
            continue;
        // Spaces stay: a space after a separator belongs to the value.
        const QStringList values = line.mid(colon + 1).split(u',', Qt::SkipEmptyParts);
        if (values.size() < 3)
            continue;
        const int pixels = LeadingInteger(values.at(1));
        // Qt needs a pixel size above 0; text without leading digits reads as 0, so such a line is
        // skipped whole.
        if (pixels <= 0)
            continue;
        // The match is exact: " Bold" with its space kept, or "bold", gives the normal weight.
        const bool bold = values.at(2) == QLatin1String("Bold");
        QFont font(values.at(0));
        font.setPixelSize(pixels);
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        m_dayNumberFont = font;
        m_report.bDayNumberRead = true;
        m_report.dayNumberFace = values.at(0);
        m_report.nDayNumberPixels = pixels;
        m_report.bDayNumberBold = bold;
    }
    return true;
}

QImage CCalendarSkin::ReplaceBitmapFromFile(const QString& path, const QImage& current)
{
    // Tells a picture the theme does not bring, which keeps the current image, from one that is
    // there but cannot be decoded.
    if (!QFile::exists(path))
        return current;
    // A member that cannot be decoded still replaces the image, which then
    // draws nothing.
    return QImage(path);
}
