#include "communicator/CommSession.h"
#include "bus/BusGlue.h"
#include "bus/CommGui.h"
#include "communicator/CommText.h"
#include "communicator/Locked.h"
#include "xml/XmlElement.h"
#include <QDateTime>
#include <QStringList>
#include <utility>

CommSession::CommSession(const OpenSessionParams& params, bool startFeedback)
    : m_host(params.host),
      m_path(QString(params.path).replace(QLatin1Char(' '), QStringLiteral("%20"))),
      m_port(params.port),
      m_useProxy(params.useProxy != 0),
      m_socksProxy(params.socksProxy != 0),
      m_proxyHost(params.proxyHost),
      m_proxyUser(params.proxyUser),
      m_proxyPassword(params.proxyPassword),
      m_trustedCertFile(params.trustedCertFile),
      m_feedbackRequested(startFeedback)
{
    if (m_feedbackRequested) m_feedbackThread.Start([this](const CommThread::Control& c) { FeedbackLoop(c); });
}

CommSession::~CommSession() { Shutdown(); }

namespace {
std::atomic<long long> g_datagramMs{300};
}

void CommSession::SetDatagramInterval(std::chrono::milliseconds interval) { g_datagramMs = interval.count(); }

std::chrono::milliseconds CommSession::DatagramInterval() { return std::chrono::milliseconds(g_datagramMs.load()); }

void CommSession::Shutdown()
{
    m_pool.Close();
    m_feedback.Halt();
    m_feedbackThread.Stop(20);
    m_feedback.Close();
}

void CommSession::FeedbackLoop(const CommThread::Control& control)
{
    // While a login runs the datagram goes out every interval; otherwise the
    // thread listens for the server's messages.
    while (!control.StopRequested() && !m_feedback.Halted()) {
        if (m_feedback.Sending()) {
            m_feedback.SendDatagram(true);
            if (control.StopWait(DatagramInterval())) break;
        } else {
            const QString text = m_feedback.Receive();
            if (!text.isEmpty() && !control.StopRequested()) ForwardServerMessages(text, false);
        }
    }
}

namespace {
std::mutex g_messageClockLock;
std::function<qint64()> g_messageClock;
}  // namespace

void CommSession::SetMessageClock(std::function<qint64()> clock)
{
    std::lock_guard lock(g_messageClockLock);
    g_messageClock = std::move(clock);
}

qint64 CommSession::MessageClock()
{
    {
        std::lock_guard lock(g_messageClockLock);
        if (g_messageClock) return g_messageClock();
    }
    return QDateTime::currentSecsSinceEpoch();
}

void CommSession::KeepAlive()
{
    // While a login runs the session holds only the challenge's key: it is
    // not logged in yet.
    if (SessionKey().isEmpty() || LoginRunning()) return;
    QString reply;
    const CommRequest r = RunReadAction(RequestText(QStringLiteral("keepAlive")), 0, reply, true);
    // Only a reply that came whole carries messages.
    const int status = r.GetStatus();
    if ((status == CommStatus::Success || status == CommStatus::SuccessWithData) && !reply.isEmpty())
        ForwardServerMessages(reply, true);
}

void CommSession::ForwardServerMessages(const QString& text, bool pulled)
{
    const BusHandle parent = Parent();
    if (!parent) return;
    const XmlElement list(text);
    QStringList forward;
    {
        std::lock_guard lock(m_messageLock);
        for (const XmlElement& message : list.children) {
            if (message.name != QLatin1String("message")) continue;
            const XmlElement* idElement = message.Find(QStringLiteral("id"));
            const int id = idElement ? idElement->text.trimmed().toInt() : 0;
            const qint64 now = MessageClock();
            // Forgotten first, so that an id seen more than 300 seconds ago
            // counts as new.
            for (auto it = m_messageIds.begin(); it != m_messageIds.end();) {
                if (it->second < now - kMessageMemorySeconds)
                    it = m_messageIds.erase(it);
                else
                    ++it;
            }
            if (m_messageIds.find(id) == m_messageIds.end()) {
                forward << message.ToString();
                m_messageIds[id] = now;
            }
            if (pulled) m_messageIds.erase(id);
        }
    }
    // Sent outside the lock: the parent's handler runs on this thread and may
    // take its time.
    for (QString& xml : forward) {
        DataStruct d = MakeCommand(u"CommunicatorMessage");
        d.payload = &xml;
        Bus::Send(parent, &d, nullptr);
    }
}

