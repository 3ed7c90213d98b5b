#include "communicator/CommFeedback.h"
#include "communicator/Locked.h"
#include <QUrl>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cstring>
#include <random>

static_assert(sizeof(sockaddr_in) <= 16);

namespace {
std::atomic<long long> g_receiveWaitMs{1000};
// Receives of all sessions together; every 20th sends the keep-open datagram.
std::atomic<unsigned> g_receives{0};
constexpr int kReceiveBuffer = 2048;
constexpr auto kNoSocketWait = std::chrono::milliseconds(300);
}  // namespace

FeedbackChannel::FeedbackChannel() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FeedbackChannel::~FeedbackChannel()
{
    Close();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void FeedbackChannel::SetReceiveWait(std::chrono::milliseconds wait) { g_receiveWaitMs = wait.count(); }

std::chrono::milliseconds FeedbackChannel::ReceiveWait() { return std::chrono::milliseconds(g_receiveWaitMs.load()); }

QString FeedbackChannel::HostName(const QString& host)
{
    const QString trimmed = host.trimmed();
    if (trimmed.contains(QStringLiteral("://"))) return QUrl(trimmed).host();
    // A bare "name" or "name:port".
    QUrl url(QStringLiteral("udp://") + trimmed);
    return url.isValid() ? url.host() : trimmed;
}

bool FeedbackChannel::Open(const QString& host, int port)
{
    std::lock_guard lock(m_lock);
    CloseLocked();
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    m_socket = s;
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, kLocalPortCount - 1);
    for (int i = 0; i < kBindTries; ++i) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(quint16(kFirstLocalPort + pick(random)));
        if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) continue;
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        if (::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len) != 0) return false;
        m_localPort = ntohs(bound.sin_port);
        m_serverHost = host;
        m_serverPort = port;
        m_addressKnown = false;
        return true;
    }
    return false;
}

bool FeedbackChannel::SendDatagram(bool whileSending)
{
    std::lock_guard lock(m_lock);
    if (whileSending && !m_sending) return false;
    if (m_socket < 0 || !m_localPort) return false;
    if (!ResolveLocked()) return false;
    const ssize_t sent = ::sendto(m_socket, m_datagram.constData(), size_t(m_datagram.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(m_address), sizeof(sockaddr_in));
    return sent == m_datagram.size();
}

bool FeedbackChannel::ResolveLocked()
{
    if (m_addressKnown) return true;
    const QByteArray name = HostName(m_serverHost).toUtf8();
    if (name.isEmpty() || m_serverPort <= 0 || m_serverPort > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found) return false;
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(quint16(m_serverPort));
    std::memcpy(m_address, &address, sizeof address);
    m_addressKnown = true;
    return true;
}

QString FeedbackChannel::Receive()
{
    int socket = -1;
    {
        std::unique_lock lock(m_lock);
        if (m_halted) return QString();
        if (m_socket < 0 || !m_localPort) {
            m_changed.wait_for(lock, kNoSocketWait, [&] { return m_sending || m_wake || m_halted || m_socket >= 0; });
            m_wake = false;
            return QString();
        }
    }
    if ((++g_receives) % 20 == 0) SendDatagram();
    {
        // A socket of its own: a login may replace the channel's socket while
        // this thread waits on it.
        std::lock_guard lock(m_lock);
        if (m_socket < 0) return QString();
        socket = ::dup(m_socket);
    }
    if (socket < 0) return QString();
    QString text;
    pollfd wait[2] = {{socket, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const int ready = ::poll(wait, m_wakeFd >= 0 ? 2 : 1, int(ReceiveWait().count()));
    if (ready > 0 && (wait[1].revents & POLLIN)) {
        eventfd_t drained;
        ::eventfd_read(m_wakeFd, &drained);
    } else if (ready > 0 && (wait[0].revents & POLLIN)) {
        char buffer[kReceiveBuffer + 1] = {};
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            ::recvfrom(socket, buffer, kReceiveBuffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        if (n >= 1 && length >= socklen_t(sizeof from) && from.sin_family == AF_INET) {
            // Anyone can send to an open port: only the server's datagrams count.
            bool fromServer = false;
            {
                std::lock_guard lock(m_lock);
                if (ResolveLocked()) {
                    sockaddr_in server{};
                    std::memcpy(&server, m_address, sizeof server);
                    fromServer = server.sin_addr.s_addr == from.sin_addr.s_addr && server.sin_port == from.sin_port;
                }
            }
            if (fromServer) text = QString::fromUtf8(buffer, qsizetype(std::strlen(buffer)));
        }
    }
    ::close(socket);
    return text;
}

void FeedbackChannel::SignalWake()
{
    if (m_wakeFd >= 0) ::eventfd_write(m_wakeFd, 1);
}

void FeedbackChannel::Close()
{
    Locked(m_lock, [&] { CloseLocked(); });
}

void FeedbackChannel::CloseLocked()
{
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
    }
    m_socket = -1;
    m_localPort = 0;
    m_addressKnown = false;
}

bool FeedbackChannel::IsOpen() const
{
    return Locked(m_lock, [&] { return m_socket >= 0 && m_localPort != 0; });
}

int FeedbackChannel::LocalPort() const
{
    return Locked(m_lock, [&] { return m_localPort; });
}

QString FeedbackChannel::ServerHost() const
{
    return Locked(m_lock, [&] { return m_serverHost; });
}

int FeedbackChannel::ServerPort() const
{
    return Locked(m_lock, [&] { return m_serverPort; });
}

void FeedbackChannel::SetDatagram(const QByteArray& bytes)
{
    Locked(m_lock, [&] { m_datagram = bytes; });
}

void FeedbackChannel::ClearDatagram()
{
    std::lock_guard lock(m_lock);
    m_datagram.fill('\0');
    m_datagram.clear();
}

bool FeedbackChannel::Sending() const
{
    return Locked(m_lock, [&] { return m_sending; });
}

void FeedbackChannel::SetSending(bool on)
{
    std::lock_guard lock(m_lock);
    m_sending = on;
    m_changed.notify_all();
    if (on) SignalWake();
}

bool FeedbackChannel::WaitForSending(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    m_changed.wait_for(lock, timeout, [&] { return m_sending || m_wake; });
    m_wake = false;
    return m_sending;
}

void FeedbackChannel::Halt()
{
    std::lock_guard lock(m_lock);
    m_halted = true;
    m_wake = true;
    m_changed.notify_all();
    SignalWake();
}

bool FeedbackChannel::Halted() const
{
    return Locked(m_lock, [&] { return m_halted; });
}

void FeedbackChannel::Wake()
{
    std::lock_guard lock(m_lock);
    m_wake = true;
    m_changed.notify_all();
    SignalWake();
}
