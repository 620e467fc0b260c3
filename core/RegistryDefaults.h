#pragma once

#include <QStringList>

class CUtilFuncs;

// The remembered values the start-up makes sure of, each written only when
// it reads as empty, so nothing a user has set is ever overwritten.
namespace RegistryDefaults {

// The current user's values, in the order they are written; each starts empty.
QStringList UserValueNames();

// "Install" of the machine (the program's folder), then every user value.
void WriteAll(CUtilFuncs& toolbox, const QString& installFolder);

} // namespace RegistryDefaults
