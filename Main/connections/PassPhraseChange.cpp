#include "Main/connections/PassPhraseChange.h"
#include "Main/admin/PasswordChange.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "Main/model/connections/ConnectionVault.h"
#include "Main/connections/EnterPassword.h"
#include "Main/LocalDataStore.h"
#include "Main/MainBus.h"
#include "bus/BusGlue.h"
#include "bus/ConfigRecords.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"

using namespace ConnectionKeys;

namespace {
QString ValueOf(const ConfigMap& section, const QString& key)
{
    const auto it = section.find(key);
    return it == section.end() ? QString() : it->second;
}

int Tell(QWidget* parent, const QString& key, unsigned style)
{
    return ModalSeam::MessageBox(parent, Main::GetTranslation(key),
                                 Main::GetTranslation(QStringLiteral("enter_password")), style);
}

// True when the list (plain text) or the proxy keeps a password of any form.
bool KeepsAPassword(const QString& plainList, const QString& proxy)
{
    for (const XmlElement& child : Main::ReadConnectionList(plainList).list.children)
        if (child.name == kSession && !child.ChildText(kPassword).isEmpty()) return true;
    if (proxy.isEmpty()) return false;
    XmlElement settings;
    settings.Parse(proxy);
    return !settings.ChildText(kPassword).isEmpty();
}

void WipeSection(ConfigMap& section)
{
    for (const QString& key : {kConnections, kProxy})
        if (auto it = section.find(key); it != section.end()) ConnectionSecrets::Wipe(it->second);
}

// Asks for the pass phrase the list is protected with until one opens it.
// False when the user cancelled or the list's pass check cannot tell.
bool AskOldPassPhrase(QWidget* parent, const QString& connections, const QString& proxy, ConnectionVault& vault,
                      QString& passPhrase, bool& refused)
{
    for (bool wrong = false;; wrong = true) {
        EnterPassword prompt(wrong);  // a fresh one: every attempt starts empty
        if (prompt.DoModal() != IDOK) return false;
        switch (vault.TryUnlock(connections, proxy, prompt.PassPhrase())) {
        case UnlockResult::Opened:
        case UnlockResult::CheckRenewed: passPhrase = prompt.PassPhrase(); return true;
        case UnlockResult::CheckDamaged:
            // Moving the list would seal its passwords under a pass phrase
            // nobody proved; the connection list can mend the check.
            Tell(parent, QStringLiteral("passphrase_change_check_damaged"), MB_OK | MB_ICONWARNING);
            refused = true;
            return false;
        case UnlockResult::Refused: break;  // wrong: ask again
        }
    }
}
}  // namespace

Main::PassPhraseChange Main::ChangeStoredListPassPhrase(QWidget* parent)
{
    const BusHandle main = Bus::Find(QStringLiteral("Main"));
    if (!main) return PassPhraseChange::NoStore;
    ConfigMap section;
    ConfigArrayRecord record{LocalDataStore::kLocalData, &section};
    DataStruct get = MakeCommand(u"GetConfigArray");
    get.payload = &record;
    Bus::Send(main, &get, nullptr);
    // Every copy of a secret is wiped before its memory is given back (the
    // texts share their buffers: each holder clears its own).
    struct Secrets {
        ConfigMap& section;
        QString connections, proxy, plainList, oldPassPhrase, newPassPhrase;
        ~Secrets()
        {
            for (QString* s : {&connections, &proxy, &plainList, &oldPassPhrase, &newPassPhrase})
                ConnectionSecrets::Wipe(*s);
            WipeSection(section);
        }
    } secrets{section, ValueOf(section, kConnections), ValueOf(section, kProxy), {}, {}, {}};
    const QString& connections = secrets.connections;
    const QString& proxy = secrets.proxy;

    ConnectionVault vault;
    if (ConnectionVault::ProtectionOf(connections, proxy) != ListProtection::None) {
        bool refused = false;
        if (!AskOldPassPhrase(parent, connections, proxy, vault, secrets.oldPassPhrase, refused))
            return refused ? PassPhraseChange::Refused : PassPhraseChange::Cancelled;
    }
    if (std::optional<QString> plain = vault.PlainListText(connections)) secrets.plainList = std::move(*plain);
    // A damaged list keeps what could not be read only as long as nobody
    // rewrites it: the connection list shows and keeps it aside first.
    if (Main::ReadConnectionList(secrets.plainList).damaged) {
        Tell(parent, QStringLiteral("passphrase_change_list_damaged"), MB_OK | MB_ICONWARNING);
        return PassPhraseChange::Refused;
    }

    CPasswordChange dialog(nullptr, CPasswordChange::Kind::PassPhrase);
    if (dialog.DoModal() != IDOK) return PassPhraseChange::Cancelled;
    secrets.newPassPhrase = std::move(dialog.newPassword);
    dialog.newPassword.clear();
    if (secrets.newPassPhrase.isEmpty() && KeepsAPassword(secrets.plainList, proxy) &&
        Tell(parent, QStringLiteral("passphrase_change_empty_drops"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return PassPhraseChange::Cancelled;

    ConfigMap changed = section;
    struct WipeChanged {
        ConfigMap& map;
        ~WipeChanged() { WipeSection(map); }
    } wipeChanged{changed};
    if (!Main::ChangeConnectionListPassPhrase(changed, secrets.oldPassPhrase, secrets.newPassPhrase)) {
        Tell(parent, QStringLiteral("passphrase_change_list_damaged"), MB_OK | MB_ICONWARNING);
        return PassPhraseChange::Refused;
    }
    DataStruct set = MakeCommand(u"SetConfigArray");
    ConfigArrayRecord written{LocalDataStore::kLocalData, &changed};
    set.payload = &written;
    Bus::Send(main, &set, nullptr);
    return PassPhraseChange::Changed;
}
