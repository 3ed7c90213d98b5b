#include "communicator/CommRequest.h"
#include "bus/CommGui.h"
#include "bus/ServerWait.h"
#include "communicator/CommPacking.h"
#include "communicator/CommText.h"
#include "bus/CommRecords.h"
#include <QFile>
#include <QStringDecoder>
#include <QtGlobal>
#include <curl/curl.h>
#include <algorithm>
#include <utility>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace {
std::atomic<int> g_defaultLowSpeedTime{120};

// libcurl's global set-up is not thread-safe; do it once, before any handle.
void EnsureCurlGlobal()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

void CommRequest::PrepareLibrary() { EnsureCurlGlobal(); }

namespace {

std::atomic<int> g_defaultTimeout{1200};
std::atomic<qint64> g_defaultMaxReplyBytes{CommRequest::kDefaultMaxReplyBytes};

// The callbacks below run inside libcurl's C code: nothing may be thrown
// through it. Whatever goes wrong stops the transfer instead.
size_t AppendBytes(char* data, size_t size, size_t count, void* target) noexcept
{
    auto* sink = static_cast<CommRequest::Sink*>(target);
    const size_t n = size * count;
    try {
        if (qint64(sink->body->size()) + qint64(n) > sink->maxBytes) {
            sink->overCap = true;
            return 0;
        }
        sink->body->append(data, qsizetype(n));
        return n;
    } catch (...) {
        sink->outOfMemory = true;
        return 0;
    }
}

// Keeps the status line of the reply; the rest of the head is not needed.
size_t HeaderLine(char* data, size_t size, size_t count, void* target) noexcept
{
    auto* sink = static_cast<CommRequest::Sink*>(target);
    const size_t n = size * count;
    try {
        if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
            *sink->statusLine = QByteArray(data, qsizetype(std::min<size_t>(n, 256))).trimmed();
        return n;
    } catch (...) {
        sink->outOfMemory = true;
        return 0;
    }
}

// The progress data is the running transfer's record in its request object.
int ProgressCallback(void* data, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) noexcept
{
    if (!data) return 0;
    try {
        return ConnectionProgress::OnTransferProgress(*static_cast<const ConnectionProgress::Transfer*>(data), dlTotal,
                                                      dlNow, ulTotal, ulNow);
    } catch (...) {
        return 1;  // aborts the transfer
    }
}

// How often a transfer looks whether it is to stop while its sockets are quiet.
constexpr int kStopLookMs = 100;

// Runs the transfer of easy in multi to its end, or until transfer is to
// stop (then CURLE_ABORTED_BY_CALLBACK). libcurl's progress callback is
// called about once a second while nothing moves; a Cancel or the program's
// end is heard here between two looks at the sockets instead.
CURLcode RunTransfer(CURLM* multi, CURL* easy, const ConnectionProgress::Transfer& transfer)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        while (const CURLMsg* m = curl_multi_info_read(multi, &left))
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                result = m->data.result;
                done = true;
            }
        if (done) break;
        if (running == 0) {
            result = CURLE_FAILED_INIT;  // ended without saying how: never taken for a reply
            break;
        }
        if (transfer.Stopped()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kStopLookMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // Taken out mid-way, the transfer ends and its connection is closed.
    curl_multi_remove_handle(multi, easy);
    return result;
}

bool HasLineBreak(const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

// ---- RequestText ----

RequestText::RequestText(const QString& action) { Add(QStringLiteral("action"), action); }

RequestText& RequestText::Add(const QString& key, const QString& value)
{
    if (HasLineBreak(key) || HasLineBreak(value)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The request line \"%1\" was refused: its %2 contains a line break.")
                          .arg(QString(key)
                                   .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                   .replace(QLatin1Char('\r'), QLatin1Char(' ')),
                               HasLineBreak(key) ? QStringLiteral("key") : QStringLiteral("value"));
        return *this;
    }
    if (const QString why = CommText::ReplacedRefusal(key + value, QStringLiteral("The request line \"%1\"").arg(key));
        !why.isEmpty())
        return Refuse(why);
    m_lines.append(key + QLatin1Char('=') + value);
    return *this;
}

