#include "resources/pictures/CPictures.h"

#include <QTest>

// Pictures by number come from the build-time generator.
class tst_Pictures : public QObject
{
    Q_OBJECT
private slots:
    void anUnknownNumberGivesANullImage() { QVERIFY(LoadPicture(-1).isNull()); }
};

QTEST_MAIN(tst_Pictures)
#include "tst_Pictures.moc"
