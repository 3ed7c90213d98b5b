#include "Main/connections/Connections.h"
#include "bus/HelpPages.h"
#include "bus/BusGlue.h"
#include "Main/connections/ConnectionProperties.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "Main/connections/EnterPassword.h"
#include "Main/LocalDataStore.h"
#include "Main/MainBus.h"
#include "Main/connections/ProxySetup.h"
#include <QListWidget>

using namespace ConnectionKeys;

const QString CConnections::kHelpPage = HelpPages::Page(HelpPages::kConnectionList);

namespace {
// The child's text replaced, its old text cleared first (passwords).
void SetSecret(XmlElement& record, const QString& name, const QString& text)
{
    for (XmlElement& c : record.children)
        if (c.name == name) {
            ConnectionSecrets::Wipe(c.text);
            break;
        }
    record.Set(name, text);
}
}  // namespace

XDialogTemplate CConnections::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_CONNECTIONS"), QStringLiteral("connection_select"), 176,
                                   151, XT::kCentered);
    d.controls = {
        XT::ListBox(kListId, 7, 7, 141, 117, LBS_SORT | WS_VSCROLL),
        XT::PushButton(QStringLiteral("[IDB_MAIN_CONN_NEW]"), kAddId, 152, 7, 17, 15),
        XT::PushButton(QStringLiteral("[IDB_MAIN_CONN_EDIT]"), kEditId, 152, 25, 17, 15),
        XT::PushButton(QStringLiteral("[IDB_MAIN_CONN_DELETE]"), kDeleteId, 152, 43, 17, 15),
        XT::PushButton(QStringLiteral("proxy"), kProxyId, 7, 130, 50, 14),
    };
    d.controls << XT::OkCancel(65, 119, 130);
    return d;
}

CConnections::CConnections() : XDialog(Description(), nullptr)
{
    m_sessions.SetName(kSessions);
    m_proxy.SetName(kSettings);
}

CConnections::~CConnections() { WipeSessions(); }

void CConnections::WipeSessions()
{
    for (XmlElement& record : m_sessions.children)
        if (record.Find(kPassword)) SetSecret(record, kPassword, QString());
    if (m_proxy.Find(kPassword)) SetSecret(m_proxy, kPassword, QString());
}

XmlElement CConnections::LinkParameters()
{
    QString text;
    DataStruct d = MakeCommand(u"GetParameters");
    d.payload = &text;
    Bus::Send(Bus::Find(QStringLiteral("System")), &d, nullptr);
    XmlElement tree;
    tree.Parse(text);
    const XmlElement* link = tree.Find(QStringLiteral("quor"));
    if (!link || link->ChildText(kHost).isEmpty()) {
        XmlElement none;
        none.SetName(QString());
        return none;
    }
    return tree;
}

// ---------------------------------------------------------------- the run

int CConnections::Ask(const QString& key, int buttons)
{
    return ModalSeam::MessageBox(IsInitialized() ? this : nullptr, Main::GetTranslation(key),
                                 Main::GetTranslation(QStringLiteral("connection_select")), buttons);
}

int CConnections::DoModal()
{
    if (IsInitialized()) DestroyWindow();  // a second run starts afresh
    m_damagedList.clear();
    const ConfigMap section = Main::LocalDataGetSection(LocalDataStore::kLocalData);
    if (!UnlockStoredList(section)) return IDCANCEL;
    if (!AcceptDamagedList(section)) return IDCANCEL;
    // The window is made and the list loaded before it shows, so that a
    // link naming a stored connection ends the dialog as OK would.
    Create();
    if (m_linkIndex >= 0) {
        setResult(0);
        OnOK();
        if (result() == IDOK) return IDOK;
    }
    return XDialog::DoModal();
}