RequestText& RequestText::Refuse(const QString& why)
{
    if (m_error.isEmpty()) m_error = why;
    return *this;
}

RequestText& RequestText::Add(const QString& key, int value) { return Add(key, QString::number(value)); }

// ---- CommRequest ----

CommRequest::CommRequest() = default;

CommRequest::CommRequest(const QString& host, const QString& path, int port) : m_host(host), m_port(port), m_path(path)
{}

void CommRequest::CopySettingsAndReply(const CommRequest& o)
{
    m_url = o.m_url;
    m_proxyHost = o.m_proxyHost;
    m_proxyCredentials = o.m_proxyCredentials;
    m_proxyError = o.m_proxyError;
    m_socks = o.m_socks;
    m_host = o.m_host;
    m_port = o.m_port;
    m_path = o.m_path;
    m_proxyInUse = o.m_proxyInUse;
    m_trustedCertFile = o.m_trustedCertFile;
    m_lowSpeedTime = o.m_lowSpeedTime;
    m_timeout = o.m_timeout;
    m_maxReplyBytes = o.m_maxReplyBytes;
    m_error = o.m_error;
    m_cancelled = o.m_cancelled;
    m_head = o.m_head;
    m_replyText = o.m_replyText;
    m_rawBytes = o.m_rawBytes;
}

CommRequest::CommRequest(const CommRequest& o) { CopySettingsAndReply(o); }

CommRequest& CommRequest::operator=(const CommRequest& o)
{
    if (this != &o) {
        Release();
        CopySettingsAndReply(o);
    }
    return *this;
}

CommRequest::CommRequest(CommRequest&& o) noexcept { *this = std::move(o); }

CommRequest& CommRequest::operator=(CommRequest&& o) noexcept
{
    if (this != &o) {
        Release();
        CopySettingsAndReply(o);
        m_curl = std::exchange(o.m_curl, nullptr);
        m_multi = std::exchange(o.m_multi, nullptr);
        m_errorBuffer = std::move(o.m_errorBuffer);
        m_body = std::move(o.m_body);
        m_statusLine = std::move(o.m_statusLine);
    }
    return *this;
}

CommRequest::~CommRequest() { Release(); }

void CommRequest::DropReply()
{
    m_body = QByteArray();
    m_replyText = QString();
    m_rawBytes = QByteArray();
    m_replyUtf8 = QByteArray();
}

QByteArray CommRequest::TakeReplyUtf8()
{
    m_body = QByteArray();
    m_rawBytes = QByteArray();
    QByteArray bytes = std::exchange(m_replyUtf8, QByteArray());
    // The head goes from the front in place: nobody else holds the bytes now.
    bytes.remove(0, std::exchange(m_replyUtf8From, 0));
    return bytes;
}

void CommRequest::Release()
{
    if (m_curl) curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    if (m_multi) curl_multi_cleanup(m_multi);
    m_multi = nullptr;
    m_errorBuffer.reset();
    m_body.clear();
    m_statusLine.clear();
    m_head.clear();
    m_replyText.clear();
    m_rawBytes.clear();
    m_replyUtf8.clear();
    m_error.clear();
}

void CommRequest::SetProxy(const QString& user, const QString& password, const QString& host, bool socks)
{
    m_proxyHost = CommText::ToUtf8(host);
    m_proxyError.clear();
    QString error;
    if (auto creds = CommText::ToAnsi(user + QLatin1Char(':') + password, &error)) {
        m_proxyCredentials = *creds;
    } else {
        m_proxyCredentials.clear();
        m_proxyError = QStringLiteral("The proxy user name or password cannot be sent: %1.").arg(error);
    }
    m_socks = socks;
    m_proxyInUse = true;
}

void CommRequest::SetTrustedCertFile(const QString& path) { m_trustedCertFile = path; }

