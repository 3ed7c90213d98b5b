#pragma once
// The pages' one way out to the network. The web engine is started with a
// SOCKS5 proxy on 127.0.0.1 that this relay serves (WebBridgeEarlyInit), and
// with loopback addresses going through the proxy too, so every connection a
// page makes comes here first: its requests, its preconnections, WebRTC's
// TCP to a TURN server or a peer, from any frame however it was made. The
// relay connects only to the servers of the page windows that are open
// (GuardedPage::SetServer); anything else is refused before a byte leaves.
// Through a proxy the engine sends WebRTC no UDP at all.
//
// The relay serves all page windows of the process alike: a page may reach
// the server of another open window over TCP, but no other host. It serves
// only connections made by the program's own user: another account on the
// machine reaches nothing through it.
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <optional>

class QHostAddress;

namespace PageRelay {
// Takes the relay's port on 127.0.0.1 (once per process; later calls answer
// the same port); 0 when no port could be had. Safe before the application
// exists: nothing is served yet, connections wait until Serve.
quint16 Open();
// The port Open took; 0 before.
quint16 Port();
// Whether Open was asked and could take no port. The pages then get no
// network at all: the engine is pointed at a proxy nobody serves, and the
// guarded pages refuse every request but their own scheme's and data URLs.
bool Failed();
// Starts serving, once, after the application exists; nothing without Open.
// Connections are accepted and checked on one thread of the relay's own and
// carried on another. It stops when the application goes.
void Serve();

// A page window's server (an origin: scheme, host, port) may be reached while
// at least one window allows it. Empty origins are ignored.
void Allow(const QUrl& origin);
void Forget(const QUrl& origin);
// Whether the relay lets a connection to host (a name or an address, any
// case) and port through.
bool Allows(const QString& host, quint16 port);

// The connections that have not finished their handshake yet: at most
// kWaitingMax; one more is closed as it comes. One that has not named its
// destination within the handshake time is closed too.
constexpr int kWaitingMax = 64;
int Waiting();
// The handshake time for connections accepted from now on (5 s unless a test
// changes it); 0 or less sets it back.
void SetHandshakeTime(int ms);

// How the owner of a client's socket is found.
enum class OwnerLookup {
    // The kernel's socket diagnostics (NETLINK_SOCK_DIAG) asked for the one
    // socket by its two ends: a lookup in the kernel's own table of
    // connections, whose cost does not grow with the sockets the machine has.
    Kernel,
    // /proc/net/tcp and /proc/net/tcp6 read through to the socket's line:
    // what is left where the kernel answers no such question. It costs a line
    // for every TCP socket of every account, so another account's connections
    // slow each check down.
    SocketTable,
};
// The way connections are checked: Kernel where the kernel answers for a
// socket of its own (asked once), else SocketTable, unless UseOwnerLookup
// chose.
OwnerLookup OwnerLookupInUse();
// Checks the connections accepted from now on the given way (tests and
// benchmarks compare the two).
void UseOwnerLookup(OwnerLookup way);
// Whose is the established TCP socket whose own end is from:fromPort and
// whose peer is to:toPort (an IPv4 end also found as an IPv6 socket's
// IPv4-mapped one): its owner's uid, looked up the given way; nullopt when
// there is no such socket, it is in another state, or the lookup failed.
std::optional<uint> SocketOwner(OwnerLookup way, const QHostAddress& from, quint16 fromPort, const QHostAddress& to,
                                quint16 toPort);

// One line of /proc/net/tcp or /proc/net/tcp6: the owner's uid when the line
// is an established socket whose own end is from:fromPort and whose peer is
// to:toPort (IPv4 addresses match their IPv4-mapped IPv6 form); nullopt for
// any other socket, another state, or a line that is not one.
std::optional<uint> ConnectionOwner(QByteArrayView line, const QHostAddress& from, quint16 fromPort,
                                    const QHostAddress& to, quint16 toPort);
}  // namespace PageRelay
