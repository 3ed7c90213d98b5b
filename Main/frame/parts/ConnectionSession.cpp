// The login of a connection window: the connection dialog, the update check,
// the session with its login, and what the window reads right after it.
#include "Main/frame/parts/ConnectionSession.h"
#include "xcontrols/web/PageGuard.h"
#include "bus/BusGlue.h"
#include "bus/CommRecords.h"
#include "bus/ConfigRecords.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/connections/Connections.h"
#include "Main/ErrorBox.h"
#include "Main/model/server/FrameCaches.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/FrameHost.h"
#include "Main/LocalDataStore.h"
#include "Main/MainBus.h"
#include "Main/update/ClientUpdate.h"
#include "xcontrols/ModalSeam.h"
#include <QWidget>

namespace {
const QString kCommunicator = QStringLiteral("Communicator");
const QString kSystem = QStringLiteral("System");

ClientUpdateCheck& UpdateCheck()
{
    static ClientUpdateCheck check = Main::Update::BuiltUpdateCheck();
    return check;
}

// The progress window must not stay up over a box, nor outlive a login that
// went nowhere.
void HideConnectionProgress()
{
    DataStruct hide = MakeCommand(u"HideConnectionProgress");
    Bus::SendTo(kCommunicator, &hide, nullptr);
}

int Revision()
{
    DataStruct d = MakeCommand(u"GetRevision");
    DataStruct out = d;
    Bus::SendTo(kSystem, &d, &out);
    return out.value;
}

}  // namespace

ConnectionSession::ConnectionSession(const FrameContext& context) : m_context(context) {}

ConnectionSession::~ConnectionSession() { WipeSecrets(); }

void ConnectionSession::SetClientUpdateCheck(ClientUpdateCheck check) { UpdateCheck() = std::move(check); }

bool ConnectionSession::Login(const std::function<void(const QString&)>& pendingMessages)
{
    if (!LoginDone()) RunLogin(pendingMessages);
    return !m_loginFailed;
}

void ConnectionSession::Adopt(const XmlElement& connection, const XmlElement& proxy)
{
    m_connection = connection;
    m_connectionId = m_connection.ChildText(QStringLiteral("id"));
    m_host = m_connection.ChildText(QStringLiteral("host"));
    m_path = m_connection.ChildText(QStringLiteral("path"));
    m_login = m_connection.ChildText(QStringLiteral("login"));
    m_password = m_connection.ChildText(QStringLiteral("password"));
    m_proxy = proxy;
    m_proxyUrl = m_proxy.ChildText(QStringLiteral("url"));
    m_proxyUser = m_proxy.ChildText(QStringLiteral("username"));
    m_proxyPassword = m_proxy.ChildText(QStringLiteral("password"));
}

void ConnectionSession::RunLogin(const std::function<void(const QString&)>& pendingMessages)
{
    // The program's parameters: a "quor:" link picks the connection.
    QString parameters;
    DataStruct d = MakeCommand(u"GetParameters");
    d.payload = &parameters;
    Bus::SendTo(kSystem, &d, nullptr);
    m_parameters = XmlElement();
    m_parameters.Parse(parameters);

    CConnections dialog;
    if (const XmlElement* link = m_parameters.Find(QStringLiteral("quor")); link && !link->text.isEmpty())
        dialog.SetParameters(m_parameters);
    if (dialog.DoModal() != IDOK) {
        m_loginFailed = true;
        return;
    }
    Main::SaveLocalData();  // what was changed in the dialog stays

    const BusHandle communicator = Bus::Find(kCommunicator);
    if (!communicator) {
        ModalSeam::MessageBox(Main::GetMainWindow(), QStringLiteral("Unable to load module Communicator"),
                              QStringLiteral("QUOR"), MB_OK);
        m_loginFailed = true;
        return;
    }
    DataStruct progress = MakeCommand(u"ShowConnectionProgress");
    Bus::Send(communicator, &progress, nullptr);

    Adopt(dialog.GetSelectedConnection(), dialog.GetProxySettings());

    // An update handed to the host: this login ends without a window; the
    // host applies the update and opens a new connection window itself.
    if (RunUpdateCheck()) {
        m_loginFailed = true;
        HideConnectionProgress();
        return;
    }

    m_session = OpenServerSession(m_connection, m_proxy);
    if (!m_session) {
        m_loginFailed = true;
        if (m_context.host) m_context.host->DropLoginConfig(m_context.ownHandle);
        return;
    }
    // The server accepted the login: a login typed in the Communicator's
    // dialog may now be remembered with the connection.
    if (m_context.host) m_context.host->CommitLoginConfig(m_context.ownHandle);

    DataStruct version = MakeCommand(u"GetServerVersion");
    DataStruct reply = version;
    Bus::Send(m_session, &version, &reply);
    m_serverVersion = reply.value;

    DataStruct build = MakeCommand(u"GetServerBuild");
    reply = build;
    Bus::Send(m_session, &build, &reply);
    m_serverBuild = reply.value;

    DataStruct setBuild = MakeCommand(u"SetServerBuild");
    setBuild.value = m_serverBuild;
    Bus::SendTo(kSystem, &setBuild, nullptr);

    ReadUser();

    QString messages;
    DataStruct pending = MakeCommand(u"GetMessages");
    pending.payload = &messages;
    reply = pending;
    Bus::Send(m_session, &pending, &reply);
    if (pendingMessages) pendingMessages(messages);
}