void CommRequest::SetLowSpeedTime(int seconds) { m_lowSpeedTime = seconds; }

void CommRequest::SetDefaultLowSpeedTime(int seconds) { g_defaultLowSpeedTime = seconds; }

int CommRequest::DefaultLowSpeedTime() { return g_defaultLowSpeedTime; }

void CommRequest::SetTimeout(int seconds) { m_timeout = seconds; }

void CommRequest::SetMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

void CommRequest::SetDefaultTimeout(int seconds) { g_defaultTimeout = seconds; }

int CommRequest::DefaultTimeout() { return g_defaultTimeout; }

void CommRequest::SetDefaultMaxReplyBytes(qint64 bytes) { g_defaultMaxReplyBytes = bytes; }

qint64 CommRequest::DefaultMaxReplyBytes() { return g_defaultMaxReplyBytes; }

QString CommRequest::Message() const
{
    const QString verbose = GetValue(QStringLiteral("status-verbose"));
    if (!verbose.trimmed().isEmpty()) return verbose;
    if (!m_error.isEmpty()) return m_error;
    const int status = GetStatus();
    if (status == CommStatus::Success || status == CommStatus::SuccessWithData) return QString();
    if (GetValue(QStringLiteral("status")).trimmed().isEmpty()) return QStringLiteral("The reply had no status.");
    return QStringLiteral("The server refused the request with status %1 and gave no reason.").arg(status);
}

bool CommRequest::ConfigureHandle(QString* error)
{
    if (m_curl) return true;
    if (!m_proxyError.isEmpty()) {
        *error = m_proxyError;
        return false;
    }
    EnsureCurlGlobal();
    m_url = CommText::ToUtf8(m_host + m_path);
    CURL* h = curl_easy_init();
    CURLM* multi = h ? curl_multi_init() : nullptr;
    if (!multi) {
        if (h) curl_easy_cleanup(h);
        *error = QStringLiteral("The HTTP library could not start a transfer.");
        return false;
    }
    m_errorBuffer = std::make_unique<char[]>(CURL_ERROR_SIZE);
    std::memset(m_errorBuffer.get(), 0, CURL_ERROR_SIZE);

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errorBuffer.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(h, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    // Worker threads run transfers: no signals for time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only the web: a host naming another scheme (file:, ftp:, …) is refused.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A server that stops sending does not hold the request forever.
    const int lowSpeed = m_lowSpeedTime > 0 ? m_lowSpeedTime : DefaultLowSpeedTime();
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(lowSpeed));
    // The server's certificate and name are checked.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_trustedCertFile.isEmpty()) {
        QFile extra(m_trustedCertFile);
        if (!extra.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The trusted certificate file \"%1\" cannot be read.").arg(m_trustedCertFile);
            curl_easy_cleanup(h);
            curl_multi_cleanup(multi);
            m_errorBuffer.reset();
            return false;
        }
        // The system's store and the named certificate, in one bundle.
        QByteArray bundle;
        char* systemBundle = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
            QFile system(QString::fromLocal8Bit(systemBundle));
            if (system.open(QIODevice::ReadOnly)) bundle = system.readAll() + '\n';
        }
        bundle += extra.readAll();
        curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (m_proxyInUse) {
        curl_easy_setopt(h, CURLOPT_PROXY, m_proxyHost.constData());
        curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, m_proxyCredentials.constData());
        if (m_socks) {
            curl_easy_setopt(h, CURLOPT_PROXYTYPE, long(CURLPROXY_SOCKS5));
        } else {
            curl_easy_setopt(h, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
            curl_easy_setopt(h, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        }
    }
    m_curl = h;
    m_multi = multi;
    return true;
}

