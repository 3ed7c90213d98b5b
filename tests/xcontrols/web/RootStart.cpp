// A program that starts as the client does on a fresh machine, without the
// sandbox switch in its environment, and shows one page of the bridge:
// prints "loaded:<the page's text>" and ends with 0 when the page answered.
// Run as root, the engine's sandbox would refuse to start and end the
// program with the first page, unless the program turns it off itself.
//
// With "--fetch <port>" the page, whose window's server is 127.0.0.1:<port>,
// also asks that server for a picture and a fetch and prints "fetch:reached"
// or "fetch:failed"; every message box is answered and printed as "told:<text>".
// With "--no-relay-port" the program starts with no descriptor left for the
// pages' relay to take its port with.
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/HTML.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:intercept_tls_get_addr=0:detect_leaks=0";
}

namespace {
// Runs the start with the descriptor limit at the lowest free descriptor, so
// that no socket can be made, and sets the limit back after.
void StartWithoutDescriptors()
{
    rlimit saved{};
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowest < 0 || ::getrlimit(RLIMIT_NOFILE, &saved) != 0) std::exit(3);
    ::close(lowest);
    rlimit none = saved;
    none.rlim_cur = rlim_t(lowest);
    if (::setrlimit(RLIMIT_NOFILE, &none) != 0) std::exit(3);
    WebBridgeEarlyInit();
    ::setrlimit(RLIMIT_NOFILE, &saved);
}
}  // namespace

int main(int argc, char** argv)
{
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QString fetchPort;
    bool noRelayPort = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--no-relay-port") noRelayPort = true;
        if (arg == "--fetch" && i + 1 < argc) fetchPort = QString::fromLatin1(argv[++i]);
    }
    if (noRelayPort) StartWithoutDescriptors();
    WebBridgeEarlyInit();
    WebBridgeEarlyInit();  // a second call adds nothing, nor says anything
    QApplication app(argc, argv);
    ModalSeam::SetResponder([](ModalRequest& request) {
        std::printf("told:%s\n", request.text.toUtf8().constData());
        std::fflush(stdout);
        return IDOK;
    });
    HTML window;
    window.resize(300, 200);
    HTML second;  // a second page window says nothing more
    if (!fetchPort.isEmpty()) {
        window.SetServer(QStringLiteral("127.0.0.1:") + fetchPort);
        second.SetServer(QStringLiteral("127.0.0.1:") + fetchPort);
    }
    window.show();
    bool loaded = false;
    QEventLoop loop;
    QObject::connect(window.Page(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QString page = QStringLiteral("<p id=p>page text</p>");
    if (!fetchPort.isEmpty()) {
        const QString server = QStringLiteral("http://127.0.0.1:") + fetchPort;
        page += QStringLiteral(
                    "<img src='%1/picture'><script>fetch('%1/fetched', {mode: 'no-cors'})"
                    ".then(() => window.fetched = 'reached', () => window.fetched = 'failed')</script>")
                    .arg(server);
    }
    window.ShowHTML(page);
    loop.exec();
    const std::optional<QVariant> text =
        BridgePage::Evaluate(window.Page(), QStringLiteral("document.getElementById('p').textContent"), 10000);
    if (!loaded || !text) return 2;
    std::printf("loaded:%s\n", text->toString().toUtf8().constData());
    std::fflush(stdout);
    if (!fetchPort.isEmpty()) {
        std::optional<QVariant> fetched;
        for (int i = 0; i < 300 && (!fetched || !fetched->isValid()); ++i) {
            fetched = BridgePage::Evaluate(window.Page(), QStringLiteral("window.fetched"), 100);
            QEventLoop pause;
            QTimer::singleShot(50, &pause, &QEventLoop::quit);
            pause.exec();
        }
        if (!fetched || !fetched->isValid()) return 4;
        std::printf("fetch:%s\n", fetched->toString().toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
