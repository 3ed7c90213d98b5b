#pragma once
// The session's UDP channel to the server's feedback port: a local port of
// its own, chosen at random between 11549 and 23097, from which the session
// sends its datagram (during a login: the login digest, so that the server
// ties the client's address to the login).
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

    FeedbackChannel() = default;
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

    // The host name inside a session host ("https://a.b:8080" → "a.b").
    static QString HostName(const QString& host);

private:
    void CloseLocked();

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
};
