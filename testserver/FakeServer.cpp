#include "testserver/FakeServer.h"
#include <QUrl>
#include <QUrlQuery>
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include "testserver/ServerActions.h"
#include "testserver/ServerGrids.h"
#include "testserver/ServerRulesLogs.h"
#include "testserver/ServerUserRecords.h"
#include "testserver/ServerUsers.h"
#include "testserver/HttpLib.h"
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <atomic>
#include <thread>
#include <time.h>

namespace TestServer {

namespace {

// CPU time of the calling thread in nanoseconds. Time spent blocked does not count, and a
// difference means something only when both readings come from the same thread. The seconds are
// widened before the multiplication so that it runs in 64 bits.
std::int64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

// Header names compare without regard to case, as HTTP asks. The first match wins when a header is
// repeated.
QByteArray LoggedRequest::Header(const QByteArray& name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

// Tells an absent header from one sent with an empty value; Header returns an empty array for
// both.
bool LoggedRequest::HasHeader(const QByteArray& name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The state behind FakeServer. Action handlers and server callbacks capture its address, so it
// sits on the heap and has to outlive the server thread.
struct FakeServer::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    QString error;

    mutable std::mutex lock;  // everything below
    // One condition for waits with different predicates, so it is signalled with notify_all;
    // notify_one could wake a thread that waits for something else. Mutable, as is the lock, so
    // that const methods can wait.
    mutable std::condition_variable changed;
    // Replies for the coming requests whatever their action, used up in order. Logins on the
    // script path do not take from it.
    std::deque<ReplyPlan> queue;
    std::optional<ReplyPlan> defaultPlan;
    // Handlers run with the lock held. They must not call FakeServer methods that take it, because
    // the mutex is not recursive and the thread would block itself.
    std::map<QString, ActionHandler> actions;
    std::vector<LoggedRequest> log;
    ServerStore store;
    int stalled = 0;
    int endlessStreams = 0;  // endless replies still being sent
    // A counter and not a flag: a stalled request waits until the number differs from the one it
    // saw when its reply was picked. One release thus frees the requests picked before it, and
    // later ones stall again.
    quint64 releaseGeneration = 0;
    bool stopping = false;

    std::map<QString, std::deque<ReplyPlan>> actionQueues;
    ServerInfo info;
    // Keys handed out by "challenge" and not yet presented to "login".
    std::set<QString> openChallenges;
    // The keys issued so far in order of issue, ended sessions included.
    QStringList sessionKeys;
    std::set<QString> liveKeys;
    // Ended keys are remembered so that KeyRefusal can tell an expired session from a key it has
    // never seen.
    std::set<QString> expiredKeys;
    std::map<QString, std::chrono::steady_clock::time_point> lastUse;  // live key → its last request
    // Thirty minutes, 1,800,000 ms; 0 turns the idle limit off.
    int idleMs = 30 * 60 * 1000;
    int latencyMs = 0;                        // added to every answer of the script path
    std::atomic<std::int64_t> handlingNs{0};  // see HandlingTime()
    std::map<QString, int> actionDelayMs;     // added to every answer of that action
    bool announceUdp = true;
    UdpReceiver udp;
    std::map<QString, QString> keyLogin;           // session key → login
    std::map<QString, QByteArray> keyDigest;       // session key → the login datagram it expects
    std::map<QString, QStringList> messages;       // session key → messages waiting
    std::map<QString, QStringList> loginMessages;  // login → messages for its next session

    void AddBuiltInActions();
    void AddLoginActions();
    void AddMessageActions();
    // -3 for a request without a live key; else the key's idle time starts anew.
    std::optional<ReplyPlan> KeyRefusal(const QString& key);
    // A key handed out, not ended and not idle too long; its use does not
    // count as one.
    bool KeyLive(const QString& key) const;
    void Expire(const QString& key);
    // "ins?_action=preview..." beside the script.
    bool IsPreviewPath(const QByteArray& target) const;
    void Handle(const httplib::Request& req, const std::string& body, httplib::Response& res);
    bool Stopping() const;
};

// Fills the action table from the constructor, before any thread exists, so no lock is taken here.
// The handlers themselves run later, under the lock.
void FakeServer::Impl::AddBuiltInActions()
{
    // Handle lets this action through without a session key; Act still asks for a live one.
    actions[QStringLiteral("echo")] = [](const LoggedRequest& r, ServerStore&) {
        return ReplyPlan::Data(r.request.payload);
    };
    // The key ends with the session: a later request with it answers -3.
    actions[QStringLiteral("logout")] = [this](const LoggedRequest& r, ServerStore&) {
        // Calls the Impl method directly: the lock is already held here, and
        // FakeServer::ExpireSession would try to take it again.
        Expire(r.Value(QStringLiteral("userkey")));
        return ReplyPlan::Status(1);
    };
    actions[QStringLiteral("writeProfile")] = [](const LoggedRequest& r, ServerStore& s) {
        s.SetProfile(QString::fromUtf8(r.request.payload));
        return ReplyPlan::Status(1);
    };
    actions[QStringLiteral("readProfile")] = [](const LoggedRequest&, ServerStore& s) {
        return ReplyPlan::Data(s.Profile().toUtf8());
    };
    actions[QStringLiteral("readUserList")] = [](const LoggedRequest& r, ServerStore& s) {
        return ReplyPlan::Data(s.UserListXml(r.Value(QStringLiteral("type"))).toUtf8());
    };
    // From version 103 the client names the tree's root, and the only root
    // there is is 1; older servers know no root and read no "id" line.
    actions[QStringLiteral("readTreeXml")] = [this](const LoggedRequest& r, ServerStore& s) {
        if (info.version >= 103) {
            // With several id lines the last one counts. With none the root is taken as "0" and
            // refused, so a client of version 103 or later has to send the line.
            const QStringList ids = r.request.Values(QStringLiteral("id"));
            const QString root = ids.isEmpty() ? QStringLiteral("0") : ids.last();
            if (root != QLatin1String("1"))
                return ReplyPlan::Status(-2, QStringLiteral("no such tree root: %1").arg(root));
        }
        return ReplyPlan::Data(s.TreeXml().toUtf8());
    };
    // "ExecuteScript": the template script in the payload, run over the store's
    // object tree (built afresh per request; a failed script changes nothing).
    actions[QStringLiteral("quorscript")] = [](const LoggedRequest& r, ServerStore& s) {
        TestServer::Script::XmlScriptStore objects(s.Root());
        const auto result = TestServer::Script::RunScript(QString::fromUtf8(r.request.payload), objects);
        // The same field carries the script's output on success and the message sent with status
        // -1 on failure.
        return result.Ok() ? ReplyPlan::Data(result.text.toUtf8()) : ReplyPlan::Status(-1, result.text);
    };
}

// A login takes two requests. "challenge" hands out a one-time key; "login" sends it back with a
// digest made from the password and that key, and receives a different key for the session. A
// digest is therefore checked against its own challenge alone.
void FakeServer::Impl::AddLoginActions()
{
    actions[QStringLiteral("challenge")] = [this](const LoggedRequest&, ServerStore&) {
        const QString key = NewServerKey();
        openChallenges.insert(key);
        ReplyPlan plan = ReplyPlan::Status(1);
        plan.head = {{QStringLiteral("userkey"), key},
                     {QStringLiteral("version"), QString::number(info.version)},
                     {QStringLiteral("build"), QString::number(info.build)}};
        if (!info.capabilities.isEmpty()) plan.head.push_back({QStringLiteral("capabilities"), info.capabilities});
        // The port is named only while the UDP socket runs, so StartUdp has to come before the
        // client's challenge request.
        if (udp.Running() && announceUdp) plan.head.push_back({QStringLiteral("udpport"), QString::number(udp.Port())});
        return plan;
    };
    actions[QStringLiteral("login")] = [this](const LoggedRequest& r, ServerStore& s) {
        // In this request the userkey line holds the challenge key, not a session key.
        const QString challenge = r.Value(QStringLiteral("userkey"));
        // A challenge key serves one login.
        if (!openChallenges.erase(challenge))
            return ReplyPlan::Status(-2, QStringLiteral("The login key is not valid; ask for a new one."));
        // A user set up by a client has only the digest of its password: it
        // answers with the digest form alone.
        const std::optional<QString> password = s.PasswordOf(r.Value(QStringLiteral("login")));
        const std::optional<QString> md5 = s.PasswordDigestOf(r.Value(QStringLiteral("login")));
        const QString sent = r.Value(QStringLiteral("password"));
        // Two forms are accepted: a digest over the stored password digest, or one over the
        // password itself. If the store has neither for this login, both stay empty, nothing can
        // match, and the answer is the same as for a wrong password.
        const std::optional<QString> d2 = md5 ? ServerLoginDigest(*md5, challenge) : std::nullopt;
        const std::optional<QString> d1 = password ? ServerLoginDigest(*password, challenge) : std::nullopt;
        const bool accepted = (d2 && sent == *d2) || (d1 && sent == *d1);
        if (!accepted) return ReplyPlan::Status(-2, QStringLiteral("Wrong login or password."));
        const QString key = NewServerKey();
        // Handle sends logins past its audit calls, so the audit is written here. The request has
        // no session login yet; the copy gets the name the client sent.
        LoggedRequest audited = r;
        audited.sessionLogin = r.Value(QStringLiteral("login"));
        ReplyPlan logged = ReplyPlan::Status(1);
        WriteAudit(s, audited, {QStringLiteral("userLogin"), {0}, {QString()}, QString()}, logged);
        sessionKeys << key;
        // A key must enter liveKeys and lastUse together: KeyLive takes a key without a last use
        // for dead, and KeyRefusal would find it idle too long.
        liveKeys.insert(key);
        lastUse[key] = std::chrono::steady_clock::now();
        keyLogin[key] = r.Value(QStringLiteral("login"));
        if (const auto waiting = loginMessages.find(keyLogin[key]); waiting != loginMessages.end()) {
            // The messages move to this session and are then removed, so just the first login
            // after they were queued receives them.
            messages[key] << waiting->second;
            loginMessages.erase(waiting);
        }
        // What the client's feedback socket sends during this login: its address
        // is where pushed messages for this key go.
        if (d1) keyDigest[key] = d1->toLatin1();
        ReplyPlan plan = ReplyPlan::Status(1);
        plan.head = {{QStringLiteral("userkey"), key}};
        return plan;
    };
}

// Both actions share one handler that hands over the messages waiting for the session key.
void FakeServer::Impl::AddMessageActions()
{
    const ActionHandler waiting = [this](const LoggedRequest& r, ServerStore&) {
        const auto it = messages.find(r.Value(QStringLiteral("userkey")));
        // Nothing waiting gives a bare status 1 and no empty list.
        if (it == messages.end() || it->second.isEmpty()) return ReplyPlan::Status(1);
        const QString list = QStringLiteral("<messages>") + it->second.join(QString()) + QStringLiteral("</messages>");
        // Removed as soon as the reply is made, so a list goes out once, even if the connection
        // breaks before the client has read it.
        messages.erase(it);
        return ReplyPlan::Data(list.toUtf8());
    };
    actions[QStringLiteral("keepAlive")] = waiting;
    actions[QStringLiteral("getMessages")] = waiting;
}

// Expects the lock to be held. No timer ends sessions: an idle one is ended here, when its key is
// next used. This comes before the other checks so that the answer says "expired". With idleMs
// 1000, a request exactly 1000 ms after the last one passes and a later one is refused.
std::optional<ReplyPlan> FakeServer::Impl::KeyRefusal(const QString& key)
{
    const auto now = std::chrono::steady_clock::now();
    if (liveKeys.count(key) && idleMs > 0 && now - lastUse[key] > std::chrono::milliseconds(idleMs)) Expire(key);
    if (key.isEmpty()) return ReplyPlan::Status(-3, QStringLiteral("Not logged in."));
    if (expiredKeys.count(key)) return ReplyPlan::Status(-3, QStringLiteral("The session has expired; log in again."));
    if (!liveKeys.count(key)) return ReplyPlan::Status(-3, QStringLiteral("Unknown session key; log in again."));
    // Reached by accepted keys alone, so a refused request does not prolong anything.
    lastUse[key] = now;
    return std::nullopt;
}

// Applies the same limit as KeyRefusal but changes nothing: it neither ends an idle session nor
// renews its time. Expects the lock to be held.
bool FakeServer::Impl::KeyLive(const QString& key) const
{
    const auto used = lastUse.find(key);
    if (!liveKeys.count(key) || used == lastUse.end()) return false;
    return idleMs <= 0 || std::chrono::steady_clock::now() - used->second <= std::chrono::milliseconds(idleMs);
}

// Moves a live key to the expired ones; a key that is not live is left as it is. The entry in
// keyLogin stays, so code that looks up keys by login has to check KeyLive itself.
void FakeServer::Impl::Expire(const QString& key)
{
    if (!liveKeys.erase(key)) return;
    lastUse.erase(key);
    expiredKeys.insert(key);
}

bool FakeServer::Impl::IsPreviewPath(const QByteArray& target) const
{
    const QByteArray script = options.scriptPath.toUtf8();
    // Keeps everything up to the last slash: a script "/a/run" gives "/a/", so
    // "/a/ins?_action=preview" matches. A script path without a slash gives an empty folder.
    const QByteArray folder = script.left(script.lastIndexOf('/') + 1);
    const QUrl url = QUrl::fromEncoded(target);
    return url.path().toUtf8() == folder + "ins" &&
           QUrlQuery(url.query()).queryItemValue(QStringLiteral("_action")) == QLatin1String("preview");
}

// Runs on several worker threads at once. It records the request, picks the plan under the lock,
// waits out the delay and then the stall, and sends last. The content callbacks run after it has
// returned, so they capture copies and shared pointers, never its locals by reference.
void FakeServer::Impl::Handle(const httplib::Request& req, const std::string& body, httplib::Response& res)
{
    // The handler's own CPU time, counted on every way out: the latency and
    // the stalls it waits out cost none.
    struct Handling {
        // Atomic because the destructor adds to it without the lock, from several threads. Content
        // sent by the callbacks falls outside this count, as they run after Handle has returned.
        std::atomic<std::int64_t>& total;
        const std::int64_t start = ThreadCpuNs();
        ~Handling() { total += ThreadCpuNs() - start; }
    } handling{handlingNs};
    LoggedRequest entry;
    entry.method = QByteArray::fromStdString(req.method);
    // The target includes the query, which the preview check needs. It also means that a script
    // address with a query appended does not equal scriptPath below.
    entry.path = QByteArray::fromStdString(req.target.empty() ? req.path : req.target);
    for (const auto& [k, v] : req.headers)
        entry.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
    entry.body = QByteArray::fromStdString(body);
    entry.remotePort = req.remote_port;
    entry.request = ParseRequestBody(entry.body);

    const QByteArray scriptPath = options.scriptPath.toUtf8();
    ReplyPlan plan;
    quint64 generation;
    {
        std::lock_guard l(lock);
        // Logged before a reply is picked, so WaitForRequests also sees requests that are still
        // delayed or stalled.
        log.push_back(entry);
        const QString action = entry.Action();
        const bool loginAction = action == QLatin1String("challenge") || action == QLatin1String("login");
        // The first match below wins: a reply queued for this action, a login, the general queue,
        // the default plan, the preview page, a plain file, a key refusal, and last the action's
        // handler. Logins stand before the general queue so that a client can still log in while
        // replies for its later requests are waiting.
        auto scripted = actionQueues.find(action);
        if (scripted != actionQueues.end() && !scripted->second.empty()) {
            plan = std::move(scripted->second.front());
            scripted->second.pop_front();
        } else if (loginAction && entry.path == scriptPath) {
            plan = actions[action](entry, store);
        } else if (!queue.empty()) {
            plan = std::move(queue.front());
            queue.pop_front();
        } else if (defaultPlan) {
            // Copied, not moved: the default plan stays in force for the next request.
            plan = *defaultPlan;
        } else if (IsPreviewPath(entry.path)) {
            // The preview page is the server's own, for a live session only:
            // its address carries the session key.
            const QUrlQuery query(QUrl::fromEncoded(entry.path).query());
            // The key check answers in the script protocol, which means nothing to someone
            // fetching a page, so a refusal becomes a plain 403. Passing the check renews the
            // session's idle time.
            if (KeyRefusal(query.queryItemValue(QStringLiteral("userkey"))))
                plan = ReplyPlan::HttpError(403);
            else
                plan = PreviewPlan(store, query.queryItemValue(QStringLiteral("id")).toInt());
        } else if (entry.path != scriptPath) {
            plan = PlainFilePlan(store, entry.path);
        } else if (std::optional<ReplyPlan> refusal = action == QLatin1String("echo")
                                                          ? std::nullopt  // a test instrument, no action of a server
                                                          : KeyRefusal(entry.Value(QStringLiteral("userkey")))) {
            plan = std::move(*refusal);
        } else {
            // An echo may come without a session; the login is then empty.
            entry.sessionLogin = keyLogin[entry.Value(QStringLiteral("userkey"))];
            // The log took its copy before the login was known. Its last entry is still this
            // request, because the lock has been held since then.
            log.back().sessionLogin = entry.sessionLogin;
            // Lets a handler ask about other sessions. It calls KeyLive without locking, which is
            // right only while the handler runs under the lock. The logged copy does not get it.
            entry.keyLive = [this](const QString& key) { return KeyLive(key); };
            const auto it = actions.find(action);
            // Taken before the handler can change the store, and completed by WriteAudit once the
            // plan is known.
            AuditNote note = NoteAudit(store, entry);
            plan = it != actions.end() ? it->second(entry, store)
                                       : ReplyPlan::Status(-2, QStringLiteral("unknown action \"%1\"").arg(action));
            WriteAudit(store, entry, std::move(note), plan);
        }
        if (entry.path == scriptPath) {
            // Delays add up: a plan with 100 ms, a latency of 50 and an action delay of 200 wait
            // 350 ms together. Queued and default plans are slowed as well.
            plan.delayMs += latencyMs;
            if (const auto slow = actionDelayMs.find(action); slow != actionDelayMs.end()) plan.delayMs += slow->second;
        }
        // Read before the delay starts: a ReleaseStalled during the delay already changes the
        // counter, and the stall further down then ends at once.
        generation = releaseGeneration;
        changed.notify_all();
    }
    if (plan.delayMs > 0) {
        std::unique_lock l(lock);
        // A timed wait and not a sleep, so that Stop can cut it short. Other signals wake it too,
        // but the predicate sends it back to wait for the rest.
        changed.wait_for(l, std::chrono::milliseconds(plan.delayMs), [&] { return stopping; });
    }
    if (plan.stall) {
        std::unique_lock l(lock);
        ++stalled;
        // Wakes WaitForStalled, which lets a test act once the request is known to hang.
        changed.notify_all();
        changed.wait(l, [&] { return stopping || releaseGeneration != generation; });
        --stalled;
        changed.notify_all();
    }
    // Any other status sends an HTML page and leaves here, so the plan's endless, cut and drip
    // settings do not apply to it.
    if (plan.httpStatus != 200) {
        res.status = plan.httpStatus;
        const std::string page = plan.rawBody ? plan.rawBody->toStdString()
                                              : "<html><head><title>" + std::to_string(plan.httpStatus) +
                                                    " Error</title></head><body><h1>Internal Server Error</h1>"
                                                    "<p>The server could not answer.</p></body></html>\n";
        res.set_content(page, "text/html");
        return;
    }
    res.status = 200;
    if (plan.endless) {
        // The head, then filler until the client hangs up or the server stops.
        {
            std::lock_guard l(lock);
            // Counted here and taken back by the last callback below, which the library runs when
            // it is done with the response, however that ended.
            ++endlessStreams;
        }
        const int pace = plan.endlessPaceMs;
        res.set_chunked_content_provider(
            "text/plain",
            [this, pace](size_t offset, httplib::DataSink& sink) {
                // The first chunk goes out without a pause, so the client gets the head at once;
                // the pace applies from the second chunk on.
                if (pace > 0 && offset > 0) {
                    std::unique_lock l(lock);
                    changed.wait_for(l, std::chrono::milliseconds(pace), [&] { return stopping; });
                }
                // Stopping takes the lock itself, so the block above must have released it first.
                // Returning false ends the response.
                if (Stopping()) return false;
                // The first chunk carries the status line and the blank line after it; each chunk,
                // the first too, adds 64 KiB of filler.
                std::string chunk = offset == 0 ? std::string("status=1\n\n") : std::string();
                chunk.append(64 * 1024, 'x');
                return sink.write(chunk.data(), chunk.size());
            },
            [this](bool) {
                std::lock_guard l(lock);
                --endlessStreams;
                changed.notify_all();
            });
        return;
    }
    // Shared with the callbacks, which still need the bytes after this function has returned.
    auto reply = std::make_shared<std::string>(BuildReplyBody(plan).toStdString());
    if (plan.cutAfter >= 0) {
        // The whole length is announced; the connection ends after the cut.
        const size_t cut = size_t(std::min<qint64>(plan.cutAfter, qint64(reply->size())));
        res.set_content_provider(reply->size(), "text/plain",
                                 [reply, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                     if (offset >= cut) return false;
                                     return sink.write(reply->data() + offset, std::min(length, cut - offset));
                                 });
        return;
    }
    if (plan.dripMs > 0) {
        const int dripMs = plan.dripMs;
        res.set_content_provider(reply->size(), "text/plain",
                                 [this, reply, dripMs](size_t offset, size_t, httplib::DataSink& sink) {
                                     // One byte per call, after which the library calls again with
                                     // the next offset: 100 bytes at 10 ms take about a second.
                                     // The write comes before the lock is taken, so a slow client
                                     // does not hold up other requests.
                                     if (!sink.write(reply->data() + offset, 1)) return false;
                                     std::unique_lock l(lock);
                                     changed.wait_for(l, std::chrono::milliseconds(dripMs), [&] { return stopping; });
                                     return !stopping;
                                 });
        return;
    }
    res.set_content(*reply, plan.contentType.isEmpty() ? "text/plain; charset=utf-8" : plan.contentType.toStdString());
}

// Takes the lock, so it must not be called by code that already holds it.
bool FakeServer::Impl::Stopping() const
{
    std::lock_guard l(lock);
    return stopping;
}

FakeServer::FakeServer() : FakeServer(Options()) {}

// No lock is needed, as no other thread exists yet. The order matters for "readUser", which is
// wrapped below and so has to be in the table by then. The callbacks capture the Impl pointer and
// run inside handlers, with the lock already held.
FakeServer::FakeServer(Options options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->AddBuiltInActions();
    d->AddLoginActions();
    d->AddMessageActions();
    AddContentActions(d->actions);
    AddUserRecordActions(d->actions);
    AddUserActions(d->actions, [impl = d.get()](const LoggedRequest& r) {
        const auto it = impl->keyLogin.find(r.Value(QStringLiteral("userkey")));
        return it == impl->keyLogin.end() ? QString() : it->second;
    });
    // Id 0 asks for the record of the user the session key belongs to.
    ActionHandler byId = d->actions[QStringLiteral("readUser")];
    // Keeps a copy of the earlier handler, since this assignment replaces it in the table. The
    // last id line counts; a missing id, a 0 or text that is no number all lead to the session's
    // own user.
    d->actions[QStringLiteral("readUser")] = [impl = d.get(), byId](const LoggedRequest& r, ServerStore& s) {
        const QStringList ids = r.request.Values(QStringLiteral("id"));
        if (!ids.isEmpty() && ids.last().toInt() != 0) return byId(r, s);
        const auto it = impl->keyLogin.find(r.Value(QStringLiteral("userkey")));
        return ReadUserByLogin(s, it == impl->keyLogin.end() ? QString() : it->second);
    };
    const SessionLogin loginOf = [impl = d.get()](const LoggedRequest& r) {
        const auto it = impl->keyLogin.find(r.Value(QStringLiteral("userkey")));
        return it == impl->keyLogin.end() ? QString() : it->second;
    };
    AddRuleAndLogActions(d->actions, loginOf);
    AddGridTemplateActions(d->actions, loginOf);
}

// The server thread and its workers use Impl, so they must have ended before it is destroyed.
FakeServer::~FakeServer() { Stop(); }

// Returns true at once if the server already runs, even when another port is asked for. Port 0
// picks a free one. After a failure Error() tells why, no server is left behind, and Start may be
// called again.
bool FakeServer::Start(int port)
{
    if (d->server) return true;
    if (d->options.tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(d->options.certFile.toLocal8Bit().constData(),
                                                        d->options.keyFile.toLocal8Bit().constData());
        if (!ssl->is_valid()) {
            d->error = QStringLiteral("the certificate or key cannot be used");
            return false;
        }
        d->server = std::move(ssl);
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *d->server;
    // Enough workers that many stalled requests do not queue behind each other.
    s.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // High enough that the library does not close a kept-alive connection merely for the number of
    // requests it has served.
    s.set_keep_alive_max_count(1000000);
    s.set_keep_alive_timeout(d->options.keepAliveSeconds);
    // Small writes leave at once instead of being gathered, which the single bytes of a dripped
    // reply depend on.
    s.set_tcp_nodelay(true);
    Impl* impl = d.get();
    s.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, req.body, res); });
    // Read POST bodies ourselves: the library would refuse a form-encoded body
    // (libcurl's default type) above 8 KiB.
    s.Post(".*", [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        std::string body;
        reader([&](const char* data, size_t len) {
            body.append(data, len);
            return true;
        });
        impl->Handle(req, body, res);
    });
    {
        std::lock_guard l(d->lock);
        // Stop leaves this set; without the reset a restarted server would skip its delays and
        // stalls.
        d->stopping = false;
    }
    // bind_to_port returns just success or failure, so its result is turned into the port or -1 to
    // match the other call. Binding happens before the thread starts, so a port in use is reported
    // by Start itself.
    const int bound = port == 0 ? s.bind_to_any_port("127.0.0.1") : (s.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        d->error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        d->server.reset();
        return false;
    }
    d->port = bound;
    // Set when the listening loop returns. If the loop fails straight away, is_running never turns
    // true, and this flag ends the wait below.
    auto loopEnded = std::make_shared<std::atomic<bool>>(false);
    d->thread = std::thread([impl, loopEnded] {
        impl->server->listen_after_bind();
        *loopEnded = true;
    });
    // stop() only reaches a server whose loop is running: wait for it.
    while (!s.is_running() && !*loopEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The order matters. Waiting workers are woken first, because the join would otherwise wait for a
// stalled request that nobody releases. The server object goes last, since its thread uses it
// until the join. A second call finds no server and returns.
void FakeServer::Stop()
{
    d->udp.Stop();
    if (!d->server) return;
    {
        std::lock_guard l(d->lock);
        d->stopping = true;
        d->changed.notify_all();
    }
    d->server->stop();
    if (d->thread.joinable()) d->thread.join();
    d->server.reset();
}

bool FakeServer::Running() const { return d->server != nullptr; }

// 0 before the first successful Start; after Stop it still gives the last port.
int FakeServer::Port() const { return d->port; }

QString FakeServer::Host() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d->options.tls ? "https" : "http").arg(d->port);
}

QString FakeServer::ScriptPath() const { return d->options.scriptPath; }

QString FakeServer::Error() const { return d->error; }

void FakeServer::Enqueue(ReplyPlan plan)
{
    std::lock_guard l(d->lock);
    d->queue.push_back(std::move(plan));
}

// While a plan is set, the built-in actions other than the login ones are not reached, nor are the
// preview page and plain files. Pass nullopt to bring them back.
void FakeServer::SetDefaultPlan(std::optional<ReplyPlan> plan)
{
    std::lock_guard l(d->lock);
    d->defaultPlan = std::move(plan);
}

void FakeServer::SetLatency(int ms)
{
    std::lock_guard l(d->lock);
    d->latencyMs = ms > 0 ? ms : 0;
}

void FakeServer::SetActionDelay(const QString& action, int ms)
{
    std::lock_guard l(d->lock);
    if (ms > 0)
        d->actionDelayMs[action] = ms;
    else
        d->actionDelayMs.erase(action);
}

// Replaces a handler of the same name, built-in ones included. The new one runs with the lock
// held.
void FakeServer::SetAction(const QString& action, ActionHandler handler)
{
    std::lock_guard l(d->lock);
    d->actions[action] = std::move(handler);
}

// Used before anything else for this action, logins included, and without a check of path or
// session key.
void FakeServer::EnqueueFor(const QString& action, ReplyPlan plan)
{
    std::lock_guard l(d->lock);
    d->actionQueues[action].push_back(std::move(plan));
}

void FakeServer::SetServerInfo(const ServerInfo& info)
{
    std::lock_guard l(d->lock);
    d->info = info;
}

QStringList FakeServer::SessionKeys() const
{
    std::lock_guard l(d->lock);
    return d->sessionKeys;
}

// The extra insert covers keys that were never live: they too are answered as expired and not as
// unknown.
void FakeServer::ExpireSession(const QString& key)
{
    std::lock_guard l(d->lock);
    d->Expire(key);
    d->expiredKeys.insert(key);
}

// Opens a session without challenge or password. No audit is written, messages waiting for the
// next login stay where they are, and no login digest is recorded, so PushMessage returns false
// for this key.
QString FakeServer::OpenSessionFor(const QString& login)
{
    std::lock_guard l(d->lock);
    const QString key = NewServerKey();
    d->sessionKeys << key;
    d->liveKeys.insert(key);
    d->lastUse[key] = std::chrono::steady_clock::now();
    d->keyLogin[key] = login;
    return key;
}

// Runs an action for a session without HTTP, with the same key check and audit calls as Handle.
// The request is not logged, queued and default plans are passed over, and delays or stalls in the
// returned plan are not carried out.
ReplyPlan FakeServer::Act(const QString& key, const QString& action, const QList<QPair<QString, QString>>& lines,
                          const QByteArray& payload)
{
    std::lock_guard l(d->lock);
    LoggedRequest entry;
    entry.request.lines = {{QStringLiteral("action"), action}, {QStringLiteral("userkey"), key}};
    entry.request.lines += lines;
    entry.request.payload = payload;
    entry.request.hasPayload = !payload.isEmpty();
    if (std::optional<ReplyPlan> refusal = d->KeyRefusal(key)) return *refusal;
    entry.sessionLogin = d->keyLogin[key];
    entry.keyLive = [impl = d.get()](const QString& k) { return impl->KeyLive(k); };
    const auto it = d->actions.find(action);
    // Returns before the audit calls, whereas Handle makes them for unknown actions too.
    if (it == d->actions.end()) return ReplyPlan::Status(-2, QStringLiteral("unknown action \"%1\"").arg(action));
    AuditNote note = NoteAudit(d->store, entry);
    ReplyPlan plan = it->second(entry, d->store);
    WriteAudit(d->store, entry, std::move(note), plan);
    return plan;
}

// Walks the issued keys and not liveKeys, because Expire erases from liveKeys while the loop runs.
// Keys that have already ended are skipped by Expire.
void FakeServer::ExpireAllSessions()
{
    std::lock_guard l(d->lock);
    for (const QString& key : d->sessionKeys) d->Expire(key);
}

// 0 or less turns the limit off. A new limit also holds for sessions already open, from their next
// request on; ended ones stay ended.
void FakeServer::SetSessionIdleMs(int ms)
{
    std::lock_guard l(d->lock);
    d->idleMs = ms > 0 ? ms : 0;
}

// The callback, which takes the lock itself, tells the receiver how many requests the log holds at
// that moment. ClearLog starts that count again.
bool FakeServer::StartUdp()
{
    Impl* impl = d.get();
    return d->udp.Start([impl] {
        std::lock_guard l(impl->lock);
        return int(impl->log.size());
    });
}

int FakeServer::UdpPort() const { return d->udp.Port(); }

void FakeServer::SetAnnounceUdp(bool on)
{
    std::lock_guard l(d->lock);
    d->announceUdp = on;
}

std::vector<Datagram> FakeServer::Datagrams() const { return d->udp.Received(); }

bool FakeServer::WaitForDatagrams(int count, int timeoutMs) const { return d->udp.WaitFor(count, timeoutMs); }

void FakeServer::QueueMessage(const QString& sessionKey, const QString& messageXml)
{
    std::lock_guard l(d->lock);
    d->messages[sessionKey] << messageXml;
}

// Adds one copy for each session this login has had so far. Sessions opened later get nothing from
// it; QueueMessageForNextLogin serves those.
void FakeServer::QueueMessageForUser(const QString& login, const QString& messageXml)
{
    std::lock_guard l(d->lock);
    for (const auto& [key, user] : d->keyLogin)
        if (user == login) d->messages[key] << messageXml;
}

void FakeServer::QueueMessageForNextLogin(const QString& login, const QString& messageXml)
{
    std::lock_guard l(d->lock);
    d->loginMessages[login] << messageXml;
}

// Collects the keys under the lock and pushes after releasing it, since PushMessage takes the lock
// itself and may wait for seconds. Returns the number of sessions for which sending succeeded.
int FakeServer::PushMessageToUser(const QString& login, const QByteArray& listXml)
{
    QStringList keys;
    {
        std::lock_guard l(d->lock);
        for (const auto& [key, user] : d->keyLogin)
            if (user == login && d->KeyLive(key)) keys << key;
    }
    int reached = 0;
    for (const QString& key : keys) reached += PushMessage(key, listXml);
    return reached;
}

// Returns false at once for a key without a recorded digest. Otherwise it looks for the client's
// address every 10 ms for up to five seconds, without the lock, so that requests go on being
// answered meanwhile.
bool FakeServer::PushMessage(const QString& sessionKey, const QByteArray& listXml)
{
    QByteArray digest;
    {
        std::lock_guard l(d->lock);
        const auto it = d->keyDigest.find(sessionKey);
        if (it == d->keyDigest.end()) return false;
        digest = it->second;
    }
    // The last datagram that carried the session's login digest names its address.
    // The client sends that datagram while it logs in; on a busy machine the
    // receiving thread may not have taken it yet, so wait a little for it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const std::vector<Datagram> received = d->udp.Received();
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->bytes == digest) return d->udp.SendTo(it->sourceAddress, it->sourcePort, listXml);
        // Checked after the search, so the datagrams are looked through at least once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool FakeServer::PushDatagram(int port, const QByteArray& bytes)
{
    return d->udp.SendTo(QStringLiteral("127.0.0.1"), port, bytes);
}

// Nothing is saved up: a call made while no request is waiting does not spare a later one its
// stall.
void FakeServer::ReleaseStalled()
{
    std::lock_guard l(d->lock);
    ++d->releaseGeneration;
    d->changed.notify_all();
}

int FakeServer::EndlessStreams() const
{
    std::lock_guard l(d->lock);
    return d->endlessStreams;
}

// Waits for the exact number, unlike the other waits, which accept more. With 0 it waits until the
// endless replies have ended.
bool FakeServer::WaitForEndlessStreams(int count, int timeoutMs) const
{
    std::unique_lock l(d->lock);
    return d->changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return d->endlessStreams == count; });
}