int CommSession::BusySlots() const { return m_pool.BusyCount(); }

QString CommSession::SessionKey() const
{
    return Locked(m_fieldLock, [&] { return m_sessionKey; });
}

void CommSession::SetSessionKey(const QString& key)
{
    Locked(m_fieldLock, [&] { m_sessionKey = key; });
}

QString CommSession::CachedProfile() const
{
    return Locked(m_fieldLock, [&] { return m_cachedProfile; });
}

void CommSession::SetCachedProfile(const QString& text)
{
    Locked(m_fieldLock, [&] { m_cachedProfile = text; });
}

bool CommSession::ProfileReadFailed() const
{
    return Locked(m_fieldLock, [&] { return m_profileReadFailed; });
}

void CommSession::NoteProfileRead(bool succeeded)
{
    Locked(m_fieldLock, [&] { m_profileReadFailed = !succeeded; });
}

CommSession::LoginState CommSession::Login() const
{
    return Locked(m_fieldLock, [&] { return m_login; });
}

void CommSession::SetCredentials(const QString& login, const QString& password, const QString& id)
{
    std::lock_guard lock(m_fieldLock);
    m_login.login = login;
    m_login.password = password;
    m_login.id = id;
}

void CommSession::ReplacePassword(const QString& password)
{
    std::lock_guard lock(m_fieldLock);
    m_login.password.fill(QLatin1Char(' '));
    m_login.password = password;
}

void CommSession::SetClientVersion(int version)
{
    Locked(m_fieldLock, [&] { m_login.clientVersion = version; });
}

void CommSession::SetChallengeValues(int serverVersion, int serverBuild, int serverUdpPort, const QString& capabilities)
{
    std::lock_guard lock(m_fieldLock);
    m_login.serverVersion = serverVersion;
    m_login.serverBuild = serverBuild;
    m_login.serverUdpPort = serverUdpPort;
    m_login.capabilities = capabilities;
}

std::pair<QString, quint64> CommSession::KeyAndGeneration() const
{
    return Locked(m_fieldLock, [&] { return std::pair(m_sessionKey, m_loginGeneration); });
}

bool CommSession::LoginRunning() const { return m_loginOwner.load() != std::thread::id(); }

namespace {
// The session and login a thread's requests are bound to (LoginBound).
thread_local const CommSession* t_boundSession = nullptr;
thread_local int t_boundLogins = 0;
}  // namespace

CommSession::LoginBound::LoginBound(const CommSession& session, int logins)
    : m_outer(t_boundSession), m_outerLogins(t_boundLogins)
{
    t_boundSession = &session;
    t_boundLogins = logins;
}

CommSession::LoginBound::~LoginBound()
{
    t_boundSession = m_outer;
    t_boundLogins = m_outerLogins;
}

std::optional<int> CommSession::BoundLogins() const
{
    if (t_boundSession != this) return std::nullopt;
    return t_boundLogins;
}

quint64 CommSession::LoginGeneration() const
{
    return Locked(m_fieldLock, [&] { return m_loginGeneration; });
}

int CommSession::RunExclusiveLogin(const std::function<int()>& login) { return LoginUnderLock(login, nullptr); }

