#pragma once

#include "controls/CLineTextCache.h"
#include "controls/CResourceBitmap.h"
#include "core/GdiTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

class CSettings;
class CUtilFuncs;

// The look of the month grid and its day cells: 14 colours, the fonts and
// the small images drawn in and around the cells. It starts with the
// built-in look (the colours below, the program's own pictures and fonts
// made from the settings' font); Load of a ".theme" archive replaces
// whatever the archive supplies and keeps the rest.
class CCalendarSkin
{
public:
    // The colours by their keys in the "colors" member, in this order.
    enum Color
    {
        Black,
        White,
        Blue,
        Income2,
        Income3,
        Expense2,
        Expense3,
        Gray2,
        Gray3,
        Gray4,
        Gray5,
        Select,
        Title,
        TitleSel,
        ColorCount
    };

    // The theme images by their member names, in the order Load reads them.
    enum Image
    {
        IcnNotes,
        IcnNotesH,
        IcnNoNotes,
        IcnNoNotesH,
        IcnToday,
        IcnAdd,
        IcnAddH,
        IcnDetails,
        IcnDetailsH,
        DayWarning,
        DayWarningGray,
        DayWarningHover,
        LtEmpt,
        RtEmpt,
        LtW,
        RtW,
        RdEmpt,
        LdEmpt,
        LdW,
        LdH,
        LdI,
        LdE,
        RdI,
        RdE,
        CheckSm,
        CheckSmb,
        SelLdWrk,
        SelLdHol,
        SelLdExp,
        SelLdInc,
        SelRdExp,
        SelRdInc,
        SelLt,
        SelRt,
        ImageCount
    };

    struct CImageEntry
    {
        const char* member;
        // The built-in picture of that number.
        int nPicture;
    };
    static const std::array<CImageEntry, ImageCount>& ImageTable();
    // The key of the colour as the "colors" member writes it.
    static QString ColorKey(int color);

    // Built-in pictures that no theme member replaces.
    static constexpr int kWeekHeaderPicture = 240;
    static constexpr int kMoreIconPicture = 162;
    static constexpr int kDragLabelPicture = 281;
    // Drawn transparent where an icon is drawn with the icon attributes.
    static constexpr QRgb kIconKeyColor = 0xFFECECEC;

    // What the last Load read from its "colors" and "fonts" members.
    struct CParseReport
    {
        // The keys of the lines that set a colour, in file order.
        QStringList colorKeys;
        bool bDayNumberRead = false;
        QString dayNumberFace;
        int nDayNumberPixels = 0;
        bool bDayNumberBold = false;
    };

    explicit CCalendarSkin(CSettings* pSettings);
    virtual ~CCalendarSkin();
    CCalendarSkin(const CCalendarSkin&) = delete;
    CCalendarSkin& operator=(const CCalendarSkin&) = delete;

    virtual bool IsLoaded() const { return m_bLoaded; }
    // Unpacks the archive into the working folder and reads its members;
    // true when the colours and fonts were read. Nothing happens without a
    // toolbox.
    virtual bool Load(const QString& themePath, const QString& workFolder);
    virtual void FreeImages();

    // The built-in look: colours, pictures and fonts.
    void LoadDefaultImages();
    // The five fonts anew from the settings' font (the theme's day-number
    // font included).
    void CreateFonts();
    // False only when the file cannot be opened; nothing then changes.
    bool ParseColors(const QString& path);
    bool ParseFonts(const QString& path);
    // The image in the file when it exists, else the current one.
    static QImage ReplaceBitmapFromFile(const QString& path, const QImage& current);

    void SetUtilFuncs(CUtilFuncs* pUtilFuncs) { m_pUtilFuncs = pUtilFuncs; }
    CUtilFuncs* GetUtilFuncs() const { return m_pUtilFuncs; }

    const QColor& GetColor(int color) const { return m_colors[size_t(color)]; }
    const QImage& GetImage(int image) const { return m_images[size_t(image)]; }
    // The image with the key colour made transparent (drawn as an icon).
    const QImage& GetIconImage(int image) const { return m_keyedImages[size_t(image)]; }
    const QImage& GetWeekHeaderImage() const { return m_weekHeaderImage; }
    const QImage& GetMoreIconImage() const { return m_moreIconImage; }
    // Null when the picture cannot be loaded; then nothing is drawn.
    QImage GetDragLabelImage() const { return m_dragLabel.m_pBitmap ? *m_dragLabel.m_pBitmap : QImage(); }
    const CParseReport& GetParseReport() const { return m_report; }

    QFont m_textFont;
    QFont m_boldFont;
    QFont m_largeBoldFont;
    QFont m_largerBoldFont;
    QFont m_dayNumberFont;
    // The lines the cells and the band draw, kept between paints; emptied
    // with every new set of fonts.
    CLineTextCache m_textCache;

private:
    // The 16-bit units of the member without its first one, with the
    // characters the member's format ignores removed, cut into the lines
    // that are read: longer than 16 characters and with a key.
    static bool ReadMemberLines(const QString& path, bool removeSpaces, QStringList& lines);
    void SetImage(int image, const QImage& picture);

    CUtilFuncs* m_pUtilFuncs = nullptr;
    CSettings* m_pSettings = nullptr;
    bool m_bLoaded = false;
    std::array<QColor, ColorCount> m_colors;
    std::array<QImage, ImageCount> m_images;
    std::array<QImage, ImageCount> m_keyedImages;
    QImage m_weekHeaderImage;
    QImage m_moreIconImage;
    CResourceBitmap m_dragLabel;
    CParseReport m_report;
};

// A font record as a QFont, 11 pixels high when the record names no height.
QFont FontFromLogFont(const LOGFONTW& lf);
// The settings' font with the height field changed and bold or regular.
QFont MakeSettingsFont(const CSettings* pSettings, int heightChange, bool bold);
