#pragma once

#include "core/Bounds.h"

#include <QString>
#include <QStringList>

#include <optional>

// The texts an import takes in, held to the bounds a typed text has.
namespace ImportTexts {

// A name trimmed and cut as the name boxes cut it.
inline QString Name(const QString& text)
{
    return text.trimmed().left(Bounds::kMaxNameLength).trimmed();
}

inline QString Description(const QString& text)
{
    return text.left(Bounds::kMaxTextLength);
}

// "Parent:Child" with its parts trimmed and cut ("Parent : Child" of older
// exports names the same category), a top-level name, or nothing for a
// path deeper than a category and its subcategory.
inline std::optional<QString> CategoryPath(const QString& text)
{
    QStringList names;
    for (const QString& part : text.split(u':', Qt::SkipEmptyParts)) {
        const QString name = Name(part);
        if (!name.isEmpty())
            names << name;
        if (names.size() > 2)
            return std::nullopt;
    }
    return names.join(u':');
}

} // namespace ImportTexts
