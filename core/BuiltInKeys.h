#pragma once

// Fixed texts from which the program derives its built-in keys. Each was
// chosen once: files written under a key can be read back only with the same
// text, so none may change, none is a user option, and none is ever written
// to "config", the registry store or a log.
namespace BuiltInKeys {

// Its lower-case hexadecimal MD5 digest is the scrambler key of the proxy
// user name and password in the settings files.
extern const char kProxyKeyText[];

// Placed before and after a text to give the salted digest of project
// passwords: the password digest kept in the project and the password check
// in a project file's header (24 and 23 printable ASCII characters).
extern const char kPasswordSaltPrefix[];
extern const char kPasswordSaltSuffix[];

// Its lower-case hexadecimal MD5 digest is the scrambler key of the clipboard
// text of copied transactions (14 printable ASCII characters). Texts copied
// under another key do not paste.
extern const char kClipboardKeyText[];

// Placed before and after a text to give the digests that check the password
// of project files of earlier versions (14 and 12 printable ASCII
// characters). Such files open only under the texts they were written with.
extern const char kOlderPasswordSaltPrefix[];
extern const char kOlderPasswordSaltSuffix[];

// The maker's Ed25519 public key (32 raw bytes): a downloaded update or
// installer is trusted only with a detached signature that this key checks
// (CSignatureCheck). Only the maker holds the private half.
extern const unsigned char kUpdatePublicKey[32];

} // namespace BuiltInKeys
