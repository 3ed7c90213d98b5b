#pragma once
// One HTTP(S) exchange with a content server: the key=value request text with
// an optional bzip2-packed payload, sent with libcurl, and the reply of the
// same shape parsed into its head, its text and its raw bytes.
#include "communicator/ConnectionProgress.h"
#include "bus/DataStruct.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

typedef void CURL;
typedef void CURLM;

// The text of one request: the "action=" line and further key=value lines.
// A key or value holding CR or LF would forge lines of its own, and one
// holding U+FFFD (bytes of the server's that could not be read) would write
// the mark back: either is refused, the text becomes invalid and is never
// sent.
class RequestText {
public:
    RequestText() = default;                      // empty: a plain GET
    explicit RequestText(const QString& action);  // "action=" + action
    RequestText& Add(const QString& key, const QString& value);
    RequestText& Add(const QString& key, int value);  // decimal
    RequestText& Add(const QString& key, const char* value) { return Add(key, QString::fromUtf8(value)); }
    // Makes the text invalid with that reason (the first reason stays).
    RequestText& Refuse(const QString& why);

    bool IsEmpty() const { return m_lines.isEmpty(); }
    bool IsValid() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    const QStringList& Lines() const { return m_lines; }
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines;
    QString m_error;
};

class CommRequest {
public:
    using Head = std::map<QString, QString>;

    CommRequest();  // empty host and path, port 80
    CommRequest(const QString& host, const QString& path, int port);
    // A copy carries the settings and the last reply, never the libcurl handle.
    CommRequest(const CommRequest& o);
    CommRequest& operator=(const CommRequest& o);
    CommRequest(CommRequest&& o) noexcept;
    CommRequest& operator=(CommRequest&& o) noexcept;
    ~CommRequest();

    // Credentials go to the proxy in the ANSI code page as "user:password".
    void SetProxy(const QString& user, const QString& password, const QString& host, bool socks);
    // A PEM file trusted in addition to the system's certificate store.
    void SetTrustedCertFile(const QString& path);
    // Seconds without a byte moving before a transfer is abandoned; 0: the process default.
    void SetLowSpeedTime(int seconds);
    // Seconds a whole transfer may take before it is abandoned; 0: the process default.
    void SetTimeout(int seconds);
    // Most bytes a reply body may have; the transfer stops when it would get
    // more. 0: the process default.
    void SetMaxReplyBytes(qint64 bytes);

    // Builds and sends the request, parses the reply. Always 1: the outcome is
    // read from the head (GetStatus). A failed exchange (Failed()) has no
    // head at all, so status 0; its reply text is the failure's message
    // (Error()) and nothing of what arrived is kept.
    int SendRequestText(const RequestText& text, const QByteArray& payload, const QString& sessionKey, BusHandle parent,
                        bool showProgress);
    // One HTTP transfer: POST of body (GET when empty) with an optional extra
    // header line. Returns the received body; when the transfer failed, was
    // cut, exceeded a limit or the HTTP status is not 200, the failure's
    // message instead (Failed(), Error()) and GetReplyBytes() is empty.
    // A Cancel press of its window and the program's end (bus/ServerWait.h)
    // stop it within a tenth of a second, whatever the server does; while the
    // program ends it takes at most the end's bound, and none is sent while
    // every wait is being ended or once the end's deadline has passed.
    QByteArray PerformTransfer(const QByteArray& body, const QString& extraHeader, BusHandle parent, bool showProgress);

    // Whether the last exchange failed before the server's answer could be
    // taken: the transfer failed or was cut or cancelled, a limit was hit,
    // the HTTP status was not 200, or the reply's payload was malformed.
    bool Failed() const { return !m_error.isEmpty(); }
    // Why it failed (empty when it did not).
    const QString& Error() const { return m_error; }
    // Whether the last transfer was aborted by a Cancel press (the progress
    // window's button, Escape or Ctrl+Break) or by the program's end once the
    // request was on its way.
    bool Cancelled() const { return m_cancelled; }
    // The message for a caller: the server's "status-verbose", or when the
    // exchange failed without one, the failure's message. A refusal that
    // came without words is still described (no status, or the status the
    // server gave), so no error box shows an empty reason.
    QString Message() const;

