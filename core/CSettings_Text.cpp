/*
 * Writes and reads the older text form, in which a field is known only by its position.
 * CFieldWriter collects the fields of a section and Result turns them into the final text;
 * CFieldReader splits such a text, and the FromString methods assign each piece by its index. The
 * order of calls in a ToString method must therefore match the case numbers of its reader. Unlike
 * the JSON readers, these leave a member unchanged when its field is absent or its number is out
 * of range.
 */
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CTextScrambler.h"

#include <QStringList>

// The older ":"-separated text form of the sections. Each field is followed
// by ":"; a ":" inside a text stands as "{&dp;}" (and is read back that way);
// an empty field is a single blank, so the reader's split, which drops empty
// pieces, keeps every field in its place.

namespace {

// Fields are joined with a marker instead of ":" so that Result can still tell a colon inside a
// text from the end of a field.
class CFieldWriter
{
public:
    void Int(qint64 value) { m_text += QString::fromLatin1(CNumberText::Int(value)) + Sep(); }
    void Flag(bool value) { Int(value ? 1 : 0); }
    void Text(const QString& value) { m_text += value + Sep(); }

    QString Result() const
    {
        // The order of the replacements matters: colons in the texts are escaped before the
        // markers become colons, or the separators would be escaped too. The fields 1, "a:b" and
        // an empty text end up as "1:a{&dp;}b: :".
        QString text = m_text;
        text.replace(u':', QStringLiteral("{&dp;}"));
        text.replace(Sep(), QStringLiteral(":"));
        // Two passes are needed because matches do not overlap: two empty fields in a row give
        // ":::", which the first pass makes ": ::" and the second ": : :". Only gaps between two
        // colons are filled, so the first field of a section must never be empty.
        for (int pass = 0; pass < 2; ++pass)
            text.replace(QStringLiteral("::"), QStringLiteral(": :"));
        return text;
    }

private:
    static QString Sep() { return QStringLiteral("{&sep;}"); }
    QString m_text;
};

// The ":" after the last field leaves an empty last piece, which the split drops, so Count is the
// number of fields. An empty text gives a count of 0.
class CFieldReader
{
public:
    explicit CFieldReader(const QString& text) : m_fields(text.split(u':', Qt::SkipEmptyParts)) {}

    qsizetype Count() const { return m_fields.size(); }
    // The index must be below Count; the callers test that before each access.
    const QString& Text(qsizetype n) const { return m_fields.at(n); }
    int Int(qsizetype n) const { return CNumberText::ToInt(m_fields.at(n)); }
    // A number the options cannot give leaves the member as it is (the
    // default, as the files are read at start-up only).
    void Int(qsizetype n, CSettings::CRange range, qint32& member) const
    {
        const int value = Int(n);
        if (range.Holds(value))
            member = value;
    }
    // Only exactly "1" is true.
    bool Flag(qsizetype n) const { return m_fields.at(n) == u"1"; }
    // A single blank stands for an empty text.
    QString Optional(qsizetype n) const { return m_fields.at(n) == u" " ? QString() : m_fields.at(n); }

private:
    QStringList m_fields;
};

} // namespace

QString CSettings::GeneralToString() const
{
    CFieldWriter w;
    // The order default, negative, positive takes up fields 0 to 8, as GeneralFromString expects
    // them.
    for (COLORREF c : {defaultTextColor, negativeTextColor, positiveTextColor}) {
        w.Int(GetRValue(c));
        w.Int(GetGValue(c));
        w.Int(GetBValue(c));
    }
    w.Flag(autoSave);
    w.Int(autoSaveMinutes);
    // The decimals are written here and again in InternationalToString.
    w.Int(decimals);
    w.Int(font.lfCharSet);
    w.Int(font.lfClipPrecision);
    w.Int(font.lfEscapement);
    w.Text(FaceName(font));
    w.Int(font.lfHeight);
    w.Int(font.lfItalic);
    w.Int(font.lfOrientation);
    w.Int(font.lfOutPrecision);
    w.Int(font.lfPitchAndFamily);
    w.Int(font.lfQuality);
    w.Int(font.lfStrikeOut);
    w.Int(font.lfUnderline);
    w.Int(font.lfWeight);
    w.Int(font.lfWidth);
    w.Flag(autoCheckBudget != 0);
    return w.Result();
}

