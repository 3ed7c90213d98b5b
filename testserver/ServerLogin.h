#pragma once
// The server's side of the login by challenge and of the UDP feedback port.
// Written apart from the client's code, so that each checks the other.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace TestServer {

// MD5 digits of the text's bytes in the code page (iconv name); nullopt when
// the code page cannot hold the text.
std::optional<QString> ServerMd5OfText(const QString& text, const QByteArray& codePage = "WINDOWS-1251");
// The two texts interleaved character by character, the shorter padded with
// blanks, then ServerMd5OfText.
std::optional<QString> ServerLoginDigest(const QString& first, const QString& second,
                                         const QByteArray& codePage = "WINDOWS-1251");
// A random key of 32 hexadecimal digits.
QString NewServerKey();

// One datagram the feedback port received.
struct Datagram {
    QByteArray bytes;
    QString sourceAddress;
    int sourcePort = 0;
    int requestsLogged = 0;  // HTTP requests in the server's log when it arrived
};

// A UDP socket on 127.0.0.1 that records what arrives.
class UdpReceiver {
public:
    // Called for each datagram; returns how many requests the log holds.
    using Clock = std::function<int()>;

    UdpReceiver() = default;
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    bool Start(Clock requestsLogged);  // any free port
    void Stop();
    int Port() const { return m_port; }
    bool Running() const { return m_socket >= 0; }

    // Sends bytes from this socket (the server's feedback port) to a client.
    bool SendTo(const QString& address, int port, const QByteArray& bytes) const;

    std::vector<Datagram> Received() const;
    void Clear();
    bool WaitFor(int count, int timeoutMs) const;

private:
    void Loop();

    // Read by the HTTP server's threads (is the port running, which one).
    std::atomic<int> m_socket{-1};
    std::atomic<int> m_port{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    Clock m_requestsLogged;
    mutable std::mutex m_lock;
    std::vector<Datagram> m_received;
};

}  // namespace TestServer
