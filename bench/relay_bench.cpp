// The pages' relay under another account's connections. Every connection a
// page makes goes through the relay, which serves only the program's own user:
// it asks whose the client's socket is before it reads a byte. Measured:
//  - BM_OwnerLookup: one such question, the kernel's lookup of the one socket
//    against reading the socket table, with 0 to 9 000 idle connections of this
//    process on the machine (each a client's and a server's socket);
//  - BM_PageUnderFlood: a page of 20 pictures, each over a connection of its
//    own, loaded in a real page window through the relay: alone (flood:0),
//    while another account floods the relay with connections (flood:1), and
//    while that account also holds 9 000 idle connections, 18 000 sockets
//    (flood:2); the peer, flood:3, is the flood of flood:2 aimed at a port of
//    its own, where a process of it takes each connection and closes it: what
//    such a flood costs the machine without the relay's work. The flood needs
//    root: a child of this program becomes that account
//    (QUOR_BENCH_FLOOD_USER, else "nobody") and in QUOR_BENCH_FLOOD_WORKERS
//    processes (2) keeps 256 connections each open at once, each held until
//    the relay turns it away, on any core (the benchmark's own may be pinned
//    with taskset).
// Both run once for each way of asking (way:0 the kernel, way:1 the table).
#include "xcontrols/web/PageRelay.h"
#include "xcontrols/web/PageScheme.h"
#include "xcontrols/web/WebBrowser2.h"
#include <QApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kPictures = 20;
constexpr int kIdleAtFlood = 9000;

// Raises this process's descriptor limit as far as it may go.
void RaiseDescriptorLimit(rlim_t wanted)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    rlimit raised{wanted, wanted};
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Connections that stay open and silent: n clients connected to a listener of
// the same process, both ends held. Closed with the object.
class IdleConnections {
public:
    explicit IdleConnections(int n)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(0);
        socklen_t size = sizeof(a);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(m_listener, 4096) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        for (int i = 0; i < n; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client < 0 || ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
                if (client >= 0) ::close(client);
                return;
            }
            m_fds.push_back(client);
            const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0) return;
            m_fds.push_back(accepted);
            // Ended with the process too (the flood's): reset as above.
            const linger reset{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            ::setsockopt(accepted, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        }
        m_made = true;
    }
    ~IdleConnections()
    {
        // Reset, not closed in order: no closed connection is left waiting in
        // the table for the next benchmark to read through.
        const linger reset{1, 0};
        for (int fd : m_fds) {
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            ::close(fd);
        }
        if (m_listener >= 0) ::close(m_listener);
    }
    bool Made() const { return m_made; }

private:
    int m_listener = -1;
    std::vector<int> m_fds;
    bool m_made = false;
};

// One flood worker: keeps kOutstanding connections to port at once (not one
// after another, which a full queue at the port would slow down to one a
// second), each made and held until the other side closes it, then reset.
[[noreturn]] void FloodWorker(quint16 port)
{
    constexpr int kOutstanding = 256;
    const sockaddr_in target = Loopback(port);
    const linger reset{1, 0};
    const int poll = ::epoll_create1(EPOLL_CLOEXEC);
    int outstanding = 0;
    epoll_event ready[kOutstanding];
    for (;;) {
        for (; outstanding < kOutstanding; ++outstanding) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) break;
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            epoll_event e{};
            e.events = EPOLLIN | EPOLLRDHUP;  // the other side's end, or a failure to connect
            e.data.fd = fd;
            if ((::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0 &&
                 errno != EINPROGRESS) ||
                ::epoll_ctl(poll, EPOLL_CTL_ADD, fd, &e) != 0) {
                ::close(fd);
                break;
            }
        }
        const int n = ::epoll_wait(poll, ready, kOutstanding, 100);
        for (int i = 0; i < n; ++i) {
            ::close(ready[i].data.fd);
            --outstanding;
        }
    }
}

// What the flood's workers connect to: the relay, or (the peer) a port of the
// flood's own, where a process of its takes each connection and closes it: the
// same flood, without the relay's work.
enum FloodTarget { kAtTheRelay = 0, kAtItsOwnPort = 1 };

