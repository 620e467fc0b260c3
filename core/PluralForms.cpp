/*
 * Picks the wording that fits a count: Form turns language and number into an index, and Counted
 * takes the variant at that index and puts the number in.
 */
#include "core/PluralForms.h"

#include <QStringList>

namespace PluralForms {

namespace {

constexpr int kPortuguese = 2;
constexpr int kRussian = 4;

} // namespace

int FormCount(int language)
{
    return language == kRussian ? 3 : 2;
}

int Form(int language, qint64 n)
{
    if (language == kRussian) {
        const qint64 last = n % 10;
        const qint64 lastTwo = n % 100;
        // 21 gives last 1 and lastTwo 21, so form 0; 11 fails here and ends at 2.
        if (last == 1 && lastTwo != 11)
            return 0;
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            return 1;
        return 2;
    }
    if (language == kPortuguese)
        return n == 0 || n == 1 ? 0 : 1;
    return n == 1 ? 0 : 1;
}

QString Counted(const QString& variants, int language, qint64 n)
{
    const QStringList forms = variants.split(u'|');
    // split returns at least one element even for an empty text, so the index never falls below 0.
    const int form = qMin(Form(language, n), int(forms.size()) - 1);
    return forms[form].arg(n);
}

} // namespace PluralForms