QByteArray CommRequest::PerformTransfer(const QByteArray& body, const QString& extraHeader, BusHandle parent,
                                        bool showProgress)
{
    m_body.clear();
    m_statusLine.clear();
    m_error.clear();
    m_cancelled = false;
    QString error;
    if (HasLineBreak(extraHeader)) {
        error = QStringLiteral("The request header was refused: it contains a line break.");
    } else if (!ConfigureHandle(&error)) {
        // error is set
    }
    if (!error.isEmpty()) {
        qWarning("Communicator: %s", qUtf8Printable(error));
        m_rawBytes.clear();
        m_error = error;
        return CommText::ToUtf8(error);
    }

    // Only a stop after this point (a Cancel press, the program's end) aborts the transfer.
    m_transfer.stopMark = ServerWait::StopMark();
    m_transfer.stoppedByEnd = false;
    // While every wait is being ended, and past the end's deadline, nothing
    // goes out: the program is ending.
    const std::optional<std::chrono::milliseconds> endBound = ServerWait::TransferBound();
    if (ServerWait::Abandoning() || (endBound && endBound->count() <= 0)) {
        m_rawBytes.clear();
        m_error = QStringLiteral("The request was not sent: the program is ending.");
        return CommText::ToUtf8(m_error);
    }

    CURL* h = m_curl;
    const qint64 maxBytes = m_maxReplyBytes > 0 ? m_maxReplyBytes : DefaultMaxReplyBytes();
    const int timeout = m_timeout > 0 ? m_timeout : DefaultTimeout();
    // While the program ends (its logouts), a transfer has a short bound of its own.
    const long timeoutMs =
        endBound ? std::min<long>(long(timeout) * 1000L, long(endBound->count())) : long(timeout) * 1000L;
    m_endBounded = endBound && timeoutMs < long(timeout) * 1000L;
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, showProgress ? 0L : 1L);
    // A reply that announces more than the cap is refused before it is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    // A server that keeps a trickle going is not waited for forever.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Only a cancel press after this point aborts the transfer.
    m_transfer.parent = parent;
    m_transfer.progress = showProgress ? ConnectionProgress::ForTransfer(parent) : nullptr;
    m_transfer.cancelMark = m_transfer.progress ? m_transfer.progress->CancelMark() : 0;
    m_transfer.started = std::chrono::steady_clock::now();
    m_transfer.askedForWindow = false;
    // While the GUI thread waits for the transfer (it runs on a thread of its
    // own, or in the work of the GUI thread's RunAway) the window goes on
    // painting; the transfer's progress reaches the parent and the window
    // through the GUI thread's wait.
    m_transfer.relay = CommGui::HooksRun() ? std::make_shared<ConnectionProgress::Transfer::Relayed>() : nullptr;
    const bool windowWasShowing = m_transfer.progress && m_transfer.progress->Showing();
    m_sink = Sink{&m_body, &m_statusLine, maxBytes, false, false};
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &m_transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBytes);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &m_sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &HeaderLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &m_sink);
    if (body.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    }
    // An empty "Expect:" so that a POST goes out without a 100-continue round trip.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    if (!extraHeader.isEmpty()) headers = curl_slist_append(headers, CommText::ToUtf8(extraHeader).constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    std::memset(m_errorBuffer.get(), 0, CURL_ERROR_SIZE);
    CURLcode rc = CURLE_OK;
    CommGui::WaitHooks hooks;
    hooks.tick = [this] { ConnectionProgress::Relay(m_transfer); };
    hooks.userInput = [this] { return ConnectionProgress::WindowShowing(m_transfer); };
    CommGui::RunAway([&] { rc = RunTransfer(m_multi, h, m_transfer); }, hooks);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
    const qint64 elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_transfer.started)
            .count();
    // A window this transfer opened for being slow closes with it.
    if (m_transfer.askedForWindow && !windowWasShowing) m_transfer.progress->Hide();
    const bool stoppedByEnd = m_transfer.stoppedByEnd;
    m_transfer = ConnectionProgress::Transfer();

    long httpStatus = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &httpStatus);
    if (rc == CURLE_OK && httpStatus == 200 && !m_sink.overCap && !m_sink.outOfMemory) {
        m_rawBytes = m_body;
        return m_body;
    }
    // Whatever arrived is no reply: a cut or refused transfer is never read
    // as if it were one.
    m_cancelled = rc == CURLE_ABORTED_BY_CALLBACK && !m_sink.overCap && !m_sink.outOfMemory;
    m_error = m_cancelled && stoppedByEnd ? QStringLiteral("The transfer was stopped: the program is ending.")
                                          : TransferError(int(rc), httpStatus, elapsedMs);
    m_body.clear();
    m_rawBytes.clear();
    return CommText::ToUtf8(m_error);
}

