#pragma once
// The client's side of one connection to a content server: address and proxy,
// login state, a pool of 20 HTTP connections and the parent that receives the
// session's notifications. Shared: every request holds the session while it
// runs, so the object outlives its registry entry until the last one ends.
#include "communicator/CommFeedback.h"
#include "bus/CommRecords.h"
#include "communicator/CommRequest.h"
#include "communicator/CommThread.h"
#include "communicator/ConnectionPool.h"
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CommSession {
public:
    static constexpr int kSlotCount = ConnectionPool::kSlotCount;
    // Shown when every slot is busy.
    static QString OutOfConnectionsText() { return QStringLiteral("ERROR: Out of Connections Limit!\n"); }

    // Logs the session in (again); returns the login result, -1000 when the
    // user cancelled. Runs on the thread of the request that needs it, one
    // login of a session at a time.
    using LoginRoutine = std::function<int(CommSession&)>;

    // What a login keeps (credentials and the values of the last challenge).
    struct LoginState {
        QString login;
        QString password;
        QString id;
        QString capabilities;
        int serverVersion = 0;
        int serverBuild = 0;
        int serverUdpPort = 0;
        int clientVersion = 0;
    };

    // What requests show the user: the wait cursor around a request that is
    // not quiet, and a box when every connection is busy. The module object
    // installs it (process-wide); without one requests show nothing. Called
    // on the request's thread.
    class UserInterface {
    public:
        virtual ~UserInterface() = default;
        // True when a wait cursor now shows; EndWait follows only then.
        virtual bool BeginWait() = 0;
        virtual void EndWait() = 0;
        virtual void OutOfConnections(const QString& text) = 0;
    };
    static void SetUserInterface(UserInterface* ui);

    CommSession(const OpenSessionParams& params, bool startFeedback);
    ~CommSession();
    CommSession(const CommSession&) = delete;
    CommSession& operator=(const CommSession&) = delete;

    // Refuses new requests, waits until no slot is busy and releases the
    // connections. Requests after it get an empty result (status 0).
    void Shutdown();
    bool IsAlive() const { return m_pool.IsOpen(); }

    // One request on a free slot. reply (when given) gets the reply text on
    // status 1 or -4, else "status-verbose" or, when that is empty, the text.
    // quiet: no wait cursor and no "ShowProgressbar"/"HideProgressbar".
    CommRequest ExecuteRequest(const RequestText& text, const QByteArray& payload, QString* reply, bool quiet);

    // The action helpers: id line, payload, automatic login and one repeat
    // after an expired key.
    int RunStatusAction(const RequestText& text, QString& message);
    CommRequest RunReadAction(RequestText text, int id, QString& reply, bool quiet);
    // A read whose reply is an XML element: a reply the XML reader would
    // refuse (nested too deep) fails like a malformed one, with the reason as
    // its message, so no reader takes it for empty data.
    CommRequest RunXmlReadAction(RequestText text, int id, QString& reply);
    // The same read with the reply kept as the UTF-8 bytes that came, checked
    // as they are (XmlElement::CheckUtf8): for a reader that keeps only part
    // of a large reply, which then never exists here as a whole text. On
    // failure utf8 is empty and message holds the message.
    CommRequest RunXmlReadUtf8Action(RequestText text, int id, QByteArray& utf8, QString& message);
    CommRequest RunWriteAction(RequestText text, int& id, QString& data);
    CommRequest RunUploadAction(RequestText text, int& id, const QByteArray& bytes);
    // utf8 (when given) gets a successful reply as its UTF-8 bytes; reply
    // then holds only a failure's message.
    CommRequest RunExchangeAction(const RequestText& text, const QString& data, QString& reply,
                                  QByteArray* utf8 = nullptr);
    // A template script: one request, no automatic login and no repeat for
    // its own -3 (a script may write; only its caller knows whether it may
    // run again). The key it found expired is marked so: the session's next
    // request, a script too, logs in again before it goes out.
    CommRequest RunScriptAction(const QString& script, QString& reply);

    // A request object of its own for the session's address, proxy and
    // trusted certificate, outside the pool (plain transfers).
    CommRequest NewRequest() const;

    const QString& Host() const { return m_host; }
    const QString& Path() const { return m_path; }
    int Port() const { return m_port; }
    bool FeedbackRequested() const { return m_feedbackRequested; }

    BusHandle Parent() const { return m_parent.load(); }
    void SetParent(BusHandle parent) { m_parent = parent; }

    QString SessionKey() const;
    void SetSessionKey(const QString& key);
    QString CachedProfile() const;
    void SetCachedProfile(const QString& text);
    // Whether the last try to read the profile from the server failed. A
    // profile written on top of a read that failed was built from nothing:
    // sent at logout it would wipe the user's stored profile.
    bool ProfileReadFailed() const;
    void NoteProfileRead(bool succeeded);

    // The routine behind the automatic login; without one a request whose key
    // expired returns -3 to its caller.
    void SetLoginRoutine(LoginRoutine routine);
    bool HasLoginRoutine() const;

    // Runs a login (the "Login" command's or the automatic one) while no
    // other login of this session runs; a thread already inside a login of
    // this session (or the GUI thread serving one's dialog) runs nothing and
    // gets CommStatus::LoginAlreadyRunning.
    int RunExclusiveLogin(const std::function<int()>& login);
    // How many logins ran so far; whether one runs now.
    quint64 LoginGeneration() const;
    bool LoginRunning() const;

    // While it lives, this thread's requests of the session go out only under
    // login number `logins` (an edit lock the caller holds belongs to that
    // login's key): after another login nothing is sent, and a key found
    // expired leads to a login but no repeat; both answer -3.
    class LoginBound {
    public:
        LoginBound(const CommSession& session, int logins);
        ~LoginBound();
        LoginBound(const LoginBound&) = delete;
        LoginBound& operator=(const LoginBound&) = delete;

    private:
        const CommSession* m_outer;
        int m_outerLogins;
    };

    LoginState Login() const;
    void SetCredentials(const QString& login, const QString& password, const QString& id);
    // The password later logins use; the one kept so far is cleared first.
    void ReplacePassword(const QString& password);
    void SetClientVersion(int version);
    void SetChallengeValues(int serverVersion, int serverBuild, int serverUdpPort, const QString& capabilities);

    // The UDP channel of the session and whether a feedback thread serves it.
    FeedbackChannel& Feedback() { return m_feedback; }
    bool HasFeedbackThread() const { return m_feedbackRequested; }
    // How long the feedback thread waits between two datagrams (300 ms
    // unless tests change it).
    static void SetDatagramInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds DatagramInterval();

    int BusySlots() const;

    // One "keepAlive" for a session that holds a key (quiet; logs in again
    // after -3); the messages it returns go to the parent.
    void KeepAlive();
    // Hands each "message" of a server message list whose id was not handed
    // on in the last 300 seconds to the parent as "CommunicatorMessage".
    // pulled: the list came with a reply (it leaves no id behind).
    void ForwardServerMessages(const QString& text, bool pulled);
    static constexpr qint64 kMessageMemorySeconds = 300;
    // Seconds since 1970 for the message-id memory (the system clock unless
    // tests set one; an empty function restores it).
    static void SetMessageClock(std::function<qint64()> clock);
    static qint64 MessageClock();

private:
    // Logs in before an attempt when no key is held or the last attempt found
    // it expired; false when the user cancelled. seen: the login generation
    // the caller's key came from; a login that ran since is reused.
    bool LoginFirst(bool keyExpired, quint64 seen);
    // Runs login under the login lock; instead (when given) is asked first,
    // under the lock, and its result stands in for a login when it has one.
    int LoginUnderLock(const std::function<int()>& login, const std::function<std::optional<int>()>& instead);
    int Attempts() const;
    // One request with the automatic login before it and one repeat after
    // an expired key: send runs an attempt with the key to use (and takes
    // from its reply what the caller keeps). The last attempt's request, or
    // one with status -1000 when the user cancelled the login.
    CommRequest RunWithLogin(const std::function<CommRequest(const QString& key)>& send);
    // "SessionLoggedIn" (value: the login count) to the parent when a login
    // succeeded since generation; true when there was one to tell of.
    bool TellLoginSince(quint64 generation) const;
    // The key and the login generation it belongs to, read together.
    std::pair<QString, quint64> KeyAndGeneration() const;
    // The login this thread's requests of the session are bound to, if any.
    std::optional<int> BoundLogins() const;
    // utf8 (when given) gets a successful reply as its UTF-8 bytes, and
    // reply then only a failure's message.
    CommRequest Execute(const RequestText& text, const QByteArray& payload, QString* reply, bool quiet,
                        const QString& key, QByteArray* utf8 = nullptr);
    void FeedbackLoop(const CommThread::Control& control);
    void Notify(const char16_t* command) const;

    const QString m_host;
    const QString m_path;  // blanks written as %20
    const int m_port;
    const bool m_useProxy;
    const bool m_socksProxy;
    const QString m_proxyHost;
    const QString m_proxyUser;
    const QString m_proxyPassword;
    const QString m_trustedCertFile;
    const bool m_feedbackRequested;

    std::atomic<BusHandle> m_parent{0};
    ConnectionPool m_pool;

    // Guards the login state and the cached profile.
    mutable std::mutex m_fieldLock;
    QString m_sessionKey;
    QString m_cachedProfile;
    bool m_profileReadFailed = false;
    LoginRoutine m_loginRoutine;
    LoginState m_login;
    quint64 m_loginGeneration = 0;
    int m_lastLoginResult = 0;
    bool m_keyFoundExpired = false;  // a script met -3: the next request logs in first

    // One login of the session at a time, and the thread running it.
    std::mutex m_loginLock;
    std::atomic<std::thread::id> m_loginOwner{};

    FeedbackChannel m_feedback;
    CommThread m_feedbackThread;

    // Message id → when it was handed on; used by the keep-alive and the
    // feedback thread.
    std::mutex m_messageLock;
    std::map<int, qint64> m_messageIds;
};
