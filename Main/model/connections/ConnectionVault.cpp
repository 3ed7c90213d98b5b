#include "Main/model/connections/ConnectionVault.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "xml/XmlElement.h"
#include <QStringList>

using namespace ConnectionKeys;

const QString ConnectionVault::kPassCheck = QStringLiteral("passcheck");

namespace {
// What the pass check seals: any fixed text, its tag proves the pass phrase.
const QString kPassCheckText = QStringLiteral("quor-connections");

// A whole list as the old program wrote it, without white space.
bool IsWholeList(const QString& text)
{
    return text.startsWith(QStringLiteral("<sessions>")) && text.endsWith(QStringLiteral("</sessions>"));
}

// The sealed values of the stored texts, as far as the list can be read.
struct StoredSeals {
    bool hasCheck = false;
    QString check;        // the pass check as stored (maybe damaged)
    QStringList secrets;  // sealed passwords of the records and the proxy
};

StoredSeals SealsOf(const QString& connections, const QString& proxy)
{
    StoredSeals seals;
    if (!connections.isEmpty() && connections.front() == u'<') {
        const ConnectionListReading reading = Main::ReadConnectionList(connections);
        for (const XmlElement& child : reading.list.children)
            if (child.name == ConnectionVault::kPassCheck && !seals.hasCheck) {
                seals.hasCheck = true;
                seals.check = child.text;
            } else if (child.name == kSession && ConnectionSecrets::IsSealed(child.ChildText(kPassword))) {
                seals.secrets.append(child.ChildText(kPassword));
            }
    }
    if (!proxy.isEmpty()) {
        XmlElement settings;
        settings.Parse(proxy);
        if (ConnectionSecrets::IsSealed(settings.ChildText(kPassword)))
            seals.secrets.append(settings.ChildText(kPassword));
    }
    return seals;
}

bool Opens(const QString& passPhrase, const QString& sealed)
{
    std::optional<QString> opened = ConnectionSecrets::Open(passPhrase, sealed);
    if (!opened) return false;
    ConnectionSecrets::Wipe(*opened);
    return true;
}
}  // namespace

ConnectionVault::~ConnectionVault() { WipeAll(); }

void ConnectionVault::WipeAll()
{
    ConnectionSecrets::Wipe(m_passPhrase);
    ConnectionSecrets::Wipe(m_unscrambled);
    for (auto& [key, known] : m_known) ConnectionSecrets::Wipe(known.plain);
    for (auto& [key, plain] : m_unsaved) ConnectionSecrets::Wipe(plain);
    m_known.clear();
    m_unsaved.clear();
}

ListProtection ConnectionVault::ProtectionOf(const QString& connections, const QString& proxy)
{
    if (!connections.isEmpty() && connections.front() != u'<') return ListProtection::Scrambled;
    // A pass check in any form keeps the list protected: a damaged one
    // must not turn the list into an unprotected one.
    const StoredSeals seals = SealsOf(connections, proxy);
    return seals.hasCheck || !seals.secrets.isEmpty() ? ListProtection::PassPhrase : ListProtection::None;
}

bool ConnectionVault::Unlock(const QString& connections, const QString& proxy, const QString& passPhrase)
{
    const UnlockResult result = TryUnlock(connections, proxy, passPhrase);
    return result == UnlockResult::Opened || result == UnlockResult::CheckRenewed;
}

void ConnectionVault::KeepSealed(const QString& connections)
{
    SetPassPhrase(QString());
    const StoredSeals seals = SealsOf(connections, QString());
    m_passCheck = seals.hasCheck ? seals.check : QString();
    m_keepSealed = true;
}

UnlockResult ConnectionVault::TryUnlock(const QString& connections, const QString& proxy, const QString& passPhrase)
{
    if (passPhrase.isEmpty()) return UnlockResult::Refused;
    UnlockResult result = UnlockResult::Opened;
    QString unscrambled;
    QString passCheck;
    switch (ProtectionOf(connections, proxy)) {
    case ListProtection::None: break;
    case ListProtection::Scrambled:
        unscrambled = connections;
        Main::ScrambleConnectionList(unscrambled, passPhrase);
        if (!IsWholeList(unscrambled)) {
            ConnectionSecrets::Wipe(unscrambled);
            return UnlockResult::Refused;
        }
        break;
    case ListProtection::PassPhrase: {
        // Everything is sealed under the same pass phrase: the pass check
        // decides; when it does not open, a saved password that opens proves
        // the pass phrase and shows the check damaged.
        const StoredSeals seals = SealsOf(connections, proxy);
        if (seals.hasCheck && Opens(passPhrase, seals.check)) {
            passCheck = seals.check;
            break;
        }
        // At least half of them must open: one value sealed under another
        // pass phrase (kept as it was found) does not make that one right.
        // Each try derives a key: stop as soon as the outcome is known.
        const qsizetype count = seals.secrets.size();
        qsizetype opened = 0;
        for (qsizetype i = 0; i < count && 2 * opened < count && 2 * (opened + count - i) >= count; ++i)
            if (Opens(passPhrase, seals.secrets[i])) ++opened;
        if (opened > 0 && 2 * opened >= count) {
            result = seals.hasCheck ? UnlockResult::CheckRenewed : UnlockResult::Opened;
            break;
        }
        return seals.hasCheck && !ConnectionSecrets::IsWellFormed(seals.check) ? UnlockResult::CheckDamaged
                                                                               : UnlockResult::Refused;
    }
    }
    SetPassPhrase(passPhrase);
    m_passCheck = passCheck;
    if (!unscrambled.isEmpty()) {
        m_scrambledSource = connections;
        m_unscrambled = unscrambled;
    }
    return result;
}

