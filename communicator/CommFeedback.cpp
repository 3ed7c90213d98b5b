#include "CommFeedback.h"
#include <QUrl>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>
#include <random>

static_assert(sizeof(sockaddr_in) <= 16);

FeedbackChannel::~FeedbackChannel() { Close(); }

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
    if (!m_addressKnown) {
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
    }
    const ssize_t sent = ::sendto(m_socket, m_datagram.constData(), size_t(m_datagram.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(m_address), sizeof(sockaddr_in));
    return sent == m_datagram.size();
}

void FeedbackChannel::Close()
{
    std::lock_guard lock(m_lock);
    CloseLocked();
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
    std::lock_guard lock(m_lock);
    return m_socket >= 0 && m_localPort != 0;
}

int FeedbackChannel::LocalPort() const
{
    std::lock_guard lock(m_lock);
    return m_localPort;
}

QString FeedbackChannel::ServerHost() const
{
    std::lock_guard lock(m_lock);
    return m_serverHost;
}

int FeedbackChannel::ServerPort() const
{
    std::lock_guard lock(m_lock);
    return m_serverPort;
}

void FeedbackChannel::SetDatagram(const QByteArray& bytes)
{
    std::lock_guard lock(m_lock);
    m_datagram = bytes;
}

void FeedbackChannel::ClearDatagram()
{
    std::lock_guard lock(m_lock);
    m_datagram.fill('\0');
    m_datagram.clear();
}

bool FeedbackChannel::Sending() const
{
    std::lock_guard lock(m_lock);
    return m_sending;
}

void FeedbackChannel::SetSending(bool on)
{
    std::lock_guard lock(m_lock);
    m_sending = on;
    m_changed.notify_all();
}

bool FeedbackChannel::WaitForSending(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    m_changed.wait_for(lock, timeout, [&] { return m_sending || m_wake; });
    m_wake = false;
    return m_sending;
}

void FeedbackChannel::Wake()
{
    std::lock_guard lock(m_lock);
    m_wake = true;
    m_changed.notify_all();
}
