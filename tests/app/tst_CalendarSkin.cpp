// The theme: the parse rules of the "colors" and "fonts" members, the
// unpacking of a ".theme" archive into the working folder (never beyond it,
// never over the archive copy), what stays built-in, and the shipped theme.

#include "app/CCalendarSkin.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "resources/pictures/CPictures.h"
#include "tests/platform/RawZipArchive.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The built-in colours, as the theme's table gives them.
QColor BuiltIn(int color)
{
    // A colour's enumerator is its row here, so a colour added to the theme needs its row at the
    // same place; the fourteen rows are read without a range check.
    static const QColor colors[] = {
        {0, 0, 0},       {255, 255, 255}, {244, 251, 253}, {235, 255, 217}, {243, 255, 232},
        {255, 229, 221}, {255, 247, 244}, {178, 178, 178}, {250, 250, 250}, {232, 232, 232},
        {115, 115, 115}, {255, 100, 0},   {241, 241, 244}, {255, 239, 224},
    };
    return colors[color];
}

// Gives the low byte of each character first, so "B" becomes 42 00. With a mark, U+FEFF goes in
// front and the bytes begin FF FE, which is how the members of a theme are written.
QByteArray Utf16(const QString& text, bool mark)
{
    const QString all = mark ? QChar(0xFEFF) + text : text;
    QByteArray bytes;
    for (QChar c : all) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// True only when every byte was taken. The file closes as the function returns, so the skin that
// opens it next finds the whole text.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Encodes the picture in memory, ready to be an archive member. The buffer writes straight into
// bytes and must be open before save is called.
QByteArray Bitmap(const QSize& size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Both lines are 17 characters long, the shortest that is read. Blue becomes (0, 0, 255), far from
// its built-in (244, 251, 253), so a test can tell which one is in force; 256 keeps only its low 8
// bits, so Income2 becomes (0, 100, 0).
const QByteArray kColors = Utf16(QStringLiteral("Blue:0000,000,255\r\nIncome2:256,100,0\r\n"), true);
const QByteArray kFonts = Utf16(QStringLiteral("DayNumber:Tahoma,14,Bold\r\n"), true);

} // namespace

// Each case, and each row of a data-driven case, gets an empty folder and a new skin, so no
// colour, font or unpacked file carries over. Only the settings object is shared by them all.
class tst_CalendarSkin : public QObject
{
    Q_OBJECT

    CSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CCalendarSkin> m_pSkin;

    // Archives and loose members are put beside the working folder, not in it, so a member that
    // climbs one folder up would show here.
    QString Path(const QString& name) const { return QDir(m_pDir->path()).filePath(name); }
    QString Work() const { return Path(QStringLiteral("work")); }

private slots:
    void init()
    {
        m_pDir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(Work());
        m_pSkin = std::make_unique<CCalendarSkin>(&m_settings);
        // Load needs this helper and refuses to work without it, as withoutAToolboxNothingIsLoaded
        // shows.
        m_pSkin->SetUtilFuncs(&g_utilFuncs);
    }
    // Qt Test runs this after a failed case too, so the folder is removed either way; the skin
    // goes before the folder it was loaded from.
    void cleanup()
    {
        m_pSkin.reset();
        m_pDir.reset();
    }

    // Except where length is the point, the lines are long enough to be read, so the rule in the
    // row's name decides the result. The expected colour is the built-in one where the line must
    // be ignored.
    void colorLinesFollowTheParseRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<int>("color");
        QTest::addColumn<QColor>("expected");

        const int blue = CCalendarSkin::Blue;
        QTest::newRow("12 characters are not read") << "Blue:0,0,255" << true << blue << BuiltIn(blue);
        QTest::newRow("16 characters are not read")
            << "Gray2:200,200,20" << true << int(CCalendarSkin::Gray2) << BuiltIn(CCalendarSkin::Gray2);
        QTest::newRow("17 characters are read") << "Blue:0000,000,255" << true << blue << QColor(0, 0, 255);
        // 256 is 0x100, whose low 8 bits are 0; it is neither capped at 255 nor a reason to refuse
        // the line.
        QTest::newRow("only the low 8 bits count")
            << "Income2:256,100,0" << true << int(CCalendarSkin::Income2) << QColor(0, 100, 0);
        // The line has 17 characters and asks for white, so black can only remain because the key
        // did not match.
        QTest::newRow("keys are case-sensitive")
            << "black:255,255,255" << true << int(CCalendarSkin::Black) << BuiltIn(CCalendarSkin::Black);
        // A bare line feed ends a line as well as CR LF does. The leading zeros do not mean octal:
        // 040 is 40, not 32.
        QTest::newRow("the later line wins")
            << "Black:010,020,030\nBlack:040,050,060" << true << int(CCalendarSkin::Black) << QColor(40, 50, 60);
        QTest::newRow("key with its space")
            << "Title Sel:100,200,100" << true << int(CCalendarSkin::TitleSel) << QColor(100, 200, 100);
        QTest::newRow("key without its space")
            << "TitleSel:100,200,100" << true << int(CCalendarSkin::TitleSel) << QColor(100, 200, 100);
        // Without its blanks the line is Gray5:001,002,003, exactly the 17 characters needed.
        QTest::newRow("spaces and tabs are removed before counting")
            << "  Gray5 :\t001, 002 ,003  \r\n" << true << int(CCalendarSkin::Gray5) << QColor(1, 2, 3);
        // If each comma counted, the second and third values would be empty and the colour would
        // be (100, 0, 0).
        QTest::newRow("separators that follow one another count as one")
            << "Select:100,,,200,,,50" << true << int(CCalendarSkin::Select) << QColor(100, 200, 50);
        // The extra commas only lengthen the line: Select:100,200 alone has 14 characters and
        // would not be read at all.
        QTest::newRow("a missing value reads as 0")
            << "Select:100,200,,,,,,," << true << int(CCalendarSkin::Select) << QColor(100, 200, 0);
        // The line still counts as read: the colour turns black instead of keeping its built-in
        // value.
        QTest::newRow("text that is no number reads as 0")
            << "Gray3:abc,def,ghi" << true << int(CCalendarSkin::Gray3) << QColor(0, 0, 0);
        QTest::newRow("a line without a colon is skipped")
            << "Gray4=001,002,003,004" << true << int(CCalendarSkin::Gray4) << BuiltIn(CCalendarSkin::Gray4);
        // The first character is dropped whether it is a mark or not. What remains,
        // lack:001,002,003, is an unknown key and, at 16 characters, also too short.
        QTest::newRow("without a mark the first character is lost")
            << "Black:001,002,003" << false << int(CCalendarSkin::Black) << BuiltIn(CCalendarSkin::Black);
        QTest::newRow("without a mark an extra first character saves the key")
            << "XBlack:001,002,003" << false << int(CCalendarSkin::Black) << QColor(1, 2, 3);
    }
    void colorLinesFollowTheParseRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, mark);
        QFETCH(int, color);
        QFETCH(QColor, expected);
        QVERIFY(WriteFile(Path(QStringLiteral("colors")), Utf16(text, mark)));
        // True says that the file could be opened, not that a line was accepted: the rows whose
        // line is ignored expect it as well.
        QVERIFY(m_pSkin->ParseColors(Path(QStringLiteral("colors"))));
        QCOMPARE(m_pSkin->GetColor(color), expected);
        QCOMPARE(m_pSkin->GetColor(color).alpha(), 255);
    }

    // Where read is false, the face, size and weight are placeholders that are never compared.
    void fontLinesFollowTheParseRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");

        QTest::newRow("bold") << "DayNumber:Tahoma,14,Bold" << true << "Tahoma" << 14 << true;
        QTest::newRow("any other style is regular") << "DayNumber:Arial,20,Italic" << true << "Arial" << 20 << false;
        // Unlike in the colours, spaces are kept here, so " Bold" is not the word "Bold". The same
        // rule puts the space into the face name in the next row.
        QTest::newRow("a space before the style makes it regular")
            << "DayNumber:Arial,20, Bold" << true << "Arial" << 20 << false;
        QTest::newRow("a space after the colon joins the face name")
            << "DayNumber: Arial,20,Bold" << true << " Arial" << 20 << true;
        QTest::newRow("15 characters are not read") << "DayNumber:A,9,B" << false << "" << 0 << false;
        QTest::newRow("other keys are ignored") << "TextFont:Verdana,30,Bold" << false << "" << 0 << false;
        // At 19 characters the line is longer than the one refused for its length; it fails
        // because it holds one value where face, size and style are needed.
        QTest::newRow("too few values are skipped") << "DayNumber:Verdana30" << false << "" << 0 << false;
    }
    void fontLinesFollowTheParseRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(QString, face);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        // Copied before the parse, so that an ignored line can be shown to leave the font as it
        // was.
        const QFont before = m_pSkin->m_dayNumberFont;
        QVERIFY(WriteFile(Path(QStringLiteral("fonts")), Utf16(text, true)));
        QVERIFY(m_pSkin->ParseFonts(Path(QStringLiteral("fonts"))));
        const CCalendarSkin::CParseReport& report = m_pSkin->GetParseReport();
        QCOMPARE(report.bDayNumberRead, read);
        if (!read) {
            QCOMPARE(m_pSkin->m_dayNumberFont, before);
            return;
        }
        QCOMPARE(report.dayNumberFace, face);
        // The size is in pixels, not points; pixelSize() would give -1 for a font set in points.
        QCOMPARE(m_pSkin->m_dayNumberFont.pixelSize(), pixels);
        QCOMPARE(m_pSkin->m_dayNumberFont.bold(), bold);
    }

    // The loop also shows that a new skin holds the whole built-in table before anything is
    // loaded.
    void aMemberThatCannotBeOpenedChangesNothing()
    {
        QVERIFY(!m_pSkin->ParseColors(Path(QStringLiteral("missing"))));
        QVERIFY(!m_pSkin->ParseFonts(Path(QStringLiteral("missing"))));
        for (int c = 0; c < CCalendarSkin::ColorCount; ++c)
            QCOMPARE(m_pSkin->GetColor(c), BuiltIn(c));
    }

    void theBuiltInLookHasEveryImageAtItsSize_data()
    {
        QTest::addColumn<int>("image");
        QTest::addColumn<QSize>("size");
        // The list runs parallel to ImageTable, one size for each image in the same order, so an
        // image inserted in the table needs its size inserted here.
        const QSize icon(13, 13), corner(14, 14);
        const QList<QSize> sizes = {icon,   icon,   QSize(10, 10), QSize(10, 10), QSize(17, 13), icon,   icon,
                                    icon,   icon,   icon,          icon,          icon,          corner, corner,
                                    corner, corner, corner,        corner,        corner,        corner, corner,
                                    corner, corner, corner,        QSize(8, 7),   QSize(8, 7),   corner, corner,
                                    corner, corner, corner,        corner,        corner,        corner};
        for (int i = 0; i < CCalendarSkin::ImageCount; ++i)
            QTest::newRow(CCalendarSkin::ImageTable()[size_t(i)].member) << i << sizes[i];
    }
    void theBuiltInLookHasEveryImageAtItsSize()
    {
        QFETCH(int, image);
        QFETCH(QSize, size);
        QCOMPARE(m_pSkin->GetImage(image).size(), size);
        // These three images have no index in the table, so they are simply checked again on every
        // row.
        QCOMPARE(m_pSkin->GetWeekHeaderImage().size(), QSize(20, 23));
        QCOMPARE(m_pSkin->GetDragLabelImage().size(), QSize(187, 50));
        QVERIFY(!m_pSkin->GetMoreIconImage().isNull());
    }

    void anArchiveWithColorsAndFontsOnlyKeepsTheBuiltInImages()
    {
        const QString theme = Path(QStringLiteral("plain.theme"));
        QVERIFY(WriteRawArchive(theme, {{"colors", kColors}, {"fonts", kFonts}}));
        // Colours and fonts are all that a successful load needs; images are optional, and so is a
        // line for each colour, as Title shows below.
        QVERIFY(m_pSkin->Load(theme, Work()));
        QVERIFY(m_pSkin->IsLoaded());
        QCOMPARE(m_pSkin->GetColor(CCalendarSkin::Blue), QColor(0, 0, 255));
        QCOMPARE(m_pSkin->GetColor(CCalendarSkin::Income2), QColor(0, 100, 0));
        QCOMPARE(m_pSkin->GetColor(CCalendarSkin::Title), BuiltIn(CCalendarSkin::Title));
        QCOMPARE(m_pSkin->m_dayNumberFont.pixelSize(), 14);
        for (int i = 0; i < CCalendarSkin::ImageCount; ++i)
            QCOMPARE(m_pSkin->GetImage(i), LoadPicture(CCalendarSkin::ImageTable()[size_t(i)].nPicture));
    }

    void anImageMemberReplacesTheBuiltInImageWhateverItsSize()
    {
        const QString theme = Path(QStringLiteral("images.theme"));
        QVERIFY(WriteRawArchive(theme, {{"colors", kColors},
                                        {"fonts", kFonts},
                                        {"icn-add.bmp", Bitmap(QSize(5, 4), Qt::red)},
                                        {"sel-rt.bmp", QByteArray("not a bitmap")}}));
        // A damaged image does not make the load fail, whereas a missing "fonts" member does.
        QVERIFY(m_pSkin->Load(theme, Work()));
        QCOMPARE(m_pSkin->GetImage(CCalendarSkin::IcnAdd).size(), QSize(5, 4));
        QCOMPARE(m_pSkin->GetImage(CCalendarSkin::IcnAdd).pixelColor(0, 0), QColor(Qt::red));
        // A member that cannot be decoded still replaces its image.
        QVERIFY(m_pSkin->GetImage(CCalendarSkin::SelRt).isNull());
        QCOMPARE(m_pSkin->GetImage(CCalendarSkin::IcnDetails), LoadPicture(198));
    }

    void membersLandInTheWorkingFolderOnly()
    {
        const QString theme = Path(QStringLiteral("hostile.theme"));
        // "theme" would overwrite the archive copy being read; the folders of
        // a name are dropped, so nothing lands beside the working folder.
        QVERIFY(WriteRawArchive(theme, {{"theme", QByteArray("overwrites the archive")},
                                        {"../escaped", QByteArray("x")},
                                        {"..", QByteArray("x")},
                                        {"deep/er/colors", kColors},
                                        {"/fonts", kFonts}}));
        // The current folder belongs to the whole process, so a load that moved it would redirect
        // every relative path used afterwards.
        const QString before = QDir::currentPath();
        // The load succeeds although its two needed members are stored as "deep/er/colors" and
        // "/fonts": only the last part of a name counts.
        QVERIFY(m_pSkin->Load(theme, Work()));
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(m_pSkin->GetColor(CCalendarSkin::Blue), QColor(0, 0, 255));
        QVERIFY(!QFile::exists(Path(QStringLiteral("escaped"))));
        // The member is not refused: "../escaped" is unpacked as "escaped" inside the working
        // folder.
        QVERIFY(QFile::exists(QDir(Work()).filePath(QStringLiteral("escaped"))));
        // The archive copy is gone, and no member took its name.
        QVERIFY(!QFile::exists(QDir(Work()).filePath(QStringLiteral("theme"))));
    }

    void whatALoadLacksStaysBuiltIn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("colorsRead");
        QTest::newRow("no archive") << "missing" << false;
        QTest::newRow("not an archive") << "garbage" << false;
        // The colours are applied before the lack of fonts is noticed and are not taken back, so a
        // failed load can leave the skin partly themed.
        QTest::newRow("colors without fonts") << "colors" << true;
    }
    void whatALoadLacksStaysBuiltIn()
    {
        QFETCH(QString, kind);
        QFETCH(bool, colorsRead);
        const QString theme = Path(QStringLiteral("t.theme"));
        // The "missing" kind matches neither branch, so no file is written for it.
        if (kind == QLatin1String("garbage"))
            QVERIFY(WriteFile(theme, "no zip here"));
        else if (kind == QLatin1String("colors"))
            QVERIFY(WriteRawArchive(theme, {{"colors", kColors}}));
        const QFont dayNumber = m_pSkin->m_dayNumberFont;
        QVERIFY(!m_pSkin->Load(theme, Work()));
        QVERIFY(!m_pSkin->IsLoaded());
        QCOMPARE(m_pSkin->GetColor(CCalendarSkin::Blue), colorsRead ? QColor(0, 0, 255) : BuiltIn(CCalendarSkin::Blue));
        QCOMPARE(m_pSkin->m_dayNumberFont, dayNumber);
    }

    void withoutAToolboxNothingIsLoaded()
    {
        const QString theme = Path(QStringLiteral("plain.theme"));
        QVERIFY(WriteRawArchive(theme, {{"colors", kColors}, {"fonts", kFonts}}));
        // Undoes what init() set. The load must then stop before it unpacks anything, hence the
        // check for the "colors" file at the end.
        m_pSkin->SetUtilFuncs(nullptr);
        QVERIFY(!m_pSkin->Load(theme, Work()));
        QCOMPARE(m_pSkin->GetColor(CCalendarSkin::Blue), BuiltIn(CCalendarSkin::Blue));
        QVERIFY(!QFile::exists(QDir(Work()).filePath(QStringLiteral("colors"))));
    }

    void theShippedThemeSetsEveryColourAndTheDayNumberFont()
    {
        // Looked up beside the test program, so the theme must be copied there before the test
        // runs; the current folder does not matter.
        const QString theme =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources/Themes/Classic.theme"));
        QVERIFY(QFile::exists(theme));
        QVERIFY(m_pSkin->Load(theme, Work()));
        QVERIFY(m_pSkin->IsLoaded());
        const CCalendarSkin::CParseReport& report = m_pSkin->GetParseReport();
        const QStringList keys = {"Black",   "White",    "Blue",     "Income2", "Income3", "Expense2", "Expense3",
                                  "Gray2",   "Gray3",    "Gray4",    "Gray5",   "Select",  "Title",    "Title Sel"};
        // The shipped colours equal the built-in ones, so comparing colours cannot prove that a
        // line was read; the list of keys does. It follows the order given here and spells "Title
        // Sel" with its space.
        QCOMPARE(report.colorKeys, keys);
        for (int c = 0; c < CCalendarSkin::ColorCount; ++c)
            QCOMPARE(m_pSkin->GetColor(c), BuiltIn(c));
        QVERIFY(report.bDayNumberRead);
        QCOMPARE(report.dayNumberFace, QStringLiteral("Arial"));
        QVERIFY(report.nDayNumberPixels > 0);
        QCOMPARE(m_pSkin->m_dayNumberFont.pixelSize(), report.nDayNumberPixels);
        // Every image of the archive was read and is drawn at its size.
        for (int i = 0; i < CCalendarSkin::ImageCount; ++i) {
            const QString member = QString::fromLatin1(CCalendarSkin::ImageTable()[size_t(i)].member);
            // Unpacked members stay in the working folder after the load. The file must be there,
            // since a built-in image left in place would pass the size check too.
            QVERIFY2(QFile::exists(QDir(Work()).filePath(member)), qPrintable(member));
            QCOMPARE(m_pSkin->GetImage(i).size(),
                     LoadPicture(CCalendarSkin::ImageTable()[size_t(i)].nPicture).size());
        }
    }

    void anOptionsChangeGivesTheDayNumbersTheBoldSettingsFont()
    {
        const QString theme = Path(QStringLiteral("plain.theme"));
        QVERIFY(WriteRawArchive(theme, {{"colors", kColors}, {"fonts", kFonts}}));
        QVERIFY(m_pSkin->Load(theme, Work()));
        QCOMPARE(m_pSkin->m_dayNumberFont.family(), QStringLiteral("Tahoma"));
        // Replaces the theme's font with one made from the settings. The theme's was bold already,
        // so the size, 11 in place of 14, is what shows the change.
        m_pSkin->CreateFonts();
        QCOMPARE(m_pSkin->m_dayNumberFont.pixelSize(), 11);
        QVERIFY(m_pSkin->m_dayNumberFont.bold());
        QCOMPARE(m_pSkin->m_largeBoldFont.pixelSize(), 14);
        QCOMPARE(m_pSkin->m_largerBoldFont.pixelSize(), 15);
        QVERIFY(!m_pSkin->m_textFont.bold());
    }
};

// Creates the application object that fonts, pictures and applicationDirPath() need before the
// first case runs.
QTEST_MAIN(tst_CalendarSkin)
#include "tst_CalendarSkin.moc"
