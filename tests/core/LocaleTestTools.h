#pragma once

#include <QByteArray>
#include <QString>

#include <locale.h>

// Part of the formatting (the order of a negative amount) comes from the C
// library's locale of the same name, so a test that pins a locale needs it
// installed: a missing one would quietly give another answer. Empty when the
// locale is there, else the message to fail with. "C" stands for en_US, as
// the program takes it.
inline QByteArray MissingCLocale(const QString& name)
{
    const QByteArray cName = (name == QLatin1String("C") ? QStringLiteral("en_US") : name).toLatin1() + ".UTF-8";
    const locale_t c = newlocale(LC_MONETARY_MASK, cName.constData(), nullptr);
    if (!c)
        return cName + " is not installed (scripts/install-deps.sh generates it)";
    freelocale(c);
    return QByteArray();
}