QString CommRequest::TransferError(int curlCode, long httpStatus, qint64 elapsedMs) const
{
    const auto rc = CURLcode(curlCode);
    if (m_sink.overCap || rc == CURLE_FILESIZE_EXCEEDED)
        return QStringLiteral("The server's reply is larger than %1 bytes; the transfer was stopped.")
            .arg(m_sink.maxBytes);
    if (m_sink.outOfMemory)
        return QStringLiteral("The server's reply does not fit into memory; the transfer was stopped.");
    if (rc == CURLE_ABORTED_BY_CALLBACK) return QStringLiteral("The transfer was cancelled.");
    const int timeout = m_timeout > 0 ? m_timeout : DefaultTimeout();
    if (rc == CURLE_OPERATION_TIMEDOUT && m_endBounded)
        return QStringLiteral("The server did not answer in the short time left while the program ends.");
    if (rc == CURLE_OPERATION_TIMEDOUT && elapsedMs >= qint64(timeout) * 1000 - 250)
        return QStringLiteral("The server did not complete its reply within %1 seconds; the request was abandoned.")
            .arg(timeout);
    if (rc != CURLE_OK) {
        // The message only, not the rest of the buffer.
        const size_t len = strnlen(m_errorBuffer.get(), CURL_ERROR_SIZE);
        return len ? QString::fromUtf8(m_errorBuffer.get(), qsizetype(len)) : QString::fromUtf8(curl_easy_strerror(rc));
    }
    const QString line = QString::fromLatin1(m_statusLine);
    return line.isEmpty() ? QStringLiteral("The server answered with HTTP status %1.").arg(httpStatus)
                          : QStringLiteral("The server answered \"%1\".").arg(line);
}

QByteArray CommRequest::BuildRequestBody(const RequestText& text, const QByteArray& payload, const QString& sessionKey,
                                         QString* error)
{
    if (!text.IsValid()) {
        if (error) *error = text.Error();
        return {};
    }
    if (HasLineBreak(sessionKey)) {
        if (error) *error = QStringLiteral("The request was refused: the session key contains a line break.");
        return {};
    }
    QStringList lines = text.Lines();
    QByteArray packed;
    if (!payload.isEmpty()) {
        packed = CommPacking::Pack(payload);
        lines.append(QStringLiteral("packed-length=%1").arg(packed.size()));
        lines.append(QStringLiteral("raw-length=%1").arg(payload.size()));
    }
    if (!sessionKey.isEmpty()) lines.append(QStringLiteral("userkey=") + sessionKey);
    QByteArray out = CommText::ToUtf8(lines.join(QLatin1Char('\n')));
    if (!packed.isEmpty()) {
        out.append("\n\n", 2);
        out.append(packed);
    }
    return out;
}

namespace {
// Unpacking and decoding a reply take their time by its unpacked length, not
// by the bytes that came: a few packed kilobytes can unpack to megabytes, too
// long for the GUI thread to stand still.
bool ReadingTakesTime(const QByteArray& received)
{
    if (received.size() > ConnectionProgress::kLargeTransfer) return true;
    const qsizetype split = received.indexOf("\n\n");
    if (split < 0) return false;
    CommRequest::Head head;
    CommRequest::ParseHead(QByteArray::fromRawData(received.constData(), split), head);
    const auto raw = head.find(QStringLiteral("raw-length"));
    return raw != head.end() && CommRequest::LeadingInt(raw->second) > ConnectionProgress::kLargeTransfer;
}
}  // namespace

