#pragma once
// What a hosted page may reach. A page window belongs to one connection; its
// pages may reach that connection's server (scheme, host and port), the
// program's page scheme and data: URLs, and nothing else: every request the
// page makes goes through a request interceptor and every navigation, of the
// main frame and of frames, through a navigation filter with that one rule,
// and the page opens no windows; below them, every connection the engine
// makes goes through the relay (PageRelay), which connects only to the
// windows' servers. A page so cannot carry what it learns (the host, what
// the bridge answers) to another host, nor replace itself with a foreign
// page. Without a server only the page scheme and data: are reached.
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineUrlRequestInterceptor;

namespace PageGuard {
// The origin of the server a connection names as "host", "host:port" or
// "scheme://host[:port]" (no scheme: http). Empty for text that names no
// plain http or https server (user info, a path, a query, another scheme).
QUrl ServerOrigin(const QString& host);
// Whether a page of a window whose own server is the origin server (empty:
// none) may reach url: the page scheme, data:, or the server's origin.
bool Allows(const QUrl& url, const QUrl& server);
// Whether a frame may be navigated to url: what Allows lets through, and the
// empty documents a page makes without any request (about:blank, about:srcdoc).
bool AllowsNavigation(const QUrl& url, const QUrl& server);
// A connection may trust one certificate file besides the system's store (a
// server with a certificate of its own). Its pages then accept a certificate
// the engine refuses only when the page's own server (server, as
// ServerOrigin gives it) presents one of that file's certificates; nothing
// else is trusted more. An empty file name forgets the server's. Process-wide,
// GUI thread.
void TrustCertificates(const QUrl& server, const QString& pemFile);
// Whether leaf (the certificate a server presented) is one trusted for server.
bool TrustedCertificate(const QUrl& server, const QByteArray& leafDer);
}  // namespace PageGuard

// A browser page held to the rule above.
class GuardedPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit GuardedPage(QObject* parent = nullptr);
    // A page of profile (which must outlive it) in place of the default one.
    GuardedPage(QWebEngineProfile* profile, QObject* parent);
    ~GuardedPage() override;

    // The window's own server, as PageGuard::ServerOrigin takes it; text that
    // names no server leaves the page with none.
    void SetServer(const QString& host);
    // The server's origin; empty when none was set.
    QUrl Server() const { return m_server; }

signals:
    // A request, navigation or new window to url was refused.
    void refused(const QUrl& url);
    // The main frame starts loading another document (not a move within the document).
    void documentStarting();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // A page opens no other windows; what it asked for is refused.
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void Guard();

    QUrl m_server;
    QWebEngineUrlRequestInterceptor* m_interceptor;
};
