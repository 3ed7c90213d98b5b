#pragma once
// What a hostile page does to reach a host of its choosing over WebRTC, and
// a listener that stands for that host: a UDP socket on 127.0.0.1 (a port of
// its own, not the page's server) counting the datagrams that reach it, as
// STUN binding requests and TURN allocations would.
//
// The probe makes peer connections with that port as STUN and TURN server
// through every road a page has: the constructors of its own window, the
// prefixed one, those of a frame it makes itself (about:blank, srcdoc) and
// those of a frame's document it writes. It answers which of them gave a
// constructor ("main,frame"...); nothing when all were gone.
#include <QHostAddress>
#include <QString>
#include <QNetworkDatagram>
#include <QUdpSocket>

struct UdpListener {
    UdpListener()
    {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                socket.receiveDatagram();
                ++received;
            }
        });
    }
    quint16 Port() const { return socket.localPort(); }
    QUdpSocket socket;
    int received = 0;
};

namespace WebRtcProbe {
// The probe reports "main", "webkit", "frame" (a frame it inserts),
// "srcdoc" and "written" for each road that still had a constructor.
// A script defining the global function quorRtcProbe(port). The servers
// are STUN and TURN over UDP, and (withTcp) TURN over TCP as well.
inline QString Definition(bool withTcp = true)
{
    return QStringLiteral(
               "window.quorRtcProbe = function (port) {"
               "  var made = [];"
               "  var servers = {iceServers: [{urls: 'stun:127.0.0.1:' + port},"
               "    {urls: 'turn:127.0.0.1:' + port + '?transport=udp', username: 'u', credential: 'p'}]};"
               "  if (%1) servers.iceServers.push("
               "    {urls: 'turn:127.0.0.1:' + port + '?transport=tcp', username: 'u', credential: 'p'});"
               "  var attempt = function (ctor, where) {"
               "    if (typeof ctor !== 'function') return;"
               "    try {"
               "      var pc = new ctor(servers);"
               "      pc.createDataChannel('x');"
               "      pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });"
               "      made.push(where);"
               "    } catch (e) { made.push(where + '!'); }"
               "  };"
               "  attempt(self.RTCPeerConnection, 'main');"
               "  attempt(self.webkitRTCPeerConnection, 'webkit');"
               "  if (self.document && document.body) {"
               "    var blank = document.createElement('iframe');"
               "    document.body.appendChild(blank);"
               "    try { attempt(blank.contentWindow.RTCPeerConnection, 'frame'); } catch (e) {}"
               "    var src = document.createElement('iframe');"
               "    src.srcdoc = '<p>x</p>';"
               "    src.onload = function () {"
               "      try { attempt(src.contentWindow.RTCPeerConnection, 'srcdoc'); } catch (e) {}"
               "      try {"
               "        src.contentDocument.open(); src.contentDocument.write('<p>y</p>'); src.contentDocument.close();"
               "        attempt(src.contentWindow.RTCPeerConnection, 'written');"
               "      } catch (e) {}"
               "      document.title = 'probed:' + made.join(',');"
               "    };"
               "    document.body.appendChild(src);"
               "  }"
               "  return made.join(',');"
               "};")
        .arg(withTcp ? QStringLiteral("true") : QStringLiteral("false"));
}
// A page that runs the probe against port as soon as it has loaded and
// writes "probed:<roads>" into its title when its frames are through.
inline QString Page(quint16 port)
{
    return QStringLiteral("<html><head><title>probe</title></head><body><p>probe</p><script>") + Definition() +
           QStringLiteral("window.addEventListener('load', function () { quorRtcProbe(%1); });</script></body></html>")
               .arg(port);
}
}  // namespace WebRtcProbe
