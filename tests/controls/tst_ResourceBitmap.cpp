/*
 * Writes small files into a temporary folder and checks which of them CResourceBitmap accepts as
 * pictures. initTestCase runs once before the tests and fills the folder they share; the tests
 * only read from it. After each load the return value, the bitmap pointer and HasBlock must tell
 * the same story, and a failed load must leave nothing behind from an earlier one.
 */
#include "controls/CResourceBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Pictures loaded from a resource folder by name or number.
class tst_ResourceBitmap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsOnlyWhatDecodes_data();
    void loadsOnlyWhatDecodes();
    void aSecondLoadReleasesTheFirst();
    void aNumberOutsideSixteenBitsLoadsNothing();
    void anUnknownBuiltInNumberLoadsNothing();

private:
    void Write(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

namespace {

// The format is free of the file's later name, so BMP bytes can be stored as a ".png". The one
// flat colour is what the loading test looks for.
QByteArray Encode(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// A failed check returns from this helper only; the caller goes on, with the test already marked
// as failed.
void tst_ResourceBitmap::Write(const QString& name, const QByteArray& bytes)
{
    QFile file(m_dir.filePath(name + QStringLiteral(".png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void tst_ResourceBitmap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Write(QStringLiteral("300"), Encode(QSize(187, 50), "PNG"));
    Write(QStringLiteral("empty"), QByteArray());
    // Begins like a PNG but holds no picture, so looking at the first letters is not enough to
    // accept it.
    Write(QStringLiteral("garbage"), QByteArray("\x89PNG this is not a picture", 26));
    Write(QStringLiteral("bitmap"), Encode(QSize(12, 9), "BMP"));
}

void tst_ResourceBitmap::loadsOnlyWhatDecodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QSize>("size");
    const QString png = QStringLiteral("PNGIMAGES");
    QTest::newRow("png by number") << QStringLiteral("300") << png << true << QSize(187, 50);
    QTest::newRow("missing") << QStringLiteral("301") << png << false << QSize();
    QTest::newRow("empty resource") << QStringLiteral("empty") << png << false << QSize();
    QTest::newRow("undecodable") << QStringLiteral("garbage") << png << false << QSize();
    QTest::newRow("bitmap bytes as a png") << QStringLiteral("bitmap") << png << false << QSize();
    // The same file as in the row above: only the type asked for decides whether its bytes are
    // accepted.
    QTest::newRow("bitmap bytes of another type") << QStringLiteral("bitmap") << QStringLiteral("BITMAP") << true
                                                  << QSize(12, 9);
    QTest::newRow("no name") << QString() << png << false << QSize();
}

void tst_ResourceBitmap::loadsOnlyWhatDecodes()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, loads);
    QFETCH(QSize, size);

    CResourceBitmap bitmap;
    QCOMPARE(bitmap.Load(name, type, m_dir.path()), loads);
    QCOMPARE(bitmap.m_pBitmap != nullptr, loads);
    QCOMPARE(bitmap.HasBlock(), loads);
    // Without a load there is no bitmap to look into. Pixel 3,3 lies inside both sizes, 187 by 50
    // and 12 by 9.
    if (loads) {
        QCOMPARE(bitmap.m_pBitmap->size(), size);
        QCOMPARE(QColor(bitmap.m_pBitmap->pixel(3, 3)), QColor(200, 30, 40));
    }
}

void tst_ResourceBitmap::aSecondLoadReleasesTheFirst()
{
    CResourceBitmap bitmap;
    QVERIFY(bitmap.LoadById(300, QStringLiteral("PNGIMAGES"), m_dir.path()));
    // A failing load on a filled object must clear it, and the load after that shows the object
    // can be used again.
    QVERIFY(!bitmap.Load(QStringLiteral("garbage"), QStringLiteral("PNGIMAGES"), m_dir.path()));
    QVERIFY(!bitmap.m_pBitmap);
    QVERIFY(!bitmap.HasBlock());
    QVERIFY(bitmap.Load(QStringLiteral("bitmap"), QStringLiteral("BITMAP"), m_dir.path()));
    QCOMPARE(bitmap.m_pBitmap->size(), QSize(12, 9));
    bitmap.Empty();
    QVERIFY(!bitmap.m_pBitmap);
    QVERIFY(!bitmap.HasBlock());
}

void tst_ResourceBitmap::aNumberOutsideSixteenBitsLoadsNothing()
{
    // 300 + 65536 would name picture 300 if the number were cut to 16 bits.
    CResourceBitmap bitmap;
    // Loaded first so that the refused number also has something to release.
    QVERIFY(bitmap.LoadById(300, QStringLiteral("PNGIMAGES"), m_dir.path()));
    QVERIFY(!bitmap.LoadById(300 + 65536, QStringLiteral("PNGIMAGES"), m_dir.path()));
    QVERIFY(!bitmap.m_pBitmap);
    QVERIFY(!bitmap.LoadById(-1, QStringLiteral("PNGIMAGES"), m_dir.path()));
}

void tst_ResourceBitmap::anUnknownBuiltInNumberLoadsNothing()
{
    CResourceBitmap bitmap;
    // 65535 still fits in 16 bits, so it fails because no such picture exists, not because of its
    // range.
    QVERIFY(!bitmap.LoadById(65535));
    QVERIFY(!bitmap.m_pBitmap);
    QVERIFY(!bitmap.HasBlock());
}

QTEST_MAIN(tst_ResourceBitmap)
#include "tst_ResourceBitmap.moc"