bool CConnections::UnlockStoredList(const ConfigMap& section)
{
    const auto value = [&section](const QString& key) {
        const auto it = section.find(key);
        return it == section.end() ? QString() : it->second;
    };
    const QString connections = value(kConnections);
    const QString proxy = value(kProxy);
    if (ConnectionVault::ProtectionOf(connections, proxy) == ListProtection::None) return true;
    // A wrong pass phrase asks again, with an empty field and a word that
    // the last one was wrong; nothing is written until one opens the list.
    int refused = 0;
    for (;;) {
        EnterPassword prompt(refused > 0);
        if (prompt.DoModal() != IDOK) {
            // A user sure of the pass phrase may have a damaged list: it is
            // still reachable, its sealed values kept as they are (an old
            // scrambled list cannot be read at all without its pass phrase).
            if (refused == 0 || ConnectionVault::ProtectionOf(connections, proxy) != ListProtection::PassPhrase)
                return false;
            if (Ask(QStringLiteral("connection_passphrase_not_opening"), MB_YESNO | MB_ICONWARNING) != IDYES)
                return false;
            m_vault.KeepSealed(connections);
            return true;
        }
        switch (m_vault.TryUnlock(connections, proxy, prompt.PassPhrase())) {
        case UnlockResult::Opened: return true;
        case UnlockResult::CheckRenewed:
            Ask(QStringLiteral("connection_passcheck_renewed"), MB_OK | MB_ICONWARNING);
            return true;
        case UnlockResult::CheckDamaged:
            if (Ask(QStringLiteral("connection_passcheck_damaged"), MB_YESNO | MB_ICONWARNING) == IDYES) {
                m_vault.SetPassPhrase(prompt.PassPhrase());
                return true;
            }
            ++refused;
            break;
        case UnlockResult::Refused: ++refused; break;
        }
    }
}

bool CConnections::AcceptDamagedList(const ConfigMap& section)
{
    const auto it = section.find(kConnections);
    if (it == section.end() || it->second.isEmpty()) return true;
    const std::optional<QString> plain = m_vault.PlainListText(it->second);
    if (!plain || !Main::ReadConnectionList(*plain).damaged) return true;
    if (Ask(QStringLiteral("connection_list_damaged"), MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    m_damagedList = it->second;
    return true;
}

void CConnections::KeepDamagedListAside(ConfigMap& values)
{
    if (m_damagedList.isEmpty()) return;
    values[kConnectionsDamaged] = m_damagedList;
    m_damagedList.clear();
}

bool CConnections::OnInitDialog()
{
    XDialog::OnInitDialog();
    Main::SetHelpPage(kHelpPage);
    const struct {
        int id;
        const char16_t* key;
    } tips[] = {{kAddId, u"connection_add"}, {kEditId, u"connection_edit"}, {kDeleteId, u"connection_delete"}};
    for (const auto& tip : tips)
        if (QWidget* button = GetDlgItem(tip.id)) button->setToolTip(Translate(QString::fromUtf16(tip.key)));
    LoadConnections();
    return true;
}

void CConnections::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, kAddId, m_add);
    DDX_Control(dx, kEditId, m_edit);
    DDX_Control(dx, kDeleteId, m_delete);
}

bool CConnections::OnCommand(int id, int code, QWidget* control)
{
    if (id == kListId && code == LBN_DBLCLK) OnOK();
    if (code == BN_CLICKED) {
        switch (id) {
        case kAddId: OnAddConnection(); return true;
        case kEditId: OnEditConnection(); return true;
        case kDeleteId: OnDeleteConnection(); return true;
        case kProxyId: OnProxy(); return true;
        default: break;
        }
    }
    return XDialog::OnCommand(id, code, control);
}

QListWidget* CConnections::List() const { return Item<QListWidget>(kListId); }

void CConnections::FocusList()
{
    if (QListWidget* list = List()) list->setFocus();
}

// ---------------------------------------------------------------- loading and saving