// The flood, in a child started as root: it becomes the account, opens idle
// connections among its own sockets, says "ready" and then runs its workers
// until it is ended.
int Flood(quint16 relayPort, uid_t uid, gid_t gid, int idle, int workers, FloodTarget target)
{
    RaiseDescriptorLimit(rlim_t(2 * idle + 1024));
    // Another account is not held to the cores the benchmark was given.
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &all);
    ::sched_setaffinity(0, sizeof(all), &all);
    if (::setgid(gid) != 0 || ::setuid(uid) != 0) return 2;
    IdleConnections held(idle);
    if (!held.Made()) return 3;
    std::vector<pid_t> children;
    quint16 port = relayPort;
    if (target == kAtItsOwnPort) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(0);
        socklen_t size = sizeof(a);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(listener, SOMAXCONN) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return 4;
        port = ntohs(a.sin_port);
        const pid_t child = ::fork();
        if (child == 0)
            for (;;) {
                const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        if (child > 0) children.push_back(child);
    }
    for (int w = 0; w < workers; ++w) {
        const pid_t child = ::fork();
        if (child == 0) FloodWorker(port);
        if (child > 0) children.push_back(child);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Until the parent ends it: then the workers go too.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    int signal = 0;
    sigwait(&ending, &signal);
    for (pid_t child : children) ::kill(child, SIGKILL);
    for (pid_t child : children) ::waitpid(child, nullptr, 0);
    return 0;
}

// The account the flood runs as.
std::optional<passwd> FloodAccount()
{
    const QByteArray name =
        qEnvironmentVariableIsEmpty("QUOR_BENCH_FLOOD_USER") ? QByteArray("nobody") : qgetenv("QUOR_BENCH_FLOOD_USER");
    const passwd* account = ::getpwnam(name.constData());
    if (!account) return std::nullopt;
    return *account;
}

// A flood running in a child of this program, from when it said "ready" until
// the object goes.
class FloodRun {
public:
    FloodRun(const passwd& account, int idle, FloodTarget target)
    {
        const int workers = qEnvironmentVariableIsEmpty("QUOR_BENCH_FLOOD_WORKERS")
                                ? 2
                                : qEnvironmentVariableIntValue("QUOR_BENCH_FLOOD_WORKERS");
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--flood"), QString::number(PageRelay::Port()), QString::number(account.pw_uid),
                       QString::number(account.pw_gid), QString::number(idle), QString::number(workers),
                       QString::number(int(target))});
        m_ready = m_child.waitForReadyRead(120000) && m_child.readLine().startsWith("ready");
    }
    ~FloodRun()
    {
        m_child.terminate();
        if (!m_child.waitForFinished(10000)) m_child.kill();
        m_child.waitForFinished(10000);
    }
    bool Ready() const { return m_ready; }

private:
    QProcess m_child;
    bool m_ready = false;
};

// Plain HTTP on 127.0.0.1 on a thread of its own: "/page?N" is a page of
// kPictures pictures, "/p/<i>?N" a picture; every answer closes its
// connection and may not be kept, so each picture comes over a connection of
// its own, as from a server that keeps none open.
class PictureServer {
public:
    PictureServer()
    {
        std::promise<quint16> port;
        std::future<quint16> listening = port.get_future();
        m_thread.reset(QThread::create([this, &port] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, this] {
                while (QTcpSocket* socket = server.nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, this] { Serve(socket); });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
            port.set_value(server.serverPort());
            QEventLoop loop;  // until the thread is told to quit
            loop.exec();
        }));
        m_thread->start();
        m_port = listening.get();
    }
    ~PictureServer()
    {
        m_thread->quit();
        m_thread->wait();
    }
    quint16 Port() const { return m_port; }

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& in = m_in[socket];
        in += socket->readAll();
        if (!in.contains("\r\n\r\n")) return;
        const QByteArray path = in.split(' ').value(1);
        m_in.remove(socket);
        QByteArray type = "image/svg+xml";
        QByteArray body;
        if (path.startsWith("/page")) {
            type = "text/html";
            const QByteArray round = path.mid(path.indexOf('?') + 1);
            body = "<html><body>";
            for (int i = 0; i < kPictures; ++i)
                body += "<img width=16 height=16 src='/p/" + QByteArray::number(i) + "?" + round + "'>";
            body += "</body></html>";
        } else {
            body =
                "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' "
                "fill='teal'/></svg>";
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    QHash<QTcpSocket*, QByteArray> m_in;  // the server thread's only
};

PictureServer* g_server = nullptr;
CWebBrowser2* g_window = nullptr;
int g_round = 0;