OpenSessionParams ConnectionSession::DownloadParams() const
{
    OpenSessionParams params;
    params.host = m_host;
    params.path = m_path;
    params.useProxy = Main::StoredInt(m_proxy.ChildText(QStringLiteral("useProxy")));
    params.socksProxy = Main::StoredInt(m_proxy.ChildText(QStringLiteral("socksProxy")));
    params.proxyHost = m_proxyUrl;
    params.proxyUser = m_proxyUser;
    params.proxyPassword = m_proxyPassword;
    params.trustedCertFile = m_connection.ChildText(QStringLiteral("certfile"));
    return params;
}

bool ConnectionSession::RunUpdateCheck()
{
    const ClientUpdateCheck& check = UpdateCheck();
    if (!check) return false;
    ConfigMap section;
    ConfigArrayRecord record{LocalDataStore::kLocalData, &section};
    DataStruct get = MakeCommand(u"GetConfigArray");
    get.payload = &record;
    Bus::SendTo(QStringLiteral("Main"), &get, nullptr);
    const int stored = Main::StoredInt(section[QStringLiteral("remoteVersion")]);
    const int known = std::max(stored, Revision());
    int declined = 0;
    if (check(known, declined, m_proxy)) return true;
    section[QStringLiteral("remoteVersion")] = QString::number(std::max(stored, declined));
    DataStruct set = MakeCommand(u"SetConfigArray");
    set.payload = &record;
    Bus::SendTo(QStringLiteral("Main"), &set, nullptr);
    return false;
}

BusHandle ConnectionSession::OpenServerSession(const XmlElement& connection, const XmlElement& proxy, bool ownSession)
{
    OpenSessionParams params;
    params.host = connection.ChildText(QStringLiteral("host"));
    params.path = connection.ChildText(QStringLiteral("path"));
    params.useProxy = Main::StoredInt(proxy.ChildText(QStringLiteral("useProxy")));
    params.socksProxy = Main::StoredInt(proxy.ChildText(QStringLiteral("socksProxy")));
    params.proxyHost = proxy.ChildText(QStringLiteral("url"));
    params.proxyUser = proxy.ChildText(QStringLiteral("username"));
    params.proxyPassword = proxy.ChildText(QStringLiteral("password"));
    params.trustedCertFile = connection.ChildText(QStringLiteral("certfile"));
    // The connection's pages (previews, the editors' page fields) trust its certificate too.
    PageGuard::TrustCertificates(PageGuard::ServerOrigin(Main::LoginHost(params.host)), params.trustedCertFile);
    params.reserved = connection.ChildText(QStringLiteral("id"));
    params.port = 80;

    DataStruct open = MakeCommand(u"OpenSession");
    open.value = int(sizeof(OpenSessionParams));
    open.value2 = ownSession ? 1 : 0;  // the window's session hears the server's pushed messages
    open.payload = &params;
    DataStruct reply = open;
    reply.handle = 0;
    Bus::SendTo(kCommunicator, &open, &reply);
    params.proxyPassword.fill(QChar(0));
    BusHandle session = reply.handle;

    DataStruct parent = MakeCommand(u"SetParent");
    parent.handle = m_context.ownHandle;
    Bus::Send(session, &parent, &reply);

    const int revision = Revision();
    if (ownSession) m_capabilities.clear();

    const QString login = connection.ChildText(QStringLiteral("login"));
    QString password = connection.ChildText(QStringLiteral("password"));
    const QString id = connection.ChildText(QStringLiteral("id"));
    QString status;
    LoginParams loginParams{&login, &password, &status, &id};
    DataStruct logIn = MakeCommand(u"Login");
    logIn.value = int(sizeof(LoginParams));
    logIn.value2 = revision;
    logIn.payload = &loginParams;
    DataStruct result = logIn;
    result.value = 0;
    // Without a session the commands reach nobody and the login counts as refused.
    if (session) Bus::Send(session, &logIn, &result);
    password.fill(QChar(0));

    // A cancelled login, and one the Communicator skipped because a login
    // of the session was already running, are no refusals: nothing to show,
    // the login just did not complete.
    if (result.value == CommStatus::LoginCancelled || result.value == CommStatus::LoginAlreadyRunning) {
        HideConnectionProgress();
        CloseServerSession(&session, false);
        return 0;
    }
    if (result.value != CommStatus::Success) {
        HideConnectionProgress();
        Main::ShowErrorBox(Main::GetMainWindow(), QStringLiteral("error_connection"), status);
        CloseServerSession(&session, false);
        return 0;
    }

    if (!ownSession) return session;
    DataStruct capabilities = MakeCommand(u"GetCapabilities");
    capabilities.payload = &m_capabilities;
    Bus::Send(session, &capabilities, nullptr);
    const XmlElement parsed(m_capabilities);
    const XmlElement* zone = parsed.Find(QStringLiteral("time_zone"));
    // The server's times are GMT when it says so. This is a property of this
    // connection: other windows may talk to servers in other zones, so the
    // process's own zone is left alone.
    m_serverTimeZone = zone && !zone->text.isEmpty() ? QTimeZone::utc() : QTimeZone::systemTimeZone();
    return session;
}

