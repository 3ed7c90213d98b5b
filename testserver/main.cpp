// quor-testserver: the fake content server as a program, for trying the client.
//   quor-testserver --port N [--tls-port M [--cert-dir DIR]] [--seed FILE] [--path /cgi-bin/quor/quorserver]
//                   [--log FILE] [--version N] [--idle SECONDS] [--delay ACTION=MS]...
//                   [--message LOGIN=XML]... [--push LOGIN=XML]...
// Listens on 127.0.0.1 only and runs until interrupted; with --log it writes
// what the HTTP server was asked, a line a request, each as soon as the server
// has acted on it (a walk waits for a line instead of for a time). A walk
// tells it with SIGUSR1 when to push its next message to the client.
#include "testserver/FakeServer.h"
#include "testserver/TestCertificate.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
void Usage()
{
    std::fprintf(stderr,
                 "usage: quor-testserver --port N [--tls-port M [--cert-dir DIR]] [--seed FILE] [--path PATH]\n"
                 "                       [--log FILE] [--version N] [--idle SECONDS] [--delay ACTION=MS]...\n"
                 "  --port N      HTTP port on 127.0.0.1 (0: any free port)\n"
                 "  --tls-port M  also HTTPS on 127.0.0.1 with a fresh self-signed certificate\n"
                 "  --cert-dir D  where the certificate is written (default: $TMPDIR/quor-testserver-cert)\n"
                 "  --seed FILE   XML file with the initial users and folders\n"
                 "  --path PATH   server script path (default /cgi-bin/quor/quorserver)\n"
                 "  --log FILE    write each action asked (\"GET <path>\" for files) once done, one a line\n"
                 "  --version N   the server version the login announces (default 106)\n"
                 "  --idle S      a session key not used for S seconds expires (default 1800, 0: never)\n"
                 "  --delay A=MS  every answer to the action A comes MS milliseconds late (a slow server)\n"
                 "  --message L=X the message element X waits for the next login of the user L\n"
                 "  --push L=X    each SIGUSR1 pushes the next such message to the user's live sessions over UDP\n");
}

// Appends the requests after the first `written` to the log file, flushed;
// returns how many it holds now.
int AppendLog(QFile& out, const TestServer::FakeServer& http, int written)
{
    for (const TestServer::LoggedRequest& r : http.LogFrom(written)) {
        const QString action = r.Action();
        out.write((action.isEmpty() ? QStringLiteral("GET ") + QString::fromUtf8(r.path) : action).toUtf8() + '\n');
        ++written;
    }
    out.flush();
    return written;
}

bool ParsePort(const char* text, int& port)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 65535) return false;
    port = int(v);
    return true;
}
// "action=milliseconds", a delay of at most ten minutes.
bool ParseDelay(const char* text, std::map<QString, int>& delays)
{
    const QString t = QString::fromLocal8Bit(text);
    const qsizetype eq = t.indexOf(u'=');
    bool ok = false;
    const int ms = eq > 0 ? t.mid(eq + 1).toInt(&ok) : 0;
    if (!ok || ms < 0 || ms > 600000) return false;
    delays[t.left(eq)] = ms;
    return true;
}

struct UserMessage {
    QString login;
    QString xml;
};
// "login=<message>…</message>".
bool ParseMessage(const char* text, std::vector<UserMessage>& into)
{
    const QString t = QString::fromLocal8Bit(text);
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0 || !t.mid(eq + 1).trimmed().startsWith(QLatin1String("<message"))) return false;
    into.push_back({t.left(eq), t.mid(eq + 1)});
    return true;
}