void CConnections::LoadConnections()
{
    m_section = Main::LocalDataGetSection(LocalDataStore::kLocalData);
    QListWidget* list = List();
    if (!list) return;

    const QString stored = m_section[kConnections];
    const QString storedProxy = m_section[kProxy];
    const std::optional<QString> plain = m_vault.PlainListText(stored);
    // A list that could not be read, or whose passwords are sealed under a
    // pass phrase this run does not have, is shown as far as it goes but
    // never written over.
    m_writable = plain.has_value() && (m_vault.HasPassPhrase() ||
                                       ConnectionVault::ProtectionOf(stored, storedProxy) == ListProtection::None);
    m_writable = m_writable || (plain.has_value() && m_vault.KeepsSealed());
    // A damaged list gives the records that could be read (DoModal asked).
    const XmlElement temp = Main::ReadConnectionList(plain.value_or(QString())).list;
    m_vault.ResetSawClearSecret();

    WipeSessions();
    m_proxy = XmlElement(storedProxy);
    m_proxy.SetName(kSettings);
    if (m_proxy.Find(kPassword))
        SetSecret(m_proxy, kPassword, m_vault.Open(ConnectionVault::ProxyKey(), m_proxy.ChildText(kPassword)));
    m_sessions = XmlElement();
    m_sessions.SetName(kSessions);
    list->clear();

    const int current = Main::StoredInt(m_section[kConnectionCurrent]);
    QString linkHost;
    QString linkLogin;
    if (const XmlElement* link = m_parameters.Find(QStringLiteral("quor"))) {
        linkHost = link->ChildText(kHost);
        linkLogin = link->ChildText(kLogin);
    }

    int linkIndex = -1;
    int currentIndex = -1;
    int added = 0;
    const int count = temp.ChildCount();
    for (int i = 0; i < count && added < count; ++i) {
        const XmlElement& child = temp.children[i];
        if (child.name != kSession) continue;
        XmlElement record = child;
        record.text.clear();  // the raw inner text: the children say it all
        const QString host = record.ChildText(kHost);
        const QString login = record.ChildText(kLogin);
        // Exact, case-sensitive; the last matching record wins.
        if (!linkHost.isEmpty() && host == linkHost && (linkLogin.isEmpty() || login == linkLogin)) linkIndex = added;
        if (current == added) currentIndex = added;

        auto* line = new QListWidgetItem(host + QStringLiteral(" - ") + login);
        line->setData(Qt::UserRole, added);
        list->addItem(line);
        if (record.ChildText(kId).isEmpty()) record.Value(kId) = Main::NewConnectionId();
        if (record.Find(kPassword)) {
            const QString key = ConnectionVault::SessionKey(record.ChildText(kId));
            SetSecret(record, kPassword, m_vault.Open(key, record.ChildText(kPassword)));
        }
        m_sessions.AddChild(record);
        ++added;
    }

    m_linkIndex = linkIndex;
    if (linkIndex >= 0)
        SelectByItemData(linkIndex);
    else if (currentIndex >= 0)
        SelectByItemData(currentIndex);

    // An old list (scrambled, or passwords in the clear) is written anew at
    // once: its passwords sealed under the pass phrase, or not kept.
    const bool old =
        m_vault.SawClearSecret() || ConnectionVault::ProtectionOf(stored, storedProxy) == ListProtection::Scrambled;
    if (old && m_writable && !m_rewriting && m_damagedList.isEmpty()) {
        m_rewriting = true;
        SaveConnections(-1);
        m_rewriting = false;
    }
}

void CConnections::SaveConnections(int current)
{
    if (!m_writable) return;
    XmlElement list;
    list.SetName(kSessions);
    if (const QString check = m_vault.PassCheck(); !check.isEmpty()) list.Add(ConnectionVault::kPassCheck, check);
    for (const XmlElement& record : m_sessions.children) {
        XmlElement stored = record;
        if (const XmlElement* password = record.Find(kPassword))
            SetSecret(stored, kPassword,
                      m_vault.Seal(ConnectionVault::SessionKey(record.ChildText(kId)), password->text));
        list.AddChild(stored);
    }
    XmlElement proxy = m_proxy;
    if (const XmlElement* password = m_proxy.Find(kPassword))
        SetSecret(proxy, kPassword, m_vault.Seal(ConnectionVault::ProxyKey(), password->text));

    ConfigMap values;
    KeepDamagedListAside(values);
    values[kConnections] = list.ToString();
    if (current != -1) values[kConnectionCurrent] = QString::number(current);
    values[kProxy] = proxy.ToString();
    Main::LocalDataSetSection(LocalDataStore::kLocalData, values);
    LoadConnections();
}

// ---------------------------------------------------------------- buttons