QString CSettings::InternationalToString() const
{
    CFieldWriter w;
    const QString symbol = GetCurrencySymbol();
    // The marker is required here: this is the first field, and an empty one would leave a leading
    // colon that the split drops, moving each later field one place forward.
    w.Text(symbol.isEmpty() ? QStringLiteral("{&emp;}") : symbol);
    w.Flag(showCurencyOnTotalAmounts);
    w.Text(defaultCurrency);
    w.Text(language);
    w.Int(decimals);
    w.Flag(curBefore);
    w.Flag(useThousand);
    // This form keeps the transaction check among the international fields, whereas the JSON form
    // has it in the general section.
    w.Flag(autoCheckTransactions != 0);
    w.Text(globalCurrencySmb);
    w.Text(globalDefCurrency);
    w.Int(startDayOfWeek);
    for (bool day : {workDay1, workDay2, workDay3, workDay4, workDay5, workDay6, workDay7})
        w.Flag(day);
    w.Flag(showDefaultCurrencySymbol);
    return w.Result();
}

QString CSettings::NetworkToString() const
{
    const QString key = MakeProxyKey();
    CTextScrambler scrambler;
    CFieldWriter w;
    w.Flag(useProxy);
    w.Flag(proxyUseAuthentication);
    w.Text(proxyAddr);
    w.Int(proxyPort);
    // The password comes before the user name, matching cases 4 and 5 of NetworkFromString.
    w.Text(scrambler.Scramble(proxyPassword, key));
    w.Text(scrambler.Scramble(proxyUserName, key));
    return w.Result();
}

void CSettings::GeneralFromString(QString text)
{
    // Set before the test for an empty text, so the extra colour gets this grey even when there is
    // nothing to read.
    SetExtraTextColor(128, 128, 128);
    if (text.isEmpty())
        return;
    const CFieldReader r(text);
    // A colour is set once its blue component has been read.
    const auto part = [&r](qsizetype n) { return quint8(r.Int(n)); };
    // Each test guards the three indexes used after it. A text of five fields sets the default
    // colour and stops before the negative one.
    if (r.Count() < 3)
        return;
    SetDefaultTextColor(part(0), part(1), part(2));
    if (r.Count() < 6)
        return;
    SetNegativeTextColor(part(3), part(4), part(5));
    if (r.Count() < 9)
        return;
    SetPositiveTextColor(part(6), part(7), part(8));
    // Fields 10 to 27, by position; a shorter text sets what it reaches.
    for (qsizetype n = 9; n < r.Count() && n < 27; ++n) {
        switch (n) {
        // The case numbers count from 0, so case 9 is the tenth field.
        case 9:
            autoSave = r.Flag(n);
            break;
        case 10:
            r.Int(n, kAutoSaveMinutesRange, autoSaveMinutes);
            break;
        case 11:
            r.Int(n, kDecimalsRange, decimals);
            break;
        case 12:
            // The byte-sized fields take the low 8 bits of any number, while the fields with a
            // range ignore a number outside it.
            font.lfCharSet = quint8(r.Int(n));
            break;
        case 13:
            font.lfClipPrecision = quint8(r.Int(n));
            break;
        case 14:
            r.Int(n, kFontAngleRange, font.lfEscapement);
            break;
        case 15:
            SetFaceName(font, r.Text(n));
            break;
        case 16:
            r.Int(n, kFontSizeRange, font.lfHeight);
            break;
        case 17:
            font.lfItalic = quint8(r.Int(n));
            break;
        case 18:
            r.Int(n, kFontAngleRange, font.lfOrientation);
            break;
        case 19:
            font.lfOutPrecision = quint8(r.Int(n));
            break;
        case 20:
            font.lfPitchAndFamily = quint8(r.Int(n));
            break;
        case 21:
            font.lfQuality = quint8(r.Int(n));
            break;
        case 22:
            font.lfStrikeOut = quint8(r.Int(n));
            break;
        case 23:
            font.lfUnderline = quint8(r.Int(n));
            break;
        case 24:
            r.Int(n, kFontWeightRange, font.lfWeight);
            break;
        case 25:
            r.Int(n, kFontSizeRange, font.lfWidth);
            break;
        case 26:
            autoCheckBudget = r.Flag(n) ? 1 : 0;
            break;
        }
    }
}

