#pragma once
// The session's UDP channel to the server's feedback port: a local port of
// its own, chosen at random between 11549 and 23097, from which the session
// sends its datagram (during a login: the login digest, so that the server
// ties the client's address to the login) and on which it receives the
// messages the server pushes. Only datagrams from the server's own address
// and port are taken.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>

class FeedbackChannel {
public:
    static constexpr int kFirstLocalPort = 11549;
    static constexpr int kLocalPortCount = 11549;  // ports 11549 to 23097
    static constexpr int kBindTries = 31743;

    FeedbackChannel();
    ~FeedbackChannel();
    FeedbackChannel(const FeedbackChannel&) = delete;
    FeedbackChannel& operator=(const FeedbackChannel&) = delete;

    // A fresh socket on a random local port, aimed at the server: host is
    // the session's host as the user gave it ("https://name:port" or a bare
    // name); only its host name counts. False when no port could be bound.
    bool Open(const QString& host, int port);
    // Sends the datagram text (code page bytes, no terminator) to the
    // server's port; false without a socket, an address or a full send.
    // whileSending: only while sending is switched on (checked under the same
    // lock, so nothing goes out once SetSending(false) has returned).
    bool SendDatagram(bool whileSending = false);
    void Close();
    // Waits up to ReceiveWait() for one datagram from the server and returns
    // its text (empty when none came, it came from elsewhere, or Wake() was
    // called). Every 20th receive of the module first sends the datagram, so
    // that address translators keep the way open. Without a socket it waits
    // up to 300 ms for sending to be switched on or a wake.
    QString Receive();

    bool IsOpen() const;
    int LocalPort() const;  // 0 when not open
    QString ServerHost() const;
    int ServerPort() const;

    void SetDatagram(const QByteArray& bytes);
    void ClearDatagram();  // overwrites the text it held
    bool Sending() const;
    void SetSending(bool on);
    // Waits until sending is switched on, Wake() is called or the time is up;
    // returns Sending().
    bool WaitForSending(std::chrono::milliseconds timeout);
    void Wake();
    // For good, when the session goes: every wait ends and Receive returns
    // at once from now on.
    void Halt();
    bool Halted() const;

    // How long Receive waits for a datagram (1 s unless tests change it).
    static void SetReceiveWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds ReceiveWait();

    // The host name inside a session host ("https://a.b:8080" → "a.b").
    static QString HostName(const QString& host);

private:
    void CloseLocked();
    bool ResolveLocked();
    void SignalWake();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_socket = -1;
    int m_localPort = 0;
    QString m_serverHost;
    int m_serverPort = 0;
    bool m_addressKnown = false;
    unsigned char m_address[16] = {};  // sockaddr_in of the server, once resolved
    QByteArray m_datagram;
    bool m_sending = false;
    bool m_wake = false;
    int m_wakeFd = -1;  // eventfd that ends a receive wait early
    bool m_halted = false;
};