int CommSession::LoginUnderLock(const std::function<int()>& login, const std::function<std::optional<int>()>& instead)
{
    if (m_loginOwner.load() == std::this_thread::get_id()) return CommStatus::LoginAlreadyRunning;
    // The GUI thread, asked for a worker's login dialog, does not wait for
    // that worker's login: it goes on without one.
    if (!CommGui::LockServingWorkers(m_loginLock)) return CommStatus::LoginAlreadyRunning;
    std::unique_lock held(m_loginLock, std::adopt_lock);
    if (instead) {
        if (const std::optional<int> result = instead()) return *result;
    }
    struct Owner {
        std::atomic<std::thread::id>& owner;
        explicit Owner(std::atomic<std::thread::id>& o) : owner(o) { owner = std::this_thread::get_id(); }
        ~Owner() { owner = std::thread::id(); }
    } owner(m_loginOwner);
    const int result = login();
    std::lock_guard lock(m_fieldLock);
    ++m_loginGeneration;
    m_lastLoginResult = result;
    m_keyFoundExpired = false;
    return result;
}

void CommSession::SetLoginRoutine(LoginRoutine routine)
{
    Locked(m_fieldLock, [&] { m_loginRoutine = std::move(routine); });
}

bool CommSession::HasLoginRoutine() const
{
    return Locked(m_fieldLock, [&] { return bool(m_loginRoutine); });
}

void CommSession::Notify(const char16_t* command) const
{
    const BusHandle parent = Parent();
    if (!parent) return;
    DataStruct d = MakeCommand(command);
    Bus::Send(parent, &d, nullptr);
}

CommRequest CommSession::ExecuteRequest(const RequestText& text, const QByteArray& payload, QString* reply, bool quiet)
{
    return Execute(text, payload, reply, quiet, SessionKey());
}

namespace {
std::atomic<CommSession::UserInterface*> g_ui{nullptr};

// The wait cursor of one request, when the module shows one.
class WaitCursor {
public:
    explicit WaitCursor(bool show)
    {
        CommSession::UserInterface* ui = g_ui.load();
        if (show && ui && ui->BeginWait()) m_ui = ui;
    }
    ~WaitCursor() { End(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void End()
    {
        if (m_ui) std::exchange(m_ui, nullptr)->EndWait();
    }

private:
    CommSession::UserInterface* m_ui = nullptr;
};
}  // namespace

void CommSession::SetUserInterface(UserInterface* ui) { g_ui = ui; }

CommRequest CommSession::Execute(const RequestText& text, const QByteArray& payload, QString* reply, bool quiet,
                                 const QString& key, QByteArray* utf8)
{
    if (!m_pool.IsOpen()) return CommRequest();
    WaitCursor cursor(!quiet);
    if (!quiet) Notify(u"ShowProgressbar");

    bool open = false;
    ConnectionPool::Slot* slot = m_pool.Acquire(&open);
    if (!slot) {
        cursor.End();
        if (!quiet) Notify(u"HideProgressbar");
        if (UserInterface* ui = g_ui.load(); open && ui) ui->OutOfConnections(OutOfConnectionsText());
        return CommRequest();
    }

    if (!slot->configured) {
        slot->request = NewRequest();
        slot->configured = true;
    }
    CommRequest& request = slot->request;
    request.SetReplyAsUtf8(utf8 != nullptr);
    request.SendRequestText(text, payload, key, Parent(), true);
    request.SetReplyAsUtf8(false);

    const int status = request.GetStatus();
    const bool succeeded = status == CommStatus::Success || status == CommStatus::SuccessWithData;
    if (utf8) *utf8 = succeeded ? request.TakeReplyUtf8() : QByteArray();
    if (reply) {
        if (succeeded) {
            *reply = request.GetReplyText();
        } else {
            *reply = request.GetValue(QStringLiteral("status-verbose"));
            if (reply->trimmed().isEmpty()) *reply = request.GetReplyText();
            if (reply->trimmed().isEmpty()) *reply = request.Message();
        }
    }
    if (!quiet) Notify(u"HideProgressbar");
    cursor.End();

    CommRequest result(request);
    request.DropReply();
    m_pool.Release(slot);
    return result;
}

CommRequest CommSession::NewRequest() const
{
    CommRequest r(m_host, m_path, m_port);
    if (m_useProxy) r.SetProxy(m_proxyUser, m_proxyPassword, m_proxyHost, m_socksProxy);
    r.SetTrustedCertFile(m_trustedCertFile);
    return r;
}

int CommSession::Attempts() const { return HasLoginRoutine() ? 2 : 1; }

bool CommSession::LoginFirst(bool keyExpired, quint64 seen)
{
    LoginRoutine routine;
    {
        std::lock_guard lock(m_fieldLock);
        if (!keyExpired && !m_keyFoundExpired && !m_sessionKey.isEmpty()) return true;
        routine = m_loginRoutine;
    }
    if (!routine) return true;
    // A thread inside this session's login (a notification handler sending a
    // request, say) goes on without logging in again.
    if (m_loginOwner.load() == std::this_thread::get_id()) return true;
    const int result = LoginUnderLock([&] { return routine(*this); },
                                      [&]() -> std::optional<int> {
                                          // A login that ran while this thread waited, or since
                                          // its key was read, serves it too: requests that
                                          // fail together cause one login.
                                          std::lock_guard lock(m_fieldLock);
                                          if (m_loginGeneration != seen) return m_lastLoginResult;
                                          if (!keyExpired && !m_keyFoundExpired && !m_sessionKey.isEmpty()) return 1;
                                          return std::nullopt;
                                      });
    return result != CommStatus::LoginCancelled;
}

CommRequest CommSession::RunWithLogin(const std::function<CommRequest(const QString& key)>& send)
{
    CommRequest r;
    int status = 0;
    quint64 seen = LoginGeneration();
    const std::optional<int> bound = BoundLogins();
    const auto cancelled = [] {
        CommRequest c;
        c.SetCancelled();
        return c;
    };
    // The parent hears of a login this request ran or waited for before the
    // request goes out again: what it holds under the old key (an edit lock)
    // it can take over first, or the repeat would meet it as another's.
    const quint64 began = seen;
    bool told = false;
    const auto tellLogin = [&] {
        if (told) return;
        told = TellLoginSince(began);
    };
    const int attempts = Attempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!LoginFirst(status == CommStatus::KeyExpired, seen)) return cancelled();
        tellLogin();
        const auto [key, generation] = KeyAndGeneration();
        if (bound && int(generation) != *bound) {
            // The caller's lock belongs to an earlier login's key: the
            // request would meet that lock as somebody else's.
            r = CommRequest();
            r.SetKeyExpired();
            return r;
        }
        seen = generation;
        r = send(key);
        status = r.GetStatus();
        if (status != CommStatus::KeyExpired) break;
        if (bound) {
            // Logged in again for the caller, who takes its object anew
            // under the new key before it sends the request once more.
            if (!LoginFirst(true, seen)) return cancelled();
            tellLogin();
            break;
        }
    }
    return r;
}

