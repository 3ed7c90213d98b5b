// The login of a connection window: the connection dialog, the update check,
// the session with its login, and what the window reads right after it.
#include "BusGlue.h"
#include "ChildFrame.h"
#include "CommRecords.h"
#include "ConfigRecords.h"
#include "ConnectionRecords.h"
#include "Connections.h"
#include "ErrorBox.h"
#include "LocalDataStore.h"
#include "MainBus.h"
#include "ModalSeam.h"

namespace {
// Takes a connection window from the connection dialog to a logged-in session. PreCreateWindow
// starts RunLogin, which copies the chosen connection and proxy into the window, lets the update
// check end the login, opens the session and then reads the versions, the user and the waiting
// messages over it. The order matters: the requests after OpenServerSession go through m_session,
// so it must be set first. A failure is left in m_loginFailed rather than returned. Requests are
// DataStruct records sent over the bus, and answers come back in a reply record or through the
// payload pointer.
const QString kCommunicator = QStringLiteral("Communicator");
const QString kSystem = QStringLiteral("System");

ClientUpdateCheck& UpdateCheck()
{
    // One check is shared by the windows of the process. It starts empty, which RunUpdateCheck
    // takes as nothing to ask.
    static ClientUpdateCheck check;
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

// Turns a list such as "12:3, 15:1" into rights 3 for folder 12 and rights 1 for folder 15. Spaces
// in the id are dropped, a piece without a colon is skipped, and a repeated id keeps its last
// value.
FolderRights ParseFolderAcl(const QString& acl)
{
    FolderRights rights;
    for (const QString& piece : acl.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0) continue;
        QString id = piece.left(colon);
        id.remove(u' ');
        DocumentKey key;
        key.id = StoredInt(id);
        rights[key] = StoredInt(piece.mid(colon + 1));
    }
    return rights;
}

void CChildFrame::SetClientUpdateCheck(ClientUpdateCheck check) { UpdateCheck() = std::move(check); }

bool CChildFrame::PreCreateWindow()
{
    // An empty m_connection means no connection was taken over yet, so a further call neither
    // repeats a finished login nor, once m_loginFailed is set, asks again. The result is true
    // either way, so callers must look at m_loginFailed.
    if (!m_loginFailed && m_connection.ChildCount() == 0) RunLogin();
    return true;
}

void CChildFrame::RunLogin()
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
    SaveLocalData();  // what was changed in the dialog stays

    const BusHandle communicator = Bus::Find(kCommunicator);
    if (!communicator) {
        ModalSeam::MessageBox(GetMainWindow(), QStringLiteral("Unable to load module Communicator"),
                              QStringLiteral("QUOR"), MB_OK);
        m_loginFailed = true;
        return;
    }
    DataStruct progress = MakeCommand(u"ShowConnectionProgress");
    Bus::Send(communicator, &progress, nullptr);

    m_connection = dialog.GetSelectedConnection();
    m_connectionId = ChildText(m_connection, QStringLiteral("id"));
    m_host = ChildText(m_connection, QStringLiteral("host"));
    m_path = ChildText(m_connection, QStringLiteral("path"));
    m_login = ChildText(m_connection, QStringLiteral("login"));
    m_password = ChildText(m_connection, QStringLiteral("password"));
    m_proxy = dialog.GetProxySettings();
    m_proxyUrl = ChildText(m_proxy, QStringLiteral("url"));
    m_proxyUser = ChildText(m_proxy, QStringLiteral("username"));
    m_proxyPassword = ChildText(m_proxy, QStringLiteral("password"));

    // A true result ends the login before any session is opened. The close is queued, so the main
    // window goes only after this call has unwound to the event loop.
    if (RunUpdateCheck()) {
        m_loginFailed = true;
        HideConnectionProgress();
        if (QWidget* main = GetMainWindow()) QMetaObject::invokeMethod(main, "close", Qt::QueuedConnection);
        return;
    }

