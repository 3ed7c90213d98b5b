#pragma once
// A content server of our own for tests and for trying the client: it speaks
// the wire format over HTTP or HTTPS on 127.0.0.1, keeps a log of every
// request, answers from an in-memory store, and can be told to answer with a
// given status, a delay, a stall or a broken reply.
#include "testserver/ServerLogin.h"
#include "testserver/ServerStore.h"
#include "testserver/ServerWire.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TestServer {

// One request as the server received it.
struct LoggedRequest {
    QByteArray method;                             // "GET", "POST"
    QByteArray path;                               // the request target
    QList<QPair<QByteArray, QByteArray>> headers;  // as received (names as sent)
    QByteArray body;                               // exactly as received
    int remotePort = -1;                           // the client's port: one per connection
    ParsedRequest request;                         // the body taken apart
    // The login of the user whose live session key the request carries;
    // empty for "challenge" and "login" and for answers scripted by a test.
    QString sessionLogin;
    // Whether a session key is live now (not expired, not logged out): a
    // lock's holder may be gone. Set for the action handlers only.
    std::function<bool(const QString& key)> keyLive;

    QString Value(const QString& key) const { return request.Value(key); }
    QString Action() const { return request.Value(QStringLiteral("action")); }
    // The first header with that name (case-insensitive); empty when none.
    QByteArray Header(const QByteArray& name) const;
    bool HasHeader(const QByteArray& name) const;
};

class FakeServer {
public:
    struct Options {
        bool tls = false;
        QString certFile;  // PEM, for tls
        QString keyFile;   // PEM, for tls
        QString scriptPath = QStringLiteral("/cgi-bin/quor/quorserver");
        int keepAliveSeconds = 1;  // how long an idle connection is kept open
    };
    // Answers an action from the store; runs under the server's lock.
    using ActionHandler = std::function<ReplyPlan(const LoggedRequest&, ServerStore&)>;

    FakeServer();
    explicit FakeServer(Options options);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when that failed.
    bool Start(int port = 0);
    // Releases stalled requests and stops; waits for the server thread.
    void Stop();
    bool Running() const;

    int Port() const;
    QString Host() const;        // "http://127.0.0.1:<port>" (https with tls)
    QString ScriptPath() const;  // "/cgi-bin/quor/quorserver" unless set
    QString Url() const { return Host() + ScriptPath(); }
    QString Error() const;  // why Start failed

    // The next request is answered with this plan (plans queue up in order).
    void Enqueue(ReplyPlan plan);
    // Every request after the queue is answered with this plan while it is set.
    void SetDefaultPlan(std::optional<ReplyPlan> plan);
    // Every answer of the script path comes this much later, whatever
    // answers it (a server far away); 0 by default.
    void SetLatency(int ms);
    // Every answer to one action comes this much later (a server slow over
    // one kind of request, such as a folder's list); 0 takes it back.
    void SetActionDelay(const QString& action, int ms);
    // Replaces (or adds) the answer to one action.
    void SetAction(const QString& action, ActionHandler handler);
    // The next request for this action is answered with this plan; these
    // queues come before everything else. "challenge" and "login" are
    // answered only from here or by the login itself, never from Enqueue or
    // the default plan, so that scripted answers meet the requests they are for.
    void EnqueueFor(const QString& action, ReplyPlan plan);

    // Login by challenge. "challenge" hands out a one-time key with the
    // server's version, build, capabilities and, while the UDP port runs and
    // is announced, "udpport". "login" takes that key as "userkey", finds the
    // user by "login" in the store and accepts a "password" line equal to the
    // digest of the password's MD5 digits with the key, then one equal to
    // the digest of the password itself; it answers a fresh session key.
    // Refusals carry status -2 and "status-verbose".
    struct ServerInfo {
        int version = 106;
        int build = 1000;
        QString capabilities;
    };
    void SetServerInfo(const ServerInfo& info);
    // Session keys handed out by accepted logins, oldest first. Every action
    // other than "challenge" and "login" needs a live one: a request without
    // a key, with one never handed out, expired, or ended by "logout" is
    // answered with -3.
    QStringList SessionKeys() const;
    // Requests that carry this key (or any key handed out so far) are
    // answered with -3 from now on.
    void ExpireSession(const QString& key);
    void ExpireAllSessions();
    // A key not used for this many milliseconds expires (0: never); 30
    // minutes unless set.
    void SetSessionIdleMs(int ms);
    // Another session, as from another machine: a fresh live key of the
    // store's user login (no password asked; listed in SessionKeys()).
    QString OpenSessionFor(const QString& login);
    // One action sent under key with these head lines and payload, answered
    // as a request over the wire would be (the key checked, the store and
    // its audit log changed) but kept out of the request log, which is the
    // client's. The session that shares the server with the client under test.
    ReplyPlan Act(const QString& key, const QString& action, const QList<QPair<QString, QString>>& lines = {},
                  const QByteArray& payload = {});

    // The UDP feedback port on 127.0.0.1: every datagram is recorded with its
    // source. Announced by "challenge" unless switched off.
    bool StartUdp();
    int UdpPort() const;
    void SetAnnounceUdp(bool on);
    std::vector<Datagram> Datagrams() const;
    bool WaitForDatagrams(int count, int timeoutMs) const;

    // Server messages: a "message" element (XML text with an "id" child)
    // waits for a session until "keepAlive" or "getMessages" carries its key;
    // both answer what waits as "<messages>…</messages>" and empty the queue.
    void QueueMessage(const QString& sessionKey, const QString& messageXml);
    // The same for every session the user logged in so far.
    void QueueMessageForUser(const QString& login, const QString& messageXml);
    // The same for the session the user's next login opens.
    void QueueMessageForNextLogin(const QString& login, const QString& messageXml);
    // Sends a message list from the feedback port to the address and port the
    // session's login datagram came from; false when none came.
    bool PushMessage(const QString& sessionKey, const QByteArray& listXml);
    // PushMessage to every live session of the user; how many it reached.
    int PushMessageToUser(const QString& login, const QByteArray& listXml);
    // Sends bytes from the feedback port to a port of 127.0.0.1.
    bool PushDatagram(int port, const QByteArray& bytes);

    // Lets every stalled request answer.
    void ReleaseStalled();
    int StalledCount() const;
    bool WaitForStalled(int count, int timeoutMs) const;
    // Endless replies (ReplyPlan::Endless) still being sent: one ends when
    // its client hangs up. Waits until exactly count are.
    int EndlessStreams() const;
    bool WaitForEndlessStreams(int count, int timeoutMs) const;
    bool WaitForRequests(int count, int timeoutMs) const;

    std::vector<LoggedRequest> Log() const;
    // The requests from the first'th on (0: all), once each is answered from
    // the store: a reader that keeps its place copies each request once.
    std::vector<LoggedRequest> LogFrom(int first) const;
    LoggedRequest LastRequest() const;
    int RequestCount() const;
    void ClearLog();
    // The CPU time the server's handlers spent on the requests since the
    // last ClearLog(): taking each apart, answering it from the store and
    // packing the reply (the latency and stalls it was told to add cost
    // none). A benchmark whose server runs in its own process takes this as
    // the server's share of its time.
    std::chrono::nanoseconds HandlingTime() const;

    // The content; lock it with the server's lock while the server runs.
    void WithStore(const std::function<void(ServerStore&)>& fn);
    bool LoadSeedFile(const QString& path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace TestServer
