#pragma once
// Records that other modules hand to the Communicator over the bus, and the
// status codes every caller of a session command sees.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Payload of "OpenSession"; `value` of the command carries sizeof(OpenSessionParams).
// Filled by the caller; the Communicator copies what it keeps.
struct OpenSessionParams {
    QString host;                 // scheme and server name, optionally ":port"; the URL is host + path
    QString path;                 // the server script, e.g. "/cgi-bin/quor/quorserver"
    std::int32_t useProxy = 0;    // non-zero: requests go through the proxy below
    std::int32_t socksProxy = 0;  // non-zero: SOCKS5 proxy, else an HTTP proxy
    QString proxyHost;            // "host:port"
    QString proxyUser;
    QString proxyPassword;
    QString trustedCertFile;  // a PEM file whose certificates are trusted besides the system's
    QString reserved;         // not read by the Communicator
    std::int32_t port = 80;   // kept with the session; the URL alone decides where requests go
};
static_assert(offsetof(OpenSessionParams, useProxy) == 2 * sizeof(QString));
static_assert(offsetof(OpenSessionParams, proxyHost) == 2 * sizeof(QString) + 8);
static_assert(offsetof(OpenSessionParams, port) == 7 * sizeof(QString) + 8);
static_assert(sizeof(OpenSessionParams) == 7 * sizeof(QString) + 16, "OpenSessionParams layout");

// Payload of "Login"; `value` of the command carries sizeof(LoginParams) and
// `value2` the client's version number. The strings belong to the caller.
struct LoginParams {
    const QString* login = nullptr;     // read
    const QString* password = nullptr;  // read
    QString* statusText = nullptr;      // written when not null: the server's message of the challenge
    const QString* id = nullptr;        // read: the saved connection these credentials belong to
};
static_assert(sizeof(LoginParams) == 4 * sizeof(void*), "LoginParams layout");

// Payload of "ExecuteScript"; `value` of the command carries sizeof(ScriptParams).
struct ScriptParams {
    const QString* script = nullptr;  // the server template script
    QString* reply = nullptr;         // the reply text, or the server's message on failure
    std::int32_t status = 0;          // written: the status
};
static_assert(offsetof(ScriptParams, status) == 2 * sizeof(void*), "ScriptParams layout");

// Payload of "RunUnderLogin"; `value` of the command carries sizeof(LoginBoundRequest).
// One session command, with its own record and reply, that goes out only
// under the session's login number `logins` (what "GetLoginCount" answered
// when the caller took its edit lock): an edit lock belongs to the key it was
// taken under. A session that has logged in since sends nothing, and a key
// found expired leads to a new login but not to a repeat; both answer -3, and
// the caller takes its object anew before it sends the command again.
struct DataStruct;
struct LoginBoundRequest {
    const DataStruct* request = nullptr;
    DataStruct* reply = nullptr;
    std::int32_t logins = 0;
};
static_assert(offsetof(LoginBoundRequest, logins) == 2 * sizeof(void*), "LoginBoundRequest layout");

// What "ReadGrid" keeps of a page when its `context` points to one (null: the
// whole reply): at most maxRows children of the reply element's "data"
// (Bus::CapReplyRows), cut from the reply's UTF-8 bytes before its text is
// made, so a page of far more rows than asked is never held as text;
// cutRows is written, how many rows went. The record belongs to the caller.
struct GridPageCap {
    std::int64_t maxRows = 0;
    std::int64_t cutRows = 0;
};

// "ReadLogs" with `context` pointing to one: a successful reply's UTF-8 bytes
// as they came go to bytes and the payload string is left empty (a failure
// still writes its message there), so that a log of many entries is never
// held as text, twice its bytes, while its reader makes its rows. The record
// belongs to the caller.
struct Utf8Reply {
    QByteArray bytes;
};

// The integer value of a reply's "status" as callers see it.
namespace CommStatus {
enum : int {
    Success = 1,                  // success
    SuccessWithData = -4,         // read commands take the reply text as data exactly as with 1
    KeyExpired = -3,              // the session key is not (or no longer) valid
    NoStatus = 0,                 // no status: transfer failed, cancelled, or not a server reply
    LoginCancelled = -1000,       // the user cancelled the login dialog; nothing was sent
    LoginAlreadyRunning = -1001,  // "Login": another login of the session was running (on this
                                  // thread, or one the GUI thread could not wait for); this one
                                  // did nothing and sent nothing
    TransferCancelled = -1002     // "CreateDocument" and the write commands: the user cancelled the
                                  // transfer after the request went out; what the server did is unknown
    // any other negative value: the server refused the action, "status-verbose" says why
};
}

// Payload of "GetFile": one plain transfer of the session's host + path.
#include <QByteArray>
struct FileRequest {
    QByteArray body;   // the request body to send; empty means a plain GET
    QString header;    // one extra request header line, may be empty
    QByteArray reply;  // written: the received bytes when the HTTP status is 200, else empty
};
static_assert(offsetof(FileRequest, header) == sizeof(QByteArray));
static_assert(offsetof(FileRequest, reply) == sizeof(QByteArray) + sizeof(QString), "FileRequest layout");

// Payload of "UploadFile": the file's bytes and names, owned by the caller.
struct UploadFileParams {
    std::int32_t size = 0;          // number of file bytes
    const char* bytes = nullptr;    // the file bytes (may be null only when size is 0)
    QString* name = nullptr;        // in: the name to send; out: the name the server gave the file
    const QString* mask = nullptr;  // the target mask, e.g. "/files/<#_id#>/%file"
    QString* reply = nullptr;       // receives the reply text, or the server's message on failure
};
static_assert(offsetof(UploadFileParams, bytes) == sizeof(void*));
static_assert(sizeof(UploadFileParams) == 5 * sizeof(void*), "UploadFileParams layout");

// Payload of "RequestServerPlugin": a program on the server, its arguments and data.
struct ServerPluginParams {
    QString name;  // the server-side program
    QString arguments;
    QString text;                      // data sent as payload
    std::intptr_t callerData[2] = {};  // the caller's own; not touched by the Communicator
    QString reply;                     // written: the reply text or the server's message
};
static_assert(offsetof(ServerPluginParams, callerData) == 3 * sizeof(QString));
static_assert(offsetof(ServerPluginParams, reply) == 3 * sizeof(QString) + 2 * sizeof(std::intptr_t),
              "ServerPluginParams layout");