// An empty text runs no case and leaves the members as they are; a text that is cut short sets
// only the leading ones.
void CSettings::InternationalFromString(QString text)
{
    const CFieldReader r(text);
    // Fields after the nineteenth are not part of the form and are ignored.
    for (qsizetype n = 0; n < r.Count() && n < 19; ++n) {
        switch (n) {
        case 0:
            SetCurrencySymbol(r.Text(n));
            break;
        case 1:
            showCurencyOnTotalAmounts = r.Flag(n);
            break;
        case 2:
            defaultCurrency = r.Text(n);
            break;
        case 3:
            language = r.Text(n);
            break;
        case 4:
            // Replaces the decimals read from the general text, unless this number is outside the
            // range.
            r.Int(n, kDecimalsRange, decimals);
            break;
        case 5:
            curBefore = r.Flag(n);
            break;
        case 6:
            useThousand = r.Flag(n);
            break;
        case 7:
            autoCheckTransactions = r.Flag(n) ? 1 : 0;
            break;
        case 8:
            globalCurrencySmb = r.Text(n);
            break;
        case 9:
            globalDefCurrency = r.Text(n);
            break;
        case 10:
            r.Int(n, kStartDayOfWeekRange, startDayOfWeek);
            break;
        case 11:
            workDay1 = r.Flag(n);
            break;
        case 12:
            workDay2 = r.Flag(n);
            break;
        case 13:
            workDay3 = r.Flag(n);
            break;
        case 14:
            workDay4 = r.Flag(n);
            break;
        case 15:
            workDay5 = r.Flag(n);
            break;
        case 16:
            workDay6 = r.Flag(n);
            break;
        case 17:
            workDay7 = r.Flag(n);
            break;
        case 18:
            showDefaultCurrencySymbol = r.Flag(n);
            break;
        }
    }
    // The currency symbol and the decimals may have changed, so the format records are rebuilt
    // here too, which lets this method be used without CSettingsFile::Read.
    ApplyNumberFormats();
}

void CSettings::NetworkFromString(QString text)
{
    const QString key = MakeProxyKey();
    CTextScrambler scrambler;
    const CFieldReader r(text);
    for (qsizetype n = 0; n < r.Count() && n < 6; ++n) {
        switch (n) {
        case 0:
            useProxy = r.Flag(n);
            break;
        case 1:
            proxyUseAuthentication = r.Flag(n);
            break;
        case 2:
            proxyAddr = r.Optional(n);
            break;
        case 3:
            // An invalid port leaves the current one in place; the JSON reader would set 8080
            // instead.
            r.Int(n, kProxyPortRange, proxyPort);
            break;
        case 4:
            // The blank is tested first because it only marks an empty field. Passed to
            // Unscramble, it would be treated as scrambled text.
            proxyPassword = r.Optional(n).isEmpty() ? QString() : scrambler.Unscramble(r.Text(n), key);
            break;
        case 5:
            proxyUserName = r.Optional(n).isEmpty() ? QString() : scrambler.Unscramble(r.Text(n), key);
            break;
        }
    }
    ApplyNumberFormats();
}