// SIGUSR1: the next message to push, if any is left.
void PushNext(TestServer::FakeServer& http, std::vector<UserMessage>& pushes)
{
    if (pushes.empty()) return;
    const UserMessage m = pushes.front();
    pushes.erase(pushes.begin());
    const int reached = http.PushMessageToUser(
        m.login, (QStringLiteral("<messages>") + m.xml + QStringLiteral("</messages>")).toUtf8());
    std::printf("pushed a message to %d session(s) of %s\n", reached, qPrintable(m.login));
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int port = -1;
    int tlsPort = -1;
    QString seed;
    // Outside any source tree, so that no key is ever committed by accident.
    QString certDir = QDir::temp().filePath(QStringLiteral("quor-testserver-cert"));
    QString path = QStringLiteral("/cgi-bin/quor/quorserver");
    QString logFile;
    int version = 0;
    int idleSeconds = 1800;
    std::map<QString, int> delays;
    std::vector<UserMessage> messages, pushes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue && ParsePort(argv[i + 1], port))
            ++i;
        else if (a == "--tls-port" && hasValue && ParsePort(argv[i + 1], tlsPort))
            ++i;
        else if (a == "--seed" && hasValue)
            seed = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--cert-dir" && hasValue)
            certDir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--path" && hasValue)
            path = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--log" && hasValue)
            logFile = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--version" && hasValue && ParsePort(argv[i + 1], version) && version > 0)
            ++i;
        else if (a == "--idle" && hasValue && ParsePort(argv[i + 1], idleSeconds))
            ++i;
        else if (a == "--delay" && hasValue && ParseDelay(argv[i + 1], delays))
            ++i;
        else if (a == "--message" && hasValue && ParseMessage(argv[i + 1], messages))
            ++i;
        else if (a == "--push" && hasValue && ParseMessage(argv[i + 1], pushes))
            ++i;
        else {
            Usage();
            return 2;
        }
    }
    if (port < 0) {
        Usage();
        return 2;
    }

    // Stop on SIGINT/SIGTERM, push on SIGUSR1: block them here (every thread
    // started later inherits that) and take them in the loop at the end.
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, SIGINT);
    sigaddset(&caught, SIGTERM);
    sigaddset(&caught, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &caught, nullptr);

    // The log exists (empty) once the server listens.
    QFile log(logFile);
    if (!logFile.isEmpty() && !log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "quor-testserver: cannot write %s\n", qPrintable(logFile));
        return 1;
    }

    TestServer::FakeServer::Options options;
    options.scriptPath = path;
    TestServer::FakeServer http(options);
    if (!seed.isEmpty() && !http.LoadSeedFile(seed)) {
        std::fprintf(stderr, "quor-testserver: cannot read the seed file %s\n", qPrintable(seed));
        return 1;
    }
    TestServer::FakeServer::ServerInfo info;  // the announced version, the rest as by default
    info.version = version;
    if (version > 0) http.SetServerInfo(info);
    http.SetSessionIdleMs(idleSeconds * 1000);
    for (const auto& [action, ms] : delays) http.SetActionDelay(action, ms);
    for (const UserMessage& m : messages) http.QueueMessageForNextLogin(m.login, m.xml);
    if (!http.Start(port)) {
        std::fprintf(stderr, "quor-testserver: %s\n", qPrintable(http.Error()));
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(http.Url()));
    if (http.StartUdp()) std::printf("feedback port udp://127.0.0.1:%d\n", http.UdpPort());

    std::unique_ptr<TestServer::FakeServer> https;
    if (tlsPort >= 0) {
        const TestServer::TestCertificate cert = TestServer::MakeTestCertificate(certDir);
        if (!cert.ok()) {
            std::fprintf(stderr, "quor-testserver: %s\n", qPrintable(cert.error));
            return 1;
        }
        options.tls = true;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        // A client keeps its connections for a while between requests; one
        // closed under it after a second of quiet fails its next request over
        // TLS, where a plain connection is simply made anew.
        options.keepAliveSeconds = 60;
        https = std::make_unique<TestServer::FakeServer>(options);
        if (!seed.isEmpty()) https->LoadSeedFile(seed);
        if (version > 0) https->SetServerInfo(info);
        https->SetSessionIdleMs(idleSeconds * 1000);
        for (const auto& [action, ms] : delays) https->SetActionDelay(action, ms);
        if (!https->Start(tlsPort)) {
            std::fprintf(stderr, "quor-testserver: %s\n", qPrintable(https->Error()));
            return 1;
        }
        std::printf("listening on %s (trust %s)\n", qPrintable(https->Url()), qPrintable(cert.certFile));
    }
    // The seed's picture addresses name both servers.
    for (TestServer::FakeServer* server : {&http, https.get()}) {
        if (!server) continue;
        server->WithStore([&](TestServer::ServerStore& store) {
            store.FillPlaceholder(QStringLiteral("http"), http.Host());
            if (https) store.FillPlaceholder(QStringLiteral("https"), https->Host());
        });
    }
    std::fflush(stdout);

    // Until a stop signal: each request's line as soon as it was answered.
    int written = 0;
    for (;;) {
        int received = -1;
        if (log.isOpen()) {
            const timespec now{0, 0};
            received = sigtimedwait(&caught, nullptr, &now);
            if (received < 0 && http.WaitForRequests(written + 1, 100)) written = AppendLog(log, http, written);
        } else {
            sigwait(&caught, &received);
        }
        if (received == SIGUSR1)
            PushNext(http, pushes);
        else if (received >= 0)
            break;
    }
    if (https) https->Stop();
    http.Stop();
    if (log.isOpen()) AppendLog(log, http, written);
    return 0;
}
