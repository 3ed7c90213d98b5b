#include "testserver/ServerLogin.h"
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>

namespace TestServer {

std::optional<QString> ServerMd5OfText(const QString& text, const QByteArray& codePage)
{
    iconv_t cd = iconv_open(codePage.constData(), "UTF-8");
    if (cd == iconv_t(-1)) return std::nullopt;
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 4 + 4, '\0');
    char* ip = in.data();
    size_t il = size_t(in.size());
    char* op = out.data();
    size_t ol = size_t(out.size());
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.truncate(out.size() - qsizetype(ol));
    const qsizetype zero = out.indexOf('\0');
    if (zero >= 0) out.truncate(zero);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(out.constData(), size_t(out.size()), digest, &length, EVP_md5(), nullptr)) return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

std::optional<QString> ServerLoginDigest(const QString& first, const QString& second, const QByteArray& codePage)
{
    QString a = first;
    QString b = second;
    const qsizetype n = qMax(a.size(), b.size());
    a = a.leftJustified(n, QLatin1Char(' '));
    b = b.leftJustified(n, QLatin1Char(' '));
    QString mixed;
    for (qsizetype i = 0; i < n; ++i) mixed += QString(a[i]) + b[i];
    return ServerMd5OfText(mixed, codePage);
}

QString NewServerKey()
{
    QByteArray bytes(16, '\0');
    for (char& c : bytes) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

UdpReceiver::~UdpReceiver() { Stop(); }

bool UdpReceiver::Start(Clock requestsLogged)
{
    if (m_socket >= 0) return true;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t len = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
        ::close(s);
        return false;
    }
    m_socket = s;
    m_port = ntohs(address.sin_port);
    m_requestsLogged = std::move(requestsLogged);
    m_stop = false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void UdpReceiver::Stop()
{
    if (m_socket < 0) return;
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    ::close(m_socket);
    m_socket = -1;
    m_port = 0;
}

void UdpReceiver::Loop()
{
    while (!m_stop) {
        pollfd p{m_socket, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buffer[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) continue;
        Datagram d;
        d.bytes = QByteArray(buffer, int(n));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        d.sourceAddress = QString::fromLatin1(text);
        d.sourcePort = ntohs(from.sin_port);
        d.requestsLogged = m_requestsLogged ? m_requestsLogged() : 0;
        std::lock_guard lock(m_lock);
        m_received.push_back(std::move(d));
    }
}

bool UdpReceiver::SendTo(const QString& address, int port, const QByteArray& bytes) const
{
    if (m_socket < 0 || port <= 0 || port > 65535) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr) != 1) return false;
    const ssize_t sent = ::sendto(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == bytes.size();
}

std::vector<Datagram> UdpReceiver::Received() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

void UdpReceiver::Clear()
{
    std::lock_guard lock(m_lock);
    m_received.clear();
}

bool UdpReceiver::WaitFor(int count, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(m_lock);
            if (int(m_received.size()) >= count) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(m_lock);
    return int(m_received.size()) >= count;
}

}  // namespace TestServer
