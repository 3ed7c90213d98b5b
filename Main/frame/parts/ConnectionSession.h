#pragma once
// The connection window's server session: the login (connection dialog,
// update check, "OpenSession", "Login", "GetCapabilities"), the session
// handle, what the window read about the user and the server, and the
// connection's secrets, which are wiped when the session closes.
#include "bus/DataStruct.h"
#include "Main/model/FolderAcl.h"
#include "Main/frame/PartInterfaces.h"
#include "Main/model/tree/FolderNode.h"
#include "xml/XmlElement.h"
#include <QTimeZone>
#include <functional>

struct FrameContext;
class FrameCommandTable;
struct OpenSessionParams;

// The update check that runs before a session is opened. It is handed the
// known build and the proxy settings; it may raise declined to a build the
// user declined for good. True when it handed an update to the host (the
// login then ends without a window; the program stays).
using ClientUpdateCheck = std::function<bool(int knownBuild, int& declined, const XmlElement& proxy)>;

class ConnectionSession final : public SessionInfo {
public:
    explicit ConnectionSession(const FrameContext& context);
    ~ConnectionSession() override;
    ConnectionSession(const ConnectionSession&) = delete;
    ConnectionSession& operator=(const ConnectionSession&) = delete;

    // Replaces the client update check (by default the one of Main/update/,
    // which does nothing without the update settings beside the program).
    static void SetClientUpdateCheck(ClientUpdateCheck check);

    // The login, once per window: the connection list (a "quor:" link picks
    // the connection), the update check, the session and its login, the
    // server's version and build, the user. Pending server messages are
    // handed to pendingMessages. False (and LoginFailed) when it did not complete.
    bool Login(const std::function<void(const QString&)>& pendingMessages);
    // Takes the chosen connection and proxy records and their texts.
    void Adopt(const XmlElement& connection, const XmlElement& proxy);
    // A session logged in with the connection record; 0 when the login did
    // not complete. Only the window's own session (ownSession) hears the
    // server's pushed messages and gives the window its capabilities and
    // time zone; another one (a paste from another server) leaves them be.
    BusHandle OpenServerSession(const XmlElement& connection, const XmlElement& proxy, bool ownSession = true);
    // Closes *session, logging out first when logout is true, and forgets the
    // session's cached data; *session becomes 0.
    void CloseServerSession(BusHandle* session, bool logout);
    // The window's end: the session closed with logout, the secrets wiped.
    void Close();
    void ReadUser();
    void WipeSecrets();
    // Called with the handle of every session closed here.
    void SetSessionClosed(std::function<void(BusHandle)> closed) { m_sessionClosed = std::move(closed); }

    // Drops what Main keeps cached for a session (only the documents, or the
    // folders' data too).
    static void ForgetSessionCaches(BusHandle session, bool documentsOnly = false);
    // Drops one folder's cached data of this session.
    void ForgetCachedFolder(const DocumentKey& folder) const;
    // How picture downloads reach the same server through the same proxy.
    OpenSessionParams DownloadParams() const;

    // "GetCapabilities", "GetServerVersion", "GetUserRights", "GetPreviewPath",
    // "VellamorExecuteScript".
    void Register(FrameCommandTable& table);

    // The preview address of a document: the connection's scheme and host,
    // the script's folder, "ins?_action=preview&userkey=…&id=…".
    static QString PreviewAddress(const QString& host, const QString& path, const QString& userKey, int id);

    BusHandle Handle() const override { return m_session; }
    bool LoginFailed() const { return m_loginFailed; }
    bool LoginDone() const { return m_loginFailed || m_connection.ChildCount() != 0; }
    int ServerVersion() const override { return m_serverVersion; }
    int ServerBuild() const { return m_serverBuild; }
    int UserId() const { return m_userId; }
    int UserRights() const override { return m_userRights; }
    const FolderRights& Rights() const override { return m_folderRights; }
    FolderRights& Rights() { return m_folderRights; }
    const XmlElement& Parameters() const { return m_parameters; }
    const XmlElement& Connection() const { return m_connection; }
    const XmlElement& Proxy() const { return m_proxy; }
    const QString& ConnectionId() const { return m_connectionId; }
    const QString& Host() const override { return m_host; }
    const QString& Path() const override { return m_path; }
    const QString& LoginName() const override { return m_login; }
    const QString& Password() const { return m_password; }
    const QString& ProxyPassword() const { return m_proxyPassword; }
    const QString& Capabilities() const { return m_capabilities; }
    // How this server's times are read: UTC when the server says its times
    // are GMT, else the workstation's zone. Kept per window, never for the
    // whole process.
    QTimeZone ServerTimeZone() const { return m_serverTimeZone; }

private:
    void RunLogin(const std::function<void(const QString&)>& pendingMessages);
    bool RunUpdateCheck();

    const FrameContext& m_context;
    std::function<void(BusHandle)> m_sessionClosed;
    BusHandle m_session = 0;
    bool m_loginFailed = false;
    XmlElement m_connection;
    XmlElement m_proxy;
    XmlElement m_parameters;
    // The nine texts of the connection.
    QString m_capabilities;
    QString m_connectionId;
    QString m_host;
    QString m_path;
    QString m_login;
    QString m_password;
    QString m_proxyUrl;
    QString m_proxyUser;
    QString m_proxyPassword;
    int m_serverVersion = 0;
    int m_serverBuild = 0;
    int m_userId = 0;
    int m_userRights = 0;
    FolderRights m_folderRights;
    QTimeZone m_serverTimeZone = QTimeZone::systemTimeZone();
};