    // When this gives 0, the progress window is already hidden and any error box shown, so only
    // the failure is recorded and the login typed by the user dropped.
    m_session = OpenServerSession(m_connection, m_proxy);
    if (!m_session) {
        m_loginFailed = true;
        TheMainApp().DropLoginConfig(m_ownHandle);
        return;
    }
    // The server accepted the login: a login typed in the Communicator's
    // dialog may now be remembered with the connection.
    TheMainApp().CommitLoginConfig(m_ownHandle);

    DataStruct version = MakeCommand(u"GetServerVersion");
    // The reply starts as a copy of the request, so a field the session does not fill keeps the
    // request's value.
    DataStruct reply = version;
    Bus::Send(m_session, &version, &reply);
    m_serverVersion = reply.value;

    DataStruct build = MakeCommand(u"GetServerBuild");
    reply = build;
    Bus::Send(m_session, &build, &reply);
    m_serverBuild = reply.value;

    // The catalogues' requests go through this session, by this version.
    m_catalogues.SetSession({m_session, m_serverVersion, this});

    DataStruct setBuild = MakeCommand(u"SetServerBuild");
    setBuild.value = m_serverBuild;
    Bus::SendTo(kSystem, &setBuild, nullptr);

    // A refusal here shows a box but does not undo the login: the steps below still run.
    ReadUser();

    QString messages;
    DataStruct pending = MakeCommand(u"GetMessages");
    pending.payload = &messages;
    reply = pending;
    Bus::Send(m_session, &pending, &reply);
    HandPendingMessages(messages);

    // Picture downloads go to the same server, through the same proxy.
    OpenSessionParams params;
    params.host = m_host;
    params.path = m_path;
    params.useProxy = StoredInt(ChildText(m_proxy, QStringLiteral("useProxy")));
    params.socksProxy = StoredInt(ChildText(m_proxy, QStringLiteral("socksProxy")));
    params.proxyHost = m_proxyUrl;
    params.proxyUser = m_proxyUser;
    params.proxyPassword = m_proxyPassword;
    params.trustedCertFile = ChildText(m_connection, QStringLiteral("certfile"));
    for (FileFetchQueue& queue : m_shared->queues) queue.SetSessionParams(params);
}

bool CChildFrame::RunUpdateCheck()
{
    // Without a check the stored configuration is neither read nor written.
    const ClientUpdateCheck& check = UpdateCheck();
    if (!check) return false;
    ConfigMap section;
    // The record points at section, so reading fills it and the later write sends the same entries
    // back with only remoteVersion changed.
    ConfigArrayRecord record{LocalDataStore::kLocalData, &section};
    DataStruct get = MakeCommand(u"GetConfigArray");
    get.payload = &record;
    Bus::SendTo(QStringLiteral("Main"), &get, nullptr);
    // With 120 stored and revision 100, the check is asked about versions beyond 120. If it leaves
    // 130 in declined, 130 is stored and becomes the known version next time; if it leaves 0, the
    // stored 120 stays.
    const int stored = StoredInt(section[QStringLiteral("remoteVersion")]);
    const int known = std::max(stored, Revision());
    int declined = 0;
    if (check(known, declined, m_proxy)) return true;
    section[QStringLiteral("remoteVersion")] = QString::number(std::max(stored, declined));
    DataStruct set = MakeCommand(u"SetConfigArray");
    set.payload = &record;
    Bus::SendTo(QStringLiteral("Main"), &set, nullptr);
    return false;
}

