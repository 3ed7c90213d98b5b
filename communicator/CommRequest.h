#pragma once
// One HTTP(S) exchange with a content server: the key=value request text with
// an optional bzip2-packed payload, sent with libcurl, and the reply of the
// same shape parsed into its head, its text and its raw bytes.
#include "communicator/CommProgress.h"
#include "bus/DataStruct.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

typedef void CURL;

// The text of one request: the "action=" line and further key=value lines.
// A key or value holding CR or LF would forge lines of its own, so it is
// refused: the text becomes invalid and is never sent.
class RequestText {
public:
    RequestText() = default;                  // empty: a plain GET
    explicit RequestText(const QString& action);  // "action=" + action
    RequestText& Add(const QString& key, const QString& value);
    RequestText& Add(const QString& key, int value);  // decimal
    RequestText& Add(const QString& key, const char* value) { return Add(key, QString::fromUtf8(value)); }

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

    // Builds and sends the request, parses the reply. Always 1: the outcome is
    // read from the head (GetStatus); a transport failure is status 0 with the
    // library's message as reply text.
    int SendRequestText(const RequestText& text, const QByteArray& payload, const QString& sessionKey,
                        BusHandle parent, bool showProgress);
    // One HTTP transfer: POST of body (GET when empty) with an optional extra
    // header line; returns the received body (plus the error message on failure).
    QByteArray PerformTransfer(const QByteArray& body, const QString& extraHeader, BusHandle parent,
                               bool showProgress);

    QString GetValue(const QString& key, const QString& def = QString()) const;
    int GetStatus() const;
    int GetInt(const QString& key, int def) const;
    void SetCancelled();
    QString GetReplyText() const { return m_replyText; }
    QByteArray GetReplyBytes() const { return m_rawBytes; }
    const Head& GetHead() const { return m_head; }
    void Release();

    const QString& Host() const { return m_host; }
    const QString& Path() const { return m_path; }
    int Port() const { return m_port; }
    bool HasHandle() const { return m_curl != nullptr; }

    // The request bytes as they go on the wire; error set (and nothing
    // returned) when the text is invalid or the key holds a line break.
    static QByteArray BuildRequestBody(const RequestText& text, const QByteArray& payload,
                                       const QString& sessionKey, QString* error);
    // Parses the head of a reply into head (later keys replace earlier ones).
    static void ParseHead(const QByteArray& headBytes, Head& head);
    // Splits, parses and unpacks a received body into head and reply text.
    void ParseReply(const QByteArray& body);
    // Integer at the start of a text, as the C library reads it (0 when none).
    static qint64 LeadingInt(const QString& text);

    // Process-wide low-speed time-out in seconds (default 120).
    static void SetDefaultLowSpeedTime(int seconds);
    static int DefaultLowSpeedTime();

private:
    bool ConfigureHandle(QString* error);
    void FailWith(const QString& message);
    void CopySettingsAndReply(const CommRequest& o);

    CURL* m_curl = nullptr;
    QByteArray m_url;
    QByteArray m_proxyHost;
    QByteArray m_proxyCredentials;
    QString m_proxyError;  // credentials the code page cannot hold
    bool m_socks = false;
    QByteArray m_body;
    QByteArray m_headerText;
    std::unique_ptr<char[]> m_errorBuffer;  // handed to libcurl; lives with the handle
    QString m_host;
    int m_port = 80;
    QString m_path;
    bool m_proxyInUse = false;
    QString m_trustedCertFile;
    int m_lowSpeedTime = 0;
    ConnectionProgress::Transfer m_transfer;  // what the progress callback of the running transfer sees

    Head m_head;
    QString m_replyText;
    QByteArray m_rawBytes;
};
