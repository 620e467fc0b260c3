#include "core/BuiltInKeys.h"

namespace BuiltInKeys {

const char kProxyKeyText[] = "Tovrin proxy 7F3A";

const char kPasswordSaltPrefix[] = "Qv7#tR2!mK9@pL4$wX6^zB1&";
const char kPasswordSaltSuffix[] = "&nH3*jD8(sF5)gT0_yC2+eW";

} // namespace BuiltInKeys
