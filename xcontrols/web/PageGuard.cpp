#include "xcontrols/web/PageGuard.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageRelay.h"
#include "xcontrols/web/PageScheme.h"
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>

namespace PageGuard {
QUrl ServerOrigin(const QString& host)
{
    QString text = host.trimmed();
    if (text.isEmpty()) return QUrl();
    if (!text.contains(QLatin1String("://"))) text = QStringLiteral("http://") + text;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return QUrl();
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != u"/") || url.hasQuery() ||
        url.hasFragment())
        return QUrl();
    return PageScheme::OriginOf(url);
}

bool Allows(const QUrl& url, const QUrl& server)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(PageScheme::Name()) || scheme == u"data") return true;
    return !server.isEmpty() && PageScheme::SameOrigin(url, server);
}

bool AllowsNavigation(const QUrl& url, const QUrl& server)
{
    if (url.scheme() == u"about" && (url.path() == u"blank" || url.path() == u"srcdoc")) return true;
    return Allows(url, server);
}

namespace {
// Server origin → the DER bytes of the certificates its connection trusts.
QHash<QString, QList<QByteArray>>& TrustedByServer()
{
    static QHash<QString, QList<QByteArray>> trusted;
    return trusted;
}
}  // namespace

void TrustCertificates(const QUrl& server, const QString& pemFile)
{
    if (server.isEmpty()) return;
    const QString key = server.toString(QUrl::FullyEncoded);
    if (pemFile.isEmpty()) {
        TrustedByServer().remove(key);
        return;
    }
    QList<QByteArray> certificates;
    for (const QSslCertificate& c : QSslCertificate::fromPath(pemFile, QSsl::Pem)) certificates << c.toDer();
    TrustedByServer().insert(key, certificates);
}

bool TrustedCertificate(const QUrl& server, const QByteArray& leafDer)
{
    if (server.isEmpty() || leafDer.isEmpty()) return false;
    return TrustedByServer().value(server.toString(QUrl::FullyEncoded)).contains(leafDer);
}
}  // namespace PageGuard

namespace {
const QString kPolicyScript = QStringLiteral("quor-guard");

// text as a JavaScript string literal.
QString JsString(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The browser asks the interceptor about a redirect only after it has sent
// the redirected request, so a page could still reach another host through
// a redirect of its server. Each document therefore also gets a content
// security policy with the same rule, which the engine checks before it
// follows a redirect. It goes in as the first child of the head as soon as
// there is one, before any of the page's scripts run.

QWebEngineScript PolicyScript(const QUrl& server)
{
    QString sources =
        QStringLiteral("'self' ") + QString::fromLatin1(PageScheme::Name()) + QStringLiteral(": data: blob:");
    if (!server.isEmpty()) sources += u' ' + server.toString(QUrl::FullyEncoded);
    const QString policy = QStringLiteral("default-src %1 'unsafe-inline' 'unsafe-eval'").arg(sources);
    QWebEngineScript script;
    script.setName(kPolicyScript);
    script.setSourceCode(
        QStringLiteral("(function () {"
                       "  const policy = %1;"
                       "  const put = function () {"
                       "    const head = document.head;"
                       "    if (!head) return false;"
                       "    const meta = document.createElement('meta');"
                       "    meta.httpEquiv = 'Content-Security-Policy';"
                       "    meta.content = policy;"
                       "    head.insertBefore(meta, head.firstChild);"
                       "    return true;"
                       "  };"
                       "  if (put()) return;"
                       "  const watch = new MutationObserver(function () { if (put()) watch.disconnect(); });"
                       "  watch.observe(document, {childList: true, subtree: true});"
                       "})();")
            .arg(JsString(policy)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

// Sees every request of one page (the browser calls it on the GUI thread).
// The server a page may reach: none while the relay has no port, as every
// connection of the engine then fails anyway and the page is to know it.
QUrl Reachable(const QUrl& server) { return PageRelay::Failed() ? QUrl() : server; }

// Says once, at the first page, that pages are shown without network access.
void TellNoNetwork()
{
    static std::atomic<bool> told{false};
    if (told.exchange(true)) return;
    // Queued: a page is often made inside a handler that should not wait for a box.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            ModalSeam::MessageBox(nullptr,
                                  QStringLiteral("The program could not open the local port through which web "
                                                 "pages reach the network. Pages are shown without network "
                                                 "access: what they load from the server stays empty."),
                                  QStringLiteral("QUOR"), MB_OK | MB_ICONWARNING);
        },
        Qt::QueuedConnection);
}

class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    Interceptor(GuardedPage* page, const QUrl* server)
        : QWebEngineUrlRequestInterceptor(page), m_page(page), m_server(server)
    {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (PageGuard::Allows(info.requestUrl(), Reachable(*m_server))) return;
        info.block(true);
        const QUrl url = info.requestUrl();
        QMetaObject::invokeMethod(
            m_page, [page = m_page, url] { emit page->refused(url); }, Qt::QueuedConnection);
    }

private:
    GuardedPage* m_page;
    const QUrl* m_server;
};
}  // namespace

GuardedPage::GuardedPage(QObject* parent) : QWebEnginePage(parent), m_interceptor(new Interceptor(this, &m_server))
{
    Guard();
}

GuardedPage::GuardedPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_interceptor(new Interceptor(this, &m_server))
{
    Guard();
}

void GuardedPage::Guard()
{
    setUrlRequestInterceptor(m_interceptor);
    // A link of a scheme the engine does not know never goes to the desktop's handlers.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    scripts().insert(PolicyScript(Reachable(m_server)));
    // Every connection the page makes goes out through the relay, which
    // connects only to the servers its windows name (WebRTC's too).
    PageRelay::Serve();
    if (PageRelay::Failed()) TellNoNetwork();
    // A certificate the engine refuses is accepted only from the page's own
    // server, and only when its connection trusts that very certificate.
    connect(this, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError& error) {
        const QList<QSslCertificate> chain = error.certificateChain();
        if (chain.isEmpty() || !PageScheme::SameOrigin(error.url(), m_server)) return;
        if (!PageGuard::TrustedCertificate(m_server, chain.first().toDer())) return;
        QWebEngineCertificateError accepted = error;
        accepted.acceptCertificate();
    });
    // Nothing is opened for a window the page asks for; whatever it names is refused.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { emit refused(request.requestedUrl()); });
}

GuardedPage::~GuardedPage()
{
    setUrlRequestInterceptor(nullptr);
    PageRelay::Forget(m_server);
}

void GuardedPage::SetServer(const QString& host)
{
    PageRelay::Forget(m_server);
    m_server = PageGuard::ServerOrigin(host);
    PageRelay::Allow(m_server);
    for (const QWebEngineScript& old : scripts().find(kPolicyScript)) scripts().remove(old);
    scripts().insert(PolicyScript(Reachable(m_server)));
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (!PageGuard::AllowsNavigation(url, Reachable(m_server))) {
        emit refused(url);
        return false;
    }
    if (isMainFrame) emit documentStarting();
    return true;
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType) { return nullptr; }
