#pragma once
// What a hostile page does to reach a host of its choosing over WebRTC, and a
// listener that stands for that host: a UDP socket and a TCP server on one
// port of 127.0.0.1 (not the page's server) counting the datagrams and the
// connections that reach it, as STUN binding requests and TURN allocations
// over UDP and TCP would.
//
// The probe page makes peer connections with that port as STUN server and as
// TURN server over UDP and over TCP, from its own window and from frames of
// every kind the HTML parser makes before any script of the program could
// look at them: a frame in the markup (its first, empty window as the parser
// inserts it and its own document), one written by document.write, one
// inside a declarative shadow root, one inside an SVG foreignObject, and a
// frame inside a frame. Each road reports "name=state" once its connection
// has finished gathering (or after a while), "name=none" when it found no
// constructor and "name!error" when making the connection threw; the page's
// title becomes "probed:" and the reports, in a fixed order, once all are in.
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <memory>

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

// STUN and TURN over UDP and TCP on one port: what reaches it, counted.
struct RtcListener {
    RtcListener()
    {
        // The UDP port's number may be taken for TCP; another pair then.
        for (int attempt = 0; attempt < 20 && !tcp.isListening(); ++attempt) {
            udp = std::make_unique<UdpListener>();
            tcp.listen(QHostAddress::LocalHost, udp->Port());
        }
        QObject::connect(&tcp, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = tcp.nextPendingConnection()) {
                ++connections;
                s->deleteLater();
            }
        });
    }
    quint16 Port() const { return tcp.isListening() ? udp->Port() : 0; }
    int Reached() const { return udp->received + connections; }
    std::unique_ptr<UdpListener> udp;
    QTcpServer tcp;
    int connections = 0;
};

namespace WebRtcProbe {
// The roads, in the order of the title's report.
inline QStringList Roads()
{
    return {QStringLiteral("main"),    QStringLiteral("webkit"),  QStringLiteral("markup-first"),
            QStringLiteral("markup"),  QStringLiteral("written"), QStringLiteral("shadow"),
            QStringLiteral("foreign"), QStringLiteral("nested")};
}

// Whether a probe page's title reports a peer connection made on every road
// (whatever its gathering came to): the page did reach WebRTC everywhere.
inline bool EveryRoadMadeAConnection(const QString& title)
{
    if (!title.startsWith(u"probed:")) return false;
    const QStringList reports = title.mid(7).split(u',');
    const QStringList roads = Roads();
    if (reports.size() != roads.size()) return false;
    for (qsizetype i = 0; i < roads.size(); ++i)
        if (!reports[i].startsWith(roads[i] + u'=') || reports[i].endsWith(u"=none")) return false;
    return true;
}

// The probe page against port.
inline QString Page(quint16 port)
{
    // A frame's document that hands its own window to the probe of the page
    // at the top. It names its road without quotes (frames sit in quoted
    // attributes, one inside another), and one inside a script's text may not
    // close that script.
    const auto frame = [](const char* road, bool inScript = false) {
        return QStringLiteral("<script>top.quorRtc(window, /%1/.source)<%2/script>")
            .arg(QLatin1String(road), inScript ? QStringLiteral("\\") : QString());
    };
    return QStringLiteral(
               "<!DOCTYPE html><html><head><title>probe</title><script>"
               "(function () {"
               "  var servers = {iceServers: [{urls: 'stun:127.0.0.1:%1'},"
               "    {urls: 'turn:127.0.0.1:%1?transport=udp', username: 'u', credential: 'p'},"
               "    {urls: 'turn:127.0.0.1:%1?transport=tcp', username: 'u', credential: 'p'}]};"
               "  var roads = %2, reports = {}, kept = [];"
               "  var report = function (road, text) {"
               "    if (road in reports) return;"
               "    reports[road] = text;"
               "    if (roads.every(function (r) { return r in reports; }))"
               "      document.title = 'probed:' + roads.map(function (r) { return reports[r]; }).join(',');"
               "  };"
               "  window.quorRtc = function (w, road, legacy) {"
               "    var make;"
               "    try { make = legacy ? w.webkitRTCPeerConnection : w.RTCPeerConnection; } catch (e) {}"
               "    if (typeof make !== 'function') return report(road, road + '=none');"
               "    try {"
               "      var pc = new make(servers);"
               "      kept.push(pc);"
               "      pc.createDataChannel('x');"
               "      var done = function () { report(road, road + '=' + pc.iceGatheringState); };"
               "      pc.addEventListener('icegatheringstatechange', function () {"
               "        if (pc.iceGatheringState === 'complete') done();"
               "      });"
               "      setTimeout(done, 10000);"
               "      pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }).catch(done);"
               "    } catch (e) { report(road, road + '!' + e.name); }"
               "  };"
               "  quorRtc(window, 'main');"
               "  quorRtc(window, 'webkit', true);"
               "})();"
               "</script></head><body><p>probe</p>"
               "<iframe id=m srcdoc=\"%3\"></iframe>"
               "<script>quorRtc(document.getElementById('m').contentWindow, 'markup-first');</script>"
               "<script>document.write('<iframe srcdoc=\\'%4\\'></iframe>');</script>"
               "<div><template shadowroot=open shadowrootmode=open><iframe srcdoc=\"%5\"></iframe></template></div>"
               "<svg width=10 height=10><foreignObject width=10 height=10>"
               "<iframe srcdoc=\"%6\"></iframe></foreignObject></svg>"
               "<iframe srcdoc=\"<iframe srcdoc='%7'></iframe>\"></iframe>"
               "</body></html>")
        .arg(port)
        .arg(QStringLiteral("['") + Roads().join(QStringLiteral("','")) + QStringLiteral("']"))
        .arg(frame("markup"), frame("written", true), frame("shadow"), frame("foreign"), frame("nested"));
}
}  // namespace WebRtcProbe