// Works from its arguments and returns the handle without touching m_session, but it does replace
// the window's capabilities and, on success, its time zone. The result is 0 when the login was
// cancelled or refused.
BusHandle CChildFrame::OpenServerSession(const XmlElement& connection, const XmlElement& proxy)
{
    OpenSessionParams params;
    params.host = ChildText(connection, QStringLiteral("host"));
    params.path = ChildText(connection, QStringLiteral("path"));
    params.useProxy = StoredInt(ChildText(proxy, QStringLiteral("useProxy")));
    params.socksProxy = StoredInt(ChildText(proxy, QStringLiteral("socksProxy")));
    params.proxyHost = ChildText(proxy, QStringLiteral("url"));
    params.proxyUser = ChildText(proxy, QStringLiteral("username"));
    params.proxyPassword = ChildText(proxy, QStringLiteral("password"));
    params.trustedCertFile = ChildText(connection, QStringLiteral("certfile"));
    params.reserved = ChildText(connection, QStringLiteral("id"));
    params.port = 80;

    DataStruct open = MakeCommand(u"OpenSession");
    open.value = int(sizeof(OpenSessionParams));
    open.value2 = 1;  // this session hears the server's pushed messages
    open.payload = &params;
    DataStruct reply = open;
    // Zeroed so that an unanswered OpenSession reads as no session.
    reply.handle = 0;
    Bus::SendTo(kCommunicator, &open, &reply);
    params.proxyPassword.fill(QChar(0));
    BusHandle session = reply.handle;

    DataStruct parent = MakeCommand(u"SetParent");
    parent.handle = m_ownHandle;
    Bus::Send(session, &parent, &reply);

    const int revision = Revision();
    // Emptied before the login, so a failed attempt does not leave an earlier session's
    // capabilities behind.
    m_capabilities.clear();

    const QString login = ChildText(connection, QStringLiteral("login"));
    QString password = ChildText(connection, QStringLiteral("password"));
    const QString id = ChildText(connection, QStringLiteral("id"));
    QString status;
    // Holds pointers to the locals above, which must therefore live until the Login command
    // returns. status brings back the text for the error box.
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

    // A cancelled login closes the session without an error box, unlike a refusal. Both pass
    // logout as false because no login took place.
    if (result.value == CommStatus::LoginCancelled) {
        HideConnectionProgress();
        CloseServerSession(&session, false);
        return 0;
    }
    if (result.value != CommStatus::Success) {
        HideConnectionProgress();
        ShowErrorBox(GetMainWindow(), QStringLiteral("error_connection"), status);
        CloseServerSession(&session, false);
        return 0;
    }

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

// Closes the session and zeroes the caller's handle. With a handle of 0 nothing is sent, but the
// caches are still forgotten. The caches and the catalogues are looked up by the handle, so both
// steps must come before it is zeroed.
void CChildFrame::CloseServerSession(BusHandle* session, bool logout)
{
    if (!session) return;
    DataStruct close = MakeCommand(u"CloseSession");
    close.value = logout ? 0 : 1;  // 0 logs out first
    if (*session) Bus::Send(*session, &close, nullptr);
    ForgetSessionCaches(*session);
    if (*session == m_catalogues.Session().handle) m_catalogues.SetSession({0, m_serverVersion, this});
    *session = 0;
}

void CChildFrame::ReadUser()
{
    // Receives the user's record on success and the text for the error box on a refusal. After a
    // refusal the rights and the user id keep their former values.
    QString text;
    DataStruct read = MakeCommand(u"ReadUser");
    read.value = 0;
    read.payload = &text;
    DataStruct reply = read;
    reply.value = 0;
    Bus::Send(m_session, &read, &reply);
    if (reply.value != CommStatus::Success) {
        ShowErrorBox(GetMainWindow(), QStringLiteral("error_read_user"), text);
        return;
    }
    const XmlElement user(text);
    m_folderRights = ParseFolderAcl(ChildText(user, QStringLiteral("_acl")));
    m_userId = StoredInt(ChildText(user, QStringLiteral("_id")));
    m_userRights = StoredInt(ChildText(user, QStringLiteral("_rights")));
}

void CChildFrame::HandPendingMessages(const QString& reply)
{
    const XmlElement messages(reply);
    // Each message is turned back into text because OnServerMessage parses a string, as it does
    // for pushed messages. Children with other names are ignored.
    for (const XmlElement& child : messages.children)
        if (child.name == u"message") OnServerMessage(child.ToString());
}