void ConnectionVault::SetPassPhrase(const QString& passPhrase)
{
    m_keepSealed = false;
    if (passPhrase == m_passPhrase) return;
    ConnectionSecrets::Wipe(m_passPhrase);
    m_passPhrase = passPhrase;
    m_passCheck.clear();
    m_scrambledSource.clear();
    ConnectionSecrets::Wipe(m_unscrambled);
    // Values sealed under another pass phrase are no longer ours to keep.
    for (auto& [key, known] : m_known) ConnectionSecrets::Wipe(known.plain);
    m_known.clear();
}

std::optional<QString> ConnectionVault::PlainListText(const QString& stored) const
{
    if (stored.isEmpty() || stored.front() == u'<') return stored;
    if (!m_scrambledSource.isEmpty() && stored == m_scrambledSource) return m_unscrambled;
    QString candidate = stored;
    Main::ScrambleConnectionList(candidate, m_passPhrase);
    if (m_passPhrase.isEmpty() || !IsWholeList(candidate)) return std::nullopt;
    return candidate;
}

QString ConnectionVault::Open(const QString& key, const QString& stored)
{
    if (stored.isEmpty()) {
        m_known.erase(key);
        const auto it = m_unsaved.find(key);
        return it == m_unsaved.end() ? QString() : it->second;
    }
    if (!ConnectionSecrets::IsSealed(stored)) {
        // An old list's password in the clear: used now, never written back so.
        m_sawClear = true;
        m_known.erase(key);
        return stored;
    }
    m_unsaved.erase(key);
    const auto it = m_known.find(key);
    if (it != m_known.end() && it->second.stored == stored) return it->second.plain;
    Known known{stored, QString()};
    if (!m_passPhrase.isEmpty())
        if (std::optional<QString> opened = ConnectionSecrets::Open(m_passPhrase, stored)) known.plain = *opened;
    m_known[key] = known;
    return known.plain;
}

QString ConnectionVault::Seal(const QString& key, const QString& plain)
{
    const auto it = m_known.find(key);
    // Unchanged (also a value that does not open and was left empty): kept as
    // stored, unless it opened from an older form, which this save renews.
    if (it != m_known.end() && it->second.plain == plain &&
        (plain.isEmpty() || m_passPhrase.isEmpty() || !ConnectionSecrets::NeedsResealing(it->second.stored)))
        return it->second.stored;
    if (plain.isEmpty()) {
        m_known.erase(key);
        m_unsaved.erase(key);
        return QString();
    }
    if (!m_passPhrase.isEmpty()) {
        const QString sealed = ConnectionSecrets::Seal(m_passPhrase, plain);
        if (!sealed.isEmpty()) {
            m_known[key] = Known{sealed, plain};
            m_unsaved.erase(key);
            return sealed;
        }
    }
    m_known.erase(key);
    m_unsaved[key] = plain;
    return QString();
}

QString ConnectionVault::PassCheck()
{
    if (m_keepSealed) return m_passCheck;
    if (m_passPhrase.isEmpty()) return QString();
    if (m_passCheck.isEmpty() || ConnectionSecrets::NeedsResealing(m_passCheck))
        m_passCheck = ConnectionSecrets::Seal(m_passPhrase, kPassCheckText);
    return m_passCheck;
}

void ConnectionVault::Forget(const QString& key)
{
    if (auto it = m_known.find(key); it != m_known.end()) {
        ConnectionSecrets::Wipe(it->second.plain);
        m_known.erase(it);
    }
    if (auto it = m_unsaved.find(key); it != m_unsaved.end()) {
        ConnectionSecrets::Wipe(it->second);
        m_unsaved.erase(it);
    }
}

bool Main::ChangeConnectionListPassPhrase(ConfigMap& section, const QString& oldPassPhrase,
                                          const QString& newPassPhrase)
{
    const QString connections = section[kConnections];
    const QString proxy = section[kProxy];
    ConnectionVault from;
    if (ConnectionVault::ProtectionOf(connections, proxy) != ListProtection::None &&
        !from.Unlock(connections, proxy, oldPassPhrase))
        return false;
    const std::optional<QString> plainList = from.PlainListText(connections);
    if (!plainList) return false;
    // A damaged list is not rewritten here: the connection list reports it.
    ConnectionListReading reading = Main::ReadConnectionList(*plainList);
    if (reading.damaged) return false;

    ConnectionVault to;
    to.SetPassPhrase(newPassPhrase);
    const XmlElement& list = reading.list;
    XmlElement out;
    out.SetName(kSessions);
    if (const QString check = to.PassCheck(); !check.isEmpty()) out.Add(ConnectionVault::kPassCheck, check);
    int index = 0;
    for (const XmlElement& child : list.children) {
        if (child.name == ConnectionVault::kPassCheck) continue;
        XmlElement record = child;
        if (child.name == kSession && record.Find(kPassword)) {
            // By position: records of an old list may have no id yet.
            const QString key = QStringLiteral("#") + QString::number(index++);
            QString plain = from.Open(key, record.ChildText(kPassword));
            record.Set(kPassword, to.Seal(key, plain));
            ConnectionSecrets::Wipe(plain);
        }
        out.AddChild(record);
    }
    QString newProxy = proxy;
    if (!proxy.isEmpty()) {
        XmlElement settings;
        settings.Parse(proxy);
        if (settings.Find(kPassword)) {
            QString plain = from.Open(ConnectionVault::ProxyKey(), settings.ChildText(kPassword));
            settings.Set(kPassword, to.Seal(ConnectionVault::ProxyKey(), plain));
            ConnectionSecrets::Wipe(plain);
            newProxy = settings.ToString();
        }
    }
    section[kConnections] = connections.isEmpty() && out.children.empty() ? QString() : out.ToString();
    section[kProxy] = newProxy;
    return true;
}