int CommRequest::SendRequestText(const RequestText& text, const QByteArray& payload, const QString& sessionKey,
                                 BusHandle parent, bool showProgress)
{
    m_head.clear();
    m_error.clear();
    QString error;
    // Packing a large payload and unpacking a large reply take their time:
    // off the GUI thread as the transfer.
    QByteArray body;
    const auto build = [&] { body = BuildRequestBody(text, payload, sessionKey, &error); };
    if (payload.size() > ConnectionProgress::kLargeTransfer)
        CommGui::RunAway(build);
    else
        build();
    if (!error.isEmpty()) {
        qWarning("Communicator: %s", qUtf8Printable(error));
        FailWith(error);
        // No status (0), and the reason where callers look for the message.
        m_head[QStringLiteral("status-verbose")] = error;
        return 1;
    }
    // A large payload shows the progress window; one this request opened
    // closes with it.
    const std::shared_ptr<ConnectionProgress> progress =
        showProgress ? ConnectionProgress::ForTransfer(parent) : nullptr;
    const bool wasShowing = progress ? progress->BeginRequest(payload.size()) : false;
    const QByteArray received = PerformTransfer(body, QString(), parent, showProgress);
    if (Failed())
        FailWith(m_error);
    else if (ReadingTakesTime(received))
        CommGui::RunAway([&] { ParseReply(received); });
    else
        ParseReply(received);
    if (progress) progress->EndRequest(wasShowing);
    return 1;
}

void CommRequest::FailWith(const QString& message)
{
    m_head.clear();
    m_replyText = message;
    m_rawBytes.clear();
    m_replyUtf8.clear();
    m_error = message;
}

qint64 CommRequest::LeadingInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace()) ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max() / 10 - 9;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        if (value < kMax) value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

void CommRequest::ParseHead(const QByteArray& headBytes, Head& head)
{
    const char* p = headBytes.constData();
    const qsizetype n = headBytes.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && IsBlank(p[i])) ++i;
        if (i >= n) break;
        const qsizetype keyStart = i;
        while (i < n && p[i] != '=' && p[i] != '\n') ++i;
        if (i >= n || p[i] == '\n') continue;  // a line without "=" is skipped
        qsizetype keyEnd = i;
        while (keyEnd > keyStart && (p[keyEnd - 1] == ' ' || p[keyEnd - 1] == '\t')) --keyEnd;
        ++i;  // past "="
        while (i < n && p[i] != '\n' && IsBlank(p[i])) ++i;
        qsizetype valueStart = i;
        qsizetype valueEnd;
        if (i < n && (p[i] == '"' || p[i] == '\'')) {
            // A quoted value runs to the same quote, across lines.
            const char quote = p[i];
            valueStart = ++i;
            while (i < n && p[i] != quote) ++i;
            valueEnd = i;
            if (i < n) ++i;
        } else {
            while (i < n && p[i] != '\n') ++i;
            valueEnd = i;
        }
        head[CommText::FromUtf8(p + keyStart, keyEnd - keyStart)] =
            CommText::FromUtf8(p + valueStart, valueEnd - valueStart);
    }
}

namespace {
// The room the unpacked bytes of a reply kept as UTF-8 are made in. A large
// reply's reader lets go of it piece by piece while it makes what it keeps
// (rows); room made inside the allocator's heap, below those, would stay
// resident once freed. Room of this size or more is mapped apart from the
// heap (the allocator's largest threshold), and its untouched pages cost
// nothing, so every page of it goes back as it shrinks or goes.
constexpr qsizetype kLargeReplyBytes = qsizetype(1) << 20;
constexpr qsizetype kRoomApartFromTheHeap = qsizetype(32) << 20;
qsizetype ReplyBytesRoom(qint64 rawLength)
{
    return rawLength >= kLargeReplyBytes ? std::max(qsizetype(rawLength), kRoomApartFromTheHeap) : qsizetype(rawLength);
}
}  // namespace

