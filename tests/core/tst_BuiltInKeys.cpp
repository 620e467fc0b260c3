#include "core/BuiltInKeys.h"
#include "core/CSettings.h"

#include <QCryptographicHash>
#include <QTest>

// The built-in key texts are part of the stored formats: files written under
// them must stay readable, so their values are pinned here.
class tst_BuiltInKeys : public QObject
{
    Q_OBJECT

private slots:
    void proxyKeyText()
    {
        QCOMPARE(QByteArray(BuiltInKeys::kProxyKeyText), QByteArray("Tovrin proxy 7F3A"));
        QCOMPARE(CSettings::MakeProxyKey(), QStringLiteral("9a42e77f1e67b155c4f50822430181ed"));
        QCOMPARE(CSettings::MakeProxyKey().toLatin1(),
                 QCryptographicHash::hash(QByteArray(BuiltInKeys::kProxyKeyText), QCryptographicHash::Md5).toHex());
    }

    // Files of earlier versions open only under these texts.
    void olderPasswordSaltTexts()
    {
        QCOMPARE(QByteArray(BuiltInKeys::kOlderPasswordSaltPrefix), QByteArray("Zq3!Hv8#Tk1$Wm"));
        QCOMPARE(QByteArray(BuiltInKeys::kOlderPasswordSaltSuffix), QByteArray("p7@Rx2%Ld5^N"));
        QCOMPARE(qstrlen(BuiltInKeys::kOlderPasswordSaltPrefix), 14u);
        QCOMPARE(qstrlen(BuiltInKeys::kOlderPasswordSaltSuffix), 12u);
    }
};

QTEST_GUILESS_MAIN(tst_BuiltInKeys)
#include "tst_BuiltInKeys.moc"
