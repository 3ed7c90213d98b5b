#include "xcontrols/web/PageScheme.h"
#include "xcontrols/web/PageRelay.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSGRendererInterface>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <cstdio>
#include <unistd.h>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace PageScheme {
namespace {
constexpr char kScheme[] = "quor-page";
constexpr char kHostPrefix[] = "page-";
constexpr char kAppScheme[] = "app";
// Chromium's longest URL; setHtml fails on a page whose data URL is longer.
constexpr qsizetype kMaxUrlChars = 2 * 1024 * 1024;
constexpr char kDataUrlPrefix[] = "data:text/html;charset=UTF-8,";

struct StoredPage {
    QByteArray body;
    QByteArray contentType;
};

// Stored pages by host and path. GUI thread only: the handler is called there too.
QHash<QString, StoredPage>& Pages()
{
    static QHash<QString, StoredPage> pages;
    return pages;
}

QString Key(const QUrl& url) { return url.host() + url.path(); }

class Handler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // A page of another origin (another window's page, or one the user
        // reached by following a link away) may not read or frame this page.
        const QUrl url = job->requestUrl();
        const QUrl initiator = job->initiator();
        if (!initiator.isEmpty() && !SameOrigin(initiator, url)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const auto it = Pages().constFind(Key(url));
        if (job->requestMethod() != "GET" || it == Pages().cend()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(it->body);
        body->open(QIODevice::ReadOnly);
        job->reply(it->contentType, body);
    }
};

// Whatever reaches the "app" scheme is refused: its links are commands that
// the navigation filter takes before any request is made.
class RefuseAll : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

int DefaultPort(const QString& scheme)
{
    if (scheme == u"http" || scheme == u"ws") return 80;
    if (scheme == u"https" || scheme == u"wss") return 443;
    return -1;
}
}  // namespace

QByteArray Name() { return kScheme; }

QUrl NewBaseUrl()
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(QString::fromLatin1(kHostPrefix) + RandomToken());
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl OriginOf(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return QUrl();
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port(DefaultPort(url.scheme())));
    return origin;
}

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    const QUrl oa = OriginOf(a);
    return !oa.isEmpty() && oa == OriginOf(b);
}

QString RandomToken()
{
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    return QStringLiteral("%1%2").arg(random[0], 16, 16, QLatin1Char('0')).arg(random[1], 16, 16, QLatin1Char('0'));
}

bool FitsDataUrl(const QByteArray& html)
{
    qsizetype length = qsizetype(sizeof(kDataUrlPrefix)) - 1;
    for (const char c : html) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        length += unreserved ? 1 : 3;
        if (length > kMaxUrlChars) return false;
    }
    return true;
}

QUrl Store(QWebEngineProfile* profile, const QUrl& base, const QByteArray& html, const QByteArray& contentType)
{
    if (!profile->urlSchemeHandler(kScheme)) profile->installUrlSchemeHandler(kScheme, new Handler(profile));
    QUrl url = OriginOf(base);
    url.setPath(u'/' + RandomToken());
    Pages().insert(Key(url), {html, contentType});
    return url;
}

void Release(const QUrl& url)
{
    if (url.scheme() == QLatin1String(kScheme)) Pages().remove(Key(url));
}

QByteArray AppName() { return kAppScheme; }

void InstallAppHandler(QWebEngineProfile* profile)
{
    if (!profile || profile->urlSchemeHandler(kAppScheme)) return;
    if (QWebEngineUrlScheme::schemeByName(kAppScheme).name().isEmpty()) return;  // not registered: not accepted
    profile->installUrlSchemeHandler(kAppScheme, new RefuseAll(profile));
}
}  // namespace PageScheme

namespace {
// Chromium's proxy switches: any a caller set would take the pages around the relay.
bool IsProxySwitch(const QByteArray& flag)
{
    for (const char* name : {"--proxy-server", "--no-proxy-server", "--proxy-pac-url", "--proxy-auto-detect",
                             "--proxy-bypass-list", "--force-webrtc-ip-handling-policy"})
        if (flag == name || flag.startsWith(QByteArray(name) + '=')) return true;
    return false;
}

// Switches of the web engine for the whole process, read when the engine
// starts. No page may reach a host of its choosing around the request
// interceptor and the content policy, WebRTC above all, which opens its own
// UDP and TCP connections from any frame a page makes: every connection of
// the engine goes through the program's relay (PageRelay), loopback
// addresses included, which connects only to the page windows' servers, and
// WebRTC gets no UDP without a proxy that carries it (none does).
void AddEngineSwitches()
{
    QList<QByteArray> flags;
    for (const QByteArray& flag : qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' '))
        if (!flag.isEmpty() && !IsProxySwitch(flag)) flags << flag;
    flags << "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    if (const quint16 port = PageRelay::Open()) {
        flags << "--proxy-server=socks5://127.0.0.1:" + QByteArray::number(port) << "--proxy-bypass-list=<-loopback>";
    } else {
        // Without the relay the pages get no network rather than a direct one:
        // the engine is pointed at a proxy on port 1 of loopback, which only a
        // privileged program may serve, so each of its connections fails (a
        // fixed proxy is never bypassed for a direct connection), and the
        // guarded pages refuse every request to a server as well.
        flags << "--proxy-server=socks5://127.0.0.1:1"
              << "--proxy-bypass-list=<-loopback>";
        std::fputs("QUOR: no local port for the pages' relay; web pages are shown without network access\n", stderr);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));
}

QOpenGLContext* g_placeHolder = nullptr;

void DropPlaceHolder()
{
    if (qt_gl_global_share_context() == g_placeHolder) qt_gl_set_global_share_context(nullptr);
    delete g_placeHolder;
    g_placeHolder = nullptr;
}

// As the application is made, the engine makes Qt's OpenGL share context on the GUI thread unless
// one is in place, and the first question for OpenGL loads the driver: tens of milliseconds before
// the first window shows, for pages that are drawn in software. A context that is never made takes
// the place instead.
void KeepOpenGLUnloaded()
{
    if (qt_gl_global_share_context()) return;
    g_placeHolder = new QOpenGLContext;
    qt_gl_set_global_share_context(g_placeHolder);
    qAddPostRoutine(DropPlaceHolder);
}

// The engine's sandbox refuses to start as root and takes the program down
// with the first page. Run as root (a container, a fresh machine), the
// program starts the engine without it and says so once.
void SandboxForRoot()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("QUOR: running as root; web pages are shown without the web engine's sandbox\n", stderr);
}
}  // namespace

void WebBridgeEarlyInit()
{
    if (!QWebEngineUrlScheme::schemeByName(PageScheme::Name()).name().isEmpty()) return;
    AddEngineSwitches();
    SandboxForRoot();
    QWebEngineUrlScheme scheme(PageScheme::Name());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Neither secure nor local: a secure page would have the server's plain
    // http pictures upgraded, and a local one could not load them at all.
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
    // "app:Beep": no host, the command is the path.
    QWebEngineUrlScheme app(PageScheme::AppName());
    app.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    app.setFlags({});
    QWebEngineUrlScheme::registerScheme(app);
    // The engine draws pages in software and hands each frame to its view as a picture, so the
    // windows that hold pages stay plainly painted ones. Drawn through OpenGL instead, a window
    // would have to be an OpenGL one before its first page: made so later, X gives it a new
    // native window (it vanishes and comes back); made so from the start, the main window waits
    // for the OpenGL driver and a composited first paint before it shows.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    KeepOpenGLUnloaded();
}
