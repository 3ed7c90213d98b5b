#pragma once
// Saved passwords of the connection list, sealed under the user's pass phrase.
//
// A sealed value is the text "enc2:<rounds>:<salt>:<nonce>:<ciphertext+tag>"
// (rounds in decimal, the other parts standard base64): AES-256-GCM over the
// UTF-8 password, with a key derived from the pass phrase by
// PBKDF2-HMAC-SHA256 in that many rounds and a fresh random 16-byte salt and
// 12-byte nonce for every value. A wrong pass phrase or a changed value fails
// the tag check and opens to nothing. The round count travels with the value
// so that it can be raised later without another format.
//
// The first form, "enc1:<salt>:<nonce>:<ciphertext+tag>", had kOldRounds
// rounds implied. It still opens; NeedsResealing tells the caller to seal such
// a value anew the next time the user saves the list.
//
// Earlier lists were protected by XOR-ing the whole stored text with the pass
// phrase (ScrambleConnectionList). Such a list is only ever read, to move its
// passwords into sealed values; it is never written in that form again.
#include <QString>
#include <optional>

namespace ConnectionSecrets {
inline const QString kPrefix = QStringLiteral("enc2:");
inline const QString kOldPrefix = QStringLiteral("enc1:");
// Rounds of every value sealed from now on.
inline constexpr int kRounds = 200000;
// Rounds implied by the first form.
inline constexpr int kOldRounds = 200000;
// A stored value asking for more rounds is refused before any key is derived:
// it would hold the program for minutes.
inline constexpr int kMaxRounds = 10000000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kNonceBytes = 12;
inline constexpr int kTagBytes = 16;

// True when stored has the form of a sealed value (it may still fail to open).
bool IsSealed(const QString& stored);

// The rounds stored names (kOldRounds for the first form); 0 when stored is
// not a well-formed sealed value.
int RoundsOf(const QString& stored);

// True when stored is well formed but sealed in the first form or with fewer
// rounds than Seal uses now: it is to be sealed anew when the list is saved.
bool NeedsResealing(const QString& stored);

// The rounds Seal uses: kRounds, unless a test lowered them.
int SealRounds();

// Test programs only: Seal uses rounds (1..kMaxRounds) instead of kRounds, so
// that a test sealing hundreds of values does not spend its time deriving
// keys; 0 goes back to kRounds. Values keep opening with the rounds they name.
void SetSealRoundsForTests(int rounds);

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
