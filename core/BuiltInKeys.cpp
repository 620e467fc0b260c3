#include "core/BuiltInKeys.h"

namespace BuiltInKeys {

const char kProxyKeyText[] = "Tovrin proxy 7F3A";

const char kPasswordSaltPrefix[] = "Qv7#tR2!mK9@pL4$wX6^zB1&";
const char kPasswordSaltSuffix[] = "&nH3*jD8(sF5)gT0_yC2+eW";

const char kClipboardKeyText[] = "Tovrin clip 5C";

const char kOlderPasswordSaltPrefix[] = "Zq3!Hv8#Tk1$Wm";
const char kOlderPasswordSaltSuffix[] = "p7@Rx2%Ld5^N";

} // namespace BuiltInKeys
