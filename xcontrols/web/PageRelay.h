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
// the server of another open window over TCP, but no other host.
#include <QString>
#include <QUrl>

namespace PageRelay {
// Takes the relay's port on 127.0.0.1 (once per process; later calls answer
// the same port); 0 when no port could be had. Safe before the application
// exists: nothing is served yet, connections wait until Serve.
quint16 Open();
// The port Open took; 0 before.
quint16 Port();
// Starts serving on a thread of its own, once, after the application exists;
// nothing without Open. It stops when the application goes.
void Serve();

// A page window's server (an origin: scheme, host, port) may be reached while
// at least one window allows it. Empty origins are ignored.
void Allow(const QUrl& origin);
void Forget(const QUrl& origin);
// Whether the relay lets a connection to host (a name or an address, any
// case) and port through.
bool Allows(const QString& host, quint16 port);
}  // namespace PageRelay
