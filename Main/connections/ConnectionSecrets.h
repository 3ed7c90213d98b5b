#pragma once
// Saved passwords of the connection list, sealed under the user's pass phrase.
//
// A sealed value is the text "enc1:<salt>:<nonce>:<ciphertext+tag>" (each part
// standard base64): AES-256-GCM over the UTF-8 password, with a key derived
// from the pass phrase by PBKDF2-HMAC-SHA256 (kIterations rounds) and a fresh
// random 16-byte salt and 12-byte nonce for every value. A wrong pass phrase
// or a changed value fails the tag check and opens to nothing.
//
// Earlier lists were protected by XOR-ing the whole stored text with the pass
// phrase (ScrambleConnectionList). Such a list is only ever read, to move its
// passwords into sealed values; it is never written in that form again.
#include <QString>
#include <optional>

namespace ConnectionSecrets {
inline const QString kPrefix = QStringLiteral("enc1:");
inline constexpr int kIterations = 200000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kNonceBytes = 12;
inline constexpr int kTagBytes = 16;

// True when stored has the form of a sealed value (it may still fail to open).
bool IsSealed(const QString& stored);

// True when stored is a sealed value the cipher could open: the prefix, three
// base64 parts, salt and nonce of the right sizes and room for the tag. A
// value that fails this was damaged; one that passes and still does not open
// was either damaged or sealed under another pass phrase.
bool IsWellFormed(const QString& stored);

// The sealed text of plain under passPhrase; empty when plain or passPhrase
// is empty or the cipher failed.
QString Seal(const QString& passPhrase, const QString& plain);

// The password sealed in stored; nullopt when stored is not a well-formed
// sealed value, the pass phrase is wrong, or the value was changed.
std::optional<QString> Open(const QString& passPhrase, const QString& sealed);

// Overwrites the text's characters before it is released.
void Wipe(QString& secret);
}  // namespace ConnectionSecrets

namespace Main {
// The old protection of a stored list: each UTF-16 unit XOR the pass phrase's
// unit at the same position modulo its length (a zero result keeps the pass
// phrase's unit). Its own inverse for texts without zero units. Nothing
// happens when the text or the pass phrase is empty. Used to read old lists only.
void ScrambleConnectionList(QString& text, const QString& passPhrase);
}  // namespace Main
