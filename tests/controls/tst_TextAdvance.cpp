// A text's advance summed from its characters where the font lets it is the
// advance the laid-out text has, to the bit: which figures fit their room,
// and where they are drawn, must not move by a pixel.
#include "controls/CTextAdvance.h"
#include "controls/CTextFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Figures as the program writes them in the five languages' settings, with
// and without currencies, signs and the short form, and texts that no sum
// of characters gives: kerning pairs, ligatures, marks, right-to-left and
// complex scripts, controls, characters beyond the first plane.
QStringList Texts()
{
    QStringList texts;
    QRandomGenerator random(20261218);
    const QList<QLocale> locales{QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                 QLocale(QLocale::French), QLocale(QLocale::Russian), QLocale(QLocale::Spanish)};
    const QStringList currencies{QString(), QStringLiteral("$"), QStringLiteral("€"), QStringLiteral(" руб."),
                                 QStringLiteral("₽"), QStringLiteral("£"), QStringLiteral("¥"), QStringLiteral(" kr")};
    for (int i = 0; i < 400; ++i) {
        const QLocale& locale = locales[i % locales.size()];
        const double magnitude = std::pow(10.0, random.bounded(9));
        const double value = (random.generateDouble() - 0.3) * magnitude;
        const QString figure = locale.toString(value, 'f', 2);
        const QString& currency = currencies[(i / locales.size()) % currencies.size()];
        texts << figure << (i % 2 ? currency + figure : figure + currency);
        texts << CTextFit::ShortFigure(currency + figure, 1) << CTextFit::ShortFigure(figure + currency, 0);
    }
    texts << QString() << QStringLiteral("0") << QStringLiteral("-") << QStringLiteral(" ") << QStringLiteral("1 ")
          << QStringLiteral("11,111.11") << QStringLiteral("AV") << QStringLiteral("To 7") << QStringLiteral("LTA")
          << QStringLiteral("office fi fl ffi") << QStringLiteral("Wa.") << QStringLiteral("Ya,") << QStringLiteral("r.")
          << QStringLiteral("e\u0301") << QStringLiteral("\u0661\u0662\u0663") << QStringLiteral("שלום 12")
          << QStringLiteral("12\t34") << QStringLiteral("a\u009cb") << QStringLiteral("12\u200d3")
          << QStringLiteral("€ 1\u202f234,50") << QStringLiteral("1😀2") << QStringLiteral("日本 12")
          << QStringLiteral("All Accounts") << QString(80, u'8') << QStringLiteral("Startup -1,234,567.89 $");
    return texts;
}

} // namespace

class tst_TextAdvance : public QObject
{
    Q_OBJECT

private slots:
    void isTheLaidOutAdvance_data()
    {
        QTest::addColumn<QFont>("font");
        auto add = [](const char* name, QFont font) { QTest::newRow(name) << font; };
        QFont liberation(QStringLiteral("Liberation Sans"));
        liberation.setPointSizeF(9);
        add("Liberation Sans 9 pt", liberation);
        QFont bold = liberation;
        bold.setBold(true);
        add("the same, bold", bold);
        QFont pixels(QStringLiteral("DejaVu Sans"));
        pixels.setPixelSize(11);
        add("DejaVu Sans 11 px", pixels);
        QFont serif(QStringLiteral("DejaVu Serif"));
        serif.setPointSizeF(10.5);
        add("DejaVu Serif 10.5 pt", serif);
        QFont noKerning = liberation;
        noKerning.setKerning(false);
        add("without kerning", noKerning);
        QFont spaced = pixels;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
        add("letters spaced", spaced);
        add("the program's font", QApplication::font());
    }
    void isTheLaidOutAdvance()
    {
        QFETCH(QFont, font);
        const QStringList texts = Texts();
        // Every size a figure may be fitted to, each twice: once to learn
        // the pairs, once from what was learnt.
        for (const QFont& sized : CTextFit::FittedSizes(font))
            for (int round = 0; round < 2; ++round)
                for (const QString& text : texts) {
                    const double laidOut = QFontMetricsF(sized).horizontalAdvance(text);
                    const double summed = CTextAdvance::Of(sized, text);
                    if (summed != laidOut)
                        QFAIL(qPrintable(QStringLiteral("'%1' at %2: %3, laid out %4")
                                             .arg(text, sized.toString())
                                             .arg(summed, 0, 'g', 17)
                                             .arg(laidOut, 0, 'g', 17)));
                    QCOMPARE(CTextAdvance::Whole(sized, text), QFontMetrics(sized).horizontalAdvance(text));
                }
    }

    // A pair the font moves is told apart from the sum of its characters.
    void aKernedPairIsNotASum()
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(40);
        const QFontMetricsF metrics(font);
        const double sum = metrics.horizontalAdvance(QStringLiteral("A")) + metrics.horizontalAdvance(QStringLiteral("V"));
        const double kerned = metrics.horizontalAdvance(QStringLiteral("AV"));
        if (kerned == sum)
            QSKIP("the font does not kern AV here");
        QCOMPARE(CTextAdvance::Of(font, QStringLiteral("AV")), kerned);
        QCOMPARE(CTextAdvance::Of(font, QStringLiteral("1AV2")), metrics.horizontalAdvance(QStringLiteral("1AV2")));
    }
};

QTEST_MAIN(tst_TextAdvance)
#include "tst_TextAdvance.moc"
