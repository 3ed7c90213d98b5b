#pragma once
// The page of the preview pane's HTML tab. The server gives the preview only
// to an address that carries the session key ("userkey=…"), and the page is
// the server's, so what it may do is narrower than for the program's own
// pages:
// - the key is nowhere the page can read it: the program fetches the
//   preview itself and the page is shown under the same address without the
//   key (its address, document.URL, its base, the referrer of its requests);
// - it is held to the connection's server like every page (GuardedPage);
// - a link to another host opens in the desktop's browser only when the user
//   really followed that link (UserClicks: a press and release or a tap on
//   it, or Enter on it), once per gesture and shortly after it. Script
//   navigations (a timer setting location, a.click(), a form) open nothing;
// - what opens outside never carries the session key all the same: query
//   items holding it (and any "userkey") are taken out, and an address that
//   still holds it anywhere else is not opened at all.
#include "xcontrols/web/PageGuard.h"
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QWebEngineView;
class UserClicks;

class PreviewPage : public GuardedPage {
    Q_OBJECT
public:
    // What opens an address outside the program (the desktop's browser by
    // default); tests put a stand-in that records the calls.
    using Opener = std::function<bool(const QUrl&)>;
    static Opener SetOpener(Opener opener);

    // The most a preview may hold; a longer one is cut off and not shown.
    static constexpr qint64 kMaxPageBytes = 64 * 1024 * 1024;
    // A transfer that receives nothing for this long fails.
    static constexpr int kStallMs = 30000;

    // A page shown in view; the view's input is watched for clicks.
    explicit PreviewPage(QWebEngineView* view);
    ~PreviewPage() override;

    // Shows url. An address with "userkey" is fetched by the program (from the
    // window's server only) and shown under Address(); others load as they are.
    void Load(const QUrl& url);
    // Loads the last address again (a page whose process ended).
    void LoadAgain() { Load(m_requested); }
    // The address the page is shown under: the one loaded, without "userkey".
    QUrl Address() const { return m_address; }

    // url without its "userkey" query items (in any case).
    static QUrl WithoutKey(const QUrl& url);
    // url as it may go outside: without query items holding secret and without
    // "userkey"; empty when secret still shows anywhere in it.
    static QUrl WithoutSecret(const QUrl& url, const QString& secret);
    // html with a base element naming base, after its document type if it
    // has one (before it, the page would be rendered in quirks mode).
    static QByteArray WithBase(const QByteArray& html, const QUrl& base);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void Fetched(QNetworkReply* reply);
    void Show(const QByteArray& body, const QByteArray& contentType);
    void ReleaseStoredPage();
    // Hands url without the secret to the opener; false when it may not go out.
    bool OpenOutside(const QUrl& url);

    UserClicks* m_clicks;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_fetch;
    QUrl m_requested;  // what the program asked for, key and all
    QUrl m_address;    // what the page is shown under
    QUrl m_base;       // this page's own origin under the page scheme, for long pages
    QUrl m_stored;     // a long page kept for the page scheme, if any
    QString m_secret;
};
