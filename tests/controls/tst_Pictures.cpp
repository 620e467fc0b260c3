#include "resources/pictures/CPictures.h"

#include <QTest>

// Pictures by number come from the build-time generator.
class tst_Pictures : public QObject
{
    Q_OBJECT
private slots:
    void anUnknownNumberGivesANullImage() { QVERIFY(LoadPicture(-1).isNull()); }

    // The lists' mark of an approved transaction: image 0 of a strip of 16
    // by 16 images on white, the lists' transparent colour.
    void theApprovedMarkIsSixteenSquareOnWhite()
    {
        CtInitPictures();
        const QImage image = LoadPicture(224).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.height(), 16);
        QCOMPARE(image.width() % 16, 0);
        QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(15, 15), qRgb(255, 255, 255));
        int green = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor c = image.pixelColor(x, y);
                green += c.green() > 100 && c.red() < 100 && c.blue() < 100;
            }
        QVERIFY(green >= 12);
    }
};

QTEST_MAIN(tst_Pictures)
#include "tst_Pictures.moc"
