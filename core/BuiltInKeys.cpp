/*
 * Defines the constants the header declares. Without its extern declarations these const arrays
 * would stay local to this file. The text arrays end in a zero byte, the 32-byte key does not.
 */
#include "core/BuiltInKeys.h"

namespace BuiltInKeys {

const char kProxyKeyText[] = "Tovrin proxy 7F3A";

const char kPasswordSaltPrefix[] = "Qv7#tR2!mK9@pL4$wX6^zB1&";
const char kPasswordSaltSuffix[] = "&nH3*jD8(sF5)gT0_yC2+eW";

const char kClipboardKeyText[] = "Tovrin clip 5C";

const char kOlderPasswordSaltPrefix[] = "Zq3!Hv8#Tk1$Wm";
const char kOlderPasswordSaltSuffix[] = "p7@Rx2%Ld5^N";

const unsigned char kUpdatePublicKey[32] = {
    0x6d, 0xed, 0xef, 0x06, 0xaa, 0x34, 0x95, 0xb9, 0xcf, 0xea, 0xc3, 0xc2, 0xb2, 0x6b, 0xf3, 0xfd,
    0x4d, 0xaa, 0xc0, 0x61, 0xb2, 0x14, 0xb8, 0x47, 0xc2, 0xbe, 0xfd, 0xe4, 0xfd, 0x72, 0xf4, 0x34,
};

} // namespace BuiltInKeys