// Loads the page once: the time from the navigation to the end of its load,
// its pictures with it; a negative time when it did not load.
double LoadPage()
{
    QEventLoop loop;
    bool ok = false;
    const QMetaObject::Connection done =
        QObject::connect(g_window->WebControl(), &QWebEngineView::loadFinished, &loop, [&](bool finished) {
            ok = finished;
            loop.quit();
        });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    g_window->Navigate(QUrl(QStringLiteral("http://127.0.0.1:%1/page?%2").arg(g_server->Port()).arg(++g_round)));
    loop.exec();
    const auto end = std::chrono::steady_clock::now();
    QObject::disconnect(done);
    return ok ? std::chrono::duration<double>(end - start).count() : -1;
}

// One question of the relay with idle connections on the machine.
void BM_OwnerLookup(benchmark::State& state)
{
    const auto way = PageRelay::OwnerLookup(state.range(0));
    if (way == PageRelay::OwnerLookup::Kernel && PageRelay::OwnerLookupInUse() != PageRelay::OwnerLookup::Kernel) {
        state.SkipWithError("the kernel answers no socket lookups here");
        return;
    }
    IdleConnections idle(int(state.range(1)));
    IdleConnections asked(1);
    if (!idle.Made() || !asked.Made()) {
        state.SkipWithError("could not open the connections (descriptor limit?)");
        return;
    }
    // The connection asked about is the last one a listener of its own took.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(5000) || !server.waitForNewConnection(5000)) {
        state.SkipWithError("no connection");
        return;
    }
    const QHostAddress from = client.localAddress();
    const quint16 fromPort = client.localPort();
    const QHostAddress to = client.peerAddress();
    const quint16 toPort = client.peerPort();
    for (auto _ : state) {
        if (PageRelay::SocketOwner(way, from, fromPort, to, toPort) != ::getuid()) {
            state.SkipWithError("the connection's owner was not found");
            break;
        }
    }
}
BENCHMARK(BM_OwnerLookup)
    ->ArgNames({"way", "idle"})
    ->ArgsProduct({{0, 1}, {0, 1000, 9000}})
    ->Unit(benchmark::kMicrosecond);

// A page of kPictures pictures, each over a connection of its own, under the
// flood of another account (flood:1), which also holds idle connections
// (flood:2), and the same flood aimed elsewhere (flood:3). Reports the mean
// and the slowest of the page loads.
void BM_PageUnderFlood(benchmark::State& state)
{
    const auto way = PageRelay::OwnerLookup(state.range(0));
    const int flood = int(state.range(1));
    if (way == PageRelay::OwnerLookup::Kernel && PageRelay::OwnerLookupInUse() != PageRelay::OwnerLookup::Kernel) {
        state.SkipWithError("the kernel answers no socket lookups here");
        return;
    }
    std::unique_ptr<FloodRun> run;
    if (flood > 0) {
        const std::optional<passwd> account = FloodAccount();
        if (::geteuid() != 0 || !account) {
            state.SkipWithError("the flood needs root and an account to become (QUOR_BENCH_FLOOD_USER)");
            return;
        }
        run = std::make_unique<FloodRun>(*account, flood >= 2 ? kIdleAtFlood : 0,
                                         flood == 3 ? kAtItsOwnPort : kAtTheRelay);
        if (!run->Ready()) {
            state.SkipWithError("the flood did not start");
            return;
        }
    }
    const PageRelay::OwnerLookup before = PageRelay::OwnerLookupInUse();
    PageRelay::UseOwnerLookup(way);
    double slowest = 0;
    double total = 0;
    for (auto _ : state) {
        const double seconds = LoadPage();
        if (seconds < 0) {
            state.SkipWithError("the page did not load");
            break;
        }
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        total += seconds;
    }
    PageRelay::UseOwnerLookup(before);
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["mean_ms"] = state.iterations() ? total * 1000 / double(state.iterations()) : 0;
}
BENCHMARK(BM_PageUnderFlood)
    ->ArgNames({"way", "flood"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 8 && std::strcmp(argv[1], "--flood") == 0)
        return Flood(quint16(std::atoi(argv[2])), uid_t(std::atoi(argv[3])), gid_t(std::atoi(argv[4])),
                     std::atoi(argv[5]), std::atoi(argv[6]), FloodTarget(std::atoi(argv[7])));

    RaiseDescriptorLimit(65536);
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    PictureServer server;
    g_server = &server;
    CWebBrowser2 window;
    window.resize(800, 600);
    window.SetServer(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    g_window = &window;
    // The engine's start is not the relay's: one page first.
    if (LoadPage() < 0) std::fprintf(stderr, "the first page did not load\n");

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window = nullptr;
    g_server = nullptr;
    return 0;
}