void ConnectionSession::CloseServerSession(BusHandle* session, bool logout)
{
    if (!session) return;
    DataStruct close = MakeCommand(u"CloseSession");
    close.value = logout ? 0 : 1;  // 0 logs out first
    if (*session) Bus::Send(*session, &close, nullptr);
    ForgetSessionCaches(*session);
    if (m_sessionClosed) m_sessionClosed(*session);
    *session = 0;
}

void ConnectionSession::Close()
{
    if (m_session) CloseServerSession(&m_session, true);
    WipeSecrets();
}

void ConnectionSession::WipeSecrets()
{
    for (QString* secret : {&m_password, &m_proxyPassword}) {
        secret->fill(QChar(0));
        secret->clear();
    }
    for (XmlElement* record : {&m_connection, &m_proxy})
        if (XmlElement* e = const_cast<XmlElement*>(record->Find(QStringLiteral("password")))) {
            e->text.fill(QChar(0));
            e->text.clear();
        }
}

void ConnectionSession::ReadUser()
{
    QString text;
    DataStruct read = MakeCommand(u"ReadUser");
    read.value = 0;
    read.payload = &text;
    DataStruct reply = read;
    reply.value = 0;
    Bus::Send(m_session, &read, &reply);
    if (reply.value != CommStatus::Success) {
        Main::ShowErrorBox(Main::GetMainWindow(), QStringLiteral("error_read_user"), text);
        return;
    }
    const XmlElement user(text);
    // The window is the session of the user who logged in, who need not be
    // the one the stored connection names (the login dialog takes another).
    if (const QString login = user.ChildText(QStringLiteral("_login")); !login.isEmpty()) m_login = login;
    m_folderRights = Main::ParseFolderAcl(user.ChildText(QStringLiteral("_acl")));
    m_userId = Main::StoredInt(user.ChildText(QStringLiteral("_id")));
    m_userRights = Main::StoredInt(user.ChildText(QStringLiteral("_rights")));
}

void ConnectionSession::ForgetSessionCaches(BusHandle session, bool documentsOnly)
{
    if (documentsOnly)
        Main::DocumentCache(session).Clear();
    else
        Main::DropSessionCaches(session);
}

void ConnectionSession::ForgetCachedFolder(const DocumentKey& folder) const
{
    Main::ForgetCachedDocument(Main::FolderDataCache(m_session), folder);
}

QString ConnectionSession::PreviewAddress(const QString& host, const QString& path, const QString& userKey, int id)
{
    // The connection's own scheme stays: a server reached over https serves
    // its previews over https too.
    const QString base = host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? path.left(slash + 1) : path;
    return base + folder + QStringLiteral("ins?_action=preview&userkey=") + userKey + QStringLiteral("&id=") +
           QString::number(id);
}

// ---------------------------------------------------------------- the session's commands

void ConnectionSession::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"GetCapabilities", [this](const DataStruct& in, void*) {
        if (QString* text = Bus::PayloadString(in)) *text = m_capabilities;
        return 1;
    });
    table.AddBus(Stage::Receiver, u"VellamorExecuteScript", [this](const DataStruct& in, void* out) {
        QString* text = Bus::PayloadString(in);
        ScriptParams params;
        params.script = text;
        params.reply = text;
        DataStruct run = MakeCommand(u"ExecuteScript");
        run.value = int(sizeof(ScriptParams));
        run.payload = &params;
        DataStruct reply = run;
        if (text && m_session) Bus::Send(m_session, &run, &reply);
        return Bus::ReplyValue(in, out, params.status);
    });
    table.AddBus(Stage::Receiver, u"GetPreviewPath", [this](const DataStruct& in, void*) {
        QString* text = Bus::PayloadString(in);
        QString key;
        DataStruct ask = MakeCommand(u"GetUserKey");
        ask.payload = &key;
        DataStruct reply = ask;
        reply.value = 0;
        Bus::Send(m_session, &ask, &reply);
        if (reply.value != 1) {
            Main::ShowErrorBox(m_context.window, QStringLiteral("error_execute_script"), key);
            return 1;
        }
        if (text) *text = PreviewAddress(m_host, m_path, key, in.key.id);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"GetServerVersion",
                 [this](const DataStruct& in, void* out) { return Bus::ReplyValue(in, out, m_serverVersion); });
    table.AddBus(Stage::FrameList, u"GetUserRights",
                 [this](const DataStruct& in, void* out) { return Bus::ReplyValue(in, out, m_userRights); });
}