    QString GetValue(const QString& key, const QString& def = QString()) const;
    int GetStatus() const;
    int GetInt(const QString& key, int def) const;
    void SetCancelled();
    // A request not sent because the caller's key has ended (status -3).
    void SetKeyExpired();
    // Turns a reply taken from the wire into a failure with that message,
    // for a reply its reader refuses.
    void Refuse(const QString& message);
    QString GetReplyText() const { return m_replyText; }
    // Whether the next exchanges keep a successful reply as the UTF-8 bytes
    // that came (unpacked), for TakeReplyUtf8, instead of making its text:
    // a reader that keeps only part of a large reply need never hold all of
    // it as text. GetReplyText is then empty unless the exchange failed.
    void SetReplyAsUtf8(bool bytes) { m_replyAsUtf8 = bytes; }
    // The reply's UTF-8 bytes kept so, handed over: the request keeps no
    // copy of them (nor of the body they came in), so that the caller's are
    // the only ones.
    QByteArray TakeReplyUtf8();
    QByteArray GetReplyBytes() const { return m_rawBytes; }
    const Head& GetHead() const { return m_head; }
    // Lets go of the last reply's bytes and text; the head, the settings and
    // the connection stay. A slot's request drops them once the caller has
    // its copy, so a large reply lives no longer than its reader holds it.
    void DropReply();
    void Release();

    const QString& Host() const { return m_host; }
    const QString& Path() const { return m_path; }
    int Port() const { return m_port; }
    bool HasHandle() const { return m_curl != nullptr; }

    // The request bytes as they go on the wire; error set (and nothing
    // returned) when the text is invalid or the key holds a line break.
    static QByteArray BuildRequestBody(const RequestText& text, const QByteArray& payload, const QString& sessionKey,
                                       QString* error);
    // Parses the head of a reply into head (later keys replace earlier ones).
    static void ParseHead(const QByteArray& headBytes, Head& head);
    // Splits, parses and unpacks a received body into head and reply text.
    void ParseReply(const QByteArray& body);
    // Integer at the start of a text, as the C library reads it (0 when none).
    static qint64 LeadingInt(const QString& text);

    // libcurl's (and its TLS library's) set-up for the process, on the thread
    // that calls it first: the module does it as it loads, on the GUI thread,
    // rather than the first transfer on whatever thread that runs.
    static void PrepareLibrary();

    // Process-wide low-speed time-out in seconds (default 120).
    static void SetDefaultLowSpeedTime(int seconds);
    static int DefaultLowSpeedTime();
    // Process-wide overall time-out of one transfer in seconds (default 1200).
    static void SetDefaultTimeout(int seconds);
    static int DefaultTimeout();
    // Process-wide cap on the bytes of one reply body (default 512 MiB).
    static void SetDefaultMaxReplyBytes(qint64 bytes);
    static qint64 DefaultMaxReplyBytes();
    static constexpr qint64 kDefaultMaxReplyBytes = 512ll * 1024 * 1024;

    // What the libcurl callbacks of the running transfer write to. They never
    // throw: a body over the cap or a failed allocation stops the transfer.
    struct Sink {
        QByteArray* body = nullptr;
        QByteArray* statusLine = nullptr;  // the last "HTTP/…" line of the reply head
        qint64 maxBytes = 0;
        bool overCap = false;
        bool outOfMemory = false;
    };

private:
    bool ConfigureHandle(QString* error);
    void FailWith(const QString& message);
    QString TransferError(int curlCode, long httpStatus, qint64 elapsedMs) const;
    void CopySettingsAndReply(const CommRequest& o);

    CURL* m_curl = nullptr;
    // The transfer runs in a multi handle of its own, looked at between waits
    // for the sockets, so that a stop is heard even while no byte moves; it
    // keeps the connection for the next transfer, as the easy interface would.
    CURLM* m_multi = nullptr;
    QByteArray m_url;
    QByteArray m_proxyHost;
    QByteArray m_proxyCredentials;
    QString m_proxyError;  // credentials the code page cannot hold
    bool m_socks = false;
    QByteArray m_body;
    std::unique_ptr<char[]> m_errorBuffer;  // handed to libcurl; lives with the handle
    QString m_host;
    int m_port = 80;
    QString m_path;
    bool m_proxyInUse = false;
    QString m_trustedCertFile;
    int m_lowSpeedTime = 0;
    int m_timeout = 0;
    qint64 m_maxReplyBytes = 0;
    QByteArray m_statusLine;
    Sink m_sink;
    ConnectionProgress::Transfer m_transfer;  // what the progress callback of the running transfer sees

    Head m_head;
    QString m_replyText;
    bool m_replyAsUtf8 = false;
    QByteArray m_replyUtf8;         // the body, or the unpacked payload
    qsizetype m_replyUtf8From = 0;  // where the reply starts in it
    QByteArray m_rawBytes;
    QString m_error;
    bool m_cancelled = false;
    bool m_endBounded = false;  // the last transfer's time-out was the end's bound
};