bool CommSession::TellLoginSince(quint64 generation) const
{
    const auto [now, result] = Locked(m_fieldLock, [&] { return std::pair(m_loginGeneration, m_lastLoginResult); });
    // A login that failed holds no key to take anything over with.
    if (now == generation || result != CommStatus::Success) return false;
    const BusHandle parent = Parent();
    if (!parent) return true;
    // What the parent sends meanwhile is its own, not bound to the login the
    // request on this thread is bound to.
    const CommSession* boundSession = std::exchange(t_boundSession, nullptr);
    DataStruct d = MakeCommand(u"SessionLoggedIn");
    d.value = int(now);
    Bus::Send(parent, &d, nullptr);
    t_boundSession = boundSession;
    return true;
}

int CommSession::RunStatusAction(const RequestText& text, QString& message)
{
    message.clear();
    const int status = RunWithLogin([&](const QString& key) {
                           CommRequest r = Execute(text, QByteArray(), nullptr, false, key);
                           message = r.Message();
                           return r;
                       }).GetStatus();
    if (status >= 0) message.clear();
    return status;
}

CommRequest CommSession::RunReadAction(RequestText text, int id, QString& reply, bool quiet)
{
    if (id != 0) text.Add(QStringLiteral("id"), id);
    return RunWithLogin([&](const QString& key) {
        QString local;
        CommRequest r = Execute(text, QByteArray(), &local, quiet, key);
        const int status = r.GetStatus();
        reply = status == CommStatus::Success || status == CommStatus::SuccessWithData ? r.GetReplyText() : r.Message();
        return r;
    });
}

