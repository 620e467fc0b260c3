/*
 * Has the toolbox write the install folder for the machine and then an empty default for each
 * numbered value of the user, in the order UserValueNames lists them.
 */
#include "core/RegistryDefaults.h"

#include "core/CUtilFuncs.h"
#include "platform/CRegistryStore.h"

#include <QDir>

namespace RegistryDefaults {

QStringList UserValueNames()
{
    QStringList names;
    // Both ends are included: add(1007, 1012) gives the six names 1007 to 1012.
    const auto add = [&names](int first, int last) {
        for (int n = first; n <= last; ++n)
            names << QString::number(n);
    };
    names << QStringLiteral("1000") << QStringLiteral("1002") << QStringLiteral("1003");
    add(1007, 1012);
    names << QStringLiteral("1017") << QStringLiteral("1018") << QStringLiteral("1019") << QStringLiteral("1035")
          << QStringLiteral("1036");
    // The list is not in numeric order: 1035 and 1036 already stand before 1020, so sorting it
    // would change the order of writing.
    add(1020, 1034);
    names << QStringLiteral("1041") << QStringLiteral("1037") << QStringLiteral("1038") << QStringLiteral("1039")
          << QStringLiteral("1040");
    add(1045, 1050);
    return names;
}

void WriteAll(CUtilFuncs& toolbox, const QString& installFolder)
{
    const QString key = CRegistryStore::ProductKey();
    // Without a trailing separator.
    toolbox.RegWriteDefault(false, key, QStringLiteral("Install"), QDir::cleanPath(installFolder));
    for (const QString& name : UserValueNames())
        toolbox.RegWriteDefault(true, key, name, QString());
}

} // namespace RegistryDefaults
