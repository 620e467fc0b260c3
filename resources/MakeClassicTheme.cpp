// Writes the theme the program ships, "Classic.theme": a zip archive
// without a password holding the "colors" and "fonts" members (UTF-16
// little-endian text with a byte-order mark) and the 34 day-cell images as
// bitmap files. Its colours and images are the built-in look's, so loading
// it changes nothing but the day-number font.
#include "app/CCalendarSkin.h"
#include "core/CSettings.h"
#include "platform/CZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

// The reader drops the first unit, so the text starts with the mark.
QByteArray Utf16Member(const QStringList& lines)
{
    const QString text = QChar(0xFEFF) + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Every line must be longer than 16 characters once its spaces are gone,
// so each value takes three digits and "Blue" four for its red.
QString ColorLine(const CCalendarSkin& skin, int color)
{
    const QColor& c = skin.GetColor(color);
    const int redDigits = CCalendarSkin::ColorKey(color).remove(u' ').size() < 5 ? 4 : 3;
    return QStringLiteral("%1:%2,%3,%4")
        .arg(CCalendarSkin::ColorKey(color))
        .arg(c.red(), redDigits, 10, QChar(u'0'))
        .arg(c.green(), 3, 10, QChar(u'0'))
        .arg(c.blue(), 3, 10, QChar(u'0'));
}

QByteArray BitmapFile(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ct_make_classic_theme <path of Classic.theme>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(path).absolutePath());

    CSettings settings;
    const CCalendarSkin skin(&settings);

    QStringList colors;
    for (int c = 0; c < CCalendarSkin::ColorCount; ++c)
        colors << ColorLine(skin, c);
    const QStringList fonts = {
        QStringLiteral("DayNumber:Arial,13,Bold"),
        QStringLiteral("Text:Arial,11,Regular"),
        QStringLiteral("Bold:Arial,11,Bold"),
    };

    CZipArchive zip;
    bool ok = zip.CreateZip(path, QByteArray());
    ok = ok && zip.ZipAddBuffer(QStringLiteral("colors"), Utf16Member(colors));
    ok = ok && zip.ZipAddBuffer(QStringLiteral("fonts"), Utf16Member(fonts));
    for (int i = 0; ok && i < CCalendarSkin::ImageCount; ++i) {
        const QImage& image = skin.GetImage(i);
        ok = !image.isNull() && zip.ZipAddBuffer(QString::fromLatin1(CCalendarSkin::ImageTable()[size_t(i)].member),
                                                 BitmapFile(image));
    }
    ok = ok && zip.CloseZipZ();
    if (!ok) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], qPrintable(zip.GetLastError()));
        return 1;
    }
    return 0;
}