namespace {
// A reply the XML reader would refuse is a failure with the reason.
bool RefusedUnreadable(CommRequest& r, bool readable, const QString& why)
{
    if (readable) return false;
    r.Refuse(QStringLiteral("The server's reply was refused. ") + why);
    return true;
}

bool Succeeded(const CommRequest& r)
{
    const int status = r.GetStatus();
    return status == CommStatus::Success || status == CommStatus::SuccessWithData;
}
}  // namespace

CommRequest CommSession::RunXmlReadAction(RequestText text, int id, QString& reply)
{
    CommRequest r = RunReadAction(std::move(text), id, reply, false);
    QString why;
    if (Succeeded(r) && RefusedUnreadable(r, XmlElement::Check(reply, &why), why)) reply = r.Message();
    return r;
}

CommRequest CommSession::RunXmlReadUtf8Action(RequestText text, int id, QByteArray& utf8, QString& message)
{
    if (id != 0) text.Add(QStringLiteral("id"), id);
    CommRequest r =
        RunWithLogin([&](const QString& key) { return Execute(text, QByteArray(), nullptr, false, key, &utf8); });
    QString why;
    if (Succeeded(r) && !RefusedUnreadable(r, XmlElement::CheckUtf8(utf8, &why), why)) {
        message.clear();
        return r;
    }
    utf8 = QByteArray();
    message = r.Message();
    return r;
}

namespace {
// A request's text payload as its UTF-8 bytes; one that may not be sent
// (CommText::ReplacedRefusal) refuses the request instead.
QByteArray TextPayload(const QString& data, RequestText& text)
{
    if (const QString why = CommText::ReplacedRefusal(data, QStringLiteral("The request")); !why.isEmpty()) {
        text.Refuse(why);
        return QByteArray();
    }
    return CommText::ToUtf8(data);
}
}  // namespace

CommRequest CommSession::RunWriteAction(RequestText text, int& id, QString& data)
{
    if (id != 0) text.Add(QStringLiteral("id"), id);
    // The payload is the caller's data as it came in: a repeat sends the same bytes.
    const QByteArray payload = TextPayload(data, text);
    return RunWithLogin([&](const QString& key) {
        CommRequest r = Execute(text, payload, nullptr, false, key);
        id = r.GetInt(QStringLiteral("id"), 0);
        data = r.GetStatus() == CommStatus::Success ? r.GetValue(QStringLiteral("validStatuses")) : r.Message();
        return r;
    });
}

CommRequest CommSession::RunUploadAction(RequestText text, int& id, const QByteArray& bytes)
{
    if (id != 0) text.Add(QStringLiteral("id"), id);
    return RunWithLogin([&](const QString& key) {
        CommRequest r = Execute(text, bytes, nullptr, false, key);
        id = r.GetInt(QStringLiteral("id"), 0);
        return r;
    });
}

CommRequest CommSession::RunExchangeAction(const RequestText& request, const QString& data, QString& reply,
                                           QByteArray* utf8)
{
    RequestText text = request;
    const QByteArray payload = TextPayload(data, text);
    return RunWithLogin([&](const QString& key) { return Execute(text, payload, &reply, false, key, utf8); });
}

CommRequest CommSession::RunScriptAction(const QString& script, QString& reply)
{
    // Sent once, and no login for a script's own -3; but a key a script
    // found expired is renewed before the next request — this script, run
    // again by a caller whose script only reads, included.
    const quint64 began = LoginGeneration();
    if (Locked(m_fieldLock, [&] { return m_keyFoundExpired; })) {
        if (!LoginFirst(true, began)) {
            CommRequest c;
            c.SetCancelled();
            return c;
        }
        TellLoginSince(began);
    }
    RequestText text(QStringLiteral("quorscript"));
    const QByteArray payload = TextPayload(script, text);
    CommRequest r = Execute(text, payload, &reply, false, SessionKey());
    if (r.GetStatus() == CommStatus::KeyExpired) Locked(m_fieldLock, [&] { m_keyFoundExpired = true; });
    return r;
}
