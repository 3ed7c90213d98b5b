#pragma once
// The saved passwords of one run of the connection dialogs: what the store
// holds for each (sealed, or nothing), what it opens to, and the pass phrase
// that seals them. Passwords are keyed by "session:<id>" and "proxy".
//
// - A password opened from the store is written back as it was stored while
//   it is unchanged (no new sealing on every save); a sealed value that does
//   not open under the pass phrase is kept as it is unless a new password
//   replaces it.
// - Without a pass phrase a password is not remembered: the store gets an
//   empty text, and the typed password lives in the vault for this run only.
// - A password found in the clear (an old list) is read and reported, so the
//   caller rewrites the list at once; it is never written back in the clear.
#include "bus/ConfigRecords.h"
#include <QString>
#include <map>
#include <optional>

// How the stored list is protected.
enum class ListProtection {
    None,        // plain XML, nothing sealed (an old list may hold clear passwords)
    PassPhrase,  // sealed values and the pass check under the user's pass phrase
    Scrambled,   // an old list: the whole text XOR-ed with a pass phrase
};

// What a pass phrase does to a protected stored list.
enum class UnlockResult {
    Opened,        // the pass check (or, without one, half the saved passwords) opens
    CheckRenewed,  // the pass check does not open but at least half of the saved
                   // passwords do: the pass phrase is right and the check damaged;
                   // it is sealed afresh with the next save
    CheckDamaged,  // the pass check is no sealed value at all and no saved
                   // password opens: the pass phrase cannot be proved either way
    Refused,       // nothing opens: a wrong pass phrase (or all of it damaged)
};

class ConnectionVault {
public:
    // The child of "sessions" that proves a pass phrase when no password is stored.
    static const QString kPassCheck;

    ConnectionVault() = default;
    ~ConnectionVault();
    ConnectionVault(const ConnectionVault&) = delete;
    ConnectionVault& operator=(const ConnectionVault&) = delete;

    static ListProtection ProtectionOf(const QString& connections, const QString& proxy);

    // Tries passPhrase on the stored texts: the tag check of the pass check
    // (or of the first sealed password), or for an old list an unscrambled
    // text that is a whole "sessions" element. On success the vault keeps
    // the pass phrase. An empty pass phrase never unlocks a protected list.
    bool Unlock(const QString& connections, const QString& proxy, const QString& passPhrase);
    // Unlock, telling a damaged pass check apart from a wrong pass phrase
    // where the stored values allow it. The vault keeps the pass phrase for
    // Opened and CheckRenewed only.
    UnlockResult TryUnlock(const QString& connections, const QString& proxy, const QString& passPhrase);
    // Goes on without a pass phrase on a list whose pass check or passwords
    // do not open (the user's choice): the stored sealed values and the
    // stored pass check are written back as they are, nothing opens.
    void KeepSealed(const QString& connections);
    bool KeepsSealed() const { return m_keepSealed; }
    // Sets the pass phrase without a check (a new one, or none).
    void SetPassPhrase(const QString& passPhrase);
    bool HasPassPhrase() const { return !m_passPhrase.isEmpty(); }

    // The list as plain XML: the stored text itself unless it is an old
    // scrambled list; that is unscrambled with the pass phrase when the
    // result is a whole "sessions" element, else nullopt (unreadable).
    std::optional<QString> PlainListText(const QString& stored) const;

    // The password stored under key, as the login needs it.
    QString Open(const QString& key, const QString& stored);
    // The text to store for the password plain under key.
    QString Seal(const QString& key, const QString& plain);
    // The pass check to store with the list; empty without a pass phrase
    // (the stored one while KeepSealed holds).
    QString PassCheck();
    // Drops what the vault holds for key (a deleted connection).
    void Forget(const QString& key);

    // True when Open met a password stored in the clear since the last reset.
    bool SawClearSecret() const { return m_sawClear; }
    void ResetSawClearSecret() { m_sawClear = false; }

    static QString SessionKey(const QString& id) { return QStringLiteral("session:") + id; }
    static QString ProxyKey() { return QStringLiteral("proxy"); }

private:
    struct Known {
        QString stored;  // sealed text as stored
        QString plain;   // what it opened to; empty when it did not open
    };
    void WipeAll();

    QString m_passPhrase;
    QString m_passCheck;        // a stored pass check known to match m_passPhrase
    QString m_scrambledSource;  // an old list unlocked with m_passPhrase …
    QString m_unscrambled;      // … and its plain text
    std::map<QString, Known> m_known;
    std::map<QString, QString> m_unsaved;  // typed passwords not remembered (no pass phrase)
    bool m_sawClear = false;
    bool m_keepSealed = false;
};

namespace Main {
// Moves the stored list and proxy from oldPassPhrase to newPassPhrase in
// section (the keys "connections" and "proxy"): every saved password is
// opened and sealed anew. An empty new pass phrase leaves the list without
// saved passwords. False, and section unchanged, when oldPassPhrase does not
// unlock a protected list or the stored list is damaged.
bool ChangeConnectionListPassPhrase(ConfigMap& section, const QString& oldPassPhrase, const QString& newPassPhrase);
}  // namespace Main