int FakeServer::StalledCount() const
{
    std::lock_guard l(d->lock);
    return d->stalled;
}

bool FakeServer::WaitForStalled(int count, int timeoutMs) const
{
    std::unique_lock l(d->lock);
    return d->changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return d->stalled >= count; });
}

// Counts requests since the last ClearLog, whether or not they have been answered.
bool FakeServer::WaitForRequests(int count, int timeoutMs) const
{
    std::unique_lock l(d->lock);
    return d->changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return int(d->log.size()) >= count; });
}

std::vector<LoggedRequest> FakeServer::Log() const
{
    std::lock_guard l(d->lock);
    return d->log;
}

// Pass an earlier RequestCount to get what came since: with five entries, 3 returns the fourth and
// fifth. Zero or less returns the whole log, a position past the end nothing.
std::vector<LoggedRequest> FakeServer::LogFrom(int first) const
{
    std::lock_guard l(d->lock);
    if (first <= 0) return d->log;
    if (size_t(first) >= d->log.size()) return {};
    return {d->log.begin() + first, d->log.end()};
}

// An empty log gives a default-constructed request, so callers that need to know should ask
// RequestCount.
LoggedRequest FakeServer::LastRequest() const
{
    std::lock_guard l(d->lock);
    return d->log.empty() ? LoggedRequest() : d->log.back();
}

int FakeServer::RequestCount() const
{
    std::lock_guard l(d->lock);
    return int(d->log.size());
}

// A request still being handled adds its whole time when it ends, so reset the figure only while
// the server is idle if it has to be exact.
void FakeServer::ClearLog()
{
    std::lock_guard l(d->lock);
    d->log.clear();
    d->handlingNs = 0;
}

// Sum over finished calls of Handle; read without the lock because the counter is atomic.
std::chrono::nanoseconds FakeServer::HandlingTime() const { return std::chrono::nanoseconds(d->handlingNs.load()); }

// Runs fn with the lock held, so no request changes the store meanwhile. fn must not call
// FakeServer methods that take the lock, and requests wait until it returns.
void FakeServer::WithStore(const std::function<void(ServerStore&)>& fn)
{
    std::lock_guard l(d->lock);
    fn(d->store);
}

bool FakeServer::LoadSeedFile(const QString& path)
{
    std::lock_guard l(d->lock);
    return d->store.LoadFile(path);
}

}  // namespace TestServer