void CConnections::OnAddConnection()
{
    CConnectionProperties dialog;
    if (dialog.DoModal() != IDOK) return;
    ConnectionRecord record;
    record.host = dialog.GetHost();
    record.path = dialog.GetPath();
    record.login = dialog.GetLogin();
    record.password = dialog.GetPassword();
    record.rememberpass = dialog.GetRememberPass();
    record.id = Main::NewConnectionId();
    record.certfile = dialog.GetCertFile();
    const int index = m_sessions.ChildCount();
    m_sessions.AddChild(record.ToElement());
    ConnectionSecrets::Wipe(record.password);
    SaveConnections(m_chosen);
    FocusList();
    SelectByItemData(index);
}

void CConnections::OnEditConnection()
{
    const int index = SelectedIndex();
    if (index < 0 || index >= m_sessions.ChildCount()) return;
    m_chosen = index;
    XmlElement& record = m_sessions.children[index];
    CConnectionProperties dialog;
    dialog.SetFields(record.ChildText(kHost), record.ChildText(kPath), record.ChildText(kLogin),
                     record.ChildText(kPassword), record.ChildText(kRememberPass), record.ChildText(kCertFile));
    if (dialog.DoModal() != IDOK) return;
    record.Set(kHost, dialog.GetHost());
    record.Set(kPath, dialog.GetPath());
    record.Set(kLogin, dialog.GetLogin());
    SetSecret(record, kPassword, dialog.GetPassword());
    record.Set(kRememberPass, dialog.GetRememberPass());
    if (!dialog.GetCertFile().isEmpty() || record.Find(kCertFile)) record.Set(kCertFile, dialog.GetCertFile());
    SaveConnections(index);
    FocusList();
}

void CConnections::OnDeleteConnection()
{
    const int index = SelectedIndex();
    if (index < 0 || index >= m_sessions.ChildCount()) return;
    if (ModalSeam::MessageBox(this, Main::GetTranslation(QStringLiteral("connection_delete_confirm")),
                              Main::GetTranslation(QStringLiteral("connection_delete")), MB_OKCANCEL) != IDOK)
        return;
    const QString id = m_sessions.children[index].ChildText(kId);
    SetSecret(m_sessions.children[index], kPassword, QString());
    m_sessions.RemoveChildAt(index);
    m_vault.Forget(ConnectionVault::SessionKey(id));
    // The records behind the deleted one move down by one: the stored current
    // index follows its record, so the same server stays preselected.
    const int current = Main::StoredInt(m_section[kConnectionCurrent]);
    if (m_chosen == index)
        m_chosen = -1;
    else if (m_chosen > index)
        --m_chosen;
    SaveConnections(current > index ? current - 1 : -1);
    FocusList();
}

void CConnections::OnProxy()
{
    CProxySetup dialog;
    dialog.SetRecord(m_proxy);
    if (dialog.DoModal() != IDOK) return;
    m_proxy = dialog.GetRecord();
    SaveConnections(-1);
}

void CConnections::OnOK()
{
    if (!List()) return;
    const int index = SelectedIndex();
    if (index < 0) {
        ModalSeam::MessageBox(this, Main::GetTranslation(QStringLiteral("connection_select_or_add_new")), windowTitle(),
                              MB_OK | MB_ICONINFORMATION);
        return;
    }
    ConfigMap values;
    KeepDamagedListAside(values);
    values[kConnectionCurrent] = QString::number(index);
    Main::LocalDataSetSection(LocalDataStore::kLocalData, values);
    m_chosen = index;
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- the list box

int CConnections::SelectByItemData(int index)
{
    QListWidget* list = List();
    if (!list) return 0;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toInt() == index) {
            list->setCurrentRow(row);
            return 1;
        }
    return 0;
}

int CConnections::SelectedIndex() const
{
    QListWidget* list = List();
    if (!list) return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(Qt::UserRole).toInt();
}

XmlElement CConnections::GetSelectedConnection() const
{
    if (m_chosen < 0 || m_chosen >= m_sessions.ChildCount()) {
        XmlElement none;
        none.SetName(QString());
        return none;
    }
    XmlElement record = m_sessions.children[m_chosen];
    record.Set(kHost, Main::LoginHost(record.ChildText(kHost)));
    return record;
}