void CommRequest::ParseReply(const QByteArray& body)
{
    m_head.clear();
    m_replyText.clear();
    m_replyUtf8.clear();
    m_replyUtf8From = 0;
    m_error.clear();
    const qsizetype split = body.indexOf("\n\n");
    const QByteArray headBytes = split < 0 ? body : body.left(split);
    ParseHead(headBytes, m_head);

    const qint64 packedLength = LeadingInt(GetValue(QStringLiteral("packed-length")));
    if (packedLength <= 0) {
        // Not packed: the text as it came, decoded from the body in place.
        const qsizetype start = split < 0 ? 0 : split + 2;
        if (m_replyAsUtf8) {
            // The body itself; the head is cut off when the bytes are taken.
            m_replyUtf8 = body;
            m_replyUtf8From = start;
        } else {
            m_replyText = CommText::FromUtf8(body.constData() + start, body.size() - start);
        }
        return;
    }
    const qint64 rawLength = LeadingInt(GetValue(QStringLiteral("raw-length")));
    const qsizetype payloadStart = split < 0 ? body.size() : split + 2;
    const QByteArray packed = QByteArray::fromRawData(
        body.constData() + payloadStart, qsizetype(std::min<qint64>(packedLength, body.size() - payloadStart)));
    QString error;
    if (!CommPacking::PlausibleRawLength(packed.size(), rawLength)) {
        error = QStringLiteral("The server's reply was refused: %1 packed bytes announced %2 unpacked ones.")
                    .arg(packed.size())
                    .arg(rawLength);
    } else {
        // Unpacked straight into the text (or the bytes kept), so that only
        // it is held.
        try {
            QStringDecoder decoder(QStringDecoder::Utf8);
            // Room for the announced length at once: a text grown piece by
            // piece leaves the room it outgrew behind, resident, beside it.
            // UTF-8 never makes more UTF-16 units than bytes.
            QString text;
            QByteArray bytes;
            if (m_replyAsUtf8)
                bytes.reserve(ReplyBytesRoom(rawLength));
            else
                text.reserve(qsizetype(rawLength));
            const bool unpacked = CommPacking::UnpackStream(packed, rawLength, [&](const char* data, qsizetype n) {
                if (m_replyAsUtf8)
                    bytes.append(data, n);
                else
                    text += decoder.decode(QByteArrayView(data, n));
                return true;
            });
            if (unpacked && m_replyAsUtf8) {
                m_replyUtf8 = std::move(bytes);
            } else if (unpacked) {
                text.squeeze();  // room left by characters of several bytes
                m_replyText = std::move(text);
            } else {
                error = QStringLiteral(
                            "The server's reply was refused: its payload does not unpack to the "
                            "%1 bytes it announced.")
                            .arg(rawLength);
            }
        } catch (const std::bad_alloc&) {
            error = QStringLiteral("The server's reply does not fit into memory.");
        }
    }
    if (!error.isEmpty()) {
        qWarning("Communicator: %s", qUtf8Printable(error));
        FailWith(error);
    }
}

QString CommRequest::GetValue(const QString& key, const QString& def) const
{
    const auto it = m_head.find(key);
    return it == m_head.end() ? def : it->second;
}

int CommRequest::GetStatus() const { return GetInt(QStringLiteral("status"), 0); }

int CommRequest::GetInt(const QString& key, int def) const
{
    const qint64 v = LeadingInt(GetValue(key, QString::number(def)));
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void CommRequest::Refuse(const QString& message)
{
    qWarning("Communicator: %s", qUtf8Printable(message));
    FailWith(message);
}

void CommRequest::SetCancelled() { m_head[QStringLiteral("status")] = QStringLiteral("-1000"); }

void CommRequest::SetKeyExpired() { m_head[QStringLiteral("status")] = QString::number(CommStatus::KeyExpired); }
